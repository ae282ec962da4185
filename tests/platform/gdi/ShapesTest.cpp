#include "platform/gdi/CDC.h"

#include "tests/platform/gdi/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr COLORREF BLACK = RGB(0, 0, 0);
constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF PEN = RGB(255, 0, 0);
constexpr COLORREF FILL = RGB(0, 0, 255);

int Inked(const Canvas& c, COLORREF colour)
{
    return c.CountWhere([colour](int, int, COLORREF p) { return p == colour; });
}

TEST(GdiLine, EndPointIsExcluded)
{
    struct Case {
        const char* name;
        POINT from, to;
    };
    const Case cases[] = {
        {"horizontal", {5, 5}, {15, 5}},     {"horizontal leftwards", {15, 5}, {5, 5}},
        {"vertical", {7, 2}, {7, 20}},       {"vertical upwards", {7, 20}, {7, 2}},
        {"diagonal", {2, 2}, {12, 12}},      {"anti-diagonal", {20, 3}, {10, 13}},
        {"shallow", {1, 10}, {30, 17}},      {"steep", {20, 1}, {14, 28}},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        CPen pen(PS_SOLID, 1, WHITE);
        canvas.dc.SelectObject(&pen);
        canvas.dc.MoveToEx(c.from.x, c.from.y);
        ASSERT_TRUE(canvas.dc.LineTo(c.to.x, c.to.y)) << c.name;
        EXPECT_EQ(canvas.At(c.from.x, c.from.y), WHITE) << c.name << ": start point drawn";
        EXPECT_EQ(canvas.At(c.to.x, c.to.y), BLACK) << c.name << ": end point excluded";
        const int steps = std::max(std::abs(c.to.x - c.from.x), std::abs(c.to.y - c.from.y));
        EXPECT_EQ(Inked(canvas, WHITE), steps) << c.name << ": one pixel per step";
        EXPECT_EQ(canvas.dc.GetCurrentPosition(), c.to) << c.name;
    }
}

TEST(GdiLine, DiagonalVisitsEveryDiagonalPixel)
{
    Canvas canvas;
    CPen pen(PS_SOLID, 1, WHITE);
    canvas.dc.SelectObject(&pen);
    canvas.dc.MoveToEx(2, 2);
    canvas.dc.LineTo(12, 12);
    for (int i = 2; i < 12; ++i)
        EXPECT_EQ(canvas.At(i, i), WHITE) << i;
}

TEST(GdiLine, LinesFromTheFarEndsOfTheCoordinateRangeStayExact)
{
    // The steps of such a line number about 2^32: their rounding must not overflow.
    Canvas canvas;
    CPen pen(PS_SOLID, 1, WHITE);
    canvas.dc.SelectObject(&pen);
    canvas.dc.MoveToEx(INT_MIN, INT_MIN);
    ASSERT_TRUE(canvas.dc.LineTo(INT_MAX, INT_MAX));
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(canvas.At(i, i), WHITE) << i;
    EXPECT_EQ(Inked(canvas, WHITE), 30);

    Canvas steep;
    steep.dc.SelectObject(&pen);
    steep.dc.MoveToEx(10, INT_MIN);
    ASSERT_TRUE(steep.dc.LineTo(12, INT_MAX));  // x moves by one at each third of the range
    for (int y = 0; y < 30; ++y)
        EXPECT_EQ(steep.At(11, y), WHITE) << y;
}

TEST(GdiLine, ConsecutiveLinesJoinWithoutGaps)
{
    Canvas canvas;
    CPen pen(PS_SOLID, 1, WHITE);
    canvas.dc.SelectObject(&pen);
    canvas.dc.MoveToEx(5, 5);
    canvas.dc.LineTo(15, 5);
    canvas.dc.LineTo(15, 15);
    EXPECT_EQ(canvas.At(15, 5), WHITE) << "the corner is drawn by the second line";
    EXPECT_EQ(canvas.At(15, 15), BLACK);
    EXPECT_EQ(Inked(canvas, WHITE), 20);
}

