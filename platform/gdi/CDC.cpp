// Context state, selections, pixels and the block transfers.
#include "platform/gdi/CDC.h"

#include "platform/gdi/ClipGuard.h"
#include "platform/gdi/FontRasterizer.h"
#include "platform/gdi/RasterTarget.h"

#include <algorithm>
#include <utility>
#include <vector>

// Everything SaveDC keeps: the selections by what the context holds of them.
struct CDC::SavedState {
    // Plain pointers: a saved state does not keep the selected objects alive, so they must outlive
    // it if the pointers are to be used after RestoreDC.
    CBitmap* bitmap;
    CPen* pen;
    CBrush* brush;
    CFont* font;
    // Shared ownership, so the pixels stay alive while a saved state refers to them, even after
    // another bitmap is selected.
    std::shared_ptr<BitmapSurface> surface;
    std::shared_ptr<const FontRasterizer> fontRasterizer;
    LOGFONTW logFont;
    int penStyle;
    int penWidth;
    COLORREF penColour;
    bool brushHollow;
    COLORREF brushColour;
    COLORREF text;
    COLORREF background;
    int backgroundMode;
    POINT current;
    bool clipped;
    // A copy of the list, so a later SelectClipRects or RemoveClip does not change what RestoreDC
    // brings back.
    std::vector<RECT> clipRects;
};

CDC::CDC() = default;
CDC::~CDC() = default;

bool CDC::CreateCompatibleDC(CDC*)
{
    // A second call on a live context fails and leaves its selections alone; after DeleteDC the
    // context can be created again.
    if (m_bCreated)
        return false;
    // Has to be set before the SelectObject calls below, which refuse to work on a context that is
    // not created.
    m_bCreated = true;
    // A new context has no surface, so GetPixel, SetPixel and the block transfers fail until a
    // bitmap is selected.
    m_pBitmap = CBitmap::NoBitmap();
    m_surface.reset();
    SelectObject(CPen::FromStock(BLACK_PEN));
    SelectObject(CBrush::FromStock(WHITE_BRUSH));
    // The context is still created when there is no stock system font; the font selection is then
    // simply skipped.
    if (CFont* font = CFont::FromStock(SYSTEM_FONT))
        SelectObject(font);
    m_crText = RGB(0, 0, 0);
    m_crBk = RGB(255, 255, 255);
    m_nBkMode = OPAQUE;
    m_ptCurrent = POINT{};
    RemoveClip();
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
    // Saved states hold shared surfaces and rasterizers, so clearing them lets those go as well.
    m_savedStates.clear();
    return true;
}

// Changes the accumulated drawing bounds and returns the state they had before the call. The flags
// act in a fixed order: reset, accumulate, enable, disable.
UINT CDC::SetBoundsRect(const RECT* rect, UINT flags)
{
    if (!m_bCreated)
        return 0;
    // Worked out before any flag takes effect, so the caller can use it to put the earlier state
    // back.
    const UINT before = (m_bBoundsEnabled ? DCB_ENABLE : DCB_DISABLE) | (m_bBoundsEmpty ? DCB_RESET : DCB_SET);
    // Runs ahead of the accumulation, so DCB_RESET together with DCB_ACCUMULATE starts a new box
    // holding just the given rectangle.
    if (flags & DCB_RESET) {
        m_bBoundsEmpty = true;
        m_rcBounds = RECT{};
    }
    if ((flags & DCB_ACCUMULATE) && rect != nullptr) {
        // AddBounds ignores calls while accumulation is off. It is switched on for this one
        // rectangle, which was asked for explicitly, and then set back.
        const bool enabled = m_bBoundsEnabled;
        m_bBoundsEnabled = true;
        AddBounds(rect->left, rect->top, rect->right, rect->bottom);
        m_bBoundsEnabled = enabled;
    }
    if (flags & DCB_ENABLE)
        m_bBoundsEnabled = true;
    // Comes last, so disabling wins if both flags are given.
    if (flags & DCB_DISABLE)
        m_bBoundsEnabled = false;
    return before;
}

