/*
 * Works out where the emulated screen lies in a window, maps points and rectangles between the
 * two, and turns or compares pixels. The functions keep no state. FitScreen is the one rule for
 * placement, and the mapping from window to screen goes through it, so clicks land where the
 * picture is drawn. ShownToScreen defines the turn from shown to screen pixels, and
 * ScreenToShownRect is its inverse for rectangles; a change to one needs the same change in the
 * other.
 */
#include "platform/display/ScreenPlacement.h"

#include <algorithm>
#include <cmath>
#include <cstring>

PixelRect FitScreen(int areaW, int areaH, int screenW, int screenH)
{
    if (areaW <= 0 || areaH <= 0 || screenW <= 0 || screenH <= 0)
        return {};
    // Compare areaW/screenW with areaH/screenH without rounding.
    long long wide = static_cast<long long>(areaW) * screenH;
    long long tall = static_cast<long long>(areaH) * screenW;
    PixelRect rect;
    // An area of 1280x800 and a screen of 480x640 give 819200 against 384000, so the height is the
    // limit: the screen becomes 384000 / 640 = 600 wide and starts at x = 340. In a very thin area
    // the division can give 0, so callers have to test for an empty side.
    if (wide >= tall) { // bars left and right
        rect.h = areaH;
        rect.w = static_cast<int>(tall / screenH);
    } else { // bars above and below
        rect.w = areaW;
        rect.h = static_cast<int>(wide / screenW);
    }
    // An odd pixel left over goes to the right or bottom bar.
    rect.x = (areaW - rect.w) / 2;
    rect.y = (areaH - rect.h) / 2;
    return rect;
}

std::optional<ScreenPixel> WindowToScreen(double x, double y, int areaW, int areaH, int screenW, int screenH)
{
    PixelRect view = FitScreen(areaW, areaH, screenW, screenH);
    if (view.w <= 0 || view.h <= 0)
        return std::nullopt;
    // Floor, because a plain cast would turn -0.5 into 0 and count a point just outside the
    // picture as its first column.
    double sx = std::floor((x - view.x) * screenW / view.w);
    double sy = std::floor((y - view.y) * screenH / view.h);
    // Phrased as a negated range test so that NaN is rejected as well.
    if (!(sx >= 0 && sx < screenW && sy >= 0 && sy < screenH))
        return std::nullopt;
    return ScreenPixel{static_cast<int>(sx), static_cast<int>(sy)};
}

namespace {

int Turn(int rotation) { return rotation == 90 || rotation == 180 || rotation == 270 ? rotation : 0; }

} // namespace

ShownSize RotatedSize(int screenW, int screenH, int rotation)
{
    const int turn = Turn(rotation);
    return turn == 90 || turn == 270 ? ShownSize{screenH, screenW} : ShownSize{screenW, screenH};
}

ScreenPixel ShownToScreen(int x, int y, int screenW, int screenH, int rotation)
{
    // For a 480x640 screen turned by 90, the shown picture is 640x480: its corner (639, 0) is
    // screen pixel (0, 0), and (0, 0) is (0, 639).
    switch (Turn(rotation)) {
    case 90: // the screen's top edge runs down the right side
        return {y, screenH - 1 - x};
    case 180:
        return {screenW - 1 - x, screenH - 1 - y};
    case 270: // the screen's top edge runs up the left side
        return {screenW - 1 - y, x};
    default:
        return {x, y};
    }
}

std::optional<ScreenPixel> WindowToScreen(double x, double y, int areaW, int areaH, int screenW, int screenH,
                                          int rotation)
{
    const ShownSize shown = RotatedSize(screenW, screenH, rotation);
    // The point is looked up in the turned picture first, then turned back; one on the bars yields
    // nothing.
    auto point = WindowToScreen(x, y, areaW, areaH, shown.w, shown.h);
    if (!point)
        return std::nullopt;
    return ShownToScreen(point->x, point->y, screenW, screenH, rotation);
}

PixelRect ScreenToShownRect(const PixelRect& r, int screenW, int screenH, int rotation)
{
    // The far edge becomes the near one under a turn, hence the subtraction of the rectangle's own
    // size. With a 480x640 screen at 90, {10, 20, 30, 40} becomes {580, 10, 40, 30}.
    switch (Turn(rotation)) {
    case 90:
        return {screenH - r.y - r.h, r.x, r.h, r.w};
    case 180:
        return {screenW - r.x - r.w, screenH - r.y - r.h, r.w, r.h};
    case 270:
        return {r.y, screenW - r.x - r.w, r.h, r.w};
    default:
        return r;
    }
}

KioskScreen KioskScreenSize(int displayW, int displayH, int rotation, int screenW, int screenH, int maxSide)
{
    if (displayW <= 0 || displayH <= 0)
        return {screenW, screenH, false};
    // Turning back is the same swap as turning.
    const ShownSize turned = RotatedSize(displayW, displayH, rotation);
    // Only a portrait or square result is taken over. A 1920x1080 display at 90 gives 1080x1920,
    // if maxSide allows it; at 0 the given screen size is returned with false.
    if (turned.w > turned.h)
        return {screenW, screenH, false};
    if (turned.w > maxSide || turned.h > maxSide)
        return {screenW, screenH, false};
    return {turned.w, turned.h, true};
}

