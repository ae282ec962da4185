#include "nmea/CSerialPort.h"

#include "platform/device/ActiveDevice.h"

CSerialPort g_serialPort;

namespace {

// The flags the port configuration clears: parity checking (set again from the
// caller's argument), hardware and software flow control, DTR and RTS (both
// fields cleared, giving DTR_CONTROL_DISABLE and RTS_CONTROL_DISABLE), the DSR
// checks and null stripping. Everything else (fTXContinueOnXoff, fErrorChar and
// the unnamed bits) stays as the driver reported it.
constexpr std::uint32_t CLEARED_FLAGS = DCB_PARITY | DCB_OUTX_CTS_FLOW | DCB_OUTX_DSR_FLOW | DCB_DTR_CONTROL_MASK
    | DCB_DSR_SENSITIVITY | DCB_OUTX | DCB_INX | DCB_NULL | DCB_RTS_CONTROL_MASK;
constexpr std::uint32_t KEPT_FLAGS = ~CLEARED_FLAGS;
// The mask the handset's port has always been configured with.
static_assert(KEPT_FLAGS == 0xFFFFC481u);
// Binary mode and abort-on-error are always on.
constexpr std::uint32_t FORCED_FLAGS = DCB_BINARY | DCB_ABORT_ON_ERROR;

} // namespace

CSerialPort::~CSerialPort()
{
    Close();
}

bool CSerialPort::Open(const std::wstring& name)
{
    // One port at a time: a port still open here would otherwise leak.
    Close();
    std::optional<std::string> hostPath = ResolveComPort(name);
    if (!hostPath)
        return false;
    SerialHandle handle = OpenSerialDevice(*hostPath);
    if (handle == INVALID_SERIAL_HANDLE)
        return false;
    m_hPort.store(handle);
    return true;
}

bool CSerialPort::Configure(std::uint32_t baudRate, std::uint8_t byteSize, std::uint32_t parityCheck,
                            std::uint8_t parity, std::uint8_t stopBits)
{
    if (!GetSerialState(m_hPort.load(), &m_dcb)) {
        Close();
        return false;
    }
    m_dcb.flags = (m_dcb.flags & KEPT_FLAGS) | ((parityCheck & 1u) != 0 ? DCB_PARITY : 0u) | FORCED_FLAGS;
    m_dcb.BaudRate = baudRate;
    m_dcb.ByteSize = byteSize;
    m_dcb.Parity = parity;
    m_dcb.StopBits = stopBits;
    if (!SetSerialState(m_hPort.load(), m_dcb)) {
        Close();
        return false;
    }
    return true;
}

bool CSerialPort::RefillAndReadByte(std::uint8_t* byte)
{
    m_nReadPos = 0;
    m_nReadCount = 0;
    m_hBufferedPort = m_hPort.load();
    if (!ReadSerialBlock(m_hBufferedPort, m_rgReadBuffer, READ_BLOCK_SIZE, &m_nReadCount)) {
        *byte = 0;
        return false;
    }
    *byte = m_rgReadBuffer[m_nReadPos++];
    return true;
}

void CSerialPort::Close()
{
    // exchange: two closes racing each other close the device once.
    SerialHandle handle = m_hPort.exchange(INVALID_SERIAL_HANDLE);
    if (handle != INVALID_SERIAL_HANDLE)
        CloseSerialDevice(handle);
}

bool CSerialPort::IsOpen() const
{
    return m_hPort.load() != INVALID_SERIAL_HANDLE;
}

std::string DescribeSerialPort(const std::wstring& name)
{
    std::string text(name.begin(), name.end()); // port names are ASCII
    if (std::optional<std::string> path = ResolveComPort(name))
        text += " (" + *path + ")";
    return text;
}
