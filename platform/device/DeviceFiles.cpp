#include "platform/device/DeviceFiles.h"

#include "platform/device/ActiveDevice.h"

#include "core/LeftoverTemporaries.h"

#include <fcntl.h>
#include <sys/file.h>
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

// Closed when it goes: every way out of a write releases the folder's lock.
struct FileDescriptor {
    explicit FileDescriptor(int descriptor) : fd(descriptor) {}
    ~FileDescriptor()
    {
        if (fd >= 0)
            close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int fd;
};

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
    // The writers of a device file lock its folder (a lock file beside it would be
    // one more file in the device's folder) from before their temporary is made
    // until after its rename; so the holder knows that every temporary there is a
    // killed writer's and removes it. A folder that cannot be locked still gets the
    // file, only without that cleaning.
    FileDescriptor folder(open(path->parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd >= 0 && flock(folder.fd, LOCK_EX) == 0)
        RemoveLeftoverTemporaries(*path);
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
    if (folder.fd >= 0)
        fsync(folder.fd);
    return true; // the folder's close releases the lock
}

bool DeviceFileExists(const std::wstring& devicePath)
{
    std::optional<std::filesystem::path> path = ResolveDevicePath(devicePath);
    struct stat info {};
    return path && lstat(path->c_str(), &info) == 0;
}
