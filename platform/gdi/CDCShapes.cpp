// Lines, polygons, ellipses and filled rectangles.
#include "platform/gdi/CDC.h"

#include "platform/gdi/ClipGuard.h"
#include "platform/gdi/RasterTarget.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace {

__extension__ typedef __int128 Int128;

// A 1-pixel line from (x0, y0) up to but excluding (x1, y1): one pixel per step along the
// longer axis, the other coordinate rounded to the nearest pixel. Only the steps that land on
// the bitmap are visited, so a line far outside costs nothing.
void ThinLine(RasterTarget& target, long long x0, long long y0, long long x1, long long y1, std::uint32_t value)
{
    const long long dx = x1 - x0, dy = y1 - y0;
    const long long adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const long long steps = std::max(adx, ady);
    if (steps == 0)
        return;
    const bool xMajor = adx >= ady;
    const long long major0 = xMajor ? x0 : y0;
    const long long majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const long long minor0 = xMajor ? y0 : x0;
    const long long minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const long long minorDelta = xMajor ? ady : adx;
    const long long limit = xMajor ? target.Width() : target.Height();
    // Steps t with 0 <= major0 + majorStep * t < limit.
    long long tFirst = 0, tLast = steps - 1;
    if (majorStep > 0) {
        tFirst = std::max(tFirst, -major0);
        tLast = std::min(tLast, limit - 1 - major0);
    } else {
        tFirst = std::max(tFirst, major0 - (limit - 1));
        tLast = std::min(tLast, major0);
    }
    if (tFirst > tLast)
        return;
    // The minor offset at step t is floor((2 t minorDelta + steps) / (2 steps)). Coordinates
    // span up to 2^32, so the first product needs more than 64 bits; after it an error term
    // below 2 steps carries the rounding from step to step.
    const Int128 first = 2 * static_cast<Int128>(tFirst) * minorDelta + steps;
    long long offset = static_cast<long long>(first / (2 * steps));
    long long error = static_cast<long long>(first % (2 * steps));
    for (long long t = tFirst; t <= tLast; ++t) {
        const long long major = major0 + majorStep * t;
        const long long minor = minor0 + minorStep * offset;
        if (xMajor)
            target.PutChecked(major, minor, value);
        else
            target.PutChecked(minor, major, value);
        error += 2 * minorDelta;
        if (error >= 2 * steps) {
            error -= 2 * steps;
            ++offset;
        }
    }
}

// A line of a wider pen: every pixel whose centre lies within width / 2 of the segment, which
// centres the stroke on the line and rounds its ends. With an even width the stroke's centre
// falls on pixel edges, so the extra row or column lies above or left of the line.
void WideLine(RasterTarget& target, long long x0, long long y0, long long x1, long long y1, int width,
              std::uint32_t value)
{
    const double radius = width / 2.0;
    const double offset = (width % 2 == 0) ? 0.5 : 0.0;
    // A pixel drawn has its centre (p + offset) within the radius of the segment, so p lies
    // within [low - radius - offset, high + radius - offset] on each axis. Those ends sit half
    // a pixel from a whole number (radius + offset is one, or a half), so a quarter of slack
    // covers any rounding and the scan visits no pixel that cannot be drawn.
    auto first = [&](long long low) { return static_cast<long long>(std::ceil(low - radius - offset - 0.25)); };
    auto last = [&](long long high) { return static_cast<long long>(std::floor(high + radius - offset + 0.25)); };
    const long long left = std::max<long long>(first(std::min(x0, x1)), 0);
    const long long right = std::min<long long>(last(std::max(x0, x1)), target.Width() - 1);
    const long long top = std::max<long long>(first(std::min(y0, y1)), 0);
    const long long bottom = std::min<long long>(last(std::max(y0, y1)), target.Height() - 1);
    const double ax = static_cast<double>(x0), ay = static_cast<double>(y0);
    const double vx = static_cast<double>(x1 - x0), vy = static_cast<double>(y1 - y0);
    const double lengthSquared = vx * vx + vy * vy;
    const double limit = radius * radius + 1e-9;
    for (long long py = top; py <= bottom; ++py) {
        for (long long px = left; px <= right; ++px) {
            const double sx = static_cast<double>(px) + offset - ax;
            const double sy = static_cast<double>(py) + offset - ay;
            double along = lengthSquared > 0 ? (sx * vx + sy * vy) / lengthSquared : 0.0;
            along = std::clamp(along, 0.0, 1.0);
            const double ex = sx - along * vx, ey = sy - along * vy;
            if (ex * ex + ey * ey <= limit)
                target.Put(static_cast<int>(px), static_cast<int>(py), value);
        }
    }
}

