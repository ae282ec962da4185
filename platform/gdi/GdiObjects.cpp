/*
 * Creates, describes and empties pens, brushes, fonts and bitmaps, each with the same life cycle:
 * creation is refused on a stock object or one that already exists, and deletion on a stock object
 * or an empty one. Pens and brushes are plain values with a created flag, while a font exists
 * through its shared rasteriser and a bitmap through its shared surface, so whoever else holds
 * those keeps them alive after deletion. Stock objects are function-level statics, built on first
 * use and shared by all callers.
 */
#include "platform/gdi/GdiObjects.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/FontRasterizer.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

// --- Pens ---------------------------------------------------------------------------------

CPen::CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }

bool CPen::CreatePen(int style, int width, COLORREF color)
{
    if (m_bStock || m_bCreated || (style != PS_SOLID && style != PS_NULL))
        return false;
    m_nStyle = style;
    // A width of 0 or less becomes one pixel.
    m_nWidth = width < 1 ? 1 : width;
    // The top byte is cleared, leaving only the three colour channels.
    m_crColor = color & 0x00FFFFFFu;
    m_bCreated = true;
    return true;
}

bool CPen::DeleteObject()
{
    if (m_bStock || !m_bCreated)
        return false;
    // Only the flag changes: style, width and colour keep their old values until the next
    // CreatePen, so IsCreated is what tells whether they count.
    m_bCreated = false;
    return true;
}

CPen* CPen::FromStock(int index)
{
    struct Stock : CPen {
        // The flag is set after the base constructor has created the pen; set earlier, it would
        // make CreatePen refuse.
        Stock(int style, COLORREF color) : CPen(style, 1, color) { m_bStock = true; }
    };
    static Stock black(PS_SOLID, RGB(0, 0, 0));
    static Stock white(PS_SOLID, RGB(255, 255, 255));
    static Stock none(PS_NULL, RGB(0, 0, 0));
    switch (index) {
    case BLACK_PEN: return &black;
    case WHITE_PEN: return &white;
    case NULL_PEN: return &none;
    default: return nullptr;
    }
}

// --- Brushes ------------------------------------------------------------------------------

CBrush::CBrush(COLORREF color) { CreateSolidBrush(color); }

bool CBrush::CreateSolidBrush(COLORREF color)
{
    if (m_bStock || m_bCreated)
        return false;
    m_crColor = color & 0x00FFFFFFu;
    // Resets the flag, so only the stock brush that sets it afterwards is hollow.
    m_bHollow = false;
    m_bCreated = true;
    return true;
}

bool CBrush::DeleteObject()
{
    if (m_bStock || !m_bCreated)
        return false;
    m_bCreated = false;
    return true;
}

CBrush* CBrush::FromStock(int index)
{
    struct Stock : CBrush {
        Stock(COLORREF color, bool hollow) : CBrush(color)
        {
            m_bStock = true;
            // Comes after the base constructor, which creates every brush as a filled one.
            m_bHollow = hollow;
        }
    };
    static Stock white(RGB(255, 255, 255), false);
    static Stock black(RGB(0, 0, 0), false);
    static Stock none(RGB(0, 0, 0), true);
    switch (index) {
    case WHITE_BRUSH: return &white;
    case BLACK_BRUSH: return &black;
    case NULL_BRUSH: return &none;
    default: return nullptr;
    }
}

// --- Fonts --------------------------------------------------------------------------------

CFont::CFont(CFont&&) noexcept = default;
CFont& CFont::operator=(CFont&&) noexcept = default;
CFont::~CFont() = default;

bool CFont::CreateFontIndirectW(const LOGFONTW* description)
{
    if (m_bStock || IsCreated() || description == nullptr)
        return false;
    FontRequest request;
    // The face name field need not be terminated when all 32 characters are used.
    std::size_t nameLength = 0;
    while (nameLength < LF_FACESIZE && description->lfFaceName[nameLength] != L'\0')
        ++nameLength;
    request.faceName.assign(description->lfFaceName, nameLength);
    // A height of 0 stands for a 12 pixel cell; a negative one passes through as an em height.
    request.height = description->lfHeight == 0 ? 12 : description->lfHeight;
    // A negative width is treated like 0 and keeps the face's proportions.
    request.width = description->lfWidth > 0 ? description->lfWidth : 0;
    request.weight = description->lfWeight == FW_DONTCARE ? FW_NORMAL : description->lfWeight;
    request.italic = description->lfItalic != 0;
    request.antialiased = description->lfQuality == ANTIALIASED_QUALITY;
    // Fonts with equal descriptions normally get the same rasteriser from the font cache. No error
    // text is asked for, so the caller learns only that creation failed.
    auto rasterizer = FontRasterizer::Create(request);
    if (!rasterizer)
        return false;
    // Stored only after success, and as given: GetLogFont returns the caller's zero height or
    // weight, not the defaults put in their place.
    m_logFont = *description;
    m_rasterizer = std::move(rasterizer);
    return true;
}

bool CFont::DeleteObject()
{
    if (m_bStock || !IsCreated())
        return false;
    // Drops this font's share only; the font cache or a context may still hold the rasteriser.
    m_rasterizer.reset();
    m_logFont = LOGFONTW{};
    return true;
}

int CFont::GetLogFont(LOGFONTW* description) const
{
    if (!IsCreated() || description == nullptr)
        return 0;
    *description = m_logFont;
    return static_cast<int>(sizeof(LOGFONTW));
}

