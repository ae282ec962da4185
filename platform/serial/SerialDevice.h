#pragma once
// Serial devices on host paths, in place of the handheld's COM port driver.
// A handle names one open device. Handles are never reused, so a handle that
// was closed (even by another thread) just makes every call fail.
#include <cstddef>
#include <cstdint>
#include <string>

using SerialHandle = std::int64_t;
inline constexpr SerialHandle INVALID_SERIAL_HANDLE = -1;

// Port settings in the layout of the original driver's device control block,
// so callers keep its flag arithmetic. Only what has a terminal equivalent
// takes effect; the other flags are carried along unchanged.
struct DCB {
    std::uint32_t BaudRate = 0;
    std::uint32_t flags = 0;
    std::uint8_t ByteSize = 0;
    std::uint8_t Parity = 0;
    std::uint8_t StopBits = 0;
};

// Bits of DCB::flags.
inline constexpr std::uint32_t DCB_BINARY = 0x0001;            // fBinary (always on here)
inline constexpr std::uint32_t DCB_PARITY = 0x0002;            // fParity: check input parity
inline constexpr std::uint32_t DCB_OUTX_CTS_FLOW = 0x0004;     // fOutxCtsFlow
inline constexpr std::uint32_t DCB_OUTX_DSR_FLOW = 0x0008;     // fOutxDsrFlow (no effect)
inline constexpr std::uint32_t DCB_DTR_CONTROL_MASK = 0x0030;  // fDtrControl, 2 bits
inline constexpr unsigned DCB_DTR_CONTROL_SHIFT = 4;
inline constexpr std::uint32_t DCB_DSR_SENSITIVITY = 0x0040;   // fDsrSensitivity (no effect)
inline constexpr std::uint32_t DCB_TX_CONTINUE_ON_XOFF = 0x0080;
inline constexpr std::uint32_t DCB_OUTX = 0x0100;              // fOutX: XON/XOFF on output
inline constexpr std::uint32_t DCB_INX = 0x0200;               // fInX: XON/XOFF on input
inline constexpr std::uint32_t DCB_ERROR_CHAR = 0x0400;
inline constexpr std::uint32_t DCB_NULL = 0x0800;              // fNull (no effect)
inline constexpr std::uint32_t DCB_RTS_CONTROL_MASK = 0x3000;  // fRtsControl, 2 bits
inline constexpr unsigned DCB_RTS_CONTROL_SHIFT = 12;
inline constexpr std::uint32_t DCB_ABORT_ON_ERROR = 0x4000;

inline constexpr std::uint32_t DTR_CONTROL_DISABLE = 0;
inline constexpr std::uint32_t DTR_CONTROL_ENABLE = 1;
inline constexpr std::uint32_t DTR_CONTROL_HANDSHAKE = 2;
inline constexpr std::uint32_t RTS_CONTROL_DISABLE = 0;
inline constexpr std::uint32_t RTS_CONTROL_ENABLE = 1;
inline constexpr std::uint32_t RTS_CONTROL_HANDSHAKE = 2;
inline constexpr std::uint32_t RTS_CONTROL_TOGGLE = 3;

inline constexpr std::uint8_t NOPARITY = 0;
inline constexpr std::uint8_t ODDPARITY = 1;
inline constexpr std::uint8_t EVENPARITY = 2;
inline constexpr std::uint8_t MARKPARITY = 3;
inline constexpr std::uint8_t SPACEPARITY = 4;

inline constexpr std::uint8_t ONESTOPBIT = 0;
inline constexpr std::uint8_t ONE5STOPBITS = 1;
inline constexpr std::uint8_t TWOSTOPBITS = 2;

// Opens an existing device for reading and writing, exclusively: a device
// another process has open (as far as this one may inspect it), locks or made
// exclusive is refused, as is one this process already holds through this
// layer. Never creates a file. INVALID_SERIAL_HANDLE on failure.
SerialHandle OpenSerialDevice(const std::string& hostPath);

// Reads the device's current settings.
bool GetSerialState(SerialHandle handle, DCB* dcb);

// Applies the settings: raw, CLOCAL|CREAD, one byte satisfies a read. False when
// the device refuses them or a value has no terminal equivalent. DTR and RTS
// are set as asked where the device has modem lines; a device without them
// (a pseudo-terminal) is not an error.
bool SetSerialState(SerialHandle handle, const DCB& dcb);

// Waits, without a timeout, until bytes are waiting, then reads what is
// waiting, at most `capacity` bytes, into `buffer`: one poll and one read.
// True with *got of 1 or more; false (and *got 0) when the device fails or
// hangs up, or when the handle is closed (also by another thread during the wait).
bool ReadSerialBlock(SerialHandle handle, std::uint8_t* buffer, std::size_t capacity, std::size_t* got);

// Releases a read waiting on this handle, waits until it has left, then closes
// the device. An invalid or already closed handle does nothing.
void CloseSerialDevice(SerialHandle handle);