TEST(GdiLine, WidePensAreCentredWithRoundEnds)
{
    // A horizontal line from (10, 15) to (30, 15): which rows and how far past the ends.
    struct Case {
        int width;
        int firstRow, lastRow;   // the rows the stroke covers in its middle
        int pastEnd;             // columns inked beyond the far end point on the line's row
    };
    const Case cases[] = {
        {2, 14, 15, 0},
        {3, 14, 16, 1},
        {5, 13, 17, 2},
        {7, 12, 18, 3},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        CPen pen(PS_SOLID, c.width, WHITE);
        canvas.dc.SelectObject(&pen);
        canvas.dc.MoveToEx(10, 15);
        ASSERT_TRUE(canvas.dc.LineTo(30, 15));
        for (int y = 0; y < 30; ++y) {
            const bool inStroke = y >= c.firstRow && y <= c.lastRow;
            EXPECT_EQ(canvas.At(20, y), inStroke ? WHITE : BLACK) << "width " << c.width << " row " << y;
        }
        EXPECT_EQ(c.lastRow - c.firstRow + 1, c.width);
        // Even widths put their centre on pixel edges, so their ends reach half a pixel past
        // the end points: one more column on the left, none on the right.
        const int leftReach = c.width % 2 ? c.pastEnd : c.pastEnd + 1;
        EXPECT_EQ(canvas.At(10 - leftReach, 15), WHITE) << "width " << c.width;
        EXPECT_EQ(canvas.At(10 - leftReach - 1, 15), BLACK) << "width " << c.width;
        EXPECT_EQ(canvas.At(30 + c.pastEnd, 15), WHITE) << "width " << c.width << ": end point covered";
        EXPECT_EQ(canvas.At(30 + c.pastEnd + 1, 15), BLACK) << "width " << c.width;
        if (c.width >= 5) {
            // Round: the last column past the end is shorter than the stroke is wide.
            int rows = 0;
            for (int y = 0; y < 30; ++y)
                rows += canvas.At(30 + c.pastEnd, y) == WHITE;
            EXPECT_LT(rows, c.width) << "width " << c.width;
        }
    }
}

// Whether a wide pen's line from (x0, y0) to (x1, y1) covers a pixel, tested on its own:
// its centre within half the width of the segment. The drawing keeps the lines it drew as
// runs of pixels and moves them to where the next one starts; it must give exactly these.
bool WidePenCovers(long long x0, long long y0, long long x1, long long y1, int width, long long px, long long py)
{
    const double radius = width / 2.0;
    const double offset = (width % 2 == 0) ? 0.5 : 0.0;
    const double vx = static_cast<double>(x1 - x0), vy = static_cast<double>(y1 - y0);
    const double lengthSquared = vx * vx + vy * vy;
    const double sx = static_cast<double>(px) + offset - static_cast<double>(x0);
    const double sy = static_cast<double>(py) + offset - static_cast<double>(y0);
    double along = lengthSquared > 0 ? (sx * vx + sy * vy) / lengthSquared : 0.0;
    along = std::clamp(along, 0.0, 1.0);
    const double ex = sx - along * vx, ey = sy - along * vy;
    return ex * ex + ey * ey <= radius * radius + 1e-9;
}

TEST(GdiLine, WideLinesGiveThePixelsOfTheTestOfEachPixel)
{
    // Runs in every direction and of no length, each pen from 2 to 7, the same run drawn from
    // several starts (inside and across every edge of the bitmap) so that kept lines are used
    // again and replaced; and lines too long to keep, across the bitmap and beside it.
    constexpr int W = 40, H = 30;
    struct Run {
        long long dx, dy;
    };
    std::vector<Run> runs;
    for (long long dx = -13; dx <= 13; dx += 3)
        for (long long dy = -11; dy <= 11; dy += 4)
            runs.push_back({dx, dy});
    runs.push_back({0, 0});
    runs.push_back({20, 0});
    runs.push_back({0, -17});
    const POINT starts[] = {{20, 15}, {2, 1}, {38, 28}, {-3, 14}, {20, -2}, {45, 10}};
    struct Line {
        long long x0, y0, x1, y1;
    };
    std::vector<Line> lines;
    for (const Run& r : runs)
        for (const POINT& p : starts)
            lines.push_back({p.x, p.y, p.x + r.dx, p.y + r.dy});
    lines.push_back({-100000, 5, 100000, 20});
    lines.push_back({-100000, -100000, 100000, 100000});
    lines.push_back({-300, 40, 300, 35});
    for (int width : {2, 3, 4, 5, 7})
        for (const Line& l : lines) {
            Canvas canvas(W, H);
            CPen pen(PS_SOLID, width, PEN);
            canvas.dc.SelectObject(&pen);
            canvas.dc.MoveToEx(static_cast<int>(l.x0), static_cast<int>(l.y0));
            ASSERT_TRUE(canvas.dc.LineTo(static_cast<int>(l.x1), static_cast<int>(l.y1)));
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    ASSERT_EQ(canvas.At(x, y), WidePenCovers(l.x0, l.y0, l.x1, l.y1, width, x, y) ? PEN : BLACK)
                        << "width " << width << " from " << l.x0 << "," << l.y0 << " to " << l.x1 << "," << l.y1
                        << ": pixel " << x << "," << y;
        }
}

