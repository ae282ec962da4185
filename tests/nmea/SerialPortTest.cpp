// The serial port over a real pseudo-terminal: settings as read back by the
// terminal driver, exclusive open, reads, and closes that release a blocked read.
#include "nmea/CSerialPort.h"
#include "platform/device/ActiveDevice.h"
#include "tests/nmea/NmeaTestDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The members are built in the order they are declared: the terminal first, then a device whose
// COM4: leads to the terminal's slave, then the port. The fixture keeps its own descriptor on the
// slave open for the whole test, so the terminal and its settings outlive each close of the port.
class SerialPortTest : public ::testing::Test {
protected:
    // This also runs after an ASSERT has ended a test early. Many tests have closed the port
    // already, so Close must accept a port that is not open.
    void TearDown() override { port.Close(); }

    // Settings belong to the terminal, not to one descriptor, so the fixture's slave shows what
    // the port has set through its own.
    termios SlaveSettings() const
    {
        termios tio{};
        EXPECT_EQ(tcgetattr(pty.Slave(), &tio), 0);
        return tio;
    }

    // 3000 bytes of every value, more than one block of the port holds.
    static std::string ManyBlocksOfBytes()
    {
        std::string bytes;
        // Since 7 is odd, each run of 256 indices gives every byte value once, and i / 256 shifts
        // each run by one: index 0 gives 0, index 256 gives 1793 & 0xFF = 1. Neighbouring runs
        // therefore differ, and a lost or repeated stretch of 256 bytes shows up in the
        // comparison.
        for (int i = 0; i < 3000; ++i)
            bytes += static_cast<char>((i * 7 + i / 256) & 0xFF);
        return bytes;
    }

    // Writes `bytes` into the terminal 300 at a time while the test reads.
    std::future<void> WriteInPieces(const std::string& bytes)
    {
        // The lambda holds `bytes` by reference, so the caller's string must live until the future
        // is done. std::launch::async forces a real thread; a deferred task would write nothing
        // until get(), while the test was already waiting in a read.
        return std::async(std::launch::async, [this, &bytes] {
            for (std::size_t at = 0; at < bytes.size(); at += 300)
                pty.Write(std::string_view(bytes).substr(at, 300));
        });
    }

    TestPseudoTerminal pty;
    // This needs `pty` declared above it, because the slave's path is read while the fixture is
    // being built.
    DeviceWithPort device{pty.SlavePath()};
    CSerialPort port;
};

TEST_F(SerialPortTest, ReaderSettingsReadBackFromTheDriver)
{
    ASSERT_TRUE(port.Open(L"COM4:"));
    // The arguments are baud rate, data bits, parity check, parity and stop bits. The parity check
    // switches input checking and is separate from the parity mode.
    ASSERT_TRUE(port.Configure(4800, 8, 0, NOPARITY, TWOSTOPBITS));
    termios tio = SlaveSettings();
    EXPECT_EQ(cfgetispeed(&tio), B4800);
    EXPECT_EQ(cfgetospeed(&tio), B4800);
    // CSIZE covers a field of several bits, so the masked value is compared with CS8 instead of
    // being tested for non-zero.
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_TRUE(tio.c_cflag & CSTOPB);
    EXPECT_FALSE(tio.c_cflag & PARENB);
    EXPECT_FALSE(tio.c_cflag & CRTSCTS);
    EXPECT_TRUE(tio.c_cflag & CLOCAL);
    EXPECT_TRUE(tio.c_cflag & CREAD);
    // One set bit in the mask is enough to fail this. Each of these would alter the stream: IXON
    // takes out 0x11 and 0x13, ICRNL turns a carriage return into a line feed, and ISTRIP clears
    // the high bit.
    EXPECT_FALSE(tio.c_iflag & (IXON | IXOFF | INPCK | ICRNL | ISTRIP));
    // With ICANON on, the driver would hold bytes back until a line end arrived; ISIG would turn
    // some control bytes into signals.
    EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
    EXPECT_FALSE(tio.c_oflag & OPOST);
    // VMIN 1 with VTIME 0 means a blocking read waits without a time limit until at least one byte
    // is there.
    EXPECT_EQ(tio.c_cc[VMIN], 1);
    EXPECT_EQ(tio.c_cc[VTIME], 0);

    // m_dcb is the port's own record of its settings and must agree with what the driver reports.
    EXPECT_EQ(port.m_dcb.BaudRate, 4800u);
    EXPECT_EQ(port.m_dcb.ByteSize, 8);
    EXPECT_EQ(port.m_dcb.StopBits, TWOSTOPBITS);
    EXPECT_TRUE(port.m_dcb.flags & DCB_BINARY);
    EXPECT_TRUE(port.m_dcb.flags & DCB_ABORT_ON_ERROR);
    EXPECT_EQ(port.m_dcb.flags & (DCB_DTR_CONTROL_MASK | DCB_RTS_CONTROL_MASK | DCB_PARITY), 0u);
}