UINT CDC::GetBoundsRect(RECT* rect, UINT flags)
{
    if (!m_bCreated)
        return 0;
    // Taken before the reset below, so it tells whether the rectangle handed out held anything.
    const UINT result = m_bBoundsEmpty ? DCB_RESET : DCB_SET;
    if (rect != nullptr)
        *rect = m_rcBounds;
    if (flags & DCB_RESET) {
        m_bBoundsEmpty = true;
        m_rcBounds = RECT{};
    }
    return result;
}

// Grows the bounds by one drawn rectangle, clipped to the surface. With a 100 x 100 surface and
// bounds (10, 10)-(20, 20), adding (-5, 15)-(12, 30) gives (0, 10)-(20, 30). The parameters are
// 64-bit so that callers can pass x + width without overflow, and after clipping the values fit a
// LONG again.
void CDC::AddBounds(long long left, long long top, long long right, long long bottom)
{
    if (!m_bBoundsEnabled || !m_surface)
        return;
    left = std::max<long long>(left, 0);
    top = std::max<long long>(top, 0);
    right = std::min<long long>(right, m_surface->width);
    bottom = std::min<long long>(bottom, m_surface->height);
    if (left >= right || top >= bottom)
        return;
    // Empty bounds are stored as all zeros. A union with that would pull the left and top edges to
    // 0, so the first rectangle replaces it instead.
    if (m_bBoundsEmpty) {
        m_rcBounds = RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right),
                          static_cast<LONG>(bottom)};
        m_bBoundsEmpty = false;
        return;
    }
    m_rcBounds.left = std::min(m_rcBounds.left, static_cast<LONG>(left));
    m_rcBounds.top = std::min(m_rcBounds.top, static_cast<LONG>(top));
    m_rcBounds.right = std::max(m_rcBounds.right, static_cast<LONG>(right));
    m_rcBounds.bottom = std::max(m_rcBounds.bottom, static_cast<LONG>(bottom));
}

void CDC::SelectClipRects(std::span<const RECT> rects)
{
    if (!m_bCreated)
        return;
    // Set even when no rectangle survives the filter below: an empty list with this flag on means
    // nothing may be drawn, whereas RemoveClip means no limit at all.
    m_bClipped = true;
    m_clipRects.clear();
    for (const RECT& r : rects)
        if (r.left < r.right && r.top < r.bottom)
            m_clipRects.push_back(r);
}

void CDC::RemoveClip()
{
    m_bClipped = false;
    m_clipRects.clear();
}

// Lets drawing code ignore the clip: the constructor saves the pixels of the area about to be
// drawn, and the destructor puts back those outside the clip. The area must cover all that will be
// drawn, since pixels beyond it are not restored. An early return leaves m_surface unset, which
// the destructor takes as nothing to do.
CDC::ClipGuard::ClipGuard(CDC& dc, long long left, long long top, long long right, long long bottom)
{
    if (!dc.m_bClipped || !dc.m_surface)
        return;
    BitmapSurface& surface = *dc.m_surface;
    left = std::max<long long>(left, 0);
    top = std::max<long long>(top, 0);
    right = std::min<long long>(right, surface.width);
    bottom = std::min<long long>(bottom, surface.height);
    if (left >= right || top >= bottom)
        return;
    // If one clip rectangle holds the whole area, no pixel can need putting back and the copy is
    // spared. An area covered only by several rectangles together still takes the slower way, with
    // the same result.
    for (const RECT& r : dc.m_clipRects)
        if (r.left <= left && r.top <= top && r.right >= right && r.bottom >= bottom)
            return;
    // The guard keeps plain pointers to the surface and to the context's own clip list, so the
    // surface must stay alive and the clip unchanged until the guard is destroyed.
    m_surface = &surface;
    m_clip = &dc.m_clipRects;
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
    const auto width = static_cast<std::size_t>(right - left);
    // The saved rows are packed at the area's width, not at the surface's, so the two are indexed
    // with different strides here and in the destructor.
    m_saved.resize(width * static_cast<std::size_t>(bottom - top));
    for (long long y = top; y < bottom; ++y)
        std::copy_n(surface.pixels.data() + static_cast<std::size_t>(y) * surface.width + left, width,
                    m_saved.data() + static_cast<std::size_t>(y - top) * width);
}