TEST(GdiLine, WideDiagonalIsSymmetricAboutTheLine)
{
    Canvas canvas;
    CPen pen(PS_SOLID, 3, WHITE);
    canvas.dc.SelectObject(&pen);
    canvas.dc.MoveToEx(5, 5);
    canvas.dc.LineTo(25, 25);
    for (int k = 0; k <= 4; ++k) {
        EXPECT_EQ(canvas.At(15 + k, 15 - k), canvas.At(15 - k, 15 + k)) << k;
    }
    EXPECT_EQ(canvas.At(15, 15), WHITE);
    EXPECT_EQ(canvas.At(16, 14), WHITE);
    EXPECT_EQ(canvas.At(17, 13), BLACK) << "more than 1.5 pixels from the line";
    EXPECT_EQ(canvas.At(25, 25), WHITE) << "the end is covered by the round cap";
}

TEST(GdiLine, NullPenDrawsNothingButMoves)
{
    Canvas canvas;
    canvas.dc.SelectStockObject(NULL_PEN);
    canvas.dc.MoveToEx(1, 1);
    EXPECT_TRUE(canvas.dc.LineTo(20, 20));
    EXPECT_EQ(Inked(canvas, BLACK), 40 * 30);
    EXPECT_EQ(canvas.dc.GetCurrentPosition(), (POINT{20, 20}));
}

struct ShapeCanvas : Canvas {
    CPen pen{PS_SOLID, 1, PEN};
    CBrush brush{FILL};
    ShapeCanvas()
    {
        dc.SelectObject(&pen);
        dc.SelectObject(&brush);
    }
};

TEST(GdiPolygon, FillsTheInteriorAndOutlinesThroughEveryVertex)
{
    ShapeCanvas c;
    const POINT square[] = {{5, 5}, {15, 5}, {15, 15}, {5, 15}};
    ASSERT_TRUE(c.dc.Polygon(square, 4));
    EXPECT_EQ(c.At(10, 10), FILL);
    EXPECT_EQ(c.At(6, 6), FILL);
    for (const POINT p : {POINT{5, 5}, POINT{15, 5}, POINT{15, 15}, POINT{5, 15}, POINT{10, 5},
                          POINT{15, 10}, POINT{10, 15}, POINT{5, 10}})
        EXPECT_EQ(c.At(p.x, p.y), PEN) << p.x << "," << p.y;
    EXPECT_EQ(c.At(16, 10), BLACK);
    EXPECT_EQ(c.At(10, 16), BLACK);
    EXPECT_EQ(c.At(4, 10), BLACK);
    EXPECT_EQ(Inked(c, PEN) + Inked(c, FILL), 11 * 11);
}

TEST(GdiPolygon, FillAloneLeavesTheRightAndBottomEdges)
{
    ShapeCanvas c;
    c.dc.SelectStockObject(NULL_PEN);
    const POINT square[] = {{5, 5}, {15, 5}, {15, 15}, {5, 15}};
    ASSERT_TRUE(c.dc.Polygon(square, 4));
    EXPECT_EQ(c.At(5, 5), FILL);
    EXPECT_EQ(c.At(14, 14), FILL);
    EXPECT_EQ(c.At(15, 10), BLACK);
    EXPECT_EQ(c.At(10, 15), BLACK);
    EXPECT_EQ(Inked(c, FILL), 100);
}

