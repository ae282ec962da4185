/*
 * Fits a screen into a window area with its proportions kept, maps window points back to screen
 * pixels, and sizes a desktop window. The mapping recomputes the fit on each call, so no state can
 * go stale after a resize.
 */
#include "platform/sdl/ScreenPlacement.h"

#include <algorithm>
#include <cmath>

PixelRect FitScreen(int areaW, int areaH, int screenW, int screenH)
{
    if (areaW <= 0 || areaH <= 0 || screenW <= 0 || screenH <= 0)
        return {};
    // Compare areaW/screenW with areaH/screenH without rounding.
    long long wide = static_cast<long long>(areaW) * screenH;
    long long tall = static_cast<long long>(areaH) * screenW;
    PixelRect rect;
    // An 800x600 area and a 240x320 screen compare 256000 with 144000: the view is 450x600 at x
    // 175.
    if (wide >= tall) { // bars left and right
        rect.h = areaH;
        rect.w = static_cast<int>(tall / screenH);
    } else { // bars above and below
        rect.w = areaW;
        rect.h = static_cast<int>(wide / screenW);
    }
    rect.x = (areaW - rect.w) / 2;
    rect.y = (areaH - rect.h) / 2;
    return rect;
}

std::optional<ScreenPixel> WindowToScreen(double x, double y, int areaW, int areaH, int screenW, int screenH)
{
    PixelRect view = FitScreen(areaW, areaH, screenW, screenH);
    // A very thin area can round one side of the view to 0, the divisor below.
    if (view.w <= 0 || view.h <= 0)
        return std::nullopt;
    // Floor takes -0.3 to -1, which is refused; a bare cast would give column 0.
    double sx = std::floor((x - view.x) * screenW / view.w);
    double sy = std::floor((y - view.y) * screenH / view.h);
    if (!(sx >= 0 && sx < screenW && sy >= 0 && sy < screenH))
        return std::nullopt;
    return ScreenPixel{static_cast<int>(sx), static_cast<int>(sy)};
}

WindowSize DesktopWindowSize(int screenW, int screenH, double scale, int usableW, int usableH)
{
    if (scale <= 0) {
        if (usableW <= 0 || usableH <= 0) {
            scale = 1.0;
        } else {
            double fit = std::min(static_cast<double>(usableW) / screenW, static_cast<double>(usableH) / screenH);
            // Enlarging uses whole factors: 3.125 becomes 3, while 0.6 stays.
            scale = fit >= 1.0 ? std::floor(fit) : std::max(fit, 0.1);
        }
    }
    WindowSize size;
    size.scale = scale;
    size.w = std::max(1, static_cast<int>(std::lround(screenW * scale)));
    size.h = std::max(1, static_cast<int>(std::lround(screenH * scale)));
    return size;
}
