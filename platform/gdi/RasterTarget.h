#pragma once
// Pixel access to a bitmap surface for the drawing code of the context. Callers clip first:
// At and Put do not check their coordinates; the span and blend helpers do.
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/PixelSpans.h"

#include <algorithm>
#include <cstdint>

class RasterTarget {
public:
    explicit RasterTarget(BitmapSurface& surface) : m_surface(surface) {}

    int Width() const { return m_surface.width; }
    int Height() const { return m_surface.height; }
    bool IsMonochrome() const { return m_surface.bitsPerPixel == 1; }
    std::uint32_t Mask() const { return IsMonochrome() ? 1u : 0x00FFFFFFu; }
    bool Contains(long long x, long long y) const
    {
        return x >= 0 && y >= 0 && x < m_surface.width && y < m_surface.height;
    }

    std::uint32_t At(int x, int y) const { return m_surface.pixels[Index(x, y)]; }
    // The first pixel of row y (not checked).
    std::uint32_t* Row(long long y)
    {
        return m_surface.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_surface.width);
    }
    void Put(int x, int y, std::uint32_t value) { m_surface.pixels[Index(x, y)] = value; }
    void PutChecked(long long x, long long y, std::uint32_t value)
    {
        if (Contains(x, y))
            Put(static_cast<int>(x), static_cast<int>(y), value);
    }
    // Fills columns [x0, x1) of row y, clipped.
    void FillSpan(long long x0, long long x1, long long y, std::uint32_t value)
    {
        if (y < 0 || y >= m_surface.height)
            return;
        const long long a = std::max<long long>(x0, 0);
        const long long b = std::min<long long>(x1, m_surface.width);
        if (a < b) {
            const std::size_t first = Index(static_cast<int>(a), static_cast<int>(y));
            pixelspans::Fill(m_surface.pixels.data() + first, static_cast<std::size_t>(b - a), value);
        }
    }
    void FillRect(long long left, long long top, long long right, long long bottom, std::uint32_t value)
    {
        const long long t = std::max<long long>(top, 0);
        const long long b = std::min<long long>(bottom, m_surface.height);
        for (long long y = t; y < b; ++y)
            FillSpan(left, right, y, value);
    }

    // The stored value for a colour: the pixel itself, or on a monochrome bitmap white (1) when
    // the mean channel is at least 128, black (0) otherwise.
    std::uint32_t ValueOf(COLORREF color) const
    {
        return IsMonochrome() ? MonochromeValueOf(color) : PixelFromColor(color);
    }
    static std::uint32_t MonochromeValueOf(COLORREF color)
    {
        return (GetRValue(color) + GetGValue(color) + GetBValue(color)) >= 3 * 128 ? 1u : 0u;
    }
    COLORREF ColorAt(int x, int y) const
    {
        const std::uint32_t v = At(x, y);
        if (IsMonochrome())
            return v ? RGB(255, 255, 255) : RGB(0, 0, 0);
        return ColorFromPixel(v);
    }

    // Mixes `color` over the pixel with coverage 0..255 (clipped). A monochrome bitmap takes
    // the colour where the coverage is at least half.
    void Blend(long long x, long long y, COLORREF color, unsigned coverage)
    {
        if (!Contains(x, y) || coverage == 0)
            return;
        const int ix = static_cast<int>(x);
        const int iy = static_cast<int>(y);
        if (coverage >= 255 || IsMonochrome()) {
            if (coverage >= 128)
                Put(ix, iy, ValueOf(color));
            return;
        }
        const std::uint32_t d = At(ix, iy);
        const std::uint32_t s = PixelFromColor(color);
        std::uint32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const unsigned dc = (d >> shift) & 0xFFu;
            const unsigned sc = (s >> shift) & 0xFFu;
            const unsigned mixed = (sc * coverage + dc * (255u - coverage) + 127u) / 255u;
            out |= mixed << shift;
        }
        Put(ix, iy, out);
    }

private:
    std::size_t Index(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_surface.width) +
               static_cast<std::size_t>(x);
    }
    BitmapSurface& m_surface;
};