// Fills the polygon by the alternate rule, sampling pixel centres with vertices on pixel
// centres; a crossing at x fills from ceil(x), so right and bottom edges stay unfilled.
void FillPolygon(RasterTarget& target, const POINT* points, int count, std::uint32_t value)
{
    long long minY = points[0].y, maxY = points[0].y;
    for (int i = 1; i < count; ++i) {
        minY = std::min<long long>(minY, points[i].y);
        maxY = std::max<long long>(maxY, points[i].y);
    }
    minY = std::max<long long>(minY, 0);
    maxY = std::min<long long>(maxY, target.Height());
    // Only edges that rise or fall cross a row; a many-vertex disc has few of them.
    struct Edge {
        POINT a, b;
        long long lowY, highY;
    };
    std::vector<Edge> edges;
    for (int i = 0; i < count; ++i) {
        const POINT& a = points[i];
        const POINT& b = points[(i + 1) % count];
        if (a.y != b.y)
            edges.push_back({a, b, std::min<long long>(a.y, b.y), std::max<long long>(a.y, b.y)});
    }
    std::vector<double> crossings;
    for (long long y = minY; y < maxY; ++y) {
        crossings.clear();
        for (const Edge& edge : edges) {
            if (y < edge.lowY || y >= edge.highY)
                continue;
            const POINT& a = edge.a;
            const POINT& b = edge.b;
            const double run = static_cast<double>(b.x) - a.x;
            const double rise = static_cast<double>(b.y) - a.y;
            crossings.push_back(a.x + static_cast<double>(y - a.y) * run / rise);
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const long long from = static_cast<long long>(std::ceil(crossings[i]));
            const long long to = static_cast<long long>(std::ceil(crossings[i + 1]));
            target.FillSpan(from, to, y, value);
        }
    }
}

} // namespace

bool CDC::MoveToEx(int x, int y, POINT* previous)
{
    if (!m_bCreated)
        return false;
    if (previous)
        *previous = m_ptCurrent;
    m_ptCurrent = POINT{x, y};
    return true;
}

bool CDC::LineTo(int x, int y)
{
    if (!m_bCreated)
        return false;
    const POINT from = m_ptCurrent;
    m_ptCurrent = POINT{x, y};
    if (!m_surface)
        return false;
    if (m_nPenStyle == PS_NULL)
        return true;
    RasterTarget target(*m_surface);
    const std::uint32_t value = target.ValueOf(m_crPen);
    const long long reach = m_nPenWidth <= 1 ? 0 : m_nPenWidth / 2 + 1;
    const long long left = std::min<long long>(from.x, x) - reach, top = std::min<long long>(from.y, y) - reach;
    const long long right = std::max<long long>(from.x, x) + reach + 1;
    const long long bottom = std::max<long long>(from.y, y) + reach + 1;
    AddBounds(left, top, right, bottom);
    const ClipGuard clip(*this, left, top, right, bottom);
    if (m_nPenWidth <= 1)
        ThinLine(target, from.x, from.y, x, y, value);
    else
        WideLine(target, from.x, from.y, x, y, m_nPenWidth, value);
    return true;
}

