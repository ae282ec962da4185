#include "platform/serial/SerialDevice.h"

#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace {

// One open device. The descriptors are closed only once no read is in
// progress, so a reader never touches a closed (or reused) descriptor.
struct Device {
    int fd = -1;
    int wakeFd = -1; // eventfd: signalled by close to release a waiting read
    std::mutex mutex;
    std::condition_variable idle;
    int readsInProgress = 0;
    bool closing = false;
};

struct HandleTable {
    std::mutex mutex;
    SerialHandle next = 1;
    std::map<SerialHandle, std::shared_ptr<Device>> devices;
};

// Never destroyed: a global port object may still close its handle while
// static objects are being torn down.
HandleTable& Table()
{
    static HandleTable* table = new HandleTable;
    return *table;
}

std::shared_ptr<Device> Find(SerialHandle handle)
{
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    auto it = table.devices.find(handle);
    return it == table.devices.end() ? nullptr : it->second;
}

struct BaudRate {
    std::uint32_t rate;
    speed_t speed;
};

constexpr BaudRate BAUD_RATES[] = {
    {110, B110},       {300, B300},       {600, B600},       {1200, B1200},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},
    {38400, B38400},   {57600, B57600},   {115200, B115200}, {230400, B230400},
    {460800, B460800}, {921600, B921600},
};

bool SpeedForRate(std::uint32_t rate, speed_t* speed)
{
    for (const BaudRate& entry : BAUD_RATES) {
        if (entry.rate == rate) {
            *speed = entry.speed;
            return true;
        }
    }
    return false;
}

std::uint32_t RateForSpeed(speed_t speed)
{
    for (const BaudRate& entry : BAUD_RATES) {
        if (entry.speed == speed)
            return entry.rate;
    }
    return 0;
}

void SetModemLine(int fd, int line, bool on)
{
    // A pseudo-terminal has no modem lines (ENOTTY): nothing to drop there.
    int bits = line;
    (void)ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits);
}

// The index N of a pseudo-terminal slave /dev/pts/N, or -1 for another file.
long PtyIndex(const struct stat& file)
{
    if (!S_ISCHR(file.st_mode))
        return -1;
    const unsigned deviceMajor = major(file.st_rdev);
    if (deviceMajor < 136 || deviceMajor > 143) // the Unix 98 pty slave majors
        return -1;
    return static_cast<long>((deviceMajor - 136) * 256 + minor(file.st_rdev));
}

bool IsPtyMaster(const struct stat& file)
{
    return S_ISCHR(file.st_mode) && major(file.st_rdev) == 5 && minor(file.st_rdev) == 2; // ptmx
}

bool SameDevice(const struct stat& a, const struct stat& b)
{
    if (S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode)) {
        // Every devpts instance (one per container) numbers its slaves from
        // 0, so a slave is the same only on the same instance.
        if (PtyIndex(a) >= 0)
            return a.st_rdev == b.st_rdev && a.st_dev == b.st_dev;
        return a.st_rdev == b.st_rdev;
    }
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The "tty-index" a pseudo-terminal master's descriptor reports, or -1.
long MasterIndex(int fdinfoFolder, const char* fdName)
{
    int fd = openat(fdinfoFolder, fdName, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[512];
    ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    if (got <= 0)
        return -1;
    text[got] = '\0';
    const std::string_view info(text, static_cast<std::size_t>(got));
    constexpr std::string_view KEY = "tty-index:";
    std::size_t at = info.find(KEY);
    if (at == std::string_view::npos)
        return -1;
    at = info.find_first_not_of(" \t", at + KEY.size());
    long index = -1;
    if (at == std::string_view::npos ||
        std::from_chars(info.data() + at, info.data() + info.size(), index).ec != std::errc())
        return -1;
    return index;
}

bool IsProcessId(std::string_view name, pid_t* pid)
{
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), *pid);
    return ec == std::errc() && end == name.data() + name.size() && *pid > 0;
}

// True when the open descriptors of `pid` include the device. A process that
// also holds the master of a pseudo-terminal is its far end (a simulated
// chip keeping its line up), not another reader.
bool ProcessHoldsDevice(pid_t pid, const struct stat& device)
{
    const std::string process = "/proc/" + std::to_string(pid);
    DIR* fds = opendir((process + "/fd").c_str());
    if (fds == nullptr)
        return false; // gone, or not ours to inspect: it counts as not holding
    const long ptyIndex = PtyIndex(device);
    int fdinfo = -1;
    bool holds = false;
    bool farEnd = false;
    while (dirent* entry = readdir(fds)) {
        if (entry->d_name[0] == '.')
            continue;
        // stat follows the descriptor's link to the file it has open.
        struct stat target{};
        if (fstatat(dirfd(fds), entry->d_name, &target, 0) != 0)
            continue;
        if (SameDevice(target, device)) {
            holds = true;
        } else if (ptyIndex >= 0 && IsPtyMaster(target)) {
            if (fdinfo < 0)
                fdinfo = open((process + "/fdinfo").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fdinfo >= 0 && MasterIndex(fdinfo, entry->d_name) == ptyIndex)
                farEnd = true;
        }
    }
    if (fdinfo >= 0)
        close(fdinfo);
    closedir(fds);
    return holds && !farEnd;
}