TEST(GdiPolygon, HollowBrushOutlinesOnly)
{
    ShapeCanvas c;
    c.dc.SelectStockObject(NULL_BRUSH);
    const POINT triangle[] = {{5, 5}, {25, 5}, {5, 25}};
    ASSERT_TRUE(c.dc.Polygon(triangle, 3));
    EXPECT_EQ(c.At(8, 8), BLACK);
    EXPECT_EQ(c.At(5, 5), PEN);
    EXPECT_EQ(c.At(25, 5), PEN);
    EXPECT_EQ(c.At(5, 25), PEN);
    EXPECT_EQ(c.At(15, 15), PEN) << "on the hypotenuse";
}

TEST(GdiPolygon, CollinearVerticesDrawTheSegment)
{
    // A bar across a needle tip: four vertices T, A, B, T on one line.
    ShapeCanvas c;
    const POINT bar[] = {{20, 10}, {18, 10}, {22, 10}, {20, 10}};
    ASSERT_TRUE(c.dc.Polygon(bar, 4));
    for (int x = 18; x <= 22; ++x)
        EXPECT_EQ(c.At(x, 10), PEN) << x;
    EXPECT_EQ(c.At(17, 10), BLACK);
    EXPECT_EQ(c.At(23, 10), BLACK);
    EXPECT_EQ(Inked(c, FILL), 0);
}

TEST(GdiPolygon, ManyVertexDiscIsFilledAndClosed)
{
    ShapeCanvas c;
    std::vector<POINT> disc;
    for (int i = 0; i < 360; ++i) {
        const double r = i * M_PI / 180.0;
        disc.push_back({20 + static_cast<int>(std::sin(r) * 9), 15 + static_cast<int>(std::cos(r) * 9)});
    }
    ASSERT_TRUE(c.dc.Polygon(disc.data(), 360));
    EXPECT_EQ(c.At(20, 15), FILL);
    for (const POINT p : {POINT{20, 24}, POINT{29, 15}, POINT{20, 6}, POINT{11, 15}})
        EXPECT_EQ(c.At(p.x, p.y), PEN) << p.x << "," << p.y;
    EXPECT_EQ(c.At(20, 25), BLACK);
    EXPECT_EQ(c.At(30, 15), BLACK);
}

// Repeated vertices add edges of no length; with a wide pen each is only a round end of its
// neighbour, so the outline is the same with or without them, and a polygon of one repeated
// point is that one round end.
TEST(GdiPolygon, RepeatedVerticesDrawTheSameWideOutline)
{
    CPen wide(PS_SOLID, 3, PEN);
    const std::vector<POINT> distinct{{6, 6}, {26, 8}, {20, 24}, {8, 20}};
    const std::vector<POINT> repeated{{6, 6}, {6, 6}, {26, 8}, {26, 8}, {26, 8}, {20, 24}, {8, 20}, {8, 20}, {6, 6}};
    const std::vector<POINT> onePoint{{15, 15}, {15, 15}, {15, 15}};
    auto draw = [&](const std::vector<POINT>& points, ShapeCanvas& c) {
        c.dc.SelectObject(&wide);
        ASSERT_TRUE(c.dc.Polygon(points.data(), static_cast<int>(points.size())));
        c.dc.SelectStockObject(BLACK_PEN);
    };
    ShapeCanvas a, b, dot;
    draw(distinct, a);
    draw(repeated, b);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(a.At(x, y), b.At(x, y)) << x << "," << y;
    draw(onePoint, dot);
    EXPECT_EQ(Inked(dot, PEN), 9) << "a 3-pixel pen's round end: the 3 x 3 block within 1.5";
    EXPECT_EQ(dot.At(15, 15), PEN);
    EXPECT_EQ(dot.At(17, 15), BLACK);
}

