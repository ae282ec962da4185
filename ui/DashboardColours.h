#pragma once
// The dashboard's colours as colour references (0x00BBGGRR).
#include <cstdint>

inline constexpr std::uint32_t BUTTON_BAR_COLOUR = 0x848484; // RGB(132,132,132)
inline constexpr std::uint32_t BACKGROUND_COLOUR = 0x636363; // RGB(99,99,99), also the artwork's key
inline constexpr std::uint32_t TRANSPARENT_KEY_COLOUR = BACKGROUND_COLOUR;
inline constexpr std::uint32_t ORANGE_COLOUR = 0x1E94F7;     // RGB(247,148,30): text and marks
inline constexpr std::uint32_t WHITE_COLOUR = 0xFFFFFF;
inline constexpr std::uint32_t DARK_COLOUR = 0x302F33; // RGB(51,47,48): needle outlines, the status line's box