// Flow control the device was left with (by another program) is switched off.
TEST_F(SerialPortTest, FlowControlLeftOnByTheDeviceIsCleared)
{
    termios tio = SlaveSettings();
    tio.c_cflag |= CRTSCTS;
    tio.c_iflag |= IXON | IXOFF | INPCK;
    // Set through the fixture's descriptor, the flags stay on the terminal and are still there
    // when the port opens it.
    ASSERT_EQ(tcsetattr(pty.Slave(), TCSANOW, &tio), 0);

    ASSERT_TRUE(port.Open(L"COM4:"));
    ASSERT_TRUE(port.Configure(4800, 8, 0, NOPARITY, TWOSTOPBITS));
    // The check comes after both Open and Configure, so it holds the pair to clearing the flags
    // and does not say which of them does it.
    tio = SlaveSettings();
    EXPECT_FALSE(tio.c_cflag & CRTSCTS);
    EXPECT_FALSE(tio.c_iflag & (IXON | IXOFF | INPCK));
    EXPECT_EQ(port.m_dcb.flags & (DCB_OUTX_CTS_FLOW | DCB_OUTX | DCB_INX | DCB_PARITY), 0u);
}

// `speed` is the termios constant expected for `baud`; the two are kept apart because such a
// constant need not equal the number of baud.
struct SettingsCase {
    const char* name;
    std::uint32_t baud;
    std::uint32_t parityCheck;
    std::uint8_t stopBits;
    speed_t speed;
    bool twoStopBits;
    bool inputParityCheck;
};

// A pseudo-terminal keeps speed, stop bits and input checking; data bits and
// parity it fixes at eight and none (see the refusals below).
TEST_F(SerialPortTest, OtherSettingsMapOntoTheTerminal)
{
    const SettingsCase cases[] = {
        {"9600-8N1-checked", 9600, 1, ONESTOPBIT, B9600, false, true},
        {"38400-8N2", 38400, 0, TWOSTOPBITS, B38400, true, false},
        {"115200-8N1", 115200, 0, ONESTOPBIT, B115200, false, false},
        // Only the low bit of the parity-check argument counts.
        {"4800-8N1-check2", 4800, 2, ONESTOPBIT, B4800, false, false},
    };
    for (const SettingsCase& c : cases) {
        // Every row opens the port anew and closes it at the end, so each Configure works on a
        // fresh open.
        ASSERT_TRUE(port.Open(L"COM4:")) << c.name;
        ASSERT_TRUE(port.Configure(c.baud, 8, c.parityCheck, NOPARITY, c.stopBits)) << c.name;
        termios tio = SlaveSettings();
        EXPECT_EQ(cfgetispeed(&tio), c.speed) << c.name;
        EXPECT_EQ(cfgetospeed(&tio), c.speed) << c.name;
        EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.twoStopBits) << c.name;
        EXPECT_EQ((tio.c_iflag & INPCK) != 0, c.inputParityCheck) << c.name;
        // The driver's INPCK and the port's DCB_PARITY must move together. In the last row the
        // argument is 2, whose low bit is 0, so both must be clear.
        EXPECT_EQ((port.m_dcb.flags & DCB_PARITY) != 0, c.inputParityCheck) << c.name;
        port.Close();
    }
}