// Whether the alternate rule fills a pixel, tested on its own: an odd count of the edges
// crossing its row (lower end in, upper end out) whose crossing rounds up to at most its
// column. The drawing keeps small polygons' runs and moves them; it must give exactly these.
bool AlternateRuleFills(const std::vector<POINT>& polygon, long long px, long long py)
{
    int crossings = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const POINT& a = polygon[i];
        const POINT& b = polygon[(i + 1) % polygon.size()];
        if (a.y == b.y || py < std::min(a.y, b.y) || py >= std::max(a.y, b.y))
            continue;
        const double run = static_cast<double>(b.x) - a.x;
        const double rise = static_cast<double>(b.y) - a.y;
        const double x = a.x + static_cast<double>(py - a.y) * run / rise;
        if (static_cast<long long>(std::ceil(x)) <= px)
            ++crossings;
    }
    return crossings % 2 == 1;
}

TEST(GdiPolygon, FillsGiveThePixelsOfTheTestOfEachPixel)
{
    // Shapes of every kind (the markers' diamond, triangle and square, a thin needle, a star
    // whose edges cross, repeated and collinear vertices), each filled at several places
    // inside and across every edge, so kept fills are used again and replaced; and polygons
    // too large to keep.
    constexpr int W = 40, H = 30;
    const std::vector<std::vector<POINT>> shapes = {
        {{10, 2}, {18, 10}, {10, 18}, {2, 10}},
        {{10, 1}, {19, 17}, {1, 17}},
        {{3, 3}, {15, 3}, {15, 15}, {3, 15}},
        {{0, 0}, {2, 1}, {23, 13}, {1, 2}},
        {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}},
        {{5, 5}, {5, 5}, {12, 9}, {12, 9}, {7, 14}, {5, 5}},
        {{2, 2}, {8, 8}, {14, 14}, {2, 14}},
        {{0, 0}, {7, 3}},
    };
    const POINT moves[] = {{6, 4}, {-8, 3}, {30, 12}, {11, -9}, {25, 20}, {-5, -5}};
    std::vector<std::vector<POINT>> polygons;
    for (const auto& shape : shapes)
        for (const POINT& m : moves) {
            std::vector<POINT> moved;
            for (const POINT& p : shape)
                moved.push_back({p.x + m.x, p.y + m.y});
            polygons.push_back(moved);
        }
    polygons.push_back({{-300, -10}, {100, 20}, {-50, 400}});
    polygons.push_back({{20, -1000}, {25, 1000}, {-400, 15}});
    for (const auto& polygon : polygons) {
        Canvas canvas(W, H);
        CBrush brush(FILL);
        canvas.dc.SelectStockObject(NULL_PEN);
        canvas.dc.SelectObject(&brush);
        ASSERT_TRUE(canvas.dc.Polygon(polygon.data(), static_cast<int>(polygon.size())));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                ASSERT_EQ(canvas.At(x, y), AlternateRuleFills(polygon, x, y) ? FILL : BLACK)
                    << "polygon from " << polygon[0].x << "," << polygon[0].y << ": pixel " << x << "," << y;
    }
}

TEST(GdiPolygon, RefusesFewerThanTwoPoints)
{
    ShapeCanvas c;
    const POINT one[] = {{3, 3}};
    EXPECT_FALSE(c.dc.Polygon(one, 1));
    EXPECT_FALSE(c.dc.Polygon(nullptr, 3));
}

TEST(GdiEllipse, BoundingRectangleExcludesRightAndBottom)
{
    ShapeCanvas c;
    ASSERT_TRUE(c.dc.Ellipse(5, 5, 15, 15));  // 10 x 10: pixels 5 to 14
    EXPECT_EQ(c.At(5, 9), PEN) << "left column";
    EXPECT_EQ(c.At(14, 9), PEN) << "right column";
    EXPECT_EQ(c.At(9, 5), PEN) << "top row";
    EXPECT_EQ(c.At(9, 14), PEN) << "bottom row";
    EXPECT_EQ(c.At(15, 9), BLACK);
    EXPECT_EQ(c.At(9, 15), BLACK);
    EXPECT_EQ(c.At(4, 9), BLACK);
    EXPECT_EQ(c.At(9, 4), BLACK);
    EXPECT_EQ(c.At(5, 5), BLACK) << "corners lie outside the ellipse";
    EXPECT_EQ(c.At(14, 14), BLACK);
    EXPECT_EQ(c.At(9, 9), FILL);
    EXPECT_EQ(c.At(10, 10), FILL);
    // Symmetric about both centre lines of the rectangle.
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x) {
            ASSERT_EQ(c.At(x, y), c.At(19 - x, y)) << x << "," << y;
            ASSERT_EQ(c.At(x, y), c.At(x, 19 - y)) << x << "," << y;
        }
}

