#include "res/generator/TextPainter.h"

InkMask RenderText(const std::wstring&, TextStyle style)
{
    InkMask mask;
    mask.height = style.cellHeight;
    return mask;
}

int TextInkWidth(const std::wstring& text, TextStyle style)
{
    const InkMask mask = RenderText(text, style);
    return mask.inkRight - mask.inkLeft;
}

namespace {

void Stamp(Canvas& canvas, const InkMask& mask, int x0, int y0, Colour colour, float opacity)
{
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            const std::uint8_t a = mask.coverage[static_cast<std::size_t>(y) * mask.width + x];
            if (a != 0)
                canvas.Blend(x0 + x, y0 + y, colour, a / 255.0f * opacity);
        }
}

} // namespace

void DrawTextCentred(Canvas& canvas, const std::wstring& text, TextStyle style, float cx, float cy, Colour colour,
                     float opacity)
{
    const InkMask mask = RenderText(text, style);
    if (mask.inkRight <= mask.inkLeft)
        return;
    // Whole-pixel placement keeps the rasteriser's hinting crisp.
    const int x0 = static_cast<int>(std::lround(cx - (mask.inkLeft + mask.inkRight) / 2.0f));
    const int y0 = static_cast<int>(std::lround(cy - (mask.inkTop + mask.inkBottom) / 2.0f));
    Stamp(canvas, mask, x0, y0, colour, opacity);
}

int DrawTextAt(Canvas& canvas, const std::wstring& text, TextStyle style, int x, int y, Colour colour, float opacity)
{
    const InkMask mask = RenderText(text, style);
    Stamp(canvas, mask, x, y, colour, opacity);
    return mask.width;
}
