#pragma once
// The inner loops of the drawing layer: fills, copies, conversions and combinations over one
// run of pixels. Each loop is written in blocks of eight pixels and a remainder; at -O2 the
// compiler vectorises only loops that need no scalar remainder of their own, which a block of
// a fixed eight is, so these run as vector code without asking for -O3. Output and input runs
// never overlap (callers copy first when they would), which the loops tell the compiler, since
// once inlined it can no longer see the parameters' restrict.
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__clang__)
// clang vectorises these blocks by itself; asked to, it fails the build (-Wpass-failed)
// wherever a sanitizer's checks keep it from doing so, as in the fuzzing build.
#define KELVANE_INDEPENDENT_LANES
#elif defined(__GNUC__)
#define KELVANE_INDEPENDENT_LANES _Pragma("GCC ivdep")
#else
#define KELVANE_INDEPENDENT_LANES
#endif

namespace pixelspans {

template <typename Op>
inline void InBlocks(std::size_t count, Op op)
{
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8)
        KELVANE_INDEPENDENT_LANES
        for (std::size_t k = 0; k < 8; ++k)
            op(i + k);
    for (; i < count; ++i)
        op(i);
}

inline void Fill(std::uint32_t* __restrict out, std::size_t count, std::uint32_t value)
{
    InBlocks(count, [=](std::size_t i) { out[i] = value; });
}

inline void Copy(std::uint32_t* __restrict out, const std::uint32_t* __restrict in, std::size_t count)
{
    std::memcpy(out, in, count * sizeof(std::uint32_t));
}

// out = op(out, in) for each pixel.
template <typename Op>
inline void Combine(std::uint32_t* __restrict out, const std::uint32_t* __restrict in, std::size_t count, Op op)
{
    InBlocks(count, [=](std::size_t i) { out[i] = op(out[i], in[i]); });
}

// out = op(out) for each pixel.
template <typename Op>
inline void Transform(std::uint32_t* __restrict out, std::size_t count, Op op)
{
    InBlocks(count, [=](std::size_t i) { out[i] = op(out[i]); });
}

// Every pixel of `in` except those equal to `key`, which leave `out` as it is.
inline void CopyUnlessKey(std::uint32_t* __restrict out, const std::uint32_t* __restrict in, std::size_t count,
                          std::uint32_t key)
{
    InBlocks(count, [=](std::size_t i) {
        const std::uint32_t v = in[i];
        out[i] = v == key ? out[i] : v;
    });
}

// Colour to monochrome: 1 where the colour is `key`, 0 elsewhere.
inline void ToMonochrome(std::uint32_t* __restrict out, const std::uint32_t* __restrict in, std::size_t count,
                         std::uint32_t key)
{
    InBlocks(count, [=](std::size_t i) { out[i] = in[i] == key ? 1u : 0u; });
}

// Monochrome to colour: `one` for 1, `zero` for 0.
inline void FromMonochrome(std::uint32_t* __restrict out, const std::uint32_t* __restrict in, std::size_t count,
                           std::uint32_t one, std::uint32_t zero)
{
    InBlocks(count, [=](std::size_t i) { out[i] = in[i] != 0 ? one : zero; });
}

// out[i] = row[columns[i]]: the samples of a scaled copy.
inline void Gather(std::uint32_t* __restrict out, const std::uint32_t* __restrict row,
                   const std::int32_t* __restrict columns, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        out[i] = row[columns[i]];
}

} // namespace pixelspans