CDC::ClipGuard::~ClipGuard()
{
    if (!m_surface)
        return;
    const auto width = static_cast<std::size_t>(m_right - m_left);
    // Declared outside the loop so that its storage is reused from row to row.
    std::vector<std::pair<long long, long long>> inside;
    for (long long y = m_top; y < m_bottom; ++y) {
        // The runs of this row that the clip holds keep what was drawn; the gaps go back.
        inside.clear();
        for (const RECT& r : *m_clip)
            if (y >= r.top && y < r.bottom && r.right > m_left && r.left < m_right)
                inside.emplace_back(std::max<long long>(r.left, m_left), std::min<long long>(r.right, m_right));
        // Ordered by left edge, so one sweep from left to right finds the gaps even where clip
        // rectangles overlap.
        std::sort(inside.begin(), inside.end());
        std::uint32_t* row = m_surface->pixels.data() + static_cast<std::size_t>(y) * m_surface->width;
        const std::uint32_t* saved = m_saved.data() + static_cast<std::size_t>(y - m_top) * width;
        long long x = m_left;
        // Restores from x up to `to`. Nothing happens if x is already there or beyond, as when two
        // runs touch or overlap.
        auto putBack = [&](long long to) {
            if (x < to)
                std::copy(saved + (x - m_left), saved + (to - m_left), row + x);
        };
        for (const auto& [from, to] : inside) {
            putBack(from);
            // The maximum keeps a run nested in an earlier one from moving x back. For an area of
            // 0 to 100 and runs [10, 40) and [30, 60), columns 0 to 10 are put back, then none,
            // and finally 60 to 100.
            x = std::max(x, to);
        }
        // The gap after the last run, or the whole row if the clip does not touch it.
        putBack(m_right);
    }
}

int CDC::SaveDC()
{
    if (!m_bCreated)
        return 0;
    // The values are matched to SavedState's fields by position, so a field added there needs its
    // value at the same place here and a line in RestoreDC.
    m_savedStates.push_back(SavedState{m_pBitmap, m_pPen, m_pBrush, m_pFont, m_surface, m_fontRasterizer, m_logFont,
                                       m_nPenStyle, m_nPenWidth, m_crPen, m_bBrushHollow, m_crBrush, m_crText, m_crBk,
                                       m_nBkMode, m_ptCurrent, m_bClipped, m_clipRects});
    // The new depth serves as the state's number: 1 for the first one saved, and 0 is left to mean
    // failure.
    return static_cast<int>(m_savedStates.size());
}

bool CDC::RestoreDC(int saved)
{
    const long long depth = static_cast<long long>(m_savedStates.size());
    // A negative argument counts back from the newest state: with three saved, -1 gives 3 and -2
    // gives 2. A positive one is the number SaveDC returned. Zero stays 0 and is refused by the
    // check below.
    const long long target = saved < 0 ? depth + saved + 1 : saved;
    if (!m_bCreated || target < 1 || target > depth)
        return false;
    // A reference into the vector, so everything must be copied out before the resize below
    // destroys the element.
    const SavedState& state = m_savedStates[static_cast<std::size_t>(target - 1)];
    m_pBitmap = state.bitmap;
    m_pPen = state.pen;
    m_pBrush = state.brush;
    m_pFont = state.font;
    m_surface = state.surface;
    m_fontRasterizer = state.fontRasterizer;
    m_logFont = state.logFont;
    m_nPenStyle = state.penStyle;
    m_nPenWidth = state.penWidth;
    m_crPen = state.penColour;
    m_bBrushHollow = state.brushHollow;
    m_crBrush = state.brushColour;
    m_crText = state.text;
    m_crBk = state.background;
    m_nBkMode = state.backgroundMode;
    m_ptCurrent = state.current;
    m_bClipped = state.clipped;
    m_clipRects = state.clipRects;
    // Drops the restored state and those saved after it: with three saved, RestoreDC(2) leaves
    // one.
    m_savedStates.resize(static_cast<std::size_t>(target - 1));
    return true;
}

