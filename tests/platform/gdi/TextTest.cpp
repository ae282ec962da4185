/*
 * Exercises text on three levels: finding the font file for a face name, rasterizing glyphs into
 * coverage without a device context, and drawing strings onto a bitmap with ExtTextOutW and
 * DrawTextW. Most drawing tests start from a canvas of one grey with a font and orange text
 * already selected, then count or bound the pixels that are no longer grey. Expected results come
 * from the font's metrics, from a second canvas drawn another way, or from blending glyph coverage
 * pixel by pixel. The loaded font configuration is shared state that one test releases, so lookups
 * must work whether or not it is loaded.
 */
#include "platform/gdi/CDC.h"
#include "platform/gdi/FontRasterizer.h"
#include "platform/gdi/RasterTarget.h"

#include "tests/platform/gdi/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

namespace {

// Pixels of any other colour count as ink, so colours a test draws with must differ from this one.
constexpr COLORREF BACKGROUND = RGB(99, 99, 99);
constexpr COLORREF ORANGE = RGB(247, 148, 30);

// A path without a slash comes back whole, because npos + 1 wraps to 0. Comparing names this way
// keeps the tests independent of the directory the fonts are installed in.
std::string FileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// Fields not set here stay zero, so the font has no italic, no underline and no requested width. A
// positive height asks for the full cell height, which lets tests predict line positions from it.
LOGFONTW Description(int height, int weight = FW_NORMAL, const wchar_t* face = L"MS Sans Serif")
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfPitchAndFamily = FF_SWISS;
    // Shorter names are padded with zeros to LF_FACESIZE. A face must be shorter than that, or no
    // terminating zero is written.
    std::wcsncpy(lf.lfFaceName, face, LF_FACESIZE);
    return lf;
}

// A canvas with a font selected and orange text on a transparent background.
struct TextCanvas : Canvas {
    // Must stay alive while it is selected. Derived members are destroyed before the base, so the
    // context in Canvas outlives this font and has to let go of it first.
    CFont font;
    // What the context held before, put back by the destructor. A test that selects another font
    // of its own can restore this one too.
    CFont* previousFont = nullptr;
    explicit TextCanvas(int height, int weight = FW_NORMAL, int width = 120, int canvasHeight = 40,
                        BYTE quality = DEFAULT_QUALITY)
        : Canvas(width, canvasHeight, BACKGROUND)
    {
        LOGFONTW lf = Description(height, weight);
        lf.lfQuality = quality;
        // Fatal ASSERT_ macros cannot be used in a constructor, so a failure is recorded and
        // construction goes on.
        EXPECT_TRUE(font.CreateFontIndirectW(&lf));
        previousFont = dc.SelectObject(&font);
        dc.SetTextColor(ORANGE);
        // Cells are not filled in this mode, so the non-grey pixels after drawing are glyph ink.
        dc.SetBkMode(TRANSPARENT);
    }
    // Runs before the font member is destroyed, so the font is no longer selected when it goes.
    ~TextCanvas() { dc.SelectObject(previousFont); }

    // Counts filled rectangles and opaque cells as well as glyphs, since it looks at the colour
    // alone.
    int Ink() const { return CountWhere([](int, int, COLORREF p) { return p != BACKGROUND; }); }
    RECT InkBounds() const
    {
        // Starts inside out so that the first ink pixel sets all four edges. Without ink it is
        // returned as it stands, and left = 1048576 with right = -1 would pass any containment
        // check, so tests pair the bounds with a check that ink exists.
        RECT r{1 << 20, 1 << 20, -1, -1};
        // Used for its walk over the pixels; the count it returns is dropped.
        CountWhere([&r](int x, int y, COLORREF p) {
            if (p == BACKGROUND)
                return false;
            r.left = std::min<LONG>(r.left, x);
            r.top = std::min<LONG>(r.top, y);
            // Right and bottom are exclusive, as in the RECTs they are compared with: ink whose
            // last column is 29 gives right = 30.
            r.right = std::max<LONG>(r.right, x + 1);
            r.bottom = std::max<LONG>(r.bottom, y + 1);
            return true;
        });
        return r;
    }
    // This canvas decides which coordinates are read from the other, so both should have the same
    // size.
    bool SamePixels(const Canvas& other) const
    {
        return CountWhere([&other](int x, int y, COLORREF p) { return other.At(x, y) != p; }) == 0;
    }
};

