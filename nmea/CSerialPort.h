#pragma once
// The one serial port through which the GPS chip delivers NMEA 0183 text.
#include "platform/serial/SerialDevice.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

class CSerialPort {
public:
    CSerialPort() = default;
    ~CSerialPort();
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // Opens the port named "COM4:" and so on, exclusively. A name the device
    // profile does not map, a missing device or one held elsewhere gives false.
    bool Open(const std::wstring& name);

    // Reads the settings, applies the arguments, writes them back. On either
    // failure the port is closed and false returned.
    bool Configure(std::uint32_t baudRate, std::uint8_t byteSize, std::uint32_t parityCheck,
                   std::uint8_t parity, std::uint8_t stopBits);

    // Hands out the next received byte. The bytes come from a buffer that one
    // wait and one read of whatever the device holds (up to READ_BLOCK_SIZE)
    // fill when it is empty. False (and *byte = 0) when the read fails, the
    // device has gone or the port was closed, also while waiting; bytes still
    // buffered from a closed port are dropped. Call from one thread at a time.
    bool ReadByte(std::uint8_t* byte)
    {
        if (m_nReadPos < m_nReadCount && m_hPort.load(std::memory_order_relaxed) == m_hBufferedPort) {
            *byte = m_rgReadBuffer[m_nReadPos++];
            return true;
        }
        return RefillAndReadByte(byte);
    }

    // ReadByte for every byte at once: hands out all the buffered bytes, or
    // those of one wait and one read when none are buffered (*count > 0 then).
    // False (and *count = 0) as ReadByte gives false. The bytes stay valid until
    // the next read or close of the port.
    bool ReadBlock(const std::uint8_t** bytes, std::size_t* count)
    {
        if (m_nReadPos == m_nReadCount || m_hPort.load(std::memory_order_relaxed) != m_hBufferedPort) {
            std::uint8_t first = 0;
            if (!RefillAndReadByte(&first)) {
                *count = 0;
                return false;
            }
            --m_nReadPos; // the block is handed out whole, its first byte too
        }
        *bytes = m_rgReadBuffer + m_nReadPos;
        *count = m_nReadCount - m_nReadPos;
        m_nReadPos = m_nReadCount;
        return true;
    }

    // True while the bytes handed out last came from the port that is open: a
    // reader of a block stops handing them on once this turns false, as
    // ReadByte would hand out no more of them.
    bool BufferIsFromOpenPort() const { return m_hPort.load(std::memory_order_relaxed) == m_hBufferedPort; }

    // True while ReadByte can hand out a byte without reading the device.
    bool HasBufferedBytes() const { return m_nReadPos < m_nReadCount; }

    // Closes the port, releasing a ReadByte waiting in another thread. Closing
    // a closed port does nothing.
    void Close();

    bool IsOpen() const;

    // Read by the reader thread while the user-interface thread may close.
    std::atomic<SerialHandle> m_hPort{INVALID_SERIAL_HANDLE};
    DCB m_dcb{};

    static constexpr std::size_t READ_BLOCK_SIZE = 256;

private:
    bool RefillAndReadByte(std::uint8_t* byte);

    // The reading thread's own: received bytes not yet handed out, and the
    // port they came from (a closed or reopened port hands out none of them).
    std::uint8_t m_rgReadBuffer[READ_BLOCK_SIZE] = {};
    std::size_t m_nReadPos = 0;
    std::size_t m_nReadCount = 0;
    SerialHandle m_hBufferedPort = INVALID_SERIAL_HANDLE;
};

extern CSerialPort g_serialPort;

// The ports tried, in this order, when looking for the GPS chip.
inline constexpr std::array<const wchar_t*, 9> SERIAL_PORT_SCAN_ORDER = {
    L"COM4:", L"COM6:", L"COM1:", L"COM2:", L"COM3:", L"COM5:", L"COM7:", L"COM8:", L"COM9:",
};

// "COM4: (/dev/ttyUSB0)" for notices: the name and the device it maps to, or
// the bare name when the device profile maps it nowhere.
std::string DescribeSerialPort(const std::wstring& name);
