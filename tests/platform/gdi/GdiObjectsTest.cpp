/*
 * Checks the drawing objects and the state a context keeps about them, mostly through return
 * values: what was selected before, which level was saved, or a refusal. Creation comes before
 * selection, since empty objects and contexts not yet created are turned down. Later tests cover
 * saving and restoring that state, the bounds that drawing adds up, and how bitmaps lay out and
 * hold their pixels, including memory lent by someone else. Tools are often deselected at the end
 * because they are destroyed before the canvas.
 */
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"

#include "tests/platform/gdi/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

TEST(GdiColor, ComponentsAndStoredPixel)
{
    constexpr COLORREF orange = RGB(247, 148, 30);
    // The checks run at compile time. A COLORREF has red in the low byte, so 247, 148, 30 (0xF7,
    // 0x94, 0x1E) give 0x001E94F7, while the stored pixel has red on top: 0x00F7941E. Converting
    // there and back must lose nothing.
    static_assert(orange == 0x001E94F7u);
    static_assert(GetRValue(orange) == 247 && GetGValue(orange) == 148 && GetBValue(orange) == 30);
    static_assert(PixelFromColor(orange) == 0x00F7941Eu);
    static_assert(ColorFromPixel(PixelFromColor(orange)) == orange);
}

TEST(GdiContext, NewContextHasTheStockSelectionsAndColours)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    ASSERT_NE(dc.GetCurrentPen(), nullptr);
    EXPECT_EQ(dc.GetCurrentPen()->Style(), PS_SOLID);
    EXPECT_EQ(dc.GetCurrentPen()->Width(), 1);
    EXPECT_EQ(dc.GetCurrentPen()->Color(), RGB(0, 0, 0));
    ASSERT_NE(dc.GetCurrentBrush(), nullptr);
    EXPECT_EQ(dc.GetCurrentBrush()->Color(), RGB(255, 255, 255));
    EXPECT_FALSE(dc.GetCurrentBrush()->IsHollow());
    ASSERT_NE(dc.GetCurrentFont(), nullptr) << "the system font needs fonts-dejavu-core";
    EXPECT_EQ(dc.GetCurrentFont(), CFont::FromStock(SYSTEM_FONT));
    // A context without a bitmap reports this placeholder and not null, which leaves null free to
    // mean that a selection failed.
    EXPECT_EQ(dc.GetCurrentBitmap(), CBitmap::NoBitmap());
    EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetBkColor(), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
}

TEST(GdiContext, SelectObjectReturnsThePreviousObjectOfEachKind)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));

    CBitmap first, second;
    ASSERT_TRUE(first.CreateBitmap(4, 4, 1, 32, nullptr));
    ASSERT_TRUE(second.CreateBitmap(4, 4, 1, 1, nullptr));
    // The returned pointer is the very object selected before, so callers can hand it back later
    // to undo their selection. Selecting the placeholder again, two lines below, takes the last
    // bitmap out of the context.
    EXPECT_EQ(dc.SelectObject(&first), CBitmap::NoBitmap());
    EXPECT_EQ(dc.SelectObject(&second), &first);
    EXPECT_EQ(dc.SelectObject(CBitmap::NoBitmap()), &second);

    CPen red(PS_SOLID, 1, RGB(255, 0, 0)), wide(PS_SOLID, 3, RGB(0, 0, 255));
    CPen* stockPen = dc.SelectObject(&red);
    EXPECT_EQ(stockPen, CPen::FromStock(BLACK_PEN));
    EXPECT_EQ(dc.SelectObject(&wide), &red);
    EXPECT_EQ(dc.SelectObject(stockPen), &wide);

    CBrush green(RGB(0, 255, 0));
    CBrush* stockBrush = dc.SelectObject(&green);
    EXPECT_EQ(stockBrush, CBrush::FromStock(WHITE_BRUSH));
    EXPECT_EQ(dc.SelectStockObject(NULL_BRUSH), &green);
    EXPECT_EQ(dc.SelectObject(stockBrush), CBrush::FromStock(NULL_BRUSH));

    LOGFONTW lf{};
    lf.lfHeight = 11;
    std::wcsncpy(lf.lfFaceName, L"MS Sans Serif", LF_FACESIZE);
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirectW(&lf));
    CFont* stockFont = dc.SelectObject(&font);
    EXPECT_EQ(stockFont, CFont::FromStock(SYSTEM_FONT));
    EXPECT_EQ(dc.SelectObject(stockFont), &font);

    // The black pen comes back here because the earlier lines had restored it. An index that names
    // no stock object gives null.
    EXPECT_EQ(dc.SelectStockObject(WHITE_PEN), stockPen);
    EXPECT_EQ(dc.SelectStockObject(12345), nullptr);
}

