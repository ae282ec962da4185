#pragma once
// Drawing objects with the platform's names: pens, solid brushes, fonts and bitmaps.
// An object is empty until one of its Create operations succeeds; DeleteObject empties it.
// Objects cannot be copied. A device context keeps what it needs of a selected object alive,
// so destroying an object while it is selected never leaves the context drawing into freed
// memory; the pointer SelectObject hands back for it, however, is then stale, exactly as a
// deleted handle would be on the platform.
#include "platform/gdi/GdiTypes.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

class CDC;
class FontRasterizer;

// A bitmap's pixel memory: its own, or memory lent by another (a window host's picture,
// held alive by `keeper` for as long as the bitmap paints in it). Reads like the vector
// it mostly is.
class PixelStore {
public:
    PixelStore() = default;
    PixelStore(const PixelStore& other) { *this = other; }
    PixelStore& operator=(const PixelStore& other)
    {
        if (this != &other) { // a copy owns its pixels
            Own(other.m_size);
            std::copy(other.begin(), other.end(), m_data);
        }
        return *this;
    }

    // Own memory of n pixels, each `value`. Zeros are the system's zeroed pages, which take
    // no memory until they are written: a frame buffer made at the start is resident only
    // from its first drawing on.
    void assign(std::size_t n, std::uint32_t value)
    {
        Own(n);
        if (value != 0)
            std::fill(begin(), end(), value);
    }
    // n pixels at `memory`, which `keeper` holds alive; not freed here.
    void Borrow(std::uint32_t* memory, std::size_t n, std::shared_ptr<void> keeper)
    {
        m_own.reset();
        m_data = memory;
        m_size = memory ? n : 0;
        m_keeper = std::move(keeper);
        m_borrowed = memory != nullptr;
    }
    bool Borrowed() const { return m_borrowed; }

    std::uint32_t* data() { return m_data; }
    const std::uint32_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    std::uint32_t& operator[](std::size_t i) { return m_data[i]; }
    const std::uint32_t& operator[](std::size_t i) const { return m_data[i]; }
    std::uint32_t* begin() { return m_data; }
    std::uint32_t* end() { return m_data + m_size; }
    const std::uint32_t* begin() const { return m_data; }
    const std::uint32_t* end() const { return m_data + m_size; }

private:
    struct Free {
        void operator()(std::uint32_t* pixels) const { std::free(pixels); }
    };
    // n zeroed pixels of its own (the old ones go first).
    void Own(std::size_t n)
    {
        m_own.reset();
        m_keeper.reset();
        m_borrowed = false;
        if (n > 0) {
            m_own.reset(static_cast<std::uint32_t*>(std::calloc(n, sizeof(std::uint32_t))));
            if (!m_own) {
                m_data = nullptr;
                m_size = 0;
                throw std::bad_alloc();
            }
        }
        m_data = m_own.get();
        m_size = m_own ? n : 0;
    }

    std::unique_ptr<std::uint32_t[], Free> m_own;
    std::uint32_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::shared_ptr<void> m_keeper;
    bool m_borrowed = false;
};

// The pixels of a bitmap. A colour bitmap (32 bits per pixel) stores 0x00RRGGBB in each
// element (the platform's 32-bit DIB layout, SDL's XRGB8888); a monochrome bitmap
// (1 bit per pixel) stores 0 or 1 in each element. Rows are `width` elements long.
struct BitmapSurface {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;
    PixelStore pixels;
};

// What GetObjectW reports of a bitmap (the fields the platform's record has).
struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 0;
    WORD bmBitsPixel = 0;
    void* bmBits = nullptr;
};

// A logical-font description. lfHeight > 0 is the cell height in pixels (ascent + descent),
// lfHeight < 0 the em height, 0 a default of 12 pixels. lfWidth > 0 sets the average character
// width (the glyphs are stretched horizontally), 0 keeps the face's proportions. lfWeight of
// FW_SEMIBOLD or more selects the bold face. lfQuality ANTIALIASED_QUALITY gives blended
// edges; every other value gives thresholded (crisp, single-colour) glyphs. lfEscapement,
// lfOrientation, lfCharSet and the precisions are kept but not used.
struct LOGFONTW {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    WCHAR lfFaceName[LF_FACESIZE] = {};
};

// Metrics of the font selected into a context, in pixels.
struct TEXTMETRICW {
    LONG tmHeight = 0;           // ascent + descent
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;  // tmHeight minus the em height
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmPitchAndFamily = 0;
};

class CGdiObject {
public:
    CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    virtual ~CGdiObject() = default;

    // Empties the object. Stock objects cannot be deleted (returns false).
    virtual bool DeleteObject() = 0;
    virtual bool IsCreated() const = 0;

protected:
    CGdiObject(CGdiObject&&) noexcept = default;
    CGdiObject& operator=(CGdiObject&&) noexcept = default;
    bool m_bStock = false;
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    // Creates the pen at once; IsCreated() tells whether the style was accepted.
    CPen(int style, int width, COLORREF color);

