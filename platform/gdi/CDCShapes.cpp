// Lines, polygons, ellipses and filled rectangles.
#include "platform/gdi/CDC.h"

#include "platform/gdi/ClipGuard.h"
#include "platform/gdi/RasterTarget.h"
#include "platform/gdi/RecentlyDrawn.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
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
// falls on pixel edges, so the extra row or column lies above or left of the line. `put(px,
// py)` is called for each such pixel within columns [minX, maxX] and rows [minY, maxY].
template <typename Put>
void WideLinePixels(long long x0, long long y0, long long x1, long long y1, int width, long long minX, long long maxX,
                    long long minY, long long maxY, Put put)
{
    const double radius = width / 2.0;
    const double offset = (width % 2 == 0) ? 0.5 : 0.0;
    // A pixel drawn has its centre (p + offset) within the radius of the segment, so p lies
    // within [low - radius - offset, high + radius - offset] on each axis. Those ends sit half
    // a pixel from a whole number (radius + offset is one, or a half), so a quarter of slack
    // covers any rounding and the scan visits no pixel that cannot be drawn.
    auto first = [&](long long low) { return static_cast<long long>(std::ceil(low - radius - offset - 0.25)); };
    auto last = [&](long long high) { return static_cast<long long>(std::floor(high + radius - offset + 0.25)); };
    const long long left = std::max<long long>(first(std::min(x0, x1)), minX);
    const long long right = std::min<long long>(last(std::max(x0, x1)), maxX);
    const long long top = std::max<long long>(first(std::min(y0, y1)), minY);
    const long long bottom = std::min<long long>(last(std::max(y0, y1)), maxY);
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
                put(px, py);
        }
    }
}

// The pixels of the wide lines drawn last on this thread, by their run from the start point
// and pen width, as runs of columns row by row: a level mark or a needle of the same reading
// is the same line tick after tick. Every term above is a difference of whole and half
// numbers, exact, so the pixels are the same wherever the line starts. Only lines of a small
// box are kept, so a few entries stay small.
constexpr long long KEPT_LINE_PIXELS = 65536;
struct LineRun {
    long long row = 0, first = 0, end = 0; // from the start point: columns [first, end) of row
};
struct KeptLine {
    long long dx = 0, dy = 0;
    int width = 0;
    std::vector<LineRun> runs;
};

const KeptLine& KeptLinePixels(long long dx, long long dy, int width)
{
    thread_local RecentlyDrawn<KeptLine, 8> kept;
    if (const KeptLine* found = kept.Find([&](const KeptLine& k) { return k.width == width && k.dx == dx && k.dy == dy; }))
        return *found;
    KeptLine& k = kept.Replace();
    k.dx = dx;
    k.dy = dy;
    k.width = width;
    k.runs.clear();
    constexpr long long ANYWHERE = 1LL << 40;
    WideLinePixels(0, 0, dx, dy, width, -ANYWHERE, ANYWHERE, -ANYWHERE, ANYWHERE, [&k](long long px, long long py) {
        if (!k.runs.empty() && k.runs.back().row == py && k.runs.back().end == px)
            ++k.runs.back().end;
        else
            k.runs.push_back({py, px, px + 1});
    });
    return k;
}

void WideLine(RasterTarget& target, long long x0, long long y0, long long x1, long long y1, int width,
              std::uint32_t value)
{
    // The box the pixels can lie in, as the scan would visit it unclipped.
    const long long reach = width / 2 + 2;
    const long long boxWidth = std::llabs(x1 - x0) + 2 * reach, boxHeight = std::llabs(y1 - y0) + 2 * reach;
    if (boxWidth <= KEPT_LINE_PIXELS && boxHeight <= KEPT_LINE_PIXELS && boxWidth * boxHeight <= KEPT_LINE_PIXELS) {
        for (const LineRun& run : KeptLinePixels(x1 - x0, y1 - y0, width).runs)
            target.FillSpan(x0 + run.first, x0 + run.end, y0 + run.row, value);
        return;
    }
    WideLinePixels(x0, y0, x1, y1, width, 0, target.Width() - 1, 0, target.Height() - 1,
                   [&](long long px, long long py) { target.Put(static_cast<int>(px), static_cast<int>(py), value); });
}

// The polygon filled by the alternate rule, sampling pixel centres with vertices on pixel
// centres; a crossing at x fills from ceil(x), so right and bottom edges stay unfilled.
// `span(from, to, y)` is called for each run of columns [from, to) of each row y within
// [minRow, maxRow) (unclipped: the caller clips).
template <typename Span>
void PolygonSpans(const POINT* points, int count, long long minRow, long long maxRow, Span span)
{
    long long minY = points[0].y, maxY = points[0].y;
    for (int i = 1; i < count; ++i) {
        minY = std::min<long long>(minY, points[i].y);
        maxY = std::max<long long>(maxY, points[i].y);
    }
    minY = std::max<long long>(minY, minRow);
    maxY = std::min<long long>(maxY, maxRow);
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
            span(from, to, y);
        }
    }
}