TEST(GdiContext, EmptyObjectsAndUncreatedContextsSelectNothing)
{
    CDC dc;
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(4, 4, 1, 32, nullptr));
    EXPECT_EQ(dc.SelectObject(&bitmap), nullptr) << "context not created";

    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    ASSERT_EQ(dc.SelectObject(&bitmap), CBitmap::NoBitmap());
    CBitmap empty;
    CPen emptyPen;
    CBrush emptyBrush;
    CFont emptyFont;
    // Default-constructed objects hold nothing yet and are refused one kind at a time. The bitmap
    // selected above has to survive all of these attempts, as the last check shows.
    EXPECT_EQ(dc.SelectObject(&empty), nullptr);
    EXPECT_EQ(dc.SelectObject(&emptyPen), nullptr);
    EXPECT_EQ(dc.SelectObject(&emptyBrush), nullptr);
    EXPECT_EQ(dc.SelectObject(&emptyFont), nullptr);
    // The cast picks the bitmap overload; a bare nullptr would fit several pointer overloads.
    EXPECT_EQ(dc.SelectObject(static_cast<CBitmap*>(nullptr)), nullptr);
    EXPECT_EQ(dc.GetCurrentBitmap(), &bitmap) << "a refused selection keeps the previous one";
}

TEST(GdiContext, AttributeSettersReturnThePreviousValue)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    EXPECT_EQ(dc.SetTextColor(RGB(1, 2, 3)), RGB(0, 0, 0));
    EXPECT_EQ(dc.SetTextColor(RGB(4, 5, 6)), RGB(1, 2, 3));
    EXPECT_EQ(dc.SetBkColor(RGB(7, 8, 9)), RGB(255, 255, 255));
    EXPECT_EQ(dc.SetBkColor(RGB(0, 0, 0)), RGB(7, 8, 9));
    EXPECT_EQ(dc.SetBkMode(TRANSPARENT), OPAQUE);
    // 0 is not a valid mode, so it can signal the refusal. The mode set before stays in force.
    EXPECT_EQ(dc.SetBkMode(99), 0) << "an unknown mode is refused";
    EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
    POINT before{};
    EXPECT_TRUE(dc.MoveToEx(5, 6, &before));
    EXPECT_EQ(before, (POINT{0, 0}));
    EXPECT_TRUE(dc.MoveToEx(7, 8, &before));
    EXPECT_EQ(before, (POINT{5, 6}));
}

TEST(GdiContext, DrawingWithoutABitmapDoesNothing)
{
    // Two stages are tested: a context that was not created at all and, below, one that was
    // created but has no bitmap to draw on.
    CDC never;
    EXPECT_FALSE(never.LineTo(3, 3));
    EXPECT_EQ(never.GetPixel(0, 0), CLR_INVALID);

    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    EXPECT_EQ(dc.SetPixel(0, 0, RGB(255, 0, 0)), CLR_INVALID);
    EXPECT_EQ(dc.GetPixel(0, 0), CLR_INVALID);
    // BLACKNESS reads no source, so the null source is not the reason for the refusal; the lack of
    // a bitmap is.
    EXPECT_FALSE(dc.BitBlt(0, 0, 4, 4, nullptr, 0, 0, BLACKNESS));
    const POINT triangle[] = {{0, 0}, {5, 0}, {0, 5}};
    EXPECT_FALSE(dc.Polygon(triangle, 3));
    EXPECT_FALSE(dc.Ellipse(0, 0, 5, 5));
    EXPECT_FALSE(dc.LineTo(5, 5));
}

TEST(GdiContext, ABitmapDestroyedWhileSelectedStaysValidForTheContext)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    auto bitmap = std::make_unique<CBitmap>();
    ASSERT_TRUE(bitmap->CreateBitmap(8, 8, 1, 32, nullptr));
    dc.SelectObject(bitmap.get());
    // Destroys the bitmap object while the context still has it selected.
    bitmap.reset();
    // The context still owns the pixels: no use after free under AddressSanitizer.
    EXPECT_EQ(dc.SetPixel(2, 2, RGB(9, 9, 9)), RGB(9, 9, 9));
    EXPECT_EQ(dc.GetPixel(2, 2), RGB(9, 9, 9));
}