CFont* CFont::FromStock(int index)
{
    if (index != SYSTEM_FONT)
        return nullptr;
    struct Stock : CFont {
        Stock()
        {
            LOGFONTW lf{};
            lf.lfHeight = 16;
            lf.lfWeight = FW_NORMAL;
            lf.lfPitchAndFamily = FF_SWISS;
            // The name is shorter than the field, so wcsncpy fills the rest with zeros and it
            // stays terminated.
            std::wcsncpy(lf.lfFaceName, L"MS Sans Serif", LF_FACESIZE);
            CreateFontIndirectW(&lf);
            m_bStock = true;
        }
    };
    static Stock system;
    // The font is built once, so if no face could be loaded then, later calls return nullptr too.
    return system.IsCreated() ? &system : nullptr;
}

// --- Bitmaps ------------------------------------------------------------------------------

bool CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (m_bStock || IsCreated() || width <= 0 || height <= 0 || planes != 1 ||
        (bitsPerPixel != 1 && bitsPerPixel != 32))
        return false;
    // Refuse sizes whose pixel count does not fit comfortably in memory arithmetic.
    if (static_cast<long long>(width) * height > (1LL << 28))
        return false;
    // Filled in locally and stored in the member at the end, so the bitmap stays empty if an
    // allocation throws.
    auto surface = std::make_shared<BitmapSurface>();
    surface->width = width;
    surface->height = height;
    surface->bitsPerPixel = static_cast<int>(bitsPerPixel);
    // Zero is black in both formats, which makes this the starting picture when no bits are given.
    surface->pixels.assign(static_cast<std::size_t>(width) * height, 0u);
    if (bits != nullptr) {
        if (bitsPerPixel == 32) {
            std::memcpy(surface->pixels.data(), bits, surface->pixels.size() * sizeof(std::uint32_t));
            // Clears the unused top byte, so stored pixels are always 0x00RRGGBB.
            for (auto& p : surface->pixels)
                p &= 0x00FFFFFFu;
        } else {
            const auto* bytes = static_cast<const std::uint8_t*>(bits);
            // Source rows are padded to 16 bits: a width of 17 takes (32 / 16) * 2 = 4 bytes. In
            // memory each pixel then gets a whole element holding 0 or 1.
            const int stride = ((width + 15) / 16) * 2;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    surface->pixels[static_cast<std::size_t>(y) * width + x] =
                        (bytes[y * stride + x / 8] >> (7 - x % 8)) & 1u;
        }
    }
    m_surface = std::move(surface);
    return true;
}

bool CBitmap::CreateOver(int width, int height, std::uint32_t* memory, std::shared_ptr<void> keeper)
{
    // The limit is 2^28 pixels, so 16384 by 16384 is just accepted.
    if (m_bStock || IsCreated() || width <= 0 || height <= 0 || !memory ||
        static_cast<long long>(width) * height > (1LL << 28))
        return false;
    auto surface = std::make_shared<BitmapSurface>();
    surface->width = width;
    surface->height = height;
    const std::size_t count = static_cast<std::size_t>(width) * height;
    // Overwrites whatever the lent memory held, so it must have room for width times height
    // pixels. The surface keeps its default of 32 bits per pixel.
    std::fill_n(memory, count, 0u);
    surface->pixels.Borrow(memory, count, std::move(keeper));
    m_surface = std::move(surface);
    return true;
}

bool CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    const bool mono = dc != nullptr && dc->GetCurrentBitmap() != nullptr &&
                      dc->GetCurrentBitmap()->IsMonochrome();
    return CreateBitmap(width, height, 1, mono ? 1 : 32, nullptr);
}

bool CBitmap::DeleteObject()
{
    if (m_bStock || !IsCreated())
        return false;
    // Another holder of the surface, such as a context, keeps the pixels; the memory goes with the
    // last one.
    m_surface.reset();
    return true;
}

int CBitmap::GetBitmap(BITMAP* info) const
{
    if (!IsCreated() || info == nullptr)
        return 0;
    info->bmType = 0;
    info->bmWidth = m_surface->width;
    info->bmHeight = m_surface->height;
    // Reports the row size of the packed format CreateBitmap reads, not of the stored pixels: a
    // monochrome width of 17 gives 4, although each pixel occupies a full element.
    info->bmWidthBytes = m_surface->bitsPerPixel == 32 ? m_surface->width * 4
                                                        : ((m_surface->width + 15) / 16) * 2;
    info->bmPlanes = 1;
    info->bmBitsPixel = static_cast<WORD>(m_surface->bitsPerPixel);
    // The pixels are not exposed here; Bits returns them.
    info->bmBits = nullptr;
    return static_cast<int>(sizeof(BITMAP));
}

COLORREF CBitmap::GetPixel(int x, int y) const
{
    if (!IsCreated() || x < 0 || y < 0 || x >= m_surface->width || y >= m_surface->height)
        return CLR_INVALID;
    const std::uint32_t p = m_surface->pixels[static_cast<std::size_t>(y) * m_surface->width + x];
    // Monochrome elements are 0 or 1, not colours, so they are translated before the channel swap
    // that colour pixels need.
    if (m_surface->bitsPerPixel == 1)
        return p ? RGB(255, 255, 255) : RGB(0, 0, 0);
    return ColorFromPixel(p);
}

CBitmap* CBitmap::NoBitmap()
{
    struct Stock : CBitmap {
        // No surface is ever made, so the width and height read as 0, and the stock flag makes
        // every Create call fail.
        Stock() { m_bStock = true; }
    };
    static Stock none;
    return &none;
}

int GetObjectW(const CBitmap& bitmap, int size, BITMAP* info)
{
    // A buffer too small for the whole record gets nothing, rather than a part of it.
    if (size < static_cast<int>(sizeof(BITMAP)))
        return 0;
    return bitmap.GetBitmap(info);
}