TEST(GdiEllipse, OutlineStaysInsideTheRectangleForEveryPen)
{
    for (int width : {1, 2, 3, 5}) {
        ShapeCanvas c;
        CPen pen(PS_SOLID, width, PEN);
        c.dc.SelectObject(&pen);
        ASSERT_TRUE(c.dc.Ellipse(8, 4, 32, 26));
        const int outside = c.CountWhere([](int x, int y, COLORREF p) {
            return (x < 8 || x >= 32 || y < 4 || y >= 26) && p != BLACK;
        });
        EXPECT_EQ(outside, 0) << "width " << width;
        // The ring is `width` pixels thick on the horizontal centre line.
        for (int k = 0; k < width; ++k)
            EXPECT_EQ(c.At(8 + k, 15), PEN) << "width " << width << " column " << 8 + k;
        EXPECT_EQ(c.At(8 + width, 15), FILL) << "width " << width;
    }
}

TEST(GdiEllipse, NullPenFillsToTheEdgeAndHollowBrushKeepsTheInside)
{
    ShapeCanvas filled;
    filled.dc.SelectStockObject(NULL_PEN);
    ASSERT_TRUE(filled.dc.Ellipse(5, 5, 15, 15));
    EXPECT_EQ(filled.At(5, 9), FILL);
    EXPECT_EQ(Inked(filled, PEN), 0);

    ShapeCanvas ring;
    ring.dc.SelectStockObject(NULL_BRUSH);
    ASSERT_TRUE(ring.dc.Ellipse(5, 5, 15, 15));
    EXPECT_EQ(ring.At(9, 9), BLACK);
    EXPECT_EQ(ring.At(5, 9), PEN);
    EXPECT_EQ(Inked(ring, FILL), 0);
}

TEST(GdiEllipse, SmallAndEmptyRectangles)
{
    ShapeCanvas c;
    EXPECT_TRUE(c.dc.Ellipse(5, 5, 5, 15));
    EXPECT_EQ(Inked(c, BLACK), 40 * 30) << "an empty rectangle draws nothing";
    ASSERT_TRUE(c.dc.Ellipse(20, 20, 21, 21));
    EXPECT_EQ(c.At(20, 20), PEN) << "a 1 x 1 ellipse is one pixel";
    ASSERT_TRUE(c.dc.Ellipse(12, 12, 10, 10));  // reversed corners are put in order
    EXPECT_EQ(c.At(10, 10), PEN);
    EXPECT_EQ(c.At(12, 12), BLACK);
}

// What each pixel of an ellipse is, tested one pixel at a time: pixel centres against radii
// of half the rectangle, the ring the pixels outside the ellipse shrunk by the pen's width.
// The drawing fills spans; it must give exactly these pixels.
COLORREF EllipsePixelOneByOne(int left, int top, int right, int bottom, int penWidth, bool hollow, int x, int y,
                              COLORREF background)
{
    const double cx = left + (right - left - 1) / 2.0, cy = top + (bottom - top - 1) / 2.0;
    const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
    auto term = [](double d, double radius, double shrink) {
        const double e = radius - shrink;
        return e <= 0 ? -1.0 : (d / e) * (d / e);
    };
    auto within = [](double a, double b) { return a >= 0 && b >= 0 && a + b <= 1.0 + 1e-9; };
    const double dx = x - cx, dy = y - cy;
    if (x < left || x >= right || y < top || y >= bottom || !within(term(dx, rx, 0), term(dy, ry, 0)))
        return background;
    if (penWidth > 0 && !within(term(dx, rx, penWidth), term(dy, ry, penWidth)))
        return PEN;
    return hollow ? background : FILL;
}