// What a drawing step changes on a context, and whether it is back after a restore.
struct ContextState {
    CBitmap* bitmap;
    CPen* pen;
    CBrush* brush;
    CFont* font;
    COLORREF text, background;
    int mode;
    POINT position;
    // Compares all members, so a field added later takes part by itself. The pointers compare by
    // identity: an equal pen at another address counts as a change.
    friend bool operator==(const ContextState&, const ContextState&) = default;
};

ContextState StateOf(const CDC& dc)
{
    // The values must follow the order of the fields. The two colours have the same type, so
    // swapping them would still compile.
    return {dc.GetCurrentBitmap(), dc.GetCurrentPen(), dc.GetCurrentBrush(), dc.GetCurrentFont(), dc.GetTextColor(),
            dc.GetBkColor(),       dc.GetBkMode(),     dc.GetCurrentPosition()};
}

// Changes every part of the state, with tools of its own.
struct Scribble {
    CPen pen{PS_SOLID, 3, RGB(1, 2, 3)};
    CBrush brush{RGB(4, 5, 6)};
    CBitmap bitmap;
    void On(CDC& dc)
    {
        // The bitmap must be created before it is selected, since an empty one would be refused
        // and the old bitmap would stay. Likewise the stock font below counts as a change only if
        // the caller had selected another one.
        bitmap.CreateBitmap(4, 4, 1, 32, nullptr);
        dc.SelectObject(&pen);
        dc.SelectObject(&brush);
        dc.SelectObject(&bitmap);
        dc.SelectStockObject(SYSTEM_FONT);
        dc.SetTextColor(RGB(7, 8, 9));
        dc.SetBkColor(RGB(10, 11, 12));
        dc.SetBkMode(TRANSPARENT);
        dc.MoveToEx(3, 4);
    }
};