bool CDC::Polygon(const POINT* points, int count)
{
    if (!m_bCreated || !m_surface || points == nullptr || count < 2)
        return false;
    RasterTarget target(*m_surface);
    std::optional<ClipGuard> clip;
    {
        long long left = points[0].x, top = points[0].y, right = points[0].x, bottom = points[0].y;
        for (int i = 1; i < count; ++i) {
            left = std::min<long long>(left, points[i].x);
            top = std::min<long long>(top, points[i].y);
            right = std::max<long long>(right, points[i].x);
            bottom = std::max<long long>(bottom, points[i].y);
        }
        const long long reach = m_nPenStyle == PS_NULL || m_nPenWidth <= 1 ? 0 : m_nPenWidth / 2 + 1;
        AddBounds(left - reach, top - reach, right + reach + 1, bottom + reach + 1);
        clip.emplace(*this, left - reach, top - reach, right + reach + 1, bottom + reach + 1);
    }
    if (!m_bBrushHollow)
        FillPolygon(target, points, count, target.ValueOf(m_crBrush));
    if (m_nPenStyle == PS_NULL)
        return true;
    const std::uint32_t value = target.ValueOf(m_crPen);
    if (m_nPenWidth <= 1) {
        for (int i = 0; i < count; ++i) {
            const POINT& a = points[i];
            const POINT& b = points[(i + 1) % count];
            ThinLine(target, a.x, a.y, b.x, b.y, value);
        }
        return true;
    }
    // A wide pen's edge of no length is only the round end the edge before it already drew,
    // so repeated vertices (many, on a small disc of 360) cost nothing; with every vertex the
    // same, that one round end is drawn.
    bool drawn = false;
    for (int i = 0; i < count; ++i) {
        const POINT& a = points[i];
        const POINT& b = points[(i + 1) % count];
        if (a == b)
            continue;
        WideLine(target, a.x, a.y, b.x, b.y, m_nPenWidth, value);
        drawn = true;
    }
    if (!drawn)
        WideLine(target, points[0].x, points[0].y, points[0].x, points[0].y, m_nPenWidth, value);
    return true;
}

bool CDC::Ellipse(int left, int top, int right, int bottom)
{
    if (!m_bCreated || !m_surface)
        return false;
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    const long long width = static_cast<long long>(right) - left;
    const long long height = static_cast<long long>(bottom) - top;
    if (width == 0 || height == 0)
        return true;
    AddBounds(left, top, right, bottom);
    const ClipGuard clip(*this, left, top, right, bottom);
    RasterTarget target(*m_surface);
    // Pixel centres measured from the rectangle's centre against radii of half the rectangle,
    // so the outermost rows and columns of the rectangle are just reached.
    const double cx = left + (width - 1) / 2.0;
    const double cy = top + (height - 1) / 2.0;
    const double rx = width / 2.0, ry = height / 2.0;
    const int penWidth = m_nPenStyle == PS_NULL ? 0 : m_nPenWidth;
    // A pixel is inside an ellipse shrunk by `shrink` when both radii stay positive and
    // (dx / ex)^2 + (dy / ey)^2 <= 1, with a hair of slack for rounding.
    const std::uint32_t penValue = target.ValueOf(m_crPen);
    const std::uint32_t brushValue = target.ValueOf(m_crBrush);
    const long long y0 = std::max<long long>(top, 0), y1 = std::min<long long>(bottom, target.Height());
    const long long x0 = std::max<long long>(left, 0), x1 = std::min<long long>(right, target.Width());
    if (x0 >= x1 || y0 >= y1)
        return true;
    // The terms of the test above, a column's and a row's, each worked out once: the same
    // divisions in the same order, so the same pixels.
    auto term = [](double d, double radius, double shrink) {
        const double e = radius - shrink;
        return e <= 0 ? -1.0 : (d / e) * (d / e);
    };
    const auto columns = static_cast<std::size_t>(x1 - x0);
    std::vector<double> outerX(columns), innerX(columns);
    for (std::size_t i = 0; i < columns; ++i) {
        const double dx = static_cast<double>(x0 + static_cast<long long>(i)) - cx;
        outerX[i] = term(dx, rx, 0);
        innerX[i] = term(dx, rx, penWidth);
    }
    auto within = [](double xTerm, double yTerm) { return xTerm >= 0 && yTerm >= 0 && xTerm + yTerm <= 1.0 + 1e-9; };
    // A column's term grows with its distance from the centre, so in each row the columns
    // within an ellipse are one run around the column nearest the centre (clamped to the
    // bitmap: the run, if it reaches the bitmap at all, holds that column). Its ends are
    // found by halving, and the row is filled as spans: the same pixels as testing each.
    const long long nearest = std::clamp<long long>(left + (width - 1) / 2, x0, x1 - 1);
    const auto middle = static_cast<std::size_t>(nearest - x0);
    struct Run {
        std::size_t first = 0, end = 0; // columns [first, end), empty when first == end
    };
    auto runOf = [&](const std::vector<double>& xTerms, double yTerm) {
        if (!within(xTerms[middle], yTerm))
            return Run{};
        std::size_t lo = 0, hi = middle;
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (within(xTerms[mid], yTerm))
                hi = mid;
            else
                lo = mid + 1;
        }
        Run run{lo, 0};
        lo = middle + 1;
        hi = columns;
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (within(xTerms[mid], yTerm))
                lo = mid + 1;
            else
                hi = mid;
        }
        run.end = lo;
        return run;
    };
    auto fill = [&](std::size_t from, std::size_t to, long long y, std::uint32_t value) {
        if (from < to)
            target.FillSpan(x0 + static_cast<long long>(from), x0 + static_cast<long long>(to), y, value);
    };
    for (long long y = y0; y < y1; ++y) {
        const double dy = static_cast<double>(y) - cy;
        const Run outer = runOf(outerX, term(dy, ry, 0));
        if (outer.first == outer.end)
            continue;
        if (penWidth <= 0) {
            if (!m_bBrushHollow)
                fill(outer.first, outer.end, y, brushValue);
            continue;
        }
        // The inner ellipse lies within the outer one; what the outer holds beyond it is the pen.
        Run inner = runOf(innerX, term(dy, ry, penWidth));
        inner.first = std::clamp(inner.first, outer.first, outer.end);
        inner.end = std::clamp(inner.end, inner.first, outer.end);
        if (inner.first == inner.end) {
            fill(outer.first, outer.end, y, penValue);
            continue;
        }
        fill(outer.first, inner.first, y, penValue);
        fill(inner.end, outer.end, y, penValue);
        if (!m_bBrushHollow)
            fill(inner.first, inner.end, y, brushValue);
    }
    return true;
}