TEST_F(SerialPortTest, RefusedSettingsCloseThePort)
{
    struct Refused {
        const char* name;
        std::uint32_t baud;
        std::uint8_t byteSize;
        std::uint8_t parity;
        std::uint8_t stopBits;
    };
    // The first five rows are refused whatever the device. In the last three the values are valid
    // in themselves, so the refusal has to come from what the driver really applied or reported.
    const Refused cases[] = {
        {"unknown baud rate", 12345, 8, NOPARITY, TWOSTOPBITS},
        {"nine data bits", 4800, 9, NOPARITY, TWOSTOPBITS},
        {"one and a half stop bits with eight data bits", 4800, 8, NOPARITY, ONE5STOPBITS},
        {"unknown parity", 4800, 8, 7, TWOSTOPBITS},
        {"unknown stop bits", 4800, 8, NOPARITY, 3},
        // Valid settings the pseudo-terminal driver cannot apply.
        {"seven data bits", 9600, 7, NOPARITY, ONESTOPBIT},
        {"even parity", 4800, 8, EVENPARITY, ONESTOPBIT},
        {"odd parity", 4800, 8, ODDPARITY, TWOSTOPBITS},
    };
    for (const Refused& c : cases) {
        ASSERT_TRUE(port.Open(L"COM4:")) << c.name;
        EXPECT_FALSE(port.Configure(c.baud, c.byteSize, 0, c.parity, c.stopBits)) << c.name;
        EXPECT_FALSE(port.IsOpen()) << c.name;
        // Closed for real: the device can be opened again at once.
        SerialHandle again = OpenSerialDevice(pty.SlavePath());
        // OpenSerialDevice is refused while a port holds the device, so a good handle here proves
        // that the failed Configure released it and did more than mark the port closed.
        EXPECT_NE(again, INVALID_SERIAL_HANDLE) << c.name;
        // Left open, this handle would make the next row's Open fail.
        CloseSerialDevice(again);
    }
}

