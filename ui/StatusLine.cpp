#include "ui/StatusLine.h"

#include <algorithm>

namespace {

constexpr wchar_t ELLIPSIS[] = L"\u2026";

// The compass needle's hub (radius 9 x s, its 3-pixel outline) and the needle at rest
// (heading 0: its tail points straight down, half the dial less 24 x s).
int CompassNeedleReach(const DetailLayout& d)
{
    const int hub = 9 * d.s + 2;
    const int tail = d.compassWidth / 2 - 24 * d.s + 1;
    return d.compassCentre.y + std::max(hub, tail);
}

// The band from `top` down, as wide as the plates' row.
ScreenRect Band(int width, int s, int top)
{
    return {2 * s, top, width - 2 * s, top + StatusLineHeight(s)};
}

// The top of the page, for a window too small for the screen's own layout; empty when even
// that cannot hold the line.
ScreenRect TopOfPage(const ScreenRect& window, int s, int pageBottom)
{
    const int width = window.right - window.left;
    if (pageBottom < StatusLineHeight(s) || width <= 4 * s)
        return {};
    return Band(width, s, 0);
}

} // namespace

ScreenRect DetailStatusLineRect(const DetailLayout& d, const ScreenRect& window)
{
    const int s = d.s;
    const int h = StatusLineHeight(s);
    const int width = window.right - window.left;
    const int gapTop = d.compass.bottom;
    const int gapBottom = d.rowY;
    int top = gapBottom - gapTop >= h ? gapTop + (gapBottom - gapTop - h) / 2 : gapBottom - h;
    if (top < CompassNeedleReach(d) || width <= 4 * s)
        return TopOfPage(window, s, d.pageBottom);
    return Band(width, s, top);
}

ScreenRect SatelliteStatusLineRect(const SatelliteLayout& l, const ScreenRect& window)
{
    const int s = l.s;
    const int h = StatusLineHeight(s);
    const int width = window.right - window.left;
    // Below the lowest place a marker can take: on the horizon, straight south.
    const int gapTop = SatelliteMarkerDisc(l, {l.centre.x, l.centre.y + l.plotRadius}).bottom;
    const int gapBottom = l.panel.y;
    if (gapBottom - gapTop < h || width <= 4 * s)
        return TopOfPage(window, s, l.barTop);
    return Band(width, s, gapTop + (gapBottom - gapTop - h) / 2);
}

std::wstring FitTextToWidth(const std::wstring& text, int maxWidth,
                            const std::function<int(const std::wstring&)>& measure)
{
    if (measure(text) <= maxWidth)
        return text;
    auto shortened = [&text](std::size_t keep) {
        std::wstring s = text.substr(0, keep);
        while (!s.empty() && s.back() == L' ')
            s.pop_back();
        return s + ELLIPSIS;
    };
    // The longest beginning that fits, found by halving: widths grow with the length.
    std::size_t fits = 0, tooLong = text.size();
    if (measure(shortened(0)) > maxWidth)
        return {};
    while (tooLong - fits > 1) {
        const std::size_t mid = fits + (tooLong - fits) / 2;
        if (measure(shortened(mid)) <= maxWidth)
            fits = mid;
        else
            tooLong = mid;
    }
    return shortened(fits);
}