// --- Selections ---------------------------------------------------------------------------

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    // NoBitmap is let through although it may not count as created, so a caller can hand back the
    // pointer it got from its first selection and detach its bitmap.
    if (!m_bCreated || bitmap == nullptr || (!bitmap->IsCreated() && bitmap != CBitmap::NoBitmap()))
        return nullptr;
    CBitmap* previous = m_pBitmap;
    m_pBitmap = bitmap;
    // Drawing goes through this shared surface rather than through the bitmap pointer, so the two
    // must be changed together.
    m_surface = bitmap->Surface();
    return previous;
}

CPen* CDC::SelectObject(CPen* pen)
{
    if (!m_bCreated || pen == nullptr || !pen->IsCreated())
        return nullptr;
    CPen* previous = m_pPen;
    m_pPen = pen;
    // The pen's values are copied into the context, which makes them part of what SaveDC stores; a
    // pen altered later has to be selected again for these copies to follow.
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
    // Copied like the pen's values: StretchBlt reads these two for PATCOPY and does not go back to
    // the brush object.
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
    // The rasterizer and the logical font are taken from the same font here, so they stay in step.
    m_fontRasterizer = font->Rasterizer();
    font->GetLogFont(&m_logFont);
    return previous;
}

CGdiObject* CDC::SelectStockObject(int index)
{
    // The index is offered to the pens and then to the brushes; a null from FromStock moves on to
    // the next kind. The result is the object selected before, of the same kind as the new one.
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
    // Just the 24 colour bits are kept, so 0x01123456 is stored as 0x00123456.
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
    // An unknown mode changes nothing. Neither valid mode has the value 0, so the return value
    // tells failure from a previous mode.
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
    // Reading looks at the surface's limits and not at the clip, unlike SetPixel.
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
    // A single point is tested against the clip directly, which spares ClipGuard's copying. With
    // an empty clip list none_of is true, so the pixel is refused.
    if (m_bClipped && std::none_of(m_clipRects.begin(), m_clipRects.end(), [&](const RECT& r) {
            return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        }))
        return CLR_INVALID;
    target.Put(x, y, target.ValueOf(color));
    AddBounds(x, y, static_cast<long long>(x) + 1, static_cast<long long>(y) + 1);
    // Read back from the surface, so the caller learns the colour actually stored, which can
    // differ from the one asked for where the format cannot hold it.
    return target.ColorAt(x, y);
}

// --- Block transfers ----------------------------------------------------------------------
//
// Every transfer clips first, to the destination bitmap and to the source bitmap, and then runs
// row by row over one span: the source run is brought into the destination's format (one
// conversion, shared by scaled and unscaled copies) and combined with the destination by the
// one kernel of its raster operation. A scaled copy first gathers its samples into a row, so
// it differs from a plain copy only in where a row's source run comes from.

