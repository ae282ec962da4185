// Code someone else put where the program's modules are: its constructor runs as soon
// as the file is loaded, before any interface check could refuse it, and leaves a
// marker file at the path KELVANE_PLANTED_MARKER names.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace {

__attribute__((constructor)) void Planted()
{
    if (const char* marker = std::getenv("KELVANE_PLANTED_MARKER")) {
        const int fd = open(marker, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            close(fd);
    }
}

} // namespace
