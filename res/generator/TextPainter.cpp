/*
 * Renders strings into coverage masks with the platform's font rasteriser and blends them onto a
 * canvas. RenderText fetches a cached rasteriser for the style and measures where the ink lies;
 * the drawing functions build on that mask and end in Stamp. Centring goes by the ink box, while
 * DrawTextAt goes by the whole cell.
 */
#include "res/generator/TextPainter.h"

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

#include "platform/gdi/FontRasterizer.h"

namespace {

// One rasteriser per size and weight; the generator is single-threaded.
const FontRasterizer* Rasterizer(TextStyle style)
{
    // The map owns the rasterisers for the rest of the run, which is why a plain pointer can be
    // handed out.
    static std::map<std::pair<int, bool>, std::shared_ptr<FontRasterizer>> cache;
    const auto key = std::pair{style.cellHeight, style.bold};
    auto found = cache.find(key);
    if (found == cache.end()) {
        FontRequest request;
        request.faceName = L"MS Sans Serif";
        request.height = style.cellHeight;
        request.weight = style.bold ? FW_BOLD : FW_NORMAL;
        request.antialiased = true; // the artwork is antialiased throughout
        std::string error;
        std::shared_ptr<FontRasterizer> rasterizer = FontRasterizer::Create(request, &error);
        if (!rasterizer)
            throw std::runtime_error("no font for the artwork's text: " + error);
        // A failed creation has thrown before this point, so no empty entry enters the cache.
        found = cache.emplace(key, std::move(rasterizer)).first;
    }
    return found->second.get();
}

InkMask ToInkMask(const TextMask& rendered)
{
    InkMask mask;
    mask.width = rendered.width;
    mask.height = rendered.height;
    mask.ascent = rendered.baseline;
    mask.coverage = rendered.coverage;
    // A coverage array of the wrong size is replaced by a blank one, so the loops here and in
    // Stamp stay within its bounds.
    if (mask.coverage.size() != static_cast<std::size_t>(mask.width) * mask.height)
        mask.coverage.assign(static_cast<std::size_t>(mask.width) * mask.height, 0);
    // The box starts inside out and grows with each inked pixel; right and bottom are exclusive. A
    // single pixel at (3, 5) gives left 3, right 4, top 5, bottom 6. Without ink the mask keeps
    // its zeros.
    int left = mask.width, top = mask.height, right = 0, bottom = 0;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (mask.coverage[static_cast<std::size_t>(y) * mask.width + x] != 0) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
    if (right > left) {
        mask.inkLeft = left;
        mask.inkRight = right;
        mask.inkTop = top;
        mask.inkBottom = bottom;
    }
    return mask;
}

void Stamp(Canvas& canvas, const InkMask& mask, int x0, int y0, Colour colour, float opacity)
{
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            // Coverage and opacity multiply: 128 at opacity 0.5 blends at about a quarter.
            const std::uint8_t a = mask.coverage[static_cast<std::size_t>(y) * mask.width + x];
            if (a != 0)
                canvas.Blend(x0 + x, y0 + y, colour, a / 255.0f * opacity);
        }
}

} // namespace

InkMask RenderText(const std::wstring& text, TextStyle style)
{
    return ToInkMask(Rasterizer(style)->RenderText(text));
}

int TextInkWidth(const std::wstring& text, TextStyle style)
{
    const InkMask mask = RenderText(text, style);
    return mask.inkRight - mask.inkLeft;
}

void DrawTextCentred(Canvas& canvas, const std::wstring& text, TextStyle style, float cx, float cy, Colour colour,
                     float opacity)
{
    const InkMask mask = RenderText(text, style);
    if (mask.inkRight <= mask.inkLeft)
        return;
    // Whole-pixel placement keeps the rasteriser's hinting crisp.
    const int x0 = static_cast<int>(std::lround(cx - (mask.inkLeft + mask.inkRight) / 2.0f));
    // Ink rows 2 to 10 centred on cy = 20 put the mask's top at 14.
    const int y0 = static_cast<int>(std::lround(cy - (mask.inkTop + mask.inkBottom) / 2.0f));
    Stamp(canvas, mask, x0, y0, colour, opacity);
}

int DrawTextAt(Canvas& canvas, const std::wstring& text, TextStyle style, int x, int y, Colour colour, float opacity)
{
    const InkMask mask = RenderText(text, style);
    Stamp(canvas, mask, x, y, colour, opacity);
    // The full mask width, side space included, lets a caller place the next piece of text at x
    // plus this value.
    return mask.width;
}