// Whether a process other than this one has the device open. gpsd, cat and
// most terminal programs take neither a lock nor exclusive mode, so their
// open descriptors are the only sign that the port is taken. This process's
// own descriptors never count: a test holds both ends of its pseudo-terminals.
bool OpenInAnotherProcess(int fd)
{
    struct stat device{};
    if (fstat(fd, &device) != 0)
        return false;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return false;
    const pid_t self = getpid();
    bool held = false;
    while (dirent* entry = readdir(proc)) {
        pid_t pid = 0;
        if (!IsProcessId(entry->d_name, &pid) || pid == self)
            continue;
        if (ProcessHoldsDevice(pid, device)) {
            held = true;
            break;
        }
    }
    closedir(proc);
    return held;
}

} // namespace

SerialHandle OpenSerialDevice(const std::string& hostPath)
{
    if (hostPath.empty())
        return INVALID_SERIAL_HANDLE;
    // No O_CREAT: a missing device is an error, never a new file.
    int fd = open(hostPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return INVALID_SERIAL_HANDLE;
    // The original open is exclusive: refuse a device another program holds.
    // flock catches holders that only lock, the descriptor search below those
    // that do not; TIOCEXCL makes later opens fail.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !isatty(fd)) {
        close(fd);
        return INVALID_SERIAL_HANDLE;
    }
    // TIOCEXCL does not stop a privileged open, so also refuse a device
    // another program has already made exclusive.
    int exclusive = 0;
    if (ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0) {
        close(fd);
        return INVALID_SERIAL_HANDLE;
    }
    if (OpenInAnotherProcess(fd)) {
        close(fd);
        return INVALID_SERIAL_HANDLE;
    }
    // While we hold the port, later opens by others fail.
    if (ioctl(fd, TIOCEXCL) != 0) {
        close(fd);
        return INVALID_SERIAL_HANDLE;
    }
    int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        close(fd);
        return INVALID_SERIAL_HANDLE;
    }
    auto device = std::make_shared<Device>();
    device->fd = fd;
    device->wakeFd = wakeFd;
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    SerialHandle handle = table.next++;
    table.devices.emplace(handle, std::move(device));
    return handle;
}