TEST(GdiFontFace, PlatformFacesResolveToThePinnedDejaVuFiles)
{
    struct Case {
        const wchar_t* face;
        int weight;
        bool italic;
        const char* file;
        const char* style;
    };
    // Weight 500 still takes the regular file while FW_SEMIBOLD (600) takes the bold one, which
    // puts the switch between the two. Empty and unknown names fall back to the same family, with
    // the weight still honoured.
    const Case cases[] = {
        {L"MS Sans Serif", FW_NORMAL, false, "DejaVuSans.ttf", "Book"},
        {L"MS Sans Serif", FW_BOLD, false, "DejaVuSans-Bold.ttf", "Bold"},
        {L"MS Sans Serif", FW_SEMIBOLD, false, "DejaVuSans-Bold.ttf", "Bold"},
        {L"MS Sans Serif", 500, false, "DejaVuSans.ttf", "Book"},
        {L"MS Sans Serif", FW_NORMAL, true, "DejaVuSans-Oblique.ttf", "Oblique"},
        {L"MS Sans Serif", FW_BOLD, true, "DejaVuSans-BoldOblique.ttf", "Bold Oblique"},
        {L"Tahoma", FW_NORMAL, false, "DejaVuSans.ttf", "Book"},
        {L"", FW_NORMAL, false, "DejaVuSans.ttf", "Book"},
        {L"No Such Face Anywhere", FW_BOLD, false, "DejaVuSans-Bold.ttf", "Bold"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto face = ResolveFontFace(c.face, c.weight, c.italic, &error);
        // Fatal, because the optional is dereferenced on the next lines.
        ASSERT_TRUE(face.has_value()) << error;
        EXPECT_EQ(face->family, "DejaVu Sans");
        EXPECT_EQ(face->style, c.style);
        EXPECT_EQ(FileName(face->file), c.file) << face->file;
    }
}

TEST(GdiFontFace, AnInstalledFaceIsUsedByItsName)
{
    // A name that is installed must win over the fallback family that unknown names get.
    const auto face = ResolveFontFace(L"DejaVu Serif", FW_NORMAL, false);
    ASSERT_TRUE(face.has_value());
    EXPECT_EQ(face->family, "DejaVu Serif");
    EXPECT_EQ(FileName(face->file), "DejaVuSerif.ttf");
}

// Once the configuration is let go, a face resolved before stays resolved, and one asked
// for the first time loads the configuration again: it is still found by its name.
TEST(GdiFontFace, FacesResolveAfterTheConfigurationIsLetGo)
{
    const auto before = ResolveFontFace(L"MS Sans Serif", FW_BOLD, false);
    ASSERT_TRUE(before.has_value());
    ReleaseFontConfiguration();
    ReleaseFontConfiguration(); // twice is no harm
    // The same request as before the release must give the same file.
    const auto again = ResolveFontFace(L"MS Sans Serif", FW_BOLD, false);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->file, before->file);
    // No other test here asks for this combination of face, weight and slant, so an answer
    // remembered from an earlier test cannot satisfy it.
    const auto named = ResolveFontFace(L"DejaVu Serif", FW_BOLD, true);
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(named->family, "DejaVu Serif");
    EXPECT_EQ(FileName(named->file), "DejaVuSerif-BoldItalic.ttf");
    ReleaseFontConfiguration();
}

TEST(GdiFontRasterizer, CellHeightIsTheRequestedHeight)
{
    // Small, odd and large heights are mixed because rounding shows most at small sizes.
    for (int height : {10, 11, 12, 16, 20, 22, 40}) {
        FontRequest request;
        request.height = height;
        std::string error;
        auto font = FontRasterizer::Create(request, &error);
        ASSERT_NE(font, nullptr) << error;
        const FontMetrics& m = font->Metrics();
        EXPECT_EQ(m.height, height);
        // If ascent and descent were rounded separately, their sum could miss the cell height by a
        // pixel, and lines placed by one would not meet the other.
        EXPECT_EQ(m.ascent + m.descent, height);
        EXPECT_GT(m.ascent, m.descent) << height;
        EXPECT_GT(m.averageCharWidth, 0) << height;
        EXPECT_EQ(font->MeasureText(L"Sats").cy, height);
    }
}