TEST(GdiContextState, SaverPutsEverythingBackOnEveryPath)
{
    Canvas c(8, 8);
    CPen ownPen(PS_SOLID, 1, RGB(200, 0, 0));
    CFont ownFont;
    LOGFONTW lf{};
    lf.lfHeight = 12;
    ASSERT_TRUE(ownFont.CreateFontIndirectW(&lf));
    c.dc.SelectObject(&ownPen);
    c.dc.SelectObject(&ownFont);
    c.dc.SetBkMode(OPAQUE);
    c.dc.MoveToEx(1, 1);
    const ContextState before = StateOf(c.dc);

    {
        // The order of these declarations is part of the test: locals are destroyed in reverse, so
        // the saver restores the context last.
        DCStateSaver saved(c.dc);
        Scribble scribble;
        scribble.On(c.dc);
        // The tools die before the saver: what they held must not be consulted again.
    }
    EXPECT_TRUE(StateOf(c.dc) == before);
    // The restored pen still draws in its colour into the restored bitmap.
    c.dc.LineTo(5, 1);
    EXPECT_EQ(c.At(3, 1), RGB(200, 0, 0));
    // LineTo moved the current position to (5, 1). It is put back so that the comparison after the
    // exception can use the same snapshot.
    c.dc.MoveToEx(1, 1);

    try {
        DCStateSaver saved(c.dc);
        Scribble scribble;
        scribble.On(c.dc);
        throw std::runtime_error("drawing failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(StateOf(c.dc) == before) << "after an exception";
    // The pen and the font are declared after the canvas and are destroyed before it, so they are
    // deselected here.
    c.dc.SelectStockObject(BLACK_PEN);
    c.dc.SelectStockObject(SYSTEM_FONT);
}

TEST(GdiContextState, SavedStatesNestAndCountBack)
{
    Canvas c(4, 4);
    const ContextState first = StateOf(c.dc);
    EXPECT_EQ(c.dc.SaveDC(), 1);
    c.dc.SetTextColor(RGB(1, 1, 1));
    const ContextState second = StateOf(c.dc);
    EXPECT_EQ(c.dc.SaveDC(), 2);
    c.dc.SetTextColor(RGB(2, 2, 2));
    EXPECT_EQ(c.dc.SaveDC(), 3);
    c.dc.SetBkMode(TRANSPARENT);

    // Negative numbers count back from the newest save: with three saved, -1 means the third and
    // -2 the second. Restoring a level drops it and those above it, so only level 1 is left and
    // asking for 2 fails. Once level 1 is restored nothing remains, and 0 names no level at all.
    EXPECT_TRUE(c.dc.RestoreDC(-2)); // the second state, dropping the third
    EXPECT_TRUE(StateOf(c.dc) == second);
    EXPECT_FALSE(c.dc.RestoreDC(2)) << "dropped with the later one";
    EXPECT_TRUE(c.dc.RestoreDC(1));
    EXPECT_TRUE(StateOf(c.dc) == first);
    EXPECT_FALSE(c.dc.RestoreDC(-1)) << "nothing left";
    EXPECT_FALSE(c.dc.RestoreDC(0));

    CDC notCreated;
    EXPECT_EQ(notCreated.SaveDC(), 0);
    // Saving gave 0 for this context, so the saver has nothing to restore and must get through its
    // construction and destruction regardless.
    DCStateSaver harmless(notCreated);
}

// Every pixel a primitive changes lies in the bounds it adds, and they reach no further than
// the bitmap.
TEST(GdiBounds, EachPrimitiveAddsWhatItChanged)
{
    using Draw = std::function<void(CDC&, CDC&)>;
    struct Case {
        const char* name;
        Draw draw;
    };
    CPen wide(PS_SOLID, 3, RGB(200, 10, 10));
    CPen even(PS_SOLID, 2, RGB(10, 200, 10));
    CBrush brush(RGB(10, 10, 200));
    CFont font;
    LOGFONTW lf{};
    lf.lfHeight = 14;
    ASSERT_TRUE(font.CreateFontIndirectW(&lf));
    const POINT triangle[] = {{3, 30}, {20, 2}, {27, 25}};
    // Several cases run past an edge: "fill" on the left and bottom, "brush fill" on the right and
    // bottom, "copy" on the top and right. Colours are chosen to differ from the ground of 40:
    // "stretch" turns 250 into 5, and the key of "keyed copy" does not occur in its source.
    const Case cases[] = {
        {"thin line", [](CDC& dc, CDC&) { dc.MoveToEx(2, 3); dc.LineTo(25, 17); }},
        {"wide line", [&](CDC& dc, CDC&) { dc.SelectObject(&wide); dc.MoveToEx(5, 5); dc.LineTo(5, 5 + 20); }},
        {"even line", [&](CDC& dc, CDC&) { dc.SelectObject(&even); dc.MoveToEx(4, 9); dc.LineTo(30, 12); }},
        {"polygon", [&](CDC& dc, CDC&) { dc.SelectObject(&wide); dc.SelectObject(&brush); dc.Polygon(triangle, 3); }},
        {"ellipse", [&](CDC& dc, CDC&) { dc.SelectObject(&brush); dc.Ellipse(4, 6, 19, 30); }},
        {"rectangle", [&](CDC& dc, CDC&) { dc.SelectObject(&wide); dc.Rectangle(7, 3, 33, 12); }},
        {"fill", [](CDC& dc, CDC&) { dc.FillSolidRect(-5, 20, 12, 40, RGB(9, 9, 9)); }},
        {"brush fill", [&](CDC& dc, CDC&) { dc.FillRect(RECT{30, 25, 50, 50}, &brush); }},
        {"pixel", [](CDC& dc, CDC&) { dc.SetPixel(17, 13, RGB(1, 1, 1)); }},
        {"text", [&](CDC& dc, CDC&) {
             dc.SelectObject(&font);
             dc.SetTextColor(RGB(255, 255, 255));
             dc.SetBkMode(TRANSPARENT);
             RECT r{2, 2, 38, 28};
             dc.DrawTextW(L"Wjg 12", -1, &r, DT_CENTER);
         }},
        {"opaque text", [&](CDC& dc, CDC&) {
             dc.SelectObject(&font);
             dc.SetBkColor(RGB(0, 90, 0));
             dc.ExtTextOutW(-3, 20, 0, nullptr, L"qy", 2);
         }},
        {"copy", [](CDC& dc, CDC& other) { dc.BitBlt(30, -4, 20, 15, &other, 0, 0, SRCCOPY); }},
        {"stretch", [](CDC& dc, CDC& other) { dc.StretchBlt(1, 1, 30, 9, &other, 0, 0, 10, 10, NOTSRCCOPY); }},
        {"keyed copy",
         [](CDC& dc, CDC& other) { dc.TransparentBlt(10, 10, 10, 10, &other, 0, 0, 10, 10, RGB(0, 0, 1)); }},
    };
    for (const Case& c : cases) {
        Canvas canvas(40, 30, RGB(40, 40, 40));
        Canvas other(10, 10, RGB(250, 250, 250));
        // The return value describes the state before the call: collecting was off and the bounds
        // were empty.
        ASSERT_EQ(canvas.dc.SetBoundsRect(nullptr, DCB_ENABLE | DCB_RESET), DCB_DISABLE | DCB_RESET);
        c.draw(canvas.dc, other.dc);
        RECT bounds{};
        // Reads the bounds and empties them in one call, which the second read below confirms.
        const UINT state = canvas.dc.GetBoundsRect(&bounds, DCB_RESET);
        int changed = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                if (canvas.At(x, y) != RGB(40, 40, 40)) {
                    ++changed;
                    // The bounds must contain the changed pixels but may be larger, since text or
                    // wide lines need not touch each pixel of their box.
                    ASSERT_TRUE(x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom)
                        << c.name << ": (" << x << ", " << y << ") outside the bounds";
                }
        EXPECT_GT(changed, 0) << c.name;
        EXPECT_EQ(state, DCB_SET) << c.name;
        EXPECT_TRUE(bounds.left >= 0 && bounds.top >= 0 && bounds.right <= 40 && bounds.bottom <= 30) << c.name;
        EXPECT_EQ(canvas.dc.GetBoundsRect(&bounds, 0), DCB_RESET) << c.name << ": emptied by the reset";
        canvas.dc.SelectStockObject(BLACK_PEN);
        canvas.dc.SelectStockObject(WHITE_BRUSH);
        canvas.dc.SelectStockObject(SYSTEM_FONT);
    }
}

TEST(GdiBounds, AccumulateOnlyWhileEnabled)
{
    Canvas canvas(20, 20);
    // Starts with values other than zero, so the zeros expected below must have been written by
    // the call.
    RECT bounds{1, 1, 1, 1};
    canvas.dc.SetPixel(3, 3, RGB(9, 9, 9));
    EXPECT_EQ(canvas.dc.GetBoundsRect(&bounds, 0), DCB_RESET) << "off by default";
    EXPECT_EQ(bounds, (RECT{}));
    canvas.dc.SetBoundsRect(nullptr, DCB_ENABLE);
    canvas.dc.SetPixel(3, 3, RGB(9, 9, 9));
    canvas.dc.SetPixel(10, 7, RGB(9, 9, 9));
    EXPECT_EQ(canvas.dc.GetBoundsRect(&bounds, 0), DCB_SET);
    // Right and bottom are exclusive, so the pixel at (10, 7) gives 11 and 8.
    EXPECT_EQ(bounds, (RECT{3, 3, 11, 8})) << "the union";
    const RECT added{-5, 15, 4, 40};
    // The return value is again the state before the call, enabled and not empty. The union of {3,
    // 3, 11, 8} and {-5, 15, 4, 40} is {-5, 3, 11, 40}, cut to the 20 x 20 bitmap as {0, 3, 11,
    // 20}. Had the pixel at (19, 19) still counted, the right edge would be 20.
    EXPECT_EQ(canvas.dc.SetBoundsRect(&added, DCB_ACCUMULATE | DCB_DISABLE), DCB_ENABLE | DCB_SET);
    canvas.dc.SetPixel(19, 19, RGB(9, 9, 9));
    canvas.dc.GetBoundsRect(&bounds, DCB_RESET);
    EXPECT_EQ(bounds, (RECT{0, 3, 11, 20})) << "added and clipped, nothing more once disabled";
    CDC notCreated;
    EXPECT_EQ(notCreated.GetBoundsRect(&bounds, 0), 0u);
}

TEST(GdiBitmap, GetObjectReportsSizeAndFormat)
{
    CBitmap colour, mono, empty;
    ASSERT_TRUE(colour.CreateBitmap(98, 96, 1, 32, nullptr));
    ASSERT_TRUE(mono.CreateBitmap(17, 3, 1, 1, nullptr));
    BITMAP info{};
    ASSERT_EQ(GetObjectW(colour, sizeof(BITMAP), &info), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(info.bmWidth, 98);
    EXPECT_EQ(info.bmHeight, 96);
    EXPECT_EQ(info.bmBitsPixel, 32);
    EXPECT_EQ(info.bmPlanes, 1);
    ASSERT_EQ(mono.GetBitmap(&info), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(info.bmWidth, 17);
    EXPECT_EQ(info.bmBitsPixel, 1);
    // Rows take whole 16-bit units: 17 pixels need two of them, which makes 4 bytes.
    EXPECT_EQ(info.bmWidthBytes, 4) << "rows padded to 16 bits";
    EXPECT_EQ(GetObjectW(empty, sizeof(BITMAP), &info), 0);
    EXPECT_EQ(GetObjectW(colour, 4, &info), 0) << "buffer too small";
}

TEST(GdiBitmap, CreateRefusesBadArguments)
{
    struct Case {
        int width, height;
        UINT planes, bits;
    };
    // One argument is bad in each entry: a zero or negative size, a second plane, or a depth other
    // than 1 or 32.
    const Case cases[] = {{0, 4, 1, 32}, {4, 0, 1, 32}, {-1, 4, 1, 32}, {4, 4, 2, 32}, {4, 4, 1, 24}, {4, 4, 1, 8}};
    for (const Case& c : cases) {
        CBitmap bitmap;
        EXPECT_FALSE(bitmap.CreateBitmap(c.width, c.height, c.planes, c.bits, nullptr))
            << c.width << "x" << c.height << " planes " << c.planes << " bits " << c.bits;
        EXPECT_FALSE(bitmap.IsCreated());
    }
    CBitmap twice;
    ASSERT_TRUE(twice.CreateBitmap(2, 2, 1, 32, nullptr));
    // A bitmap in use is not replaced silently, so code that wants another size has to delete the
    // first one.
    EXPECT_FALSE(twice.CreateBitmap(2, 2, 1, 32, nullptr)) << "delete before creating again";
    EXPECT_TRUE(twice.DeleteObject());
    EXPECT_TRUE(twice.CreateBitmap(3, 3, 1, 32, nullptr));
    EXPECT_FALSE(CBitmap::NoBitmap()->DeleteObject());
}

TEST(GdiBitmap, BitsAreReadInThePlatformLayouts)
{
    // 32 bits: 0x00RRGGBB values; 1 bit: rows padded to 16 bits, most significant bit first.
    const std::uint32_t colourBits[] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF636363u};
    CBitmap colour;
    ASSERT_TRUE(colour.CreateBitmap(2, 2, 1, 32, colourBits));
    // Values run row by row, so the third one is the first pixel of row 1. The last x is 1, and
    // asking for 2 gives CLR_INVALID.
    EXPECT_EQ(colour.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(colour.GetPixel(1, 0), RGB(0, 255, 0));
    EXPECT_EQ(colour.GetPixel(0, 1), RGB(0, 0, 255));
    EXPECT_EQ(colour.GetPixel(1, 1), RGB(99, 99, 99)) << "the unused top byte is dropped";
    EXPECT_EQ(colour.GetPixel(2, 0), CLR_INVALID);

    // Each row has 4 bytes for 17 pixels. The first byte starts with x 0, the second ends with x
    // 15, and x 16 is the top bit of the third; the 15 bits after it are padding. In row 1,
    // 0b01000000 sets x 1 alone.
    const std::uint8_t monoBits[] = {0b10000000, 0b00000001, 0xFF, 0xFF,  // row 0: x 0 and 15
                                     0b01000000, 0x00, 0x00, 0x00};       // row 1: x 1
    CBitmap mono;
    ASSERT_TRUE(mono.CreateBitmap(17, 2, 1, 1, monoBits));
    EXPECT_EQ(mono.GetPixel(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(mono.GetPixel(1, 0), RGB(0, 0, 0));
    EXPECT_EQ(mono.GetPixel(15, 0), RGB(255, 255, 255));
    EXPECT_EQ(mono.GetPixel(16, 0), RGB(255, 255, 255));
    EXPECT_EQ(mono.GetPixel(0, 1), RGB(0, 0, 0));
    EXPECT_EQ(mono.GetPixel(1, 1), RGB(255, 255, 255));
}

// A bitmap over memory it does not own (a window host's picture): drawing lands in that
// memory, the keeper holds it as long as the bitmap or a context using it does, and
// another bitmap copied from it has pixels of its own.
TEST(GdiBitmap, OverLentMemoryDrawsThereAndHoldsItWhileUsed)
{
    constexpr int W = 6, H = 4;
    // One word more than the bitmap needs stands behind its pixels as a guard. The fill value is
    // not black, so the clearing of the pixels and the untouched guard can both be seen.
    auto memory = std::make_shared<std::vector<std::uint32_t>>(W * H + 1, 0xABCDEFu);
    // A weak pointer watches the memory without keeping it alive.
    std::weak_ptr<void> held = memory;
    {
        auto bitmap = std::make_unique<CBitmap>();
        // A refused call must leave the bitmap uncreated, or the good call below would fail as a
        // second creation.
        EXPECT_FALSE(bitmap->CreateOver(0, H, memory->data(), memory));
        EXPECT_FALSE(bitmap->CreateOver(W, H, nullptr, memory));
        ASSERT_TRUE(bitmap->CreateOver(W, H, memory->data(), memory));
        EXPECT_TRUE(bitmap->IsLent());
        EXPECT_FALSE(bitmap->CreateOver(W, H, memory->data(), memory)) << "created already";
        EXPECT_EQ(bitmap->Bits(), memory->data());
        EXPECT_EQ((*memory)[0], 0u) << "it starts black, as a bitmap of its own does";
        EXPECT_EQ((*memory)[W * H], 0xABCDEFu) << "nothing past its pixels is touched";

        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        dc.SelectObject(bitmap.get());
        dc.FillSolidRect(RECT{1, 1, 3, 2}, RGB(255, 0, 0));
        // The rectangle covers x 1 and 2 of row 1, so word 1 * 6 + 2 = 8 is the last one drawn and
        // word 9 is still black. Red is stored in the upper colour byte, hence 0xFF0000.
        EXPECT_EQ((*memory)[1 * W + 2], 0xFF0000u);
        EXPECT_EQ((*memory)[1 * W + 3], 0u);

        CBitmap own;
        ASSERT_TRUE(own.CreateBitmap(W, H, 1, 32, nullptr));
        EXPECT_FALSE(own.IsLent());
        CDC copy;
        ASSERT_TRUE(copy.CreateCompatibleDC(nullptr));
        copy.SelectObject(&own);
        copy.BitBlt(0, 0, W, H, &dc, 0, 0, SRCCOPY);
        EXPECT_EQ(own.GetPixel(2, 1), RGB(255, 0, 0));
        EXPECT_NE(own.Bits(), memory->data());

        // Drops the test's own share first and then the bitmap's, so the context is the last user.
        // Its pixels must stay writable until the scope ends and the context goes too.
        memory.reset();
        bitmap.reset();
        EXPECT_FALSE(held.expired()) << "the context still draws in it";
        EXPECT_EQ(dc.SetPixel(0, 0, RGB(1, 2, 3)), RGB(1, 2, 3));
    }
    EXPECT_TRUE(held.expired()) << "let go with the last user";
}

TEST(GdiBitmap, CompatibleBitmapFollowsTheSelectedFormat)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    // With no bitmap selected the new one is colour. Once a monochrome bitmap is selected, the
    // same call gives a monochrome one.
    CBitmap fromEmptyContext;
    ASSERT_TRUE(fromEmptyContext.CreateCompatibleBitmap(&dc, 5, 5));
    EXPECT_FALSE(fromEmptyContext.IsMonochrome());
    CBitmap mono;
    ASSERT_TRUE(mono.CreateBitmap(2, 2, 1, 1, nullptr));
    dc.SelectObject(&mono);
    CBitmap fromMono;
    ASSERT_TRUE(fromMono.CreateCompatibleBitmap(&dc, 5, 5));
    EXPECT_TRUE(fromMono.IsMonochrome());
}

TEST(GdiPen, StylesAndWidths)
{
    CPen zero(PS_SOLID, 0, RGB(1, 1, 1));
    EXPECT_TRUE(zero.IsCreated());
    // A width of 0 is taken as one pixel, the thinnest line.
    EXPECT_EQ(zero.Width(), 1);
    // A constructor cannot return a refusal, so the pen is left uncreated, and selecting such a
    // pen gives null.
    CPen dashed(1 /* PS_DASH */, 1, RGB(1, 1, 1));
    EXPECT_FALSE(dashed.IsCreated()) << "only solid and null pens are drawn";
    EXPECT_FALSE(CPen::FromStock(BLACK_PEN)->DeleteObject());
}

} // namespace