bool GetSerialState(SerialHandle handle, DCB* dcb)
{
    std::shared_ptr<Device> device = Find(handle);
    if (!device || !dcb)
        return false;
    termios tio{};
    if (tcgetattr(device->fd, &tio) != 0)
        return false;

    DCB out{};
    out.BaudRate = RateForSpeed(cfgetispeed(&tio));
    switch (tio.c_cflag & CSIZE) {
    case CS5: out.ByteSize = 5; break;
    case CS6: out.ByteSize = 6; break;
    case CS7: out.ByteSize = 7; break;
    default: out.ByteSize = 8; break;
    }
    if (!(tio.c_cflag & PARENB))
        out.Parity = NOPARITY;
    else if (tio.c_cflag & CMSPAR)
        out.Parity = (tio.c_cflag & PARODD) ? MARKPARITY : SPACEPARITY;
    else
        out.Parity = (tio.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
    out.StopBits = (tio.c_cflag & CSTOPB) ? TWOSTOPBITS : ONESTOPBIT;

    std::uint32_t flags = DCB_BINARY;
    if (tio.c_iflag & INPCK)
        flags |= DCB_PARITY;
    if (tio.c_iflag & IXON)
        flags |= DCB_OUTX;
    if (tio.c_iflag & IXOFF)
        flags |= DCB_INX;
    // Without readable modem lines the driver default (lines raised) is reported.
    int modem = TIOCM_DTR | TIOCM_RTS;
    (void)ioctl(device->fd, TIOCMGET, &modem);
    std::uint32_t dtr = (modem & TIOCM_DTR) ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    std::uint32_t rts = (modem & TIOCM_RTS) ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
    if (tio.c_cflag & CRTSCTS) {
        flags |= DCB_OUTX_CTS_FLOW;
        rts = RTS_CONTROL_HANDSHAKE;
    }
    flags |= dtr << DCB_DTR_CONTROL_SHIFT;
    flags |= rts << DCB_RTS_CONTROL_SHIFT;
    out.flags = flags;
    *dcb = out;
    return true;
}

bool SetSerialState(SerialHandle handle, const DCB& dcb)
{
    std::shared_ptr<Device> device = Find(handle);
    if (!device)
        return false;
    speed_t speed;
    if (!SpeedForRate(dcb.BaudRate, &speed))
        return false;
    tcflag_t size;
    switch (dcb.ByteSize) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: return false;
    }
    tcflag_t parity;
    switch (dcb.Parity) {
    case NOPARITY: parity = 0; break;
    case ODDPARITY: parity = PARENB | PARODD; break;
    case EVENPARITY: parity = PARENB; break;
    case MARKPARITY: parity = PARENB | CMSPAR | PARODD; break;
    case SPACEPARITY: parity = PARENB | CMSPAR; break;
    default: return false;
    }
    tcflag_t stop;
    switch (dcb.StopBits) {
    case ONESTOPBIT: stop = 0; break;
    case TWOSTOPBITS: stop = CSTOPB; break;
    case ONE5STOPBITS:
        // Terminals give one and a half stop bits only with five data bits.
        if (dcb.ByteSize != 5)
            return false;
        stop = CSTOPB;
        break;
    default: return false;
    }

    termios tio{};
    if (tcgetattr(device->fd, &tio) != 0)
        return false;
    cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    tio.c_cflag |= size | parity | stop | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    if (dcb.flags & DCB_PARITY)
        tio.c_iflag |= INPCK;
    if (dcb.flags & DCB_OUTX)
        tio.c_iflag |= IXON;
    if (dcb.flags & DCB_INX)
        tio.c_iflag |= IXOFF;
    std::uint32_t rts = (dcb.flags & DCB_RTS_CONTROL_MASK) >> DCB_RTS_CONTROL_SHIFT;
    std::uint32_t dtr = (dcb.flags & DCB_DTR_CONTROL_MASK) >> DCB_DTR_CONTROL_SHIFT;
    // Terminals tie RTS and CTS flow control together in one flag.
    if ((dcb.flags & DCB_OUTX_CTS_FLOW) || rts == RTS_CONTROL_HANDSHAKE)
        tio.c_cflag |= CRTSCTS;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (cfsetispeed(&tio, speed) != 0 || cfsetospeed(&tio, speed) != 0)
        return false;
    if (tcsetattr(device->fd, TCSANOW, &tio) != 0)
        return false;
    // tcsetattr succeeds when any part was applied; a driver that cannot do
    // the rest (a pseudo-terminal keeps only eight data bits, no parity)
    // refuses the settings as a whole.
    termios applied{};
    constexpr tcflag_t FRAMING = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
    if (tcgetattr(device->fd, &applied) != 0 || (applied.c_cflag & FRAMING) != (tio.c_cflag & FRAMING) ||
        cfgetispeed(&applied) != speed || cfgetospeed(&applied) != speed)
        return false;

    if (rts == RTS_CONTROL_DISABLE || rts == RTS_CONTROL_ENABLE)
        SetModemLine(device->fd, TIOCM_RTS, rts == RTS_CONTROL_ENABLE);
    if (dtr == DTR_CONTROL_DISABLE || dtr == DTR_CONTROL_ENABLE)
        SetModemLine(device->fd, TIOCM_DTR, dtr == DTR_CONTROL_ENABLE);
    return true;
}

bool ReadSerialBlock(SerialHandle handle, std::uint8_t* buffer, std::size_t capacity, std::size_t* got)
{
    *got = 0;
    std::shared_ptr<Device> device = Find(handle);
    if (!device || !buffer || capacity == 0)
        return false;
    {
        std::lock_guard lock(device->mutex);
        if (device->closing)
            return false;
        ++device->readsInProgress;
    }
    bool ok = false;
    for (;;) {
        pollfd fds[2] = {{device->fd, POLLIN, 0}, {device->wakeFd, POLLIN, 0}};
        int ready = poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents != 0)
            break; // closing
        if (fds[0].revents & POLLNVAL)
            break;
        if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
            // The descriptor does not block: this takes what is waiting.
            ssize_t count = read(device->fd, buffer, capacity);
            if (count > 0) {
                *got = static_cast<std::size_t>(count);
                ok = true;
                break;
            }
            if (count < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            break; // end of file, EIO after a hang-up, or another failure
        }
    }
    {
        std::lock_guard lock(device->mutex);
        --device->readsInProgress;
    }
    device->idle.notify_all();
    return ok;
}

void CloseSerialDevice(SerialHandle handle)
{
    std::shared_ptr<Device> device;
    {
        HandleTable& table = Table();
        std::lock_guard lock(table.mutex);
        auto it = table.devices.find(handle);
        if (it == table.devices.end())
            return;
        device = std::move(it->second);
        table.devices.erase(it);
    }
    std::unique_lock lock(device->mutex);
    device->closing = true;
    std::uint64_t one = 1;
    (void)!write(device->wakeFd, &one, sizeof one);
    device->idle.wait(lock, [&] { return device->readsInProgress == 0; });
    // The exclusive mode outlives this descriptor while anything else keeps
    // the terminal open; give the device back for the next open.
    (void)ioctl(device->fd, TIOCNXCL);
    close(device->fd);
    close(device->wakeFd);
    device->fd = -1;
    device->wakeFd = -1;
}