namespace {

// A compiler extension type; __extension__ keeps pedantic builds from warning about it.
__extension__ typedef __int128 Int128;

// All but CopyUnlessKey come from a raster operation code through DescribeRop; TransparentBlt sets
// that one itself.
enum class Operation { Copy, Paint, And, Invert, NotCopy, DstInvert, Black, White, Pattern, CopyUnlessKey };

struct RopInfo {
    Operation operation;
    bool needsSource;
    bool needsPattern;
};

bool DescribeRop(DWORD rop, RopInfo& info)
{
    switch (rop) {
    case SRCCOPY: info = {Operation::Copy, true, false}; return true;
    case SRCPAINT: info = {Operation::Paint, true, false}; return true;
    case SRCAND: info = {Operation::And, true, false}; return true;
    case SRCINVERT: info = {Operation::Invert, true, false}; return true;
    case NOTSRCCOPY: info = {Operation::NotCopy, true, false}; return true;
    case DSTINVERT: info = {Operation::DstInvert, false, false}; return true;
    case BLACKNESS: info = {Operation::Black, false, false}; return true;
    case WHITENESS: info = {Operation::White, false, false}; return true;
    case PATCOPY: info = {Operation::Pattern, false, true}; return true;
    // An unlisted code leaves info as it was and makes StretchBlt return false.
    default: return false;
    }
}

// How source pixels become destination pixels: unchanged between bitmaps of one format;
// colour to monochrome 1 for the source context's background colour (the key) and 0 for any
// other; monochrome to colour the destination context's background colour for 1 and its text
// colour for 0.
struct Conversion {
    enum class Kind { None, ToMonochrome, FromMonochrome } kind = Kind::None;
    std::uint32_t key = 0;
    std::uint32_t one = 0;
    std::uint32_t zero = 0;
};

// Everything a transfer combines with besides the pixels.
struct TransferStyle {
    Operation operation = Operation::Copy;
    Conversion conversion;
    std::uint32_t pattern = 0; // the destination's brush
    std::uint32_t mask = 0;    // all bits of a destination pixel
    std::uint32_t key = 0;     // CopyUnlessKey: the source value left undrawn
};

// The source run in the destination's format: `in` itself, or `scratch` filled from it.
const std::uint32_t* Convert(const Conversion& c, const std::uint32_t* in, std::uint32_t* scratch, std::size_t count)
{
    switch (c.kind) {
    // Returns the input without touching scratch, which is why the callers may leave scratch empty
    // when there is no conversion.
    case Conversion::Kind::None: return in;
    case Conversion::Kind::ToMonochrome: pixelspans::ToMonochrome(scratch, in, count, c.key); return scratch;
    case Conversion::Kind::FromMonochrome: pixelspans::FromMonochrome(scratch, in, count, c.one, c.zero); return scratch;
    }
    return in;
}

// The one kernel of each operation over a run; `in` is unused by those that need no source.
void CombineRun(const TransferStyle& style, std::uint32_t* out, const std::uint32_t* in, std::size_t count)
{
    using namespace pixelspans;
    // Complementing a 32-bit value also sets the bits above the pixel's own; the mask removes
    // them. With a mask of 1, ~0 & 1 gives 1 and ~1 & 1 gives 0.
    const std::uint32_t mask = style.mask;
    // The operation is chosen once per run, outside the loop over pixels.
    switch (style.operation) {
    case Operation::Copy: Copy(out, in, count); break;
    case Operation::Paint: Combine(out, in, count, [](std::uint32_t d, std::uint32_t s) { return d | s; }); break;
    case Operation::And: Combine(out, in, count, [](std::uint32_t d, std::uint32_t s) { return d & s; }); break;
    case Operation::Invert: Combine(out, in, count, [](std::uint32_t d, std::uint32_t s) { return d ^ s; }); break;
    case Operation::NotCopy:
        Combine(out, in, count, [mask](std::uint32_t, std::uint32_t s) { return ~s & mask; });
        break;
    case Operation::DstInvert: Transform(out, count, [mask](std::uint32_t d) { return ~d & mask; }); break;
    case Operation::Black: Fill(out, count, 0); break;
    case Operation::White: Fill(out, count, mask); break;
    case Operation::Pattern: Fill(out, count, style.pattern); break;
    case Operation::CopyUnlessKey: CopyUnlessKey(out, in, count, style.key); break;
    }
}

// A source read in place: row r of the block starts at origin + r * stride.
struct SourceRows {
    const std::uint32_t* origin = nullptr;
    std::size_t stride = 0;
};

// The rectangle of a source bitmap a transfer reads, copied out when the source is the
// destination itself, so that overlapping blocks move intact.
SourceRows ReadFrom(const BitmapSurface& source, const BitmapSurface& destination, long long left, long long top,
                    std::size_t width, std::size_t height, std::vector<std::uint32_t>& copy)
{
    // No limits are checked here: the caller must already have clipped the rectangle to the
    // source.
    const std::uint32_t* origin =
        source.pixels.data() + static_cast<std::size_t>(top) * source.width + static_cast<std::size_t>(left);
    // Compared by address, so two contexts that hold the same surface count as one bitmap too.
    if (&source != &destination)
        return {origin, static_cast<std::size_t>(source.width)};
    copy.resize(width * height);
    for (std::size_t r = 0; r < height; ++r)
        pixelspans::Copy(copy.data() + r * width, origin + r * source.width, width);
    // The result points into `copy`, so the caller has to keep that vector alive and unchanged for
    // the whole transfer.
    return {copy.data(), width};
}

// An unscaled block: destination (x, y) takes source (x + dxs, y + dys). The block is first
// clipped to the destination and, when there is a source, to the source.
void TransferBlock(BitmapSurface& destination, const BitmapSurface* source, long long x, long long y,
                   long long width, long long height, long long xSrc, long long ySrc, const TransferStyle& style)
{
    long long x0 = std::max<long long>(x, 0);
    long long y0 = std::max<long long>(y, 0);
    long long x1 = std::min<long long>(x + width, destination.width);
    long long y1 = std::min<long long>(y + height, destination.height);
    if (source) {
        // Source column 0 lands on destination column x - xSrc. With x = 10, xSrc = -3 and a
        // source 5 wide, columns 13 to 17 are left to draw, and the rest of the block keeps its
        // pixels.
        x0 = std::max(x0, x - xSrc);
        y0 = std::max(y0, y - ySrc);
        x1 = std::min(x1, x - xSrc + source->width);
        y1 = std::min(y1, y - ySrc + source->height);
    }
    if (x0 >= x1 || y0 >= y1)
        return;
    // The check above guarantees positive differences, so the casts to an unsigned type cannot
    // wrap.
    const auto count = static_cast<std::size_t>(x1 - x0);
    const auto rows = static_cast<std::size_t>(y1 - y0);
    std::vector<std::uint32_t> copy;
    SourceRows in;
    // What clipping cut off the left and top is added to the source start, so the remaining pixels
    // keep their partners.
    if (source)
        in = ReadFrom(*source, destination, x0 - x + xSrc, y0 - y + ySrc, count, rows, copy);
    std::vector<std::uint32_t> scratch(style.conversion.kind == Conversion::Kind::None ? 0 : count);
    std::uint32_t* out = destination.pixels.data() + static_cast<std::size_t>(y0) * destination.width +
                         static_cast<std::size_t>(x0);
    // Gives the same pixels as the general loop below, without choosing a conversion and an
    // operation for each row.
    if (source && style.operation == Operation::Copy && style.conversion.kind == Conversion::Kind::None) {
        // The copy of a tick's small blocks (a base put back, a paint): the rows themselves.
        for (std::size_t r = 0; r < rows; ++r, out += destination.width)
            pixelspans::Copy(out, in.origin + r * in.stride, count);
        return;
    }
    for (std::size_t r = 0; r < rows; ++r, out += destination.width) {
        const std::uint32_t* run = source ? Convert(style.conversion, in.origin + r * in.stride, scratch.data(), count)
                                          : nullptr;
        CombineRun(style, out, run, count);
    }
}

// The source coordinate sampled by destination coordinate d of a length scaled from
// `sourceLength` to `length`: nearest neighbour at the centre of the destination pixel.
long long Sample(long long d, long long origin, long long length, long long sourceOrigin, long long sourceLength)
{
    // Doubling keeps the half-pixel centre in whole numbers. Shrinking 4 source pixels to 2
    // samples 1 and 3; stretching 2 to 4 samples 0, 0, 1, 1. Callers pass d at or after origin, so
    // the numerator is not negative and the division rounds down, and a length above 0, so it does
    // not divide by zero.
    const Int128 numerator = (2 * (static_cast<Int128>(d) - origin) + 1) * sourceLength;
    return sourceOrigin + static_cast<long long>(numerator / (2 * static_cast<Int128>(length)));
}

// The destination range [first, last) on one axis, clipped to [0, limit), whose samples fall
// inside [0, sourceLimit). Samples grow with the destination coordinate, so the range is one
// run; its ends are found by halving.
void ClipScaled(long long origin, long long length, long long sourceOrigin, long long sourceLength,
                long long limit, long long sourceLimit, long long& first, long long& last)
{
    // Just the range is clipped. Sample keeps working with the full origin and length, so a partly
    // hidden block shows the same pixels as a whole one.
    first = std::max<long long>(origin, 0);
    last = std::min<long long>(origin + length, limit);
    if (first >= last)
        return;
    auto sample = [&](long long d) { return Sample(d, origin, length, sourceOrigin, sourceLength); };
    // The first coordinate whose sample is at least 0.
    long long lo = first, hi = last;
    while (lo < hi) {
        const long long mid = lo + (hi - lo) / 2;
        if (sample(mid) >= 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    // If no sample reaches 0, this equals last and the range comes out empty. The second search
    // goes on from here, so its result cannot lie before first. Example: length 4 from origin 0,
    // source origin -1 and source length 2 give samples -1, -1, 0, 0, hence first = 2.
    first = lo;
    // The first coordinate whose sample is at least sourceLimit.
    hi = last;
    while (lo < hi) {
        const long long mid = lo + (hi - lo) / 2;
        if (sample(mid) >= sourceLimit)
            hi = mid;
        else
            lo = mid + 1;
    }
    last = lo;
}

// A scaled block by nearest neighbour.
void TransferScaled(BitmapSurface& destination, const BitmapSurface& source, long long x, long long y,
                    long long width, long long height, long long xSrc, long long ySrc, long long srcWidth,
                    long long srcHeight, const TransferStyle& style)
{
    long long x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    ClipScaled(x, width, xSrc, srcWidth, destination.width, source.width, x0, x1);
    ClipScaled(y, height, ySrc, srcHeight, destination.height, source.height, y0, y1);
    if (x0 >= x1 || y0 >= y1)
        return;
    const auto count = static_cast<std::size_t>(x1 - x0);
    // The source columns and the range of rows the samples come from, worked out once.
    const long long sx0 = Sample(x0, x, width, xSrc, srcWidth);
    // Samples do not decrease, so the first and last columns bound all the others; the + 1 makes
    // the end exclusive. Sampling x1 - 1 relies on the empty range having been turned away above.
    const long long sx1 = Sample(x1 - 1, x, width, xSrc, srcWidth) + 1;
    const long long sy0 = Sample(y0, y, height, ySrc, srcHeight);
    const long long sy1 = Sample(y1 - 1, y, height, ySrc, srcHeight) + 1;
    std::vector<std::int32_t> columns(count);
    // Offsets count from sx0 because the block ReadFrom returns starts there. One list serves all
    // rows, as the columns do not depend on dy.
    for (std::size_t i = 0; i < count; ++i)
        columns[i] = static_cast<std::int32_t>(Sample(x0 + static_cast<long long>(i), x, width, xSrc, srcWidth) - sx0);
    std::vector<std::uint32_t> copy;
    const SourceRows in = ReadFrom(source, destination, sx0, sy0, static_cast<std::size_t>(sx1 - sx0),
                                   static_cast<std::size_t>(sy1 - sy0), copy);
    std::vector<std::uint32_t> samples(count);
    std::vector<std::uint32_t> scratch(style.conversion.kind == Conversion::Kind::None ? 0 : count);
    for (long long dy = y0; dy < y1; ++dy) {
        // When enlarging, neighbouring destination rows can give the same source row, which is
        // then gathered again.
        const auto row = static_cast<std::size_t>(Sample(dy, y, height, ySrc, srcHeight) - sy0);
        pixelspans::Gather(samples.data(), in.origin + row * in.stride, columns.data(), count);
        // Conversion follows sampling, so just the pixels that will be drawn are converted.
        const std::uint32_t* run = Convert(style.conversion, samples.data(), scratch.data(), count);
        std::uint32_t* out = destination.pixels.data() + static_cast<std::size_t>(dy) * destination.width +
                             static_cast<std::size_t>(x0);
        CombineRun(style, out, run, count);
    }
}

Conversion ConversionBetween(const BitmapSurface& source, const BitmapSurface& destination, COLORREF sourceBackground,
                             COLORREF destinationBackground, COLORREF destinationText)
{
    Conversion c;
    const bool sourceMono = source.bitsPerPixel == 1;
    const bool destinationMono = destination.bitsPerPixel == 1;
    // Two monochrome or two colour surfaces need no change; any depth other than 1 counts as
    // colour here.
    if (sourceMono == destinationMono)
        return c;
    if (destinationMono) {
        c.kind = Conversion::Kind::ToMonochrome;
        c.key = PixelFromColor(sourceBackground);
    } else {
        c.kind = Conversion::Kind::FromMonochrome;
        c.one = PixelFromColor(destinationBackground);
        c.zero = PixelFromColor(destinationText);
    }
    return c;
}

} // namespace

bool CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD rop)
{
    // Passing the same size twice makes StretchBlt take its unscaled path.
    return StretchBlt(x, y, width, height, source, xSrc, ySrc, width, height, rop);
}

bool CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc,
                     int srcWidth, int srcHeight, DWORD rop)
{
    RopInfo info{};
    if (!m_bCreated || !DescribeRop(rop, info))
        return false;
    // Negative sizes are refused, not treated as a request to mirror the picture.
    if (width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0)
        return false;
    // The source is looked at just for operations that read it, so a null source is fine for
    // BLACKNESS, WHITENESS, DSTINVERT and PATCOPY.
    if (info.needsSource && (source == nullptr || !source->m_bCreated))
        return false;
    if (!m_surface)
        return false;
    // From here on, a valid call with nothing to draw succeeds. The checks above come first, so a
    // bad source is reported even for an empty block.
    if (width == 0 || height == 0)
        return true;
    if (info.needsSource && (srcWidth == 0 || srcHeight == 0))
        return true;
    // A hollow brush paints nothing, so PATCOPY leaves the destination and its bounds as they are.
    if (info.needsPattern && m_bBrushHollow)
        return true;
    if (info.needsSource && !source->m_surface)
        return true; // nothing to read: nothing changes

    // Widened before the addition, since x + width can exceed an int. The whole block is recorded,
    // whether or not a clip hides part of it.
    AddBounds(x, y, static_cast<long long>(x) + width, static_cast<long long>(y) + height);
    // Must exist before the first pixel is written and needs a name: it lives until the function
    // returns, and its destructor then undoes what fell outside the clip.
    const ClipGuard clip(*this, x, y, static_cast<long long>(x) + width, static_cast<long long>(y) + height);
    RasterTarget target(*m_surface);
    TransferStyle style;
    style.operation = info.operation;
    style.mask = target.Mask();
    style.pattern = target.ValueOf(m_crBrush);
    if (!info.needsSource) {
        // Only the destination block matters; a scale has nothing to sample.
        TransferBlock(*m_surface, nullptr, x, y, width, height, 0, 0, style);
        return true;
    }
    // May be the destination surface itself; ReadFrom then works from a copy.
    const BitmapSurface& from = *source->m_surface;
    style.conversion = ConversionBetween(from, *m_surface, source->m_crBk, m_crBk, m_crText);
    // A scale of one would sample the same pixels, so the plain transfer is just the shorter way.
    if (width == srcWidth && height == srcHeight)
        TransferBlock(*m_surface, &from, x, y, width, height, xSrc, ySrc, style);
    else
        TransferScaled(*m_surface, from, x, y, width, height, xSrc, ySrc, srcWidth, srcHeight, style);
    return true;
}