TEST(GdiFontRasterizer, NegativeHeightIsTheEmHeight)
{
    FontRequest request;
    request.height = -20;
    auto font = FontRasterizer::Create(request);
    ASSERT_NE(font, nullptr);
    EXPECT_GT(font->Metrics().height, 20) << "the cell is taller than the em";
    // Internal leading is the part of the cell beyond the em: a cell of 24 with a leading of 4
    // gives the requested 20.
    EXPECT_EQ(font->Metrics().height - font->Metrics().internalLeading, 20);
}

TEST(GdiFontRasterizer, RefusesUnusableSizes)
{
    // Failure is reported twice, by a null pointer and by a message. The string starts empty for
    // each height, so any text in it was written by that call.
    for (int height : {0, 5000, -5000}) {
        FontRequest request;
        request.height = height;
        std::string error;
        EXPECT_EQ(FontRasterizer::Create(request, &error), nullptr) << height;
        EXPECT_FALSE(error.empty());
    }
}

TEST(GdiFontRasterizer, WidthStretchesTheGlyphs)
{
    FontRequest narrow, wide;
    narrow.height = wide.height = 16;
    narrow.width = 4;
    wide.width = 12;
    auto a = FontRasterizer::Create(narrow), b = FontRasterizer::Create(wide);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Metrics().averageCharWidth, 4);
    // The requested widths differ by a factor of three, but the test asks for just over two,
    // leaving room for rounding in the six advances.
    EXPECT_LT(a->MeasureText(L"abcdef").cx * 2, b->MeasureText(L"abcdef").cx);
    // Stretching is horizontal; the cell height stays as requested.
    EXPECT_EQ(a->Metrics().height, 16);
}

TEST(GdiFontRasterizer, RendersARunIntoACellSizedMaskWithoutAContext)
{
    FontRequest request;
    request.height = 22;
    request.weight = FW_BOLD;
    auto font = FontRasterizer::Create(request);
    ASSERT_NE(font, nullptr);
    const TextMask mask = font->RenderText(L"0 5 9");
    const SIZE size = font->MeasureText(L"0 5 9");
    // The mask is as wide as the measured run and as high as the cell, so it can be placed by the
    // same numbers as the text.
    EXPECT_EQ(mask.width, size.cx);
    EXPECT_EQ(mask.height, 22);
    EXPECT_EQ(mask.baseline, font->Metrics().ascent);
    // Fatal, since the row counter below indexes the coverage by width and height.
    ASSERT_EQ(mask.coverage.size(), static_cast<std::size_t>(mask.width * mask.height));
    std::set<int> levels(mask.coverage.begin(), mask.coverage.end());
    // Both levels must occur, so a blank mask fails as well as a smoothed one.
    EXPECT_EQ(levels, (std::set<int>{0, 255})) << "thresholded by default";
    // Digits sit on the baseline: ink in the row above it, none in the descent.
    auto rowInk = [&](int y) {
        int n = 0;
        for (int x = 0; x < mask.width; ++x)
            n += mask.coverage[static_cast<std::size_t>(y) * mask.width + x] != 0;
        return n;
    };
    // The baseline counts the rows above it, so baseline - 1 is the last row of the digits'
    // bodies. The row at the baseline itself is left unchecked, as round digits may dip into it.
    EXPECT_GT(rowInk(mask.baseline - 1), 0);
    EXPECT_EQ(rowInk(mask.baseline + 1), 0);
    EXPECT_GT(font->MeasureText(L"WW").cx, font->MeasureText(L"ii").cx);
}

TEST(GdiFontRasterizer, AntialiasedCoverageHasIntermediateLevels)
{
    FontRequest request;
    request.height = 16;
    request.antialiased = true;
    auto font = FontRasterizer::Create(request);
    ASSERT_NE(font, nullptr);
    const TextMask mask = font->RenderText(L"Satellite View");
    std::set<int> levels(mask.coverage.begin(), mask.coverage.end());
    // Thresholding leaves at most two levels, so more than ten shows smoothing without fixing an
    // exact count.
    EXPECT_GT(levels.size(), 10u);
}

