#include "ui/SkyPlotLayout.h"

#include <algorithm>
#include <array>

namespace {

bool Overlap(const ScreenRect& a, const ScreenRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Inside(const ScreenRect& inner, const ScreenRect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
        inner.bottom <= outer.bottom;
}

// Where DT_CENTER puts a text `width` wide in `rect`, as the drawing layer computes it.
int CentredLeft(const ScreenRect& rect, int width)
{
    return rect.left + (rect.Width() - width) / 2;
}

} // namespace

MarkerShape MarkerShapeOf(GnssSystem system)
{
    switch (system) {
    case GnssSystem::GPS: return MarkerShape::Disc;
    case GnssSystem::GLONASS: return MarkerShape::Diamond;
    case GnssSystem::SBAS: return MarkerShape::Square;
    case GnssSystem::Galileo: return MarkerShape::TriangleUp;
    case GnssSystem::BeiDou: return MarkerShape::TriangleDown;
    case GnssSystem::QZSS: return MarkerShape::TriangleRight;
    case GnssSystem::NavIC: return MarkerShape::TriangleLeft;
    }
    return MarkerShape::Disc;
}

// The polygons reach a pixel further than the disc's radius where they come to a point, so
// each reads about as large as the disc; the square, all area, stays a pixel inside it.
std::vector<ScreenPoint> MarkerOutline(MarkerShape shape, ScreenPoint c, int s)
{
    const int far = 6 * s;  // a point's reach
    const int near = 4 * s; // a flat side's distance from the centre
    switch (shape) {
    case MarkerShape::Disc: return {};
    case MarkerShape::Diamond:
        return {{c.x, c.y - far}, {c.x + far, c.y}, {c.x, c.y + far}, {c.x - far, c.y}};
    case MarkerShape::Square:
        return {{c.x - near, c.y - near}, {c.x + near, c.y - near}, {c.x + near, c.y + near}, {c.x - near, c.y + near}};
    case MarkerShape::TriangleUp: return {{c.x, c.y - far}, {c.x + far, c.y + near}, {c.x - far, c.y + near}};
    case MarkerShape::TriangleDown: return {{c.x - far, c.y - near}, {c.x + far, c.y - near}, {c.x, c.y + far}};
    case MarkerShape::TriangleRight: return {{c.x - near, c.y - far}, {c.x + far, c.y}, {c.x - near, c.y + far}};
    case MarkerShape::TriangleLeft: return {{c.x + near, c.y - far}, {c.x + near, c.y + far}, {c.x - far, c.y}};
    }
    return {};
}

ScreenRect MarkerBounds(MarkerShape shape, ScreenPoint c, int s)
{
    if (shape == MarkerShape::Disc) {
        const int r = 5 * s;
        return {c.x - r, c.y - r, c.x + r, c.y + r};
    }
    const std::vector<ScreenPoint> corners = MarkerOutline(shape, c, s);
    ScreenRect box{corners.front().x, corners.front().y, corners.front().x, corners.front().y};
    for (const ScreenPoint& p : corners) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    // The outline passes through the corners themselves.
    ++box.right;
    ++box.bottom;
    return box;
}

std::wstring SatelliteLabel(const SatelliteInfo& satellite)
{
    if (satellite.prn <= 0)
        return L"--";
    const wchar_t letter = GnssLetter(satellite.gnss);
    const int number = letter == L'\0' ? satellite.prn : SatelliteNumber(satellite);
    // As "%lc%i" prints it, without a printf for each label of every tick.
    std::wstring text;
    if (letter != L'\0')
        text.push_back(letter);
    unsigned magnitude = static_cast<unsigned>(number);
    if (number < 0) {
        text.push_back(L'-');
        magnitude = 0u - magnitude;
    }
    wchar_t digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<wchar_t>(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (n > 0)
        text.push_back(digits[--n]);
    return text;
}

namespace {

constexpr std::size_t SKY_LABEL_CANDIDATES = 8;

std::array<ScreenRect, SKY_LABEL_CANDIDATES> CandidatesOf(const SkyLabelRequest& r, int s)
{
    const int w = r.text.cx;
    const int h = r.text.cy;
    const ScreenRect& m = r.marker;
    const int besideTop = r.centre.y - 6 * s;
    const int centredLeft = r.centre.x - w / 2;
    const ScreenPoint origins[SKY_LABEL_CANDIDATES] = {
        {r.centre.x + 5 * s, besideTop}, // right: where the label has always been
        {m.left - w, besideTop},         // left
        {centredLeft, m.top - h},        // above
        {centredLeft, m.bottom},         // below
        {m.right, m.top - h},            // above right
        {m.right, m.bottom},             // below right
        {m.left - w, m.top - h},         // above left
        {m.left - w, m.bottom},          // below left
    };
    std::array<ScreenRect, SKY_LABEL_CANDIDATES> candidates;
    for (std::size_t k = 0; k < SKY_LABEL_CANDIDATES; ++k)
        candidates[k] = RectAt(origins[k], r.text);
    return candidates;
}

} // namespace

std::vector<ScreenRect> SkyLabelCandidates(const SkyLabelRequest& r, int s)
{
    const std::array<ScreenRect, SKY_LABEL_CANDIDATES> candidates = CandidatesOf(r, s);
    return {candidates.begin(), candidates.end()};
}

std::vector<ScreenRect> PlaceSkyLabels(const std::vector<SkyLabelRequest>& requests, const ScreenRect& plot, int s)
{
    std::vector<ScreenRect> placed;
    placed.reserve(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        // Clear of the labels placed so far and of the markers drawn after this label (every
        // marker, when `everyMarker`); the markers drawn before it lie beneath it.
        auto free = [&](const ScreenRect& box, bool everyMarker) {
            if (!Inside(box, plot))
                return false;
            for (std::size_t j = everyMarker ? 0 : i + 1; j < requests.size(); ++j)
                if (j != i && Overlap(box, requests[j].marker))
                    return false;
            return std::none_of(placed.begin(), placed.end(), [&](const ScreenRect& p) { return Overlap(box, p); });
        };
        const std::array<ScreenRect, SKY_LABEL_CANDIDATES> candidates = CandidatesOf(requests[i], s);
        const ScreenRect* chosen = &candidates.front();
        if (!free(candidates.front(), false)) {
            auto others = [&](bool everyMarker) {
                return std::find_if(candidates.begin() + 1, candidates.end(),
                                    [&](const ScreenRect& box) { return free(box, everyMarker); });
            };
            auto found = others(true);
            if (found == candidates.end())
                found = others(false);
            if (found != candidates.end())
                chosen = &*found;
        }
        placed.push_back(*chosen);
    }
    return placed;
}

ScreenRect PanelLabelRect(const SatelliteLayout& layout, int slot, int textWidth, int row)
{
    const ScreenRect own = layout.ColumnLabel(slot);
    if (row == 0 && textWidth <= layout.columnWidth)
        return own;
    const int extra = std::max(0, (textWidth - layout.columnWidth + 1) / 2);
    const int down = row * (own.Height());
    return {own.left - extra, own.top + down, own.right + extra, own.bottom + down};
}

std::vector<int> PanelLabelRows(const SatelliteLayout& layout, const std::vector<int>& textWidths)
{
    const std::size_t count = std::min<std::size_t>(textWidths.size(), SATELLITE_SLOTS);
    std::vector<int> rows(count, 0);
    // Where the next text on each row may start: a pixel (at scale) past the last one's end,
    // as far apart as twelve two-digit PRNs on the small screen.
    const int gap = layout.s;
    int rightEnd[2] = {layout.columnLeft[0], layout.columnLeft[0]};
    bool any[2] = {false, false};
    for (std::size_t i = 0; i < count; ++i) {
        const int slot = static_cast<int>(i);
        const int width = textWidths[i];
        auto leftOn = [&](int row) { return CentredLeft(PanelLabelRect(layout, slot, width, row), width); };
        int row = 0;
        if (any[0] && leftOn(0) < rightEnd[0] && (!any[1] || leftOn(1) >= rightEnd[1]))
            row = 1;
        rows[i] = row;
        rightEnd[row] = leftOn(row) + width + gap;
        any[row] = true;
    }
    return rows;
}