void RotatePixelsIn(const std::uint32_t* screen, int screenW, int screenH, int stride, int rotation, const PixelRect& r,
                    std::uint32_t* shown)
{
    const ShownSize size = RotatedSize(screenW, screenH, rotation);
    const PixelRect to = ScreenToShownRect(r, screenW, screenH, rotation);
    // Clipping here also keeps the source pixels inside the screen. `shown` has no padding between
    // rows, and its pixels outside the rectangle stay as they are.
    for (int y = std::max(0, to.y); y < std::min(size.h, to.y + to.h); ++y) {
        std::uint32_t* out = shown + static_cast<std::size_t>(y) * size.w;
        for (int x = std::max(0, to.x); x < std::min(size.w, to.x + to.w); ++x) {
            const ScreenPixel from = ShownToScreen(x, y, screenW, screenH, rotation);
            out[x] = screen[static_cast<std::size_t>(from.y) * stride + from.x];
        }
    }
}

void RotatePixels(const std::uint32_t* screen, int screenW, int screenH, int stride, int rotation,
                  std::uint32_t* shown)
{
    const ShownSize size = RotatedSize(screenW, screenH, rotation);
    // Source and destination must be separate buffers when there is a turn, as pixels would be
    // overwritten before they are read.
    for (int y = 0; y < size.h; ++y) {
        std::uint32_t* out = shown + static_cast<std::size_t>(y) * size.w;
        for (int x = 0; x < size.w; ++x) {
            const ScreenPixel from = ShownToScreen(x, y, screenW, screenH, rotation);
            out[x] = screen[static_cast<std::size_t>(from.y) * stride + from.x];
        }
    }
}

WindowSize DesktopWindowSize(int screenW, int screenH, double scale, int workW, int workH, int frameW, int frameH)
{
    // A scale of 0 or less asks for the largest fitting size; a positive one is used as given,
    // even if the window exceeds the work area.
    if (scale <= 0) {
        if (workW <= 0 || workH <= 0 || screenW <= 0 || screenH <= 0) {
            scale = 1.0;
        } else {
            const int roomW = std::max(1, workW - std::max(0, frameW));
            const int roomH = std::max(1, workH - std::max(0, frameH));
            const double fit = std::min(static_cast<double>(roomW) / screenW, static_cast<double>(roomH) / screenH);
            // Enlargement uses whole factors, so that each pixel is repeated equally often. A
            // 480x640 screen with 2550x1400 of room fits 2.19 times and gets 2, a 960x1280 window.
            // With a work area of 1024x660 and a frame 40 high the fit is 0.97, yet 640 <= 660
            // keeps the scale at 1.
            if (fit >= 1.0)
                scale = std::floor(fit);
            else if (screenW <= workW && screenH <= workH)
                scale = 1.0; // it just fits: a frame over a panel's edge is better than a blurred screen
            else
                scale = std::max(fit, 0.1);
        }
    }
    WindowSize size;
    size.scale = scale;
    // Rounding a tiny scale must not produce a window without pixels.
    size.w = std::max(1, static_cast<int>(std::lround(screenW * scale)));
    size.h = std::max(1, static_cast<int>(std::lround(screenH * scale)));
    return size;
}

ShownSize SmallestWindowSize(int shownW, int shownH)
{
    return {std::max(1, shownW / 4), std::max(1, shownH / 4)};
}

std::vector<PixelRect> CopyChangedPixels(const std::uint32_t* frame, int frameStride, std::uint32_t* shown,
                                         int shownStride, int w, int h, std::size_t maxRects)
{
    std::vector<PixelRect> changed;
    if (w <= 0 || h <= 0)
        return changed;
    const std::size_t rowBytes = static_cast<std::size_t>(w) * sizeof(std::uint32_t);
    bool inRun = false; // the last rectangle is still growing downwards
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* from = frame + static_cast<std::size_t>(y) * frameStride;
        std::uint32_t* to = shown + static_cast<std::size_t>(y) * shownStride;
        if (std::memcmp(from, to, rowBytes) == 0) {
            inRun = false;
            continue;
        }
        int left = 0;
        // Neither loop needs a bound, since memcmp has found a difference in this row.
        while (from[left] == to[left])
            ++left;
        int right = w;
        while (from[right - 1] == to[right - 1])
            --right;
        std::memcpy(to + left, from + left, static_cast<std::size_t>(right - left) * sizeof(std::uint32_t));
        // At the limit, later changes extend the last rectangle instead of adding one. With
        // maxRects 2 and rows 0, 5 and 9 changed, the second rectangle grows to y = 5, h = 5. It
        // may then cover unchanged pixels, but no change is left out. The test for an empty list
        // guards changed.back() when maxRects is 0.
        if (inRun || (!changed.empty() && changed.size() >= maxRects)) {
            // Grow the last rectangle over this row (and any unchanged rows between).
            PixelRect& last = changed.back();
            const int x0 = std::min(last.x, left);
            const int x1 = std::max(last.x + last.w, right);
            last.x = x0;
            last.w = x1 - x0;
            last.h = y + 1 - last.y;
        } else {
            changed.push_back({left, y, right - left, 1});
        }
        inRun = true;
    }
    return changed;
}