TEST(GdiEllipse, SpansGiveThePixelsOfTheTestOfEachPixel)
{
    // Every size up to 24 x 24 (odd and even: the centre on a pixel or between two), with no
    // pen, thin and wide pens, a pen wider than the radius, and a hollow brush; placed inside
    // the bitmap and across each of its edges, so the rows' runs are cut on either side.
    // Sizes come and go in turn, so those kept are used again and replaced; ellipses too
    // large to keep (past the bitmap on every side, or only across part of it) are drawn
    // for the bitmap's part alone.
    constexpr int W = 40, H = 30;
    const POINT places[] = {{8, 3}, {-7, 5}, {30, 9}, {6, -9}, {12, 20}, {-10, -10}, {28, 22}};
    struct Size {
        int width, height;
        std::vector<POINT> at;
    };
    std::vector<Size> sizes;
    for (int width = 1; width <= 24; ++width)
        for (int height = 1; height <= 24; height += (height < 6 ? 1 : 5))
            sizes.push_back({width, height, {std::begin(places), std::end(places)}});
    sizes.push_back({300, 26, {{-280, 2}, {-130, 1}, {15, 3}}});
    sizes.push_back({1100, 700, {{-530, -340}, {-1080, -680}, {20, -500}, {-1090, 10}}});
    sizes.push_back({257, 256, {{-240, -230}, {-100, -100}}});
    for (int penWidth : {0, 1, 2, 3, 7})
        for (bool hollow : {false, true})
            for (const Size& size : sizes)
                for (const POINT& at : size.at) {
                        const int width = size.width, height = size.height;
                        Canvas canvas(W, H);
                        CPen pen(penWidth == 0 ? PS_NULL : PS_SOLID, penWidth, PEN);
                        CBrush brush(FILL);
                        canvas.dc.SelectObject(&pen);
                        canvas.dc.SelectObject(hollow ? CBrush::FromStock(NULL_BRUSH) : &brush);
                        ASSERT_TRUE(canvas.dc.Ellipse(at.x, at.y, at.x + width, at.y + height));
                        for (int y = 0; y < H; ++y)
                            for (int x = 0; x < W; ++x)
                                ASSERT_EQ(canvas.At(x, y), EllipsePixelOneByOne(at.x, at.y, at.x + width,
                                                                                at.y + height, penWidth, hollow,
                                                                                x, y, BLACK))
                                    << width << "x" << height << " at " << at.x << "," << at.y << " pen "
                                    << penWidth << (hollow ? " hollow" : "") << ": pixel " << x << "," << y;
                    }
}

TEST(GdiRectangle, OutlineInsideAndFillWithin)
{
    ShapeCanvas c;
    ASSERT_TRUE(c.dc.Rectangle(5, 5, 15, 10));
    EXPECT_EQ(c.At(5, 5), PEN);
    EXPECT_EQ(c.At(14, 9), PEN);
    EXPECT_EQ(c.At(15, 7), BLACK);
    EXPECT_EQ(c.At(10, 10), BLACK);
    EXPECT_EQ(c.At(10, 7), FILL);
}

TEST(GdiFill, FillSolidRectLeavesTheBackgroundColourSet)
{
    Canvas c;
    c.dc.FillSolidRect(RECT{0, 0, 40, 30}, RGB(132, 132, 132));
    c.dc.FillSolidRect(0, 0, 40, 22, RGB(99, 99, 99));
    EXPECT_EQ(c.At(0, 21), RGB(99, 99, 99));
    EXPECT_EQ(c.At(0, 22), RGB(132, 132, 132));
    EXPECT_EQ(c.At(39, 29), RGB(132, 132, 132));
    EXPECT_EQ(c.dc.GetBkColor(), RGB(99, 99, 99));

    CBrush brush(RGB(5, 6, 7));
    ASSERT_TRUE(c.dc.FillRect(RECT{2, 2, 4, 4}, &brush));
    EXPECT_EQ(c.At(3, 3), RGB(5, 6, 7));
    EXPECT_EQ(c.At(4, 4), RGB(99, 99, 99));
    EXPECT_EQ(c.dc.GetBkColor(), RGB(99, 99, 99));
}

TEST(GdiMonochromeTarget, ColoursDrawAsBlackOrWhite)
{
    Canvas mono(8, 8, RGB(0, 0, 0), 1);
    CPen light(PS_SOLID, 1, RGB(200, 200, 200)), dark(PS_SOLID, 1, RGB(99, 99, 99));
    mono.dc.SelectObject(&light);
    mono.dc.MoveToEx(0, 0);
    mono.dc.LineTo(8, 0);
    mono.dc.SelectObject(&dark);
    mono.dc.SetPixel(0, 1, WHITE);
    mono.dc.MoveToEx(0, 2);
    mono.dc.LineTo(8, 2);
    EXPECT_EQ(mono.At(3, 0), WHITE);
    EXPECT_EQ(mono.At(0, 1), WHITE);
    EXPECT_EQ(mono.At(3, 2), BLACK);
}