TEST(GdiText, InkStaysInsideItsRectangleAtSmallAndLargeSizes)
{
    for (int height : {10, 22}) {
        for (int weight : {FW_NORMAL, FW_BOLD}) {
            TextCanvas c(height, weight, 200, 60);
            // Exactly one cell high, so the line has no spare rows.
            RECT rect{20, 10, 180, 10 + height};
            ASSERT_GT(c.dc.DrawTextW(L"Satellite View 12.3 km/h", -1, &rect, DT_CENTER), 0);
            const RECT ink = c.InkBounds();
            EXPECT_GE(ink.left, rect.left) << height;
            EXPECT_GE(ink.top, rect.top) << height;
            EXPECT_LE(ink.right, rect.right) << height;
            EXPECT_LE(ink.bottom, rect.bottom) << height;
            // Legible text covers a real share of its cells, and crosses most of its rows.
            EXPECT_GT(c.Ink(), height * 20) << height;
            EXPECT_GT(ink.bottom - ink.top, height / 2) << height;
            EXPECT_EQ(c.CountWhere([](int, int, COLORREF p) { return p != BACKGROUND && p != ORANGE; }), 0)
                << "thresholded text is drawn in the text colour alone";
        }
    }
}

TEST(GdiText, AntialiasedTextBlendsWithTheDestination)
{
    TextCanvas c(16, FW_NORMAL, 120, 40, ANTIALIASED_QUALITY);
    c.dc.ExtTextOutW(2, 2, 0, nullptr, L"Detail View", 11);
    // The reverse of the thresholded case: edge pixels must be mixes of the two colours.
    EXPECT_GT(c.CountWhere([](int, int, COLORREF p) { return p != BACKGROUND && p != ORANGE; }), 0);
}