bool CDC::TransparentBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int srcWidth,
                         int srcHeight, COLORREF transparent)
{
    if (!m_bCreated || source == nullptr || !source->m_bCreated || !m_surface)
        return false;
    if (width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0)
        return false;
    if (!source->m_surface || width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0)
        return true;
    const BitmapSurface& from = *source->m_surface;
    // This transfer sets up no conversion and compares the key with raw source values, so both
    // surfaces need the same depth.
    if (from.bitsPerPixel != m_surface->bitsPerPixel)
        return false;
    AddBounds(x, y, static_cast<long long>(x) + width, static_cast<long long>(y) + height);
    const ClipGuard clip(*this, x, y, static_cast<long long>(x) + width, static_cast<long long>(y) + height);
    TransferStyle style;
    style.operation = Operation::CopyUnlessKey;
    style.mask = RasterTarget(*m_surface).Mask();
    // The key has to be in the source's pixel form to match: a bit value for monochrome, otherwise
    // the colour without its high byte.
    style.key = from.bitsPerPixel == 1 ? RasterTarget::MonochromeValueOf(transparent)
                                       : PixelFromColor(transparent & 0x00FFFFFFu);
    // The key is tested after sampling, so a scaled copy leaves out whole destination pixels and
    // blends no edges.
    if (width == srcWidth && height == srcHeight)
        TransferBlock(*m_surface, &from, x, y, width, height, xSrc, ySrc, style);
    else
        TransferScaled(*m_surface, from, x, y, width, height, xSrc, ySrc, srcWidth, srcHeight, style);
    return true;
}