// Every primitive, drawn across and beyond each edge: only pixels of the bitmap change, and
// AddressSanitizer sees no write outside it.
TEST(GdiClipping, EveryPrimitiveClipsToTheBitmap)
{
    struct Case {
        const char* name;
        std::function<void(CDC&)> draw;
        bool inks;  // whether part of the shape lies on the bitmap
    };
    auto line = [](int width, POINT a, POINT b) {
        return [=](CDC& dc) {
            CPen pen(PS_SOLID, width, WHITE);
            CPen* old = dc.SelectObject(&pen);
            dc.MoveToEx(a.x, a.y);
            dc.LineTo(b.x, b.y);
            dc.SelectObject(old);
        };
    };
    auto polygon = [](std::vector<POINT> points) {
        return [=](CDC& dc) { dc.Polygon(points.data(), static_cast<int>(points.size())); };
    };
    const Case cases[] = {
        {"line across", line(1, {-10, -10}, {50, 40}), true},
        {"line along the top edge", line(1, {-5, 0}, {45, 0}), true},
        {"line along the bottom edge", line(1, {-5, 29}, {45, 29}), true},
        {"line along the left edge", line(1, {0, -5}, {0, 35}), true},
        {"line along the right edge", line(1, {39, -5}, {39, 35}), true},
        {"line far outside", line(1, {INT_MIN / 2, INT_MIN / 2}, {INT_MIN / 2 + 5, INT_MAX / 2}), false},
        {"huge line through", line(1, {-1000000, 15}, {1000000, 15}), true},
        {"wide line at the corner", line(7, {-3, -3}, {2, 2}), true},
        {"wide line past the right", line(5, {38, 28}, {60, 28}), true},
        {"polygon over every edge", polygon({{-10, 15}, {20, -10}, {50, 15}, {20, 40}}), true},
        {"polygon far away", polygon({{-1000000, -1000000}, {-999990, -1000000}, {-999990, -999990}}), false},
        {"huge polygon", polygon({{-1000000, -1000000}, {1000000, -1000000}, {0, 1000000}}), true},
        {"ellipse over the corner", [](CDC& dc) { dc.Ellipse(-10, -10, 10, 10); }, true},
        {"ellipse over the far corner", [](CDC& dc) { dc.Ellipse(30, 20, 50, 40); }, true},
        {"huge ellipse", [](CDC& dc) { dc.Ellipse(-100000, -100000, 100000, 100000); }, true},
        {"rectangle over every edge", [](CDC& dc) { dc.Rectangle(-5, -5, 45, 35); }, true},
        {"fill beyond", [](CDC& dc) { dc.FillSolidRect(-5, -5, 100, 100, RGB(1, 1, 1)); }, true},
        {"pixel outside", [](CDC& dc) { dc.SetPixel(40, 0, WHITE); dc.SetPixel(-1, 3, WHITE); }, false},
        {"text over the left edge",
         [](CDC& dc) { dc.SetTextColor(WHITE); dc.ExtTextOutW(-4, -3, 0, nullptr, L"Wg", 2); }, true},
        {"text over the right edge",
         [](CDC& dc) { dc.SetTextColor(WHITE); dc.ExtTextOutW(34, 20, 0, nullptr, L"Wg", 2); }, true},
        {"text far away",
         [](CDC& dc) { dc.SetTextColor(WHITE); dc.ExtTextOutW(INT_MAX - 5, INT_MIN + 5, 0, nullptr, L"Wg", 2); }, false},
    };
    for (const Case& c : cases) {
        Canvas canvas(40, 30);
        c.draw(canvas.dc);
        const int changed = canvas.CountWhere([](int, int, COLORREF p) { return p != BLACK; });
        if (c.inks)
            EXPECT_GT(changed, 0) << c.name;
        else
            EXPECT_EQ(changed, 0) << c.name;
    }
}

} // namespace
