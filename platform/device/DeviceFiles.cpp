#include "platform/device/DeviceFiles.h"

#include "platform/device/ActiveDevice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string Reason(const std::string& path, int error)
{
    return path + ": " + std::strerror(error);
}

// Writes everything, retrying short writes and interruptions; errno tells why not.
bool WriteAll(int fd, std::string_view content)
{
    while (!content.empty()) {
        ssize_t written = write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

bool ReplaceDeviceFile(const std::wstring& devicePath, std::string_view content, std::string* error)
{
    auto fail = [&](std::string reason) {
        if (error)
            *error = std::move(reason);
        return false;
    };
    std::optional<std::filesystem::path> path = ResolveDevicePath(devicePath);
    if (!path)
        return fail("no device root for the file");
    const std::string finalName = path->string();
    std::string temporary = finalName + ".XXXXXX";
    // mkostemp opens with O_CREAT | O_EXCL and mode 0600: a name that exists, a link
    // included, is never opened.
    int fd = mkostemp(temporary.data(), O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return fail(Reason(finalName, errno));
    auto discard = [&](int reason) {
        if (fd >= 0)
            close(fd);
        unlink(temporary.c_str());
        return fail(Reason(finalName, reason));
    };
    if (fchmod(fd, 0600) != 0 || !WriteAll(fd, content) || fsync(fd) != 0)
        return discard(errno);
    const int closed = close(fd);
    fd = -1;
    if (closed != 0)
        return discard(errno);
    if (rename(temporary.c_str(), finalName.c_str()) != 0)
        return discard(errno);
    // The new name is durable once its folder is; a failure here loses nothing written.
    int folder = open(path->parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

bool DeviceFileExists(const std::wstring& devicePath)
{
    std::optional<std::filesystem::path> path = ResolveDevicePath(devicePath);
    struct stat info {};
    return path && lstat(path->c_str(), &info) == 0;
}
