#pragma once
// HRESULT-style 32-bit statuses of the GPS layer: callers test only the sign.
#include <cstdint>

using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

// Folds a system error code into a status the way HRESULT_FROM_WIN32 does.
constexpr HRESULT HresultFromWin32(std::int32_t error)
{
    if (error <= 0)
        return error;
    return static_cast<HRESULT>(0x80070000u | (static_cast<std::uint32_t>(error) & 0xFFFFu));
}

constexpr bool Succeeded(HRESULT status) { return status >= 0; }
constexpr bool Failed(HRESULT status) { return status < 0; }