    // PS_SOLID or PS_NULL; a width of 0 or 1 draws one pixel wide.
    bool CreatePen(int style, int width, COLORREF color);
    bool DeleteObject() override;
    bool IsCreated() const override { return m_bCreated; }

    int Style() const { return m_nStyle; }
    int Width() const { return m_nWidth; }
    COLORREF Color() const { return m_crColor; }

    // BLACK_PEN, WHITE_PEN or NULL_PEN; nullptr for any other index.
    static CPen* FromStock(int index);

private:
    bool m_bCreated = false;
    int m_nStyle = PS_SOLID;
    int m_nWidth = 1;
    COLORREF m_crColor = 0;
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color);

    bool CreateSolidBrush(COLORREF color);
    bool DeleteObject() override;
    bool IsCreated() const override { return m_bCreated; }

    COLORREF Color() const { return m_crColor; }
    // A hollow brush (NULL_BRUSH) fills nothing.
    bool IsHollow() const { return m_bHollow; }

    // WHITE_BRUSH, BLACK_BRUSH or NULL_BRUSH; nullptr for any other index.
    static CBrush* FromStock(int index);

private:
    bool m_bCreated = false;
    bool m_bHollow = false;
    COLORREF m_crColor = 0;
};

class CFont : public CGdiObject {
public:
    CFont() = default;
    CFont(CFont&&) noexcept;
    CFont& operator=(CFont&&) noexcept;
    ~CFont() override;

    // Resolves the face (see FontRasterizer.h) and prepares its rasteriser. Fails, leaving the
    // font empty, when no face can be loaded.
    bool CreateFontIndirectW(const LOGFONTW* description);
    bool DeleteObject() override;
    bool IsCreated() const override { return m_rasterizer != nullptr; }

    // Copies the description the font was created from; returns 0 for an empty font.
    int GetLogFont(LOGFONTW* description) const;
    const std::shared_ptr<const FontRasterizer>& Rasterizer() const { return m_rasterizer; }

    // SYSTEM_FONT: "MS Sans Serif", cell height 16, normal weight. nullptr for other indices
    // (and when no face is installed).
    static CFont* FromStock(int index);

private:
    LOGFONTW m_logFont{};
    std::shared_ptr<const FontRasterizer> m_rasterizer;
};

class CBitmap : public CGdiObject {
public:
    CBitmap() = default;
    CBitmap(CBitmap&&) noexcept = default;
    CBitmap& operator=(CBitmap&&) noexcept = default;

    // planes must be 1. bitsPerPixel 32: `bits` holds width x height 32-bit values 0x00RRGGBB.
    // bitsPerPixel 1: `bits` holds rows padded to a multiple of 16 bits, most significant bit
    // first, 1 for white. `bits` may be null: the bitmap starts black. Width and height must be
    // positive.
    bool CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    // The same format as the bitmap selected in `dc`: monochrome only when that one is
    // monochrome, colour otherwise (also for a context with no bitmap or for nullptr).
    bool CreateCompatibleBitmap(CDC* dc, int width, int height);
    // A colour bitmap over memory it does not own: width x height pixels at `memory`, rows
    // `width` apart, which `keeper` holds alive as long as the bitmap does. It starts black,
    // as CreateBitmap's does.
    bool CreateOver(int width, int height, std::uint32_t* memory, std::shared_ptr<void> keeper);
    // Whether the pixels are another's memory (CreateOver).
    bool IsLent() const { return m_surface && m_surface->pixels.Borrowed(); }
    bool DeleteObject() override;
    bool IsCreated() const override { return m_surface != nullptr; }

    // Fills `info` like GetObjectW; returns sizeof(BITMAP), or 0 for an empty bitmap.
    int GetBitmap(BITMAP* info) const;
    int Width() const { return m_surface ? m_surface->width : 0; }
    int Height() const { return m_surface ? m_surface->height : 0; }
    bool IsMonochrome() const { return m_surface && m_surface->bitsPerPixel == 1; }

    // CLR_INVALID outside the bitmap; monochrome pixels read as black or white.
    COLORREF GetPixel(int x, int y) const;
    // Row-major pixels in the layout of BitmapSurface; nullptr for an empty bitmap.
    const std::uint32_t* Bits() const { return m_surface ? m_surface->pixels.data() : nullptr; }
    std::uint32_t* Bits() { return m_surface ? m_surface->pixels.data() : nullptr; }

    const std::shared_ptr<BitmapSurface>& Surface() const { return m_surface; }

    // The stock bitmap a new context holds: no pixels, cannot be deleted.
    static CBitmap* NoBitmap();

private:
    std::shared_ptr<BitmapSurface> m_surface;
};

// GetObjectW for a bitmap: fills `info` when size is at least sizeof(BITMAP); returns the
// number of bytes written, 0 on failure.
int GetObjectW(const CBitmap& bitmap, int size, BITMAP* info);

// Conversions between COLORREF (0x00BBGGRR) and the stored pixel value (0x00RRGGBB).
constexpr std::uint32_t PixelFromColor(COLORREF c)
{
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
constexpr COLORREF ColorFromPixel(std::uint32_t p)
{
    return ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
}