// The fills of the last few small polygons filled on this thread, by their vertices from
// the corner of their box: a marker of one system is the same polygon wherever it lies.
// Moved by whole pixels every crossing moves by as much and keeps its fraction (in a box
// this small the fraction is never within rounding of a whole pixel), so the runs are the
// same wherever the polygon lies.
constexpr long long KEPT_POLYGON_SIZE = 256;
constexpr int KEPT_POLYGON_VERTICES = 16;
struct PolygonRun {
    std::int32_t row = 0, from = 0, to = 0; // from the box's corner
};
struct KeptPolygon {
    int count = 0;
    std::array<POINT, KEPT_POLYGON_VERTICES> vertices{};
    std::vector<PolygonRun> runs;
};

const KeptPolygon& KeptPolygonFill(const POINT* points, int count, long long left, long long top)
{
    thread_local RecentlyDrawn<KeptPolygon, 8> kept;
    std::array<POINT, KEPT_POLYGON_VERTICES> vertices{};
    for (int i = 0; i < count; ++i)
        vertices[static_cast<std::size_t>(i)] = {static_cast<LONG>(points[i].x - left),
                                                 static_cast<LONG>(points[i].y - top)};
    if (const KeptPolygon* found =
            kept.Find([&](const KeptPolygon& k) { return k.count == count && k.vertices == vertices; }))
        return *found;
    KeptPolygon& k = kept.Replace();
    k.count = count;
    k.vertices = vertices;
    k.runs.clear();
    PolygonSpans(vertices.data(), count, 0, KEPT_POLYGON_SIZE + 1, [&k](long long from, long long to, long long y) {
        k.runs.push_back({static_cast<std::int32_t>(y), static_cast<std::int32_t>(from), static_cast<std::int32_t>(to)});
    });
    return k;
}