TEST_F(SerialPortTest, ConfigureWithoutAnOpenPortFails)
{
    EXPECT_FALSE(port.Configure(4800, 8, 0, NOPARITY, TWOSTOPBITS));
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(SerialPortTest, NamesThatDoNotOpen)
{
    // This is a copy of the profile the fixture made active, so COM4: keeps its mapping. The names
    // added below count only once SetActiveDevice is called.
    DeviceProfile profile = ActiveDevice();
    std::filesystem::path missing = device.Root() / "no-such-tty";
    std::filesystem::path plainFile = device.Root() / "plain-file";
    { std::FILE* f = std::fopen(plainFile.c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
    profile.portMap["COM6:"] = missing.string();
    profile.portMap["COM1:"] = plainFile.string();
    SetActiveDevice(profile);

    EXPECT_FALSE(port.Open(L"COM2:")) << "a name without a mapping";
    EXPECT_FALSE(port.Open(L"COM4")) << "a name that is not mapped as given";
    EXPECT_FALSE(port.Open(L"COM6:")) << "a mapped device that does not exist";
    EXPECT_FALSE(std::filesystem::exists(missing)) << "the open must never create a file";
    // The system opens a plain file without complaint, so the port itself has to find out that it
    // is no terminal.
    EXPECT_FALSE(port.Open(L"COM1:")) << "a plain file is no serial device";
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(SerialPortTest, PortHeldByAnotherProgramIsRefused)
{
    // Another program holding the device with a lock.
    int other = open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    // flock locks belong to one open of the file, so two opens conflict even inside one process.
    // That lets the test play the other program without a fork.
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(port.Open(L"COM4:"));
    close(other);

    // Another program holding it in exclusive mode.
    other = open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(ioctl(other, TIOCEXCL), 0);
    // This is expected for root too, whom TIOCEXCL does not stop at open, so the refusal cannot
    // rest on the kernel's EBUSY alone.
    EXPECT_FALSE(port.Open(L"COM4:"));
    // Exclusive mode sits on the terminal, which the fixture's slave keeps alive. Closing `other`
    // without this would leave the mode on and spoil the opens below.
    ASSERT_EQ(ioctl(other, TIOCNXCL), 0);
    close(other);

    EXPECT_TRUE(port.Open(L"COM4:"));

    // While we hold it, another program's open is refused by TIOCEXCL (which
    // root may override) and another exclusive open by the lock.
    if (geteuid() != 0) {
        // Cleared so that an EBUSY left by an earlier call cannot satisfy the check.
        errno = 0;
        int second = open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        EXPECT_LT(second, 0);
        EXPECT_EQ(errno, EBUSY);
        if (second >= 0)
            close(second);
    }
    // No check for root is needed here, because the lock binds root as well.
    EXPECT_EQ(OpenSerialDevice(pty.SlavePath()), INVALID_SERIAL_HANDLE);
    CSerialPort secondPort;
    EXPECT_FALSE(secondPort.Open(L"COM4:"));

    // Closing gives it back, though the terminal itself stays open (the
    // fixture holds the slave): exclusive mode must not outlive the port.
    port.Close();
    // TIOCGEXCL reads the exclusive flag back from the terminal, 0 meaning off. The open that
    // follows checks the other half, that the lock is gone too.
    int probe = 0;
    EXPECT_EQ(ioctl(pty.Slave(), TIOCGEXCL, &probe), 0);
    EXPECT_EQ(probe, 0);
    SerialHandle again = OpenSerialDevice(pty.SlavePath());
    EXPECT_NE(again, INVALID_SERIAL_HANDLE);
    CloseSerialDevice(again);
}

TEST_F(SerialPortTest, ReadsBytesInOrderExactly)
{
    ASSERT_TRUE(port.Open(L"COM4:"));
    ASSERT_TRUE(port.Configure(4800, 8, 0, NOPARITY, TWOSTOPBITS));
    // The length is given because the string holds a NUL, at which a plain literal would end. The
    // carriage return, 0xFF, 0x11 and 0x13 are bytes that a terminal with default line handling
    // may change or swallow.
    const std::string sent("\n$GP\r\0\xff\x11\x13", 9);
    pty.Write(sent);
    std::string got;
    // Exactly nine reads are made; a tenth would wait for a byte that never comes.
    for (std::size_t i = 0; i < sent.size(); ++i) {
        std::uint8_t byte = 0;
        ASSERT_TRUE(port.ReadByte(&byte));
        got += static_cast<char>(byte);
    }
    EXPECT_EQ(got, sent);
}

// Reads go to the device a block at a time: bytes past the first block, and
// bytes that arrive while a block is being handed out, still come in order.
TEST_F(SerialPortTest, ReadsManyBlocksInOrderExactly)
{
    ASSERT_TRUE(port.Open(L"COM4:"));
    ASSERT_TRUE(port.Configure(4800, 8, 0, NOPARITY, TWOSTOPBITS));
    const std::string sent = ManyBlocksOfBytes();
    auto writing = WriteInPieces(sent);
    std::string got;
    std::uint8_t byte = 0;
    // The size is tested first, so ReadByte is not called again after the last byte, where it
    // would block.
    while (got.size() < sent.size() && port.ReadByte(&byte))
        got += static_cast<char>(byte);
    writing.get();
    EXPECT_EQ(got, sent);
    EXPECT_FALSE(port.HasBufferedBytes());
}

// Waits until the terminal holds `count` unread bytes, so that the next read
// of the port takes them all into its buffer.
bool WaitUntilWaiting(const TestPseudoTerminal& pty, int count)
{
    // FIONREAD counts the unread bytes in the terminal without taking them, so polling leaves the
    // input as it was.
    return WaitFor([&] {
        int waiting = 0;
        return ioctl(pty.Slave(), FIONREAD, &waiting) == 0 && waiting == count;
    });
}

TEST_F(SerialPortTest, CloseDropsBytesAlreadyBuffered)
{
    ASSERT_TRUE(port.Open(L"COM4:"));
    ASSERT_TRUE(port.Configure(4800, 8, 0, NOPARITY, TWOSTOPBITS));
    pty.Write("abcdef");
    // Without this wait the read could find only 'a', and nothing would be left in the buffer for
    // Close to drop.
    ASSERT_TRUE(WaitUntilWaiting(pty, 6));
    std::uint8_t byte = 0;
    ASSERT_TRUE(port.ReadByte(&byte));
    EXPECT_EQ(byte, 'a');
    EXPECT_TRUE(port.HasBufferedBytes());
    port.Close();
    // The odd starting value shows that a failed ReadByte sets its output to zero instead of
    // leaving it alone.
    byte = 0x55;
    EXPECT_FALSE(port.ReadByte(&byte));
    EXPECT_EQ(byte, 0);
}

TEST_F(SerialPortTest, ReopenedPortHandsOutOnlyNewBytes)
{
    ASSERT_TRUE(port.Open(L"COM4:"));
    ASSERT_TRUE(port.Configure(4800, 8, 0, NOPARITY, TWOSTOPBITS));
    pty.Write("abc");
    // The first read must take all three bytes out of the terminal. A 'b' or 'c' still waiting
    // there would survive the close, since the fixture holds the slave, and would come before 'x'.
    ASSERT_TRUE(WaitUntilWaiting(pty, 3));
    std::uint8_t byte = 0;
    ASSERT_TRUE(port.ReadByte(&byte));
    port.Close();
    ASSERT_TRUE(port.Open(L"COM4:"));
    ASSERT_TRUE(port.Configure(4800, 8, 0, NOPARITY, TWOSTOPBITS));
    pty.Write("xyz");
    ASSERT_TRUE(port.ReadByte(&byte));
    EXPECT_EQ(byte, 'x');
}

TEST_F(SerialPortTest, CloseTwiceAndReadAfterClose)
{
    ASSERT_TRUE(port.Open(L"COM4:"));
    port.Close();
    EXPECT_FALSE(port.IsOpen());
    port.Close();
    EXPECT_FALSE(port.IsOpen());
    std::uint8_t byte = 0x55;
    EXPECT_FALSE(port.ReadByte(&byte));
    EXPECT_EQ(byte, 0);
}

TEST_F(SerialPortTest, CloseReleasesABlockedRead)
{
    ASSERT_TRUE(port.Open(L"COM4:"));
    ASSERT_TRUE(port.Configure(4800, 8, 0, NOPARITY, TWOSTOPBITS));
    std::uint8_t byte = 0x55;
    auto reading = std::async(std::launch::async, [&] { return port.ReadByte(&byte); });
    // A timeout is the wanted result: the thread is still waiting. It also gives the read time to
    // begin before Close is called.
    EXPECT_EQ(reading.wait_for(200ms), std::future_status::timeout) << "a read with no data must wait";
    port.Close();
    // Readiness is asserted before get(), which has no time limit of its own. After get() the
    // other thread's write to `byte` can be read without a race.
    ASSERT_EQ(reading.wait_for(1s), std::future_status::ready) << "still blocked 1 s after close";
    EXPECT_FALSE(reading.get());
    EXPECT_EQ(byte, 0);
}

TEST_F(SerialPortTest, PulledCableFailsTheRead)
{
    ASSERT_TRUE(port.Open(L"COM4:"));
    ASSERT_TRUE(port.Configure(4800, 8, 0, NOPARITY, TWOSTOPBITS));
    std::uint8_t byte = 0;
    auto reading = std::async(std::launch::async, [&] { return port.ReadByte(&byte); });
    EXPECT_EQ(reading.wait_for(100ms), std::future_status::timeout);
    // With the master closed the slave is hung up, and the waiting read ends with no byte. The
    // port stays open until its owner closes it.
    pty.CloseMaster();
    ASSERT_EQ(reading.wait_for(1s), std::future_status::ready) << "still blocked 1 s after hang-up";
    EXPECT_FALSE(reading.get());
    EXPECT_TRUE(port.IsOpen()) << "a failed read does not close the port";
    port.Close();
}

// Closing while another thread keeps reading, many times: no read may touch a
// descriptor after it was closed (ASan and TSan builds watch this).
TEST_F(SerialPortTest, RepeatedCloseWhileReading)
{
    for (int round = 0; round < 50; ++round) {
        ASSERT_TRUE(port.Open(L"COM4:"));
        ASSERT_TRUE(port.Configure(4800, 8, 0, NOPARITY, TWOSTOPBITS));
        auto reading = std::async(std::launch::async, [&] {
            std::uint8_t byte = 0;
            int count = 0;
            while (port.ReadByte(&byte))
                ++count;
            return count;
        });
        pty.Write("abc");
        port.Close();
        ASSERT_EQ(reading.wait_for(1s), std::future_status::ready) << "round " << round;
        // Close races with the three bytes just written, so any count from 0 to 3 is right; more
        // would mean bytes from an earlier round.
        EXPECT_LE(reading.get(), 3);
        // Drop what the closed port left unread.
        tcflush(pty.Slave(), TCIFLUSH);
    }
}

// ReadBlock hands out what ReadByte would, byte for byte, a block at a time:
// mixed with ReadByte, across many blocks, and bytes arriving meanwhile.
TEST_F(SerialPortTest, BlocksHandOutTheBytesInOrderExactly)
{
    ASSERT_TRUE(port.Open(L"COM4:"));
    ASSERT_TRUE(port.Configure(4800, 8, 0, NOPARITY, TWOSTOPBITS));
    const std::string sent = ManyBlocksOfBytes();
    auto writing = WriteInPieces(sent);
    std::string got;
    for (int turn = 0; got.size() < sent.size(); ++turn) {
        // Turns 0, 3, 6 and so on take a single byte, which can leave the rest of a block
        // buffered; the next ReadBlock must go on from exactly there.
        if (turn % 3 == 0) {
            std::uint8_t byte = 0;
            ASSERT_TRUE(port.ReadByte(&byte));
            got += static_cast<char>(byte);
            continue;
        }
        const std::uint8_t* bytes = nullptr;
        std::size_t count = 0;
        ASSERT_TRUE(port.ReadBlock(&bytes, &count));
        ASSERT_GT(count, 0u);
        ASSERT_LE(count, CSerialPort::READ_BLOCK_SIZE);
        // The bytes are copied before the next call on the port, so the test does not depend on
        // how long the pointer stays valid.
        got.append(reinterpret_cast<const char*>(bytes), count);
        EXPECT_FALSE(port.HasBufferedBytes()) << "a block hands out all that is buffered";
        EXPECT_TRUE(port.BufferIsFromOpenPort());
    }
    writing.get();
    EXPECT_EQ(got, sent);
}

TEST_F(SerialPortTest, BlockAfterCloseOrReopenHandsOutNoOldBytes)
{
    ASSERT_TRUE(port.Open(L"COM4:"));
    ASSERT_TRUE(port.Configure(4800, 8, 0, NOPARITY, TWOSTOPBITS));
    pty.Write("abcdef");
    ASSERT_TRUE(WaitUntilWaiting(pty, 6));
    std::uint8_t byte = 0;
    ASSERT_TRUE(port.ReadByte(&byte));
    EXPECT_TRUE(port.BufferIsFromOpenPort());
    port.Close();
    EXPECT_FALSE(port.BufferIsFromOpenPort()) << "the buffered bytes came from a port now closed";
    const std::uint8_t* bytes = nullptr;
    // Starts at 99 so that the zero checked after the failed read must have been written by
    // ReadBlock.
    std::size_t count = 99;
    EXPECT_FALSE(port.ReadBlock(&bytes, &count));
    EXPECT_EQ(count, 0u);

    ASSERT_TRUE(port.Open(L"COM4:"));
    ASSERT_TRUE(port.Configure(4800, 8, 0, NOPARITY, TWOSTOPBITS));
    pty.Write("xyz");
    ASSERT_TRUE(port.ReadBlock(&bytes, &count));
    // Only the first byte is compared, since the block may hold "x", "xy" or "xyz" depending on
    // how much had arrived.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), count).substr(0, 1), "x");
}

TEST_F(SerialPortTest, CloseReleasesABlockedBlockRead)
{
    ASSERT_TRUE(port.Open(L"COM4:"));
    ASSERT_TRUE(port.Configure(4800, 8, 0, NOPARITY, TWOSTOPBITS));
    // Declared outside the lambda because it is checked after the thread has ended; the block
    // pointer is not needed then and stays local.
    std::size_t count = 99;
    auto reading = std::async(std::launch::async, [&] {
        const std::uint8_t* bytes = nullptr;
        return port.ReadBlock(&bytes, &count);
    });
    EXPECT_EQ(reading.wait_for(200ms), std::future_status::timeout) << "a read with no data must wait";
    port.Close();
    ASSERT_EQ(reading.wait_for(10s), std::future_status::ready) << "still blocked 10 s after close";
    EXPECT_FALSE(reading.get());
    EXPECT_EQ(count, 0u);
}

} // namespace