// Glyphs are drawn from their runs of equal coverage: the runs hold every pixel of the
// coverage exactly once, thresholded and antialiased, and text drawn from them is what
// drawing each pixel of each glyph's coverage in turn gives, clipped anywhere.
TEST(GdiText, GlyphRunsAreTheCoverageAndDrawAsEachPixelWould)
{
    // Spaces, small punctuation, repeated digits and two characters beyond ASCII put blank, tiny
    // and full-sized shapes through the same checks.
    const std::wstring text = L"Wj/\u00B0 '' 12.3 km/h -- 9/12 Sats GPS G07 R12 \u25A1";
    for (bool antialiased : {false, true})
        for (int height : {10, 22}) {
            FontRequest request;
            request.height = height;
            request.antialiased = antialiased;
            auto font = FontRasterizer::Create(request);
            ASSERT_NE(font, nullptr);
            for (wchar_t ch : text) {
                const GlyphImage& glyph = font->Glyph(ch);
                // -1 means no run has reached the pixel yet, which keeps it apart from any
                // coverage value.
                std::vector<int> seen(glyph.coverage.size(), -1);
                for (const GlyphSpan& span : glyph.spans) {
                    // Checked before the runs are used as indexes. The end is exclusive, so a run
                    // holds at least one pixel.
                    ASSERT_TRUE(span.row >= 0 && span.row < glyph.height && span.first >= 0 &&
                                span.first < span.end && span.end <= glyph.width);
                    // Blank pixels belong to no run at all.
                    ASSERT_NE(span.coverage, 0);
                    for (int x = span.first; x < span.end; ++x) {
                        int& cell = seen[static_cast<std::size_t>(span.row) * glyph.width + x];
                        ASSERT_EQ(cell, -1) << "a pixel in two runs";
                        cell = span.coverage;
                    }
                }
                // Pixels no run reached count as 0 and must be blank in the coverage. A row of 0,
                // 255, 255, 0 is one run from 1 to 3, leaving -1, 255, 255, -1 here.
                for (std::size_t i = 0; i < seen.size(); ++i)
                    ASSERT_EQ(std::max(seen[i], 0), glyph.coverage[i]) << "glyph " << int(ch) << " pixel " << i;
            }

            // Over a background of many colours, so every mix of coverage shows. Each text is
            // drawn twice (a thresholded run is kept and the second comes from what was kept),
            // and texts that differ in one character follow each other, so none is shown stale;
            // clipped by the bitmap, by the call's rectangle and by the context's rectangles.
            constexpr int W = 150, H = 30;
            const std::wstring texts[] = {text, L"12.3 km/h", L"12.4 km/h", L"12.3 km/h", L"G07"};
            // In turn: a start inside the bitmap, one cut at the top and left, one where the long
            // text leaves the right edge and, at height 22, the bottom (18 + 22 = 40 against 30
            // rows), a narrow call rectangle, and three context rectangles with gaps between them.
            const struct {
                int x, y;
                RECT clip;
                std::vector<RECT> clipRects;
            } places[] = {{3, 2, {0, 0, W, H}, {}},
                          {-9, -5, {0, 0, W, H}, {}},
                          {60, 18, {0, 0, W, H}, {}},
                          {2, 3, {11, 6, 70, 14}, {}},
                          {1, 4, {0, 0, W, H}, {{0, 0, 20, 30}, {24, 8, 60, 12}, {70, 0, 150, 30}}}};
            LOGFONTW lf = Description(height);
            lf.lfQuality = antialiased ? ANTIALIASED_QUALITY : DEFAULT_QUALITY;
            // Declared outside the loops, so it outlives each canvas it is selected into.
            CFont cfont;
            ASSERT_TRUE(cfont.CreateFontIndirectW(&lf));
            for (const auto& at : places)
                for (const std::wstring& shown : texts)
                    for (int time = 0; time < 2; ++time) {
                        Canvas drawn(W, H), expected(W, H);
                        // Both canvases get the same position-dependent pattern. The formula is
                        // repeated where changed pixels are detected below, so the two must be
                        // kept alike.
                        for (Canvas* c : {&drawn, &expected})
                            for (int y = 0; y < H; ++y)
                                for (int x = 0; x < W; ++x)
                                    c->dc.SetPixel(x, y, RGB(x * 5 % 256, y * 11 % 256, (x + y) * 3 % 256));
                        drawn.dc.SelectObject(&cfont);
                        drawn.dc.SetTextColor(ORANGE);
                        drawn.dc.SetBkMode(TRANSPARENT);
                        // An empty list means no clipping by the context, which the hand-made
                        // check below treats the same way.
                        if (!at.clipRects.empty())
                            drawn.dc.SelectClipRects(at.clipRects);
                        // Has to come after the pattern is painted and before the text, so that
                        // the accumulated bounds describe the text alone.
                        drawn.dc.SetBoundsRect(nullptr, DCB_ENABLE | DCB_RESET);
                        ASSERT_TRUE(drawn.dc.ExtTextOutW(at.x, at.y, ETO_CLIPPED, &at.clip, shown.c_str(),
                                                         static_cast<UINT>(shown.size()), nullptr));
                        RECT bounds{};
                        // Flags of 0 read the bounds without resetting them.
                        drawn.dc.GetBoundsRect(&bounds, 0);

                        // A pixel shows when it lies in the call's rectangle and in at least one
                        // of the context's rectangles, with right and bottom edges exclusive.
                        auto inside = [&](long long px, long long py) {
                            if (px < at.clip.left || px >= at.clip.right || py < at.clip.top || py >= at.clip.bottom)
                                return false;
                            return at.clipRects.empty() || std::any_of(at.clipRects.begin(), at.clipRects.end(),
                                                                       [&](const RECT& r) {
                                                                           return px >= r.left && px < r.right &&
                                                                                  py >= r.top && py < r.bottom;
                                                                       });
                        };
                        BitmapSurface& surface = *expected.bitmap.Surface();
                        // Writes straight into the bitmap of the expected canvas, so its context's
                        // text drawing plays no part in the reference.
                        RasterTarget target(surface);
                        long long pen = at.x;
                        for (wchar_t ch : shown) {
                            const GlyphImage& glyph = font->Glyph(ch);
                            for (int gy = 0; gy < glyph.height; ++gy)
                                for (int gx = 0; gx < glyph.width; ++gx) {
                                    const long long px = pen + glyph.left + gx;
                                    // Glyph rows are offset from the baseline, so top is negative
                                    // for ink above it: with y = 2, ascent 17 and top -16, the
                                    // first row lands on 3.
                                    const long long py = at.y + font->Metrics().ascent + glyph.top + gy;
                                    const std::uint8_t coverage =
                                        glyph.coverage[static_cast<std::size_t>(gy) * glyph.width + gx];
                                    // The bitmap's own edges are tested here too, as one of the
                                    // places starts at negative coordinates.
                                    if (inside(px, py) && px >= 0 && py >= 0 && px < W && py < H)
                                        target.Blend(px, py, ORANGE, coverage);
                                }
                            // The pen moves by the advance and not by the image width, so a blank
                            // glyph still takes up its space.
                            pen += glyph.advance;
                        }
                        for (int y = 0; y < H; ++y)
                            for (int x = 0; x < W; ++x) {
                                ASSERT_EQ(drawn.At(x, y), expected.At(x, y))
                                    << (antialiased ? "antialiased " : "thresholded ") << height << " at " << at.x
                                    << "," << at.y << " time " << time << ": pixel " << x << "," << y;
                                // Checked in one direction: changed pixels must lie within the
                                // bounds, but the bounds may be larger, for instance where
                                // blending leaves a colour as it was.
                                const bool changed = drawn.At(x, y) != RGB(x * 5 % 256, y * 11 % 256, (x + y) * 3 % 256);
                                ASSERT_TRUE(!changed || (x >= bounds.left && x < bounds.right && y >= bounds.top &&
                                                         y < bounds.bottom))
                                    << "a drawn pixel outside the bounds: " << x << "," << y;
                            }
                    }
        }
}