bool CDC::Rectangle(int left, int top, int right, int bottom)
{
    if (!m_bCreated || !m_surface)
        return false;
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    AddBounds(left, top, right, bottom);
    const ClipGuard clip(*this, left, top, right, bottom);
    RasterTarget target(*m_surface);
    const long long pen = m_nPenStyle == PS_NULL ? 0 : m_nPenWidth;
    if (!m_bBrushHollow)
        target.FillRect(left + pen, top + pen, right - pen, bottom - pen, target.ValueOf(m_crBrush));
    if (pen > 0) {
        const std::uint32_t value = target.ValueOf(m_crPen);
        const long long innerTop = std::min<long long>(top + pen, bottom);
        const long long innerBottom = std::max<long long>(bottom - pen, innerTop);
        target.FillRect(left, top, right, innerTop, value);
        target.FillRect(left, innerBottom, right, bottom, value);
        target.FillRect(left, innerTop, std::min<long long>(left + pen, right), innerBottom, value);
        target.FillRect(std::max<long long>(right - pen, left), innerTop, right, innerBottom, value);
    }
    return true;
}

void CDC::FillSolidRect(const RECT& rect, COLORREF color)
{
    SetBkColor(color);
    ExtTextOutW(0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    // Saturate rather than overflow: the rectangle is clipped to the bitmap anyway.
    auto edge = [](long long v) {
        return static_cast<LONG>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
    };
    FillSolidRect(RECT{x, y, edge(static_cast<long long>(x) + cx), edge(static_cast<long long>(y) + cy)}, color);
}

bool CDC::FillRect(const RECT& rect, CBrush* brush)
{
    if (!m_bCreated || !m_surface || brush == nullptr || !brush->IsCreated())
        return false;
    if (brush->IsHollow())
        return true;
    AddBounds(rect.left, rect.top, rect.right, rect.bottom);
    const ClipGuard clip(*this, rect.left, rect.top, rect.right, rect.bottom);
    RasterTarget target(*m_surface);
    target.FillRect(rect.left, rect.top, rect.right, rect.bottom, target.ValueOf(brush->Color()));
    return true;
}
