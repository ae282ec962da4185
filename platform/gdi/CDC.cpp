// Context state, selections, pixels and the block transfers.
#include "platform/gdi/CDC.h"

#include "platform/gdi/FontRasterizer.h"
#include "platform/gdi/RasterTarget.h"

#include <algorithm>
#include <vector>

CDC::CDC() = default;
CDC::~CDC() = default;

bool CDC::CreateCompatibleDC(CDC*)
{
    if (m_bCreated)
        return false;
    m_bCreated = true;
    m_pBitmap = CBitmap::NoBitmap();
    m_surface.reset();
    SelectObject(CPen::FromStock(BLACK_PEN));
    SelectObject(CBrush::FromStock(WHITE_BRUSH));
    if (CFont* font = CFont::FromStock(SYSTEM_FONT))
        SelectObject(font);
    m_crText = RGB(0, 0, 0);
    m_crBk = RGB(255, 255, 255);
    m_nBkMode = OPAQUE;
    m_ptCurrent = POINT{};
    return true;
}

bool CDC::DeleteDC()
{
    if (!m_bCreated)
        return false;
    m_bCreated = false;
    m_pBitmap = nullptr;
    m_pPen = nullptr;
    m_pBrush = nullptr;
    m_pFont = nullptr;
    m_surface.reset();
    m_fontRasterizer.reset();
    m_logFont = LOGFONTW{};
    return true;
}

// --- Selections ---------------------------------------------------------------------------

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    if (!m_bCreated || bitmap == nullptr || (!bitmap->IsCreated() && bitmap != CBitmap::NoBitmap()))
        return nullptr;
    CBitmap* previous = m_pBitmap;
    m_pBitmap = bitmap;
    m_surface = bitmap->Surface();
    return previous;
}

CPen* CDC::SelectObject(CPen* pen)
{
    if (!m_bCreated || pen == nullptr || !pen->IsCreated())
        return nullptr;
    CPen* previous = m_pPen;
    m_pPen = pen;
    m_nPenStyle = pen->Style();
    m_nPenWidth = pen->Width();
    m_crPen = pen->Color();
    return previous;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    if (!m_bCreated || brush == nullptr || !brush->IsCreated())
        return nullptr;
    CBrush* previous = m_pBrush;
    m_pBrush = brush;
    m_bBrushHollow = brush->IsHollow();
    m_crBrush = brush->Color();
    return previous;
}

CFont* CDC::SelectObject(CFont* font)
{
    if (!m_bCreated || font == nullptr || !font->IsCreated())
        return nullptr;
    CFont* previous = m_pFont;
    m_pFont = font;
    m_fontRasterizer = font->Rasterizer();
    font->GetLogFont(&m_logFont);
    return previous;
}

CGdiObject* CDC::SelectStockObject(int index)
{
    if (CPen* pen = CPen::FromStock(index))
        return SelectObject(pen);
    if (CBrush* brush = CBrush::FromStock(index))
        return SelectObject(brush);
    if (index == SYSTEM_FONT)
        return SelectObject(CFont::FromStock(index));
    return nullptr;
}

// --- Attributes ---------------------------------------------------------------------------

COLORREF CDC::SetTextColor(COLORREF color)
{
    const COLORREF previous = m_crText;
    m_crText = color & 0x00FFFFFFu;
    return previous;
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    const COLORREF previous = m_crBk;
    m_crBk = color & 0x00FFFFFFu;
    return previous;
}

int CDC::SetBkMode(int mode)
{
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    const int previous = m_nBkMode;
    m_nBkMode = mode;
    return previous;
}

// --- Pixels -------------------------------------------------------------------------------

COLORREF CDC::GetPixel(int x, int y) const
{
    if (!m_bCreated || !m_surface)
        return CLR_INVALID;
    RasterTarget target(*m_surface);
    if (!target.Contains(x, y))
        return CLR_INVALID;
    return target.ColorAt(x, y);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    if (!m_bCreated || !m_surface)
        return CLR_INVALID;
    RasterTarget target(*m_surface);
    if (!target.Contains(x, y))
        return CLR_INVALID;
    target.Put(x, y, target.ValueOf(color));
    return target.ColorAt(x, y);
}

// --- Block transfers ----------------------------------------------------------------------

namespace {

struct RopInfo {
    bool needsSource;
    bool needsPattern;
};

bool DescribeRop(DWORD rop, RopInfo& info)
{
    switch (rop) {
    case SRCCOPY:
    case SRCPAINT:
    case SRCAND:
    case SRCINVERT:
    case NOTSRCCOPY: info = {true, false}; return true;
    case DSTINVERT:
    case BLACKNESS:
    case WHITENESS: info = {false, false}; return true;
    case PATCOPY: info = {false, true}; return true;
    default: return false;
    }
}

std::uint32_t ApplyRop(DWORD rop, std::uint32_t d, std::uint32_t s, std::uint32_t p, std::uint32_t mask)
{
    switch (rop) {
    case SRCCOPY: return s;
    case SRCPAINT: return d | s;
    case SRCAND: return d & s;
    case SRCINVERT: return d ^ s;
    case NOTSRCCOPY: return ~s & mask;
    case DSTINVERT: return ~d & mask;
    case BLACKNESS: return 0;
    case WHITENESS: return mask;
    case PATCOPY: return p;
    default: return d;
    }
}

} // namespace

bool CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD rop)
{
    return StretchBlt(x, y, width, height, source, xSrc, ySrc, width, height, rop);
}