TEST(GdiText, OpaqueOptionFillsTheRectangleWithTheBackgroundColour)
{
    TextCanvas c(12);
    c.dc.SetBkColor(RGB(132, 132, 132));
    const RECT rect{5, 5, 30, 20};
    // With an empty string no glyph is drawn, so the fill must not depend on there being text.
    ASSERT_TRUE(c.dc.ExtTextOutW(0, 0, ETO_OPAQUE, &rect, L"", 0));
    EXPECT_EQ(c.At(5, 5), RGB(132, 132, 132));
    EXPECT_EQ(c.At(29, 19), RGB(132, 132, 132));
    EXPECT_EQ(c.At(30, 19), BACKGROUND) << "right edge excluded";
    EXPECT_EQ(c.At(29, 20), BACKGROUND) << "bottom edge excluded";
    // The edges give 30 - 5 = 25 columns and 20 - 5 = 15 rows, and nothing beyond them may change.
    EXPECT_EQ(c.Ink(), 25 * 15);
}

TEST(GdiText, BackgroundModeDecidesWhetherTheCellIsFilled)
{
    TextCanvas transparent(12), opaque(12);
    opaque.dc.SetBkMode(OPAQUE);
    opaque.dc.SetBkColor(RGB(0, 0, 0));
    transparent.dc.ExtTextOutW(3, 4, 0, nullptr, L"ab", 2);
    opaque.dc.ExtTextOutW(3, 4, 0, nullptr, L"ab", 2);
    const SIZE size = opaque.dc.GetTextExtentPoint32W(L"ab", 2);
    EXPECT_EQ(transparent.CountWhere([](int, int, COLORREF p) { return p == RGB(0, 0, 0); }), 0);
    const int cellPixels = size.cx * size.cy;
    // Glyph ink replaces part of the fill, so black and orange together must make up exactly the
    // measured cell area. This counts on thresholded text, as blended edges would be neither
    // colour.
    EXPECT_EQ(opaque.CountWhere([](int, int, COLORREF p) { return p == RGB(0, 0, 0) || p == ORANGE; }),
              cellPixels);
    EXPECT_EQ(opaque.At(3, 4), RGB(0, 0, 0));
    // The first column after the run's advance width is already outside the fill.
    EXPECT_EQ(opaque.At(3 + size.cx, 4), BACKGROUND);
}

TEST(GdiText, ClippedOptionKeepsTheTextInsideTheRectangle)
{
    TextCanvas c(16);
    const RECT rect{10, 5, 30, 12};
    // The text starts left of and above the rectangle, and its 16-row cell runs from 2 to 18
    // against clip rows 5 to 12, so it is cut at both top and bottom.
    c.dc.ExtTextOutW(5, 2, ETO_CLIPPED, &rect, L"WWWW", 4);
    const RECT ink = c.InkBounds();
    // Needed because the bounds of an empty canvas would pass the four checks below.
    EXPECT_GT(c.Ink(), 0);
    EXPECT_GE(ink.left, 10);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.right, 30);
    EXPECT_LE(ink.bottom, 12);
}

