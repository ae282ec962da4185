#pragma once
// Seeded noise for textures. Integer hashing only, so every build paints the same bytes.
#include <cmath>
#include <cstdint>

inline std::uint32_t HashNoise(std::uint32_t seed, std::int32_t x, std::int32_t y = 0)
{
    std::uint64_t h = seed * 0x9E3779B97F4A7C15ull ^ (static_cast<std::uint32_t>(x) * 0xBF58476D1CE4E5B9ull) ^
                      (static_cast<std::uint32_t>(y) * 0x94D049BB133111EBull);
    h ^= h >> 31;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    return static_cast<std::uint32_t>(h);
}

// A value in [-1, 1) for an integer lattice point.
inline float LatticeNoise(std::uint32_t seed, std::int32_t x, std::int32_t y = 0)
{
    return static_cast<float>(HashNoise(seed, x, y) >> 8) / 8388608.0f - 1.0f;
}

// Smoothly interpolated noise along x with features about `period` pixels long, in [-1, 1].
inline float SmoothNoise1(std::uint32_t seed, float x, float period, std::int32_t row = 0)
{
    const float u = x / period;
    const float f = std::floor(u);
    const float t = u - f;
    const float s = t * t * (3 - 2 * t);
    const auto i = static_cast<std::int32_t>(f);
    return LatticeNoise(seed, i, row) * (1 - s) + LatticeNoise(seed, i + 1, row) * s;
}
