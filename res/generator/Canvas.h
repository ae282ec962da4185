#pragma once
// A small antialiased painter for the artwork generator: a floating-point RGB picture on which
// shapes given by signed distance functions are blended with their pixel coverage.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

struct Colour {
    float r = 0, g = 0, b = 0;
};

constexpr Colour Rgb(int r, int g, int b)
{
    return {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)};
}

inline Colour Mix(Colour a, Colour b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

inline Colour Scale(Colour c, float k) { return {c.r * k, c.g * k, c.b * k}; }
inline Colour Add(Colour c, float v) { return {c.r + v, c.g + v, c.b + v}; }

// A rectangle of pixels, half-open: x0 <= x < x1.
struct PixelBox {
    int x0, y0, x1, y1;
};

// Pixel (x, y) covers [x, x + 1) x [y, y + 1); shapes are sampled at its centre.
class Canvas {
public:
    Canvas(int width, int height, Colour fill);

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    Colour Get(int x, int y) const { return m_rgPixels[Index(x, y)]; }
    void Set(int x, int y, Colour c) { m_rgPixels[Index(x, y)] = c; }
    void Blend(int x, int y, Colour c, float alpha);

    // Paints shape (a signed distance in pixels, negative inside) with the colour paint(x, y)
    // gives at each pixel centre, weighted by coverage and opacity.
    template <class Shape, class Paint>
    void Fill(const Shape& shape, Paint paint, float opacity = 1.0f)
    {
        const PixelBox box = Clip(shape.Bounds());
        for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x) {
                const float px = x + 0.5f, py = y + 0.5f;
                const float coverage = Coverage(shape(px, py));
                if (coverage > 0)
                    Blend(x, y, paint(px, py), coverage * opacity);
            }
    }

    template <class Shape>
    void Fill(const Shape& shape, Colour colour, float opacity = 1.0f)
    {
        Fill(shape, [colour](float, float) { return colour; }, opacity);
    }

    // Records shape as part of the opaque area of a keyed picture (see ToKeyedRgb).
    template <class Shape>
    void MarkOpaque(const Shape& shape)
    {
        const PixelBox box = Clip(shape.Bounds());
        for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x) {
                float& c = m_rgOpaque[Index(x, y)];
                c = std::max(c, Coverage(shape(x + 0.5f, y + 0.5f)));
            }
    }

    // Changes every pixel in box by f(x, y, colour).
    template <class F>
    void Transform(PixelBox box, F f)
    {
        box = Clip(box);
        for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x)
                m_rgPixels[Index(x, y)] = f(x, y, m_rgPixels[Index(x, y)]);
    }

    // 24-bit pixels, every pixel kept (opaque pictures). A pixel that would come out as the
    // transparency key is nudged off it.
    std::vector<std::uint8_t> ToOpaqueRgb() const;

    // 24-bit pixels of an overlay: pixels outside the marked opaque area become exactly the
    // key colour, all others are kept and nudged off the key.
    std::vector<std::uint8_t> ToKeyedRgb() const;

    // 8-bit RGBA for a picture with true transparency: the marked opaque area's coverage is
    // the alpha, and each colour is what was painted over the plain `background` taken back
    // off it, so the edges keep no fringe of the background.
    std::vector<std::uint8_t> ToRgba(Colour background) const;

    static float Coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

private:
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * m_nWidth + x; }
    PixelBox Clip(PixelBox box) const;

    int m_nWidth;
    int m_nHeight;
    std::vector<Colour> m_rgPixels;
    std::vector<float> m_rgOpaque;
};
