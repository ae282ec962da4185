#include "res/generator/Canvas.h"

#include "res/ArtworkCatalogue.h"

namespace {

std::uint8_t Quantise(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f))); }

// An opaque pixel must never read as the key, or the background would show through a hole.
void NudgeOffKey(std::uint8_t* rgb)
{
    if (rgb[0] == ARTWORK_KEY_RED && rgb[1] == ARTWORK_KEY_GREEN && rgb[2] == ARTWORK_KEY_BLUE)
        rgb[2] = ARTWORK_KEY_BLUE + 1;
}

} // namespace

Canvas::Canvas(int width, int height, Colour fill)
    : m_nWidth(width), m_nHeight(height),
      m_rgPixels(static_cast<std::size_t>(width) * height, fill),
      m_rgOpaque(static_cast<std::size_t>(width) * height, 0.0f)
{
}

void Canvas::Blend(int x, int y, Colour c, float alpha)
{
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight || alpha <= 0)
        return;
    Colour& d = m_rgPixels[Index(x, y)];
    d = Mix(d, c, std::min(alpha, 1.0f));
}

PixelBox Canvas::Clip(PixelBox box) const
{
    return {std::max(box.x0, 0), std::max(box.y0, 0), std::min(box.x1, m_nWidth),
            std::min(box.y1, m_nHeight)};
}

std::vector<std::uint8_t> Canvas::ToOpaqueRgb() const
{
    std::vector<std::uint8_t> out(m_rgPixels.size() * 3);
    for (std::size_t i = 0; i < m_rgPixels.size(); ++i) {
        out[3 * i] = Quantise(m_rgPixels[i].r);
        out[3 * i + 1] = Quantise(m_rgPixels[i].g);
        out[3 * i + 2] = Quantise(m_rgPixels[i].b);
        NudgeOffKey(&out[3 * i]);
    }
    return out;
}

std::vector<std::uint8_t> Canvas::ToRgba(Colour background) const
{
    std::vector<std::uint8_t> out(m_rgPixels.size() * 4, 0);
    for (std::size_t i = 0; i < m_rgPixels.size(); ++i) {
        const float alpha = m_rgOpaque[i];
        if (alpha <= 0.0f)
            continue;
        // pixel = background + (colour - background) * alpha, so colour is:
        auto unblend = [&](float pixel, float under) { return under + (pixel - under) / alpha; };
        out[4 * i] = Quantise(unblend(m_rgPixels[i].r, background.r));
        out[4 * i + 1] = Quantise(unblend(m_rgPixels[i].g, background.g));
        out[4 * i + 2] = Quantise(unblend(m_rgPixels[i].b, background.b));
        out[4 * i + 3] = Quantise(alpha * 255.0f);
    }
    return out;
}

std::vector<std::uint8_t> Canvas::ToKeyedRgb() const
{
    // Below this coverage a pixel is left to the background; above it the pixel keeps the
    // colour it was painted with, which at the rim was blended against a neutral metal grey.
    constexpr float OPAQUE_THRESHOLD = 1.0f / 32;
    std::vector<std::uint8_t> out = ToOpaqueRgb();
    for (std::size_t i = 0; i < m_rgOpaque.size(); ++i)
        if (m_rgOpaque[i] < OPAQUE_THRESHOLD) {
            out[3 * i] = ARTWORK_KEY_RED;
            out[3 * i + 1] = ARTWORK_KEY_GREEN;
            out[3 * i + 2] = ARTWORK_KEY_BLUE;
        }
    return out;
}