bool CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc,
                     int srcWidth, int srcHeight, DWORD rop)
{
    RopInfo info{};
    if (!m_bCreated || !DescribeRop(rop, info))
        return false;
    if (width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0)
        return false;
    if (info.needsSource && (source == nullptr || !source->m_bCreated))
        return false;
    if (!m_surface)
        return false;
    if (width == 0 || height == 0)
        return true;
    if (info.needsSource && (srcWidth == 0 || srcHeight == 0))
        return true;
    if (info.needsPattern && m_bBrushHollow)
        return true;

    RasterTarget target(*m_surface);
    const std::uint32_t mask = target.Mask();
    const std::uint32_t pattern = target.ValueOf(m_crBrush);

    // A copy within one bitmap reads from a snapshot, so overlapping blocks move intact.
    std::vector<std::uint32_t> snapshot;
    const BitmapSurface* src = nullptr;
    if (info.needsSource) {
        if (!source->m_surface)
            return true;  // nothing to read: nothing changes
        src = source->m_surface.get();
        if (src == m_surface.get()) {
            snapshot = src->pixels;
        }
    }
    const std::uint32_t* srcPixels =
        src ? (snapshot.empty() ? src->pixels.data() : snapshot.data()) : nullptr;

    // The source's colour-to-monochrome key and the destination's monochrome-to-colour pair.
    const std::uint32_t sourceKey = source ? PixelFromColor(source->m_crBk) : 0;
    const std::uint32_t monoOne = PixelFromColor(m_crBk);
    const std::uint32_t monoZero = PixelFromColor(m_crText);
    const bool srcMono = src && src->bitsPerPixel == 1;
    const bool dstMono = target.IsMonochrome();

    const int x0 = std::max(x, 0);
    const bool oneToOne = width == srcWidth && height == srcHeight;
    const int y0 = std::max(y, 0);
    const int x1 = static_cast<int>(std::min<long long>(static_cast<long long>(x) + width, target.Width()));
    const int y1 = static_cast<int>(std::min<long long>(static_cast<long long>(y) + height, target.Height()));
    // The source column of each target column, worked out once for all rows.
    std::vector<long long> columns;
    if (src && !oneToOne && x0 < x1) {
        columns.resize(static_cast<std::size_t>(x1 - x0));
        for (int dx = x0; dx < x1; ++dx)
            columns[static_cast<std::size_t>(dx - x0)] =
                xSrc + ((2LL * (static_cast<long long>(dx) - x) + 1) * srcWidth) / (2LL * width);
    }
    for (int dy = y0; dy < y1; ++dy) {
        // Nearest neighbour at the centre of the destination pixel; equal sizes map 1:1.
        const long long sy = info.needsSource
            ? ySrc + ((2LL * (static_cast<long long>(dy) - y) + 1) * srcHeight) / (2LL * height)
            : 0;
        if (src && (sy < 0 || sy >= src->height))
            continue;
        if (src && oneToOne) {
            // Unscaled copies (every overlay and the paint copy) run along whole rows of the
            // part that lies inside the source, with the operation chosen once per row.
            const long long from = std::max<long long>(x0, static_cast<long long>(x) - xSrc);
            const long long to = std::min<long long>(x1, static_cast<long long>(x) - xSrc + src->width);
            if (from >= to)
                continue;
            const std::uint32_t* in = srcPixels + static_cast<std::size_t>(sy) * src->width + (from - x + xSrc);
            std::uint32_t* out = &m_surface->pixels[static_cast<std::size_t>(dy) * target.Width() + from];
            const std::size_t count = static_cast<std::size_t>(to - from);
            if (srcMono == dstMono && rop == SRCCOPY) {
                std::copy(in, in + count, out);
                continue;
            }
            const std::uint32_t monoValue[2] = {monoZero, monoOne};
            auto convert = [&](std::uint32_t raw) -> std::uint32_t {
                if (srcMono == dstMono)
                    return raw;
                if (dstMono)
                    return raw == sourceKey ? 1u : 0u;
                return monoValue[raw & 1u];
            };
            switch (rop) {
            case SRCCOPY: for (std::size_t i = 0; i < count; ++i) out[i] = convert(in[i]); break;
            case SRCINVERT: for (std::size_t i = 0; i < count; ++i) out[i] ^= convert(in[i]); break;
            case SRCAND: for (std::size_t i = 0; i < count; ++i) out[i] &= convert(in[i]); break;
            case SRCPAINT: for (std::size_t i = 0; i < count; ++i) out[i] |= convert(in[i]); break;
            default:
                for (std::size_t i = 0; i < count; ++i)
                    out[i] = ApplyRop(rop, out[i], convert(in[i]), pattern, mask) & mask;
                break;
            }
            continue;
        }
        if (src && rop == SRCCOPY && srcMono == dstMono) {
            // A scaled straight copy (the background picture): one lookup per pixel.
            const std::uint32_t* row = srcPixels + static_cast<std::size_t>(sy) * src->width;
            std::uint32_t* out = &m_surface->pixels[static_cast<std::size_t>(dy) * target.Width()];
            for (int dx = x0; dx < x1; ++dx) {
                const long long sx = columns[static_cast<std::size_t>(dx - x0)];
                if (sx >= 0 && sx < src->width)
                    out[dx] = row[sx];
            }
            continue;
        }
        for (int dx = x0; dx < x1; ++dx) {
            std::uint32_t s = 0;
            if (src) {
                const long long sx = columns[static_cast<std::size_t>(dx - x0)];
                if (sx < 0 || sx >= src->width)
                    continue;
                const std::uint32_t raw = srcPixels[static_cast<std::size_t>(sy) * src->width + sx];
                if (srcMono == dstMono)
                    s = raw;
                else if (dstMono)
                    s = raw == sourceKey ? 1u : 0u;
                else
                    s = raw ? monoOne : monoZero;
            }
            const std::uint32_t d = target.At(dx, dy);
            target.Put(dx, dy, ApplyRop(rop, d, s, pattern, mask) & mask);
        }
    }
    return true;
}