void FillPolygon(RasterTarget& target, const POINT* points, int count, long long left, long long top, long long right,
                 long long bottom, std::uint32_t value)
{
    if (count <= KEPT_POLYGON_VERTICES && right - left <= KEPT_POLYGON_SIZE && bottom - top <= KEPT_POLYGON_SIZE) {
        for (const PolygonRun& r : KeptPolygonFill(points, count, left, top).runs)
            target.FillSpan(left + r.from, left + r.to, top + r.row, value);
        return;
    }
    PolygonSpans(points, count, 0, target.Height(),
                 [&](long long from, long long to, long long y) { target.FillSpan(from, to, y, value); });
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
    // The vertices' box: the fill's, and with the pen's reach what the polygon may touch.
    long long left = points[0].x, top = points[0].y, right = points[0].x, bottom = points[0].y;
    for (int i = 1; i < count; ++i) {
        left = std::min<long long>(left, points[i].x);
        top = std::min<long long>(top, points[i].y);
        right = std::max<long long>(right, points[i].x);
        bottom = std::max<long long>(bottom, points[i].y);
    }
    const long long reach = m_nPenStyle == PS_NULL || m_nPenWidth <= 1 ? 0 : m_nPenWidth / 2 + 1;
    AddBounds(left - reach, top - reach, right + reach + 1, bottom + reach + 1);
    const ClipGuard clip(*this, left - reach, top - reach, right + reach + 1, bottom + reach + 1);
    if (!m_bBrushHollow)
        FillPolygon(target, points, count, left, top, right, bottom, target.ValueOf(m_crBrush));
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

namespace {

// One row of an ellipse as runs of columns: the ellipse's [outerFirst, outerEnd) and, within
// it, [innerFirst, innerEnd), the part inside the ellipse shrunk by the pen; what lies between
// is the pen's ring. Without a pen the inner run is the outer one.
struct EllipseRow {
    std::int32_t outerFirst = 0, outerEnd = 0, innerFirst = 0, innerEnd = 0;
};

// The rows [y0, y1) of the ellipse in the rectangle at (left, top), width x height, within
// columns [x0, x1), in the coordinates given: `row(y, runs)` for each row that holds any.
// Pixel centres are measured from the rectangle's centre against radii of half the
// rectangle, so the outermost rows and columns are just reached; a pixel is inside an
// ellipse shrunk by `shrink` when both radii stay positive and (dx / ex)^2 + (dy / ey)^2 <= 1,
// with a hair of slack for rounding. Every term is a difference of whole and half numbers,
// exact, so the rows are the same wherever the rectangle lies.
template <typename Row>
void EllipseRows(long long left, long long top, long long width, long long height, int penWidth, long long x0,
                 long long x1, long long y0, long long y1, Row row)
{
    const double cx = left + (width - 1) / 2.0;
    const double cy = top + (height - 1) / 2.0;
    const double rx = width / 2.0, ry = height / 2.0;
    // The terms of the test, a column's and a row's, each worked out once: the same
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
    // columns asked for: the run, if it reaches them at all, holds that column). Its ends are
    // found by halving.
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
    auto column = [x0](std::size_t i) { return static_cast<std::int32_t>(x0 + static_cast<long long>(i)); };
    for (long long y = y0; y < y1; ++y) {
        const double dy = static_cast<double>(y) - cy;
        const Run outer = runOf(outerX, term(dy, ry, 0));
        if (outer.first == outer.end)
            continue;
        Run inner = outer;
        if (penWidth > 0) {
            // The inner ellipse lies within the outer one: only what both hold is inside.
            inner = runOf(innerX, term(dy, ry, penWidth));
            inner.first = std::clamp(inner.first, outer.first, outer.end);
            inner.end = std::clamp(inner.end, inner.first, outer.end);
        }
        row(y, EllipseRow{column(outer.first), column(outer.end), column(inner.first), column(inner.end)});
    }
}

// Fills one row of an ellipse moved right by `dx`: the ring in the pen's value, the inside in
// the brush's unless it is hollow.
// Row y lies on the bitmap; the columns are clipped to it here.
void FillEllipseRow(RasterTarget& target, long long y, long long dx, const EllipseRow& r, std::uint32_t penValue,
                    std::uint32_t brushValue, bool hollow)
{
    std::uint32_t* row = target.Row(y);
    const long long width = target.Width();
    auto fill = [row, width](long long from, long long to, std::uint32_t value) {
        from = std::max<long long>(from, 0);
        to = std::min(to, width);
        for (long long x = from; x < to; ++x)
            row[x] = value;
    };
    fill(dx + r.outerFirst, dx + r.innerFirst, penValue);
    fill(dx + r.innerEnd, dx + r.outerEnd, penValue);
    if (!hollow)
        fill(dx + r.innerFirst, dx + r.innerEnd, brushValue);
}

// The rows of the ellipses drawn last on this thread, by size and pen: a marker or a lamp is
// drawn at the same size tick after tick. Only small ellipses, so a few entries stay small.
constexpr long long KEPT_ELLIPSE_SIZE = 256;
struct KeptEllipse {
    long long width = 0, height = 0;
    int penWidth = -1;
    // One per row of the rectangle, columns from its left edge; an empty outer run is a row
    // with nothing.
    std::vector<EllipseRow> rows;
};

const KeptEllipse& KeptEllipseRows(long long width, long long height, int penWidth)
{
    thread_local RecentlyDrawn<KeptEllipse, 8> kept;
    if (const KeptEllipse* found = kept.Find(
            [&](const KeptEllipse& k) { return k.width == width && k.height == height && k.penWidth == penWidth; }))
        return *found;
    KeptEllipse& k = kept.Replace();
    k.width = width;
    k.height = height;
    k.penWidth = penWidth;
    k.rows.assign(static_cast<std::size_t>(height), EllipseRow{});
    EllipseRows(0, 0, width, height, penWidth, 0, width, 0, height,
                [&k](long long y, const EllipseRow& r) { k.rows[static_cast<std::size_t>(y)] = r; });
    return k;
}

} // namespace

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
    const int penWidth = m_nPenStyle == PS_NULL ? 0 : m_nPenWidth;
    const std::uint32_t penValue = target.ValueOf(m_crPen);
    const std::uint32_t brushValue = target.ValueOf(m_crBrush);
    const long long y0 = std::max<long long>(top, 0), y1 = std::min<long long>(bottom, target.Height());
    const long long x0 = std::max<long long>(left, 0), x1 = std::min<long long>(right, target.Width());
    if (x0 >= x1 || y0 >= y1)
        return true;
    if (width <= KEPT_ELLIPSE_SIZE && height <= KEPT_ELLIPSE_SIZE) {
        // The rows kept for this size, moved to the rectangle: the same pixels, as the rows
        // do not depend on where it lies; FillSpan clips them to the bitmap.
        const KeptEllipse& kept = KeptEllipseRows(width, height, penWidth);
        for (long long y = y0; y < y1; ++y) {
            const EllipseRow& r = kept.rows[static_cast<std::size_t>(y - top)];
            if (r.outerFirst < r.outerEnd)
                FillEllipseRow(target, y, left, r, penValue, brushValue, m_bBrushHollow);
        }
        return true;
    }
    EllipseRows(left, top, width, height, penWidth, x0, x1, y0, y1, [&](long long y, const EllipseRow& r) {
        FillEllipseRow(target, y, 0, r, penValue, brushValue, m_bBrushHollow);
    });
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
