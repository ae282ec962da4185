// The identity query given telephony records of arbitrary content: whatever
// sizes and offsets a service reports, the query reads and allocates only
// within bounds and closes what it opened.
#include "gps/CDeviceIdentity.h"
#include "tests/support/FakeTelephony.h"
#include "platform/telephony/LineRecords.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Overwrites the record after its total-size field with the given bytes.
void Overwrite(std::span<std::byte> record, const std::vector<std::byte>& bytes)
{
    if (record.size() <= 4)
        return;
    std::size_t n = std::min(bytes.size(), record.size() - 4);
    if (n == 0)
        return;
    std::memcpy(record.data() + 4, bytes.data(), n);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t mode = data[0];
    std::vector<std::byte> bytes(size - 1);
    if (size > 1)
        std::memcpy(bytes.data(), data + 1, size - 1);

    FakeTelephony fake;
    ScopedTelephony scope(fake);
    FakeTelephony::Line line;
    line.name = L"Cellular Line";
    line.serialNumber = L"351695012345678";
    line.manufacturer = L"Acme";
    line.extraDevCapsNeeded = (mode & 0x10) ? 1000 : 0;
    line.extraGeneralInfoNeeded = (mode & 0x20) ? 333 : 0;
    if (mode & 1)
        line.corruptDevCaps = [&bytes](std::span<std::byte> record) { Overwrite(record, bytes); };
    if (mode & 2)
        line.corruptGeneralInfo = [&bytes](std::span<std::byte> record) { Overwrite(record, bytes); };
    fake.lines = {line, line};
    QueryLineGeneralInfo();
    if (fake.OpenApplications() != 0 || fake.OpenLines() != 0)
        std::abort();

    // The string reader straight over the input, at every field position.
    for (std::uint32_t field = 0; field + 8 <= bytes.size() && field < 64; field += 4)
        ReadRecordString(bytes, field);
    return 0;
}