TEST(GdiText, DrawTextPlacesTheLineAsExtTextOutWouldAtTheComputedPoint)
{
    const wchar_t* text = L"5/9 Sats";
    const RECT rect{10, 6, 110, 36};
    struct Case {
        const char* name;
        UINT format;
    };
    const Case cases[] = {
        {"left top", DT_LEFT | DT_TOP},
        {"centre", DT_CENTER},
        {"right", DT_RIGHT},
        {"single-line centred vertically", DT_SINGLELINE | DT_CENTER | DT_VCENTER},
        {"single-line bottom", DT_SINGLELINE | DT_BOTTOM},
    };
    for (const Case& c : cases) {
        TextCanvas drawn(12), expected(12);
        // A copy, so that the comparison at the end can show the call left it unchanged.
        RECT r = rect;
        const int height = drawn.dc.DrawTextW(text, -1, &r, c.format);
        const SIZE size = expected.dc.GetTextExtentPoint32W(text, -1);
        // DT_LEFT and DT_TOP are zero and cannot be tested as bits, so the top-left corner is the
        // starting value that the other flags override.
        int x = rect.left, y = rect.top;
        if (c.format & DT_CENTER)
            x = rect.left + (rect.right - rect.left - size.cx) / 2;
        if (c.format & DT_RIGHT)
            x = rect.right - size.cx;
        if (c.format & DT_VCENTER)
            y = rect.top + (rect.bottom - rect.top - size.cy) / 2;
        if (c.format & DT_BOTTOM)
            y = rect.bottom - size.cy;
        expected.dc.ExtTextOutW(x, y, 0, nullptr, text, static_cast<UINT>(std::wcslen(text)));
        EXPECT_TRUE(drawn.SamePixels(expected)) << c.name;
        // The returned height runs from the rectangle's top to the bottom of the text, not just
        // over the line. With a 12-row cell in rows 6 to 36, top gives 12, centred gives y = 15
        // and 21, and bottom gives y = 24 and 30.
        EXPECT_EQ(height, y + size.cy - rect.top) << c.name;
        EXPECT_EQ(r, rect) << c.name << ": the rectangle is not changed";
    }
}

TEST(GdiText, CentredTextIsBalancedInItsRectangle)
{
    TextCanvas c(11, FW_NORMAL, 120, 30);
    RECT rect{30, 5, 75, 18};  // a 45-pixel column label
    c.dc.DrawTextW(L"12", 2, &rect, DT_CENTER);
    const RECT ink = c.InkBounds();
    const int leftGap = ink.left - rect.left, rightGap = rect.right - ink.right;
    // Two pixels of slack allow for an odd remainder when the space is halved and for unequal
    // blank margins within the digits.
    EXPECT_LE(std::abs(leftGap - rightGap), 2) << leftGap << " vs " << rightGap;
}

TEST(GdiText, DrawTextClipsToItsRectangleUnlessAskedNotTo)
{
    TextCanvas clipped(16, FW_BOLD), unclipped(16, FW_BOLD);
    RECT rect{20, 8, 50, 16};  // narrower and shorter than the text
    clipped.dc.DrawTextW(L"Detail View", -1, &rect, DT_CENTER);
    unclipped.dc.DrawTextW(L"Detail View", -1, &rect, DT_CENTER | DT_NOCLIP);
    const RECT ink = clipped.InkBounds();
    EXPECT_GT(clipped.Ink(), 0);
    EXPECT_GE(ink.left, 20);
    EXPECT_LE(ink.right, 50);
    EXPECT_GE(ink.top, 8);
    EXPECT_LE(ink.bottom, 16);
    const RECT all = unclipped.InkBounds();
    // Centring text wider than its rectangle gives a negative offset, so it spills over on both
    // sides: 60 pixels in 30 would start 15 left of the edge.
    EXPECT_LT(all.left, 20);
    EXPECT_GT(all.right, 50);
    // The line starts at row 8 and its cell is 16 high, so unclipped it reaches down to 24.
    EXPECT_GT(all.bottom, 16);
}

