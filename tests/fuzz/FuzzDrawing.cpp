// Drawing commands decoded from the input, coordinates near the bitmap or anywhere in the
// 32-bit range: no primitive may write outside its bitmap, read outside its source or
// overflow, whatever it is asked to draw.
#include "platform/gdi/CDC.h"

#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Hands out the fuzzer's bytes one after another. Past the end Byte gives 0, so a command begun
// near the end still gets all its values, and the main loop uses More to stop before the next one.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_pos < m_size; }
    std::uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    std::int32_t Word()
    {
        // Collected unsigned, because shifting into the sign bit is not something to do with a
        // signed number. The first byte is the highest: 0, 0, 1, 2 gives 258.
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | Byte();
        return static_cast<std::int32_t>(v);
    }
    // Mostly near the 40 x 30 bitmap, sometimes any 32-bit value.
    int Coord()
    {
        const std::uint8_t b = Byte();
        // Sixteen of the 256 byte values take four more bytes as a full number. The others give
        // -20 to 59, for example 100 % 80 - 20 = 0, so shapes often cross the edges of the bitmap.
        if (b >= 0xF0)
            return Word();
        return static_cast<int>(b % 80) - 20;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

const DWORD ROPS[] = {SRCCOPY, SRCINVERT, SRCAND, SRCPAINT, NOTSRCCOPY, DSTINVERT, PATCOPY, BLACKNESS, WHITENESS, 0x12345678};
// Includes line breaks, a NUL inside the text and the highest Unicode code point. The cast is
// needed where wchar_t has 16 bits, since braces do not allow a narrowing constant.
const wchar_t ALPHABET[] = {L'A', L'g', L'0', L' ', L'\n', L'\r', L'\0', L'\u00b0', L'\'', L'W', L'\u4e00', static_cast<wchar_t>(0x10FFFF)};

std::wstring Text(Input& in)
{
    std::wstring text;
    const int length = in.Byte() % 24;
    for (int i = 0; i < length; ++i)
        text.push_back(ALPHABET[in.Byte() % (sizeof ALPHABET / sizeof ALPHABET[0])]);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // The monochrome bitmaps are 17 and 9 pixels wide, no multiple of 8, so each row ends within a
    // byte.
    CBitmap colour, mono;
    colour.CreateBitmap(40, 30, 1, 32, nullptr);
    mono.CreateBitmap(17, 9, 1, 1, nullptr);
    CBitmap* original = dc.SelectObject(&colour);

    CDC source;
    source.CreateCompatibleDC(&dc);
    CBitmap sourceColour, sourceMono;
    sourceColour.CreateBitmap(20, 16, 1, 32, nullptr);
    sourceMono.CreateBitmap(9, 7, 1, 1, nullptr);
    CBitmap* sourceOriginal = source.SelectObject(&sourceColour);

    static const int HEIGHTS[] = {10, 11, 16, 22, -12, 1, 3};
    // The first five bytes of the input choose height, weight, italic, underline and quality. In
    // GDI a positive height means the character cell and a negative one the character itself.
    LOGFONTW lf{};
    lf.lfHeight = HEIGHTS[in.Byte() % 7];
    lf.lfWeight = in.Byte() % 2 ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = in.Byte() % 2;
    lf.lfUnderline = in.Byte() % 2;
    lf.lfQuality = in.Byte() % 2 ? ANTIALIASED_QUALITY : DEFAULT_QUALITY;
    std::wcsncpy(lf.lfFaceName, L"MS Sans Serif", LF_FACESIZE);
    CFont font;
    font.CreateFontIndirectW(&lf);
    CFont* originalFont = dc.SelectObject(&font);

    std::vector<CPen> pens(1);
    CBrush brush(RGB(1, 2, 3));
    CBrush* originalBrush = dc.SelectObject(&brush);
    CPen* originalPen = dc.GetCurrentPen();

    // At most 64 commands are run, which bounds the time one input can take.
    for (int step = 0; step < 64 && in.More(); ++step) {
        switch (in.Byte() % 12) {
        case 0: {
            CPen pen(in.Byte() % 3 == 0 ? PS_NULL : PS_SOLID, in.Byte() % 10, RGB(in.Byte(), 0, 255));
            dc.SelectObject(&pen);
            dc.MoveToEx(in.Coord(), in.Coord());
            dc.LineTo(in.Coord(), in.Coord());
            // The pen lives only in this case, so it is taken out of the context before it is
            // destroyed.
            dc.SelectObject(originalPen);
            break;
        }
        case 1: {
            // Between 0 and 16 points, so empty polygons and single points occur too.
            std::vector<POINT> points(in.Byte() % 17);
            for (POINT& p : points)
                p = POINT{in.Coord(), in.Coord()};
            CPen pen(PS_SOLID, in.Byte() % 5, RGB(255, 0, 0));
            dc.SelectObject(&pen);
            if (in.Byte() % 2)
                dc.SelectStockObject(NULL_BRUSH);
            dc.Polygon(points.data(), static_cast<int>(points.size()));
            dc.SelectObject(originalPen);
            // The step may have selected the null brush; this brings back the shared one for the
            // commands that follow.
            dc.SelectObject(&brush);
            break;
        }
        case 2: dc.Ellipse(in.Coord(), in.Coord(), in.Coord(), in.Coord()); break;
        case 3: dc.Rectangle(in.Coord(), in.Coord(), in.Coord(), in.Coord()); break;
        case 4: dc.FillSolidRect(in.Coord(), in.Coord(), in.Coord(), in.Coord(), RGB(9, 9, 9)); break;
        case 5:
        case 6: {
            source.SelectObject(in.Byte() % 2 ? &sourceMono : &sourceColour);
            const DWORD rop = ROPS[in.Byte() % (sizeof ROPS / sizeof ROPS[0])];
            // With the context as its own source, the two areas can overlap, so the order in which
            // pixels are copied matters.
            CDC* from = in.Byte() % 5 == 0 ? &dc : &source;  // sometimes a copy within one bitmap
            if (in.Byte() % 2)
                dc.BitBlt(in.Coord(), in.Coord(), in.Coord(), in.Coord(), from, in.Coord(), in.Coord(), rop);
            else
                dc.StretchBlt(in.Coord(), in.Coord(), in.Coord(), in.Coord(), from, in.Coord(), in.Coord(),
                              in.Coord(), in.Coord(), rop);
            break;
        }
        case 7: {
            const std::wstring text = Text(in);
            // The four edges are independent, so the right one may lie left of the left one and
            // the rectangle may be inverted.
            const RECT rect{in.Coord(), in.Coord(), in.Coord(), in.Coord()};
            // One advance for each character, because ExtTextOutW reads as many as the count it is
            // given.
            std::vector<int> dx(text.size());
            for (int& d : dx)
                d = in.Coord();
            const UINT options = (in.Byte() % 2 ? ETO_OPAQUE : 0) | (in.Byte() % 2 ? ETO_CLIPPED : 0);
            dc.ExtTextOutW(in.Coord(), in.Coord(), options, in.Byte() % 4 ? &rect : nullptr, text.c_str(),
                           static_cast<UINT>(text.size()), in.Byte() % 2 ? dx.data() : nullptr);
            break;
        }
        case 8: {
            const std::wstring text = Text(in);
            RECT rect{in.Coord(), in.Coord(), in.Coord(), in.Coord()};
            // Fills the low eleven bits of the format, so flags also meet in combinations that
            // ordinary callers would not use.
            const UINT format = static_cast<UINT>(in.Byte()) | (static_cast<UINT>(in.Byte() % 8) << 8);
            dc.DrawTextW(text.c_str(), static_cast<int>(in.Byte() % 32) - 1, &rect, format);
            break;
        }
        case 9:
            dc.SetPixel(in.Coord(), in.Coord(), RGB(in.Byte(), in.Byte(), in.Byte()));
            dc.GetPixel(in.Coord(), in.Coord());
            break;
        case 10: {
            // Changes the target for the following commands, which may then draw on one bit per
            // pixel or with no bitmap selected.
            const int which = in.Byte() % 3;
            dc.SelectObject(which == 0 ? &colour : which == 1 ? &mono : CBitmap::NoBitmap());
            break;
        }
        default:
            // GDI defines 1 as transparent and 2 as opaque, so 0 tries a mode that is neither.
            dc.SetBkMode(in.Byte() % 3);
            dc.SetBkColor(RGB(in.Byte(), in.Byte(), in.Byte()));
            dc.SetTextColor(RGB(in.Byte(), in.Byte(), in.Byte()));
            break;
        }
    }
    // The font, the brush and the bitmaps are declared after their contexts and so are destroyed
    // before them. Putting the original objects back keeps a context from still holding one that
    // is gone.
    dc.SelectObject(originalFont);
    dc.SelectObject(originalBrush);
    dc.SelectObject(original);
    source.SelectObject(sourceOriginal);
    return 0;
}
