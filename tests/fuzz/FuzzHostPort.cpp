// The gpsd address parser given any text: what it takes, written out again, reads
// back as the same address, and what it refuses it says why. Half the inputs are
// raw bytes; the other half are built from the pieces addresses are made of, so
// that colons, brackets, hex groups and zero-padded ports meet often.
#include "core/HostPort.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* const PIECES[] = {
    ":", ":", ":", "::", "[", "]", "%", ".", "/", "0", "00000", "1", "3", "273", "2947", "65535", "65536",
    "a", "ff", "fe80", "ffff", "12345", "1.2.3.4", "localhost", "eth0", "/dev/ttyUSB0", "-", "_", "x", "g",
};

std::string Text(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return {};
    if ((data[0] & 1) == 0)
        return std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string text;
    for (std::size_t i = 1; i < size; ++i)
        text += PIECES[data[i] % (sizeof PIECES / sizeof PIECES[0])];
    return text;
}

[[noreturn]] void Fail(const std::string& text, const std::string& what)
{
    std::fprintf(stderr, "\"%s\": %s\n", text.c_str(), what.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text = Text(data, size);
    const HostPortResult first = ParseHostPort(text, "127.0.0.1", 2947);
    if (!first.value) {
        if (first.error.empty())
            Fail(text, "refused without a reason");
        return 0;
    }
    const std::string written = FormatHostPort(*first.value);
    const HostPortResult back = ParseHostPort(written, "127.0.0.1", 2947);
    if (!back.value)
        Fail(text, "written as \"" + written + "\", which is refused: " + back.error);
    if (!(*back.value == *first.value))
        Fail(text, "written as \"" + written + "\", which reads as another address: " + FormatHostPort(*back.value));
    if (FormatHostPort(*back.value) != written)
        Fail(text, "written as \"" + written + "\", which is written again otherwise");
    return 0;
}