TEST(GdiText, TextIsReadUpToItsLengthOrItsFirstZero)
{
    // A count of 5 covers the whole array, so it is the zero, not the count, that must keep C and
    // D from being drawn.
    const wchar_t withZero[] = {L'A', L'B', L'\0', L'C', L'D'};
    struct Case {
        const char* name;
        const wchar_t* text;
        int count;
        const wchar_t* same;  // drawn like this whole string
    };
    const Case cases[] = {
        {"length stops early", L"ABCD", 2, L"AB"},
        {"zero stops early", withZero, 5, L"AB"},
        {"minus one reads to the zero", L"ABCD", -1, L"ABCD"},
        {"zero length", L"ABCD", 0, L""},
    };
    for (const Case& c : cases) {
        TextCanvas drawn(14), expected(14);
        RECT r1{2, 2, 118, 30}, r2 = r1;
        drawn.dc.DrawTextW(c.text, c.count, &r1, DT_LEFT);
        expected.dc.DrawTextW(c.same, -1, &r2, DT_LEFT);
        EXPECT_TRUE(drawn.SamePixels(expected)) << c.name;
    }
}

TEST(GdiText, LinesBreakAtNewlinesUnlessSingleLine)
{
    TextCanvas multi(12, FW_NORMAL, 120, 60), single(12, FW_NORMAL, 120, 60);
    RECT r{2, 2, 118, 58};
    // Two lines of 12 rows. The rectangle is not changed by the call and serves the next one as
    // well.
    EXPECT_EQ(multi.dc.DrawTextW(L"AB\nCD", -1, &r, DT_LEFT), 24);
    // The second line begins at row 14, so ink at least five rows further down cannot belong to
    // the first.
    EXPECT_GE(multi.InkBounds().bottom, 2 + 12 + 5) << "the second line is a cell lower";
    EXPECT_EQ(single.dc.DrawTextW(L"AB\nCD", -1, &r, DT_SINGLELINE), 12);
    EXPECT_LE(single.InkBounds().bottom, 2 + 12);

    TextCanvas wrapped(12, FW_NORMAL, 120, 60);
    RECT narrow{2, 2, 40, 58};
    // The 38-pixel width has to force at least three lines, or 36 rows; no word break may be
    // skipped.
    EXPECT_GE(wrapped.dc.DrawTextW(L"one two three", -1, &narrow, DT_WORDBREAK), 36);
}

TEST(GdiText, CalcRectMeasuresWithoutDrawing)
{
    TextCanvas c(12);
    // Deliberately too small for the text: left and top are kept, while right and bottom are
    // replaced by the measured size, here 5 + 12 = 17 for the bottom.
    RECT r{5, 5, 6, 6};
    const int height = c.dc.DrawTextW(L"Back", -1, &r, DT_CALCRECT | DT_SINGLELINE);
    const SIZE size = c.dc.GetTextExtentPoint32W(L"Back", 4);
    EXPECT_EQ(height, 12);
    EXPECT_EQ(r, (RECT{5, 5, 5 + size.cx, 17}));
    EXPECT_EQ(c.Ink(), 0);
}

TEST(GdiText, MetricsOfTheSelectedFont)
{
    TextCanvas c(20, FW_BOLD);
    TEXTMETRICW tm{};
    ASSERT_TRUE(c.dc.GetTextMetricsW(&tm));
    EXPECT_EQ(tm.tmHeight, 20);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, 20);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    LOGFONTW lf{};
    ASSERT_GT(c.font.GetLogFont(&lf), 0);
    // The font keeps the name it was asked for, not the name of the family that the face resolves
    // to.
    EXPECT_EQ(std::wstring(lf.lfFaceName), L"MS Sans Serif");
}

TEST(GdiText, UnderlineDrawsARowUnderTheRun)
{
    TextCanvas plain(14), underlined(14);
    LOGFONTW lf = Description(14);
    lf.lfUnderline = 1;
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirectW(&lf));
    underlined.dc.SelectObject(&font);
    // These letters have no descenders, so a line below them adds ink instead of merging with it.
    plain.dc.ExtTextOutW(2, 2, 0, nullptr, L"ii", 2);
    underlined.dc.ExtTextOutW(2, 2, 0, nullptr, L"ii", 2);
    EXPECT_GT(underlined.Ink(), plain.Ink());
    // The local font was declared after the canvases and is destroyed before them, so it must be
    // deselected here and not left to the canvas's destructor.
    underlined.dc.SelectObject(underlined.previousFont);
}

} // namespace
