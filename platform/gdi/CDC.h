#pragma once
// A software device context over the bitmap selected into it, with the platform's pixel
// rules. Every primitive clips to the selected bitmap first; a context that was never
// created, or has no bitmap selected, draws nothing and reports failure (DrawTextW, which
// also measures, still returns the text's height when only the bitmap is missing).
//
// Coordinates are pixels, (0, 0) the top-left pixel of the bitmap, right and bottom edges of
// rectangles exclusive. Not thread-safe: a context and what is selected into it belong to one
// thread at a time.
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/GdiTypes.h"

#include <memory>
#include <span>
#include <vector>

class CDC {
public:
    CDC();
    ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // A memory context; `dc` (which may be nullptr) is only a format hint on the platform and
    // is not used. Starts with no bitmap, the 1-pixel black pen, the white brush, the system
    // font, black text on a white opaque background and the current position at (0, 0).
    bool CreateCompatibleDC(CDC* dc);
    // Releases the context; selections are dropped. Safe on a context never created.
    bool DeleteDC();
    bool IsCreated() const { return m_bCreated; }

    // Each returns the object selected before, or nullptr (selecting nothing) when the context
    // is not created or the object is empty. A new context holds the stock "no bitmap"
    // (CBitmap::NoBitmap(), 0 x 0), which can be selected back like any other bitmap; with it
    // selected nothing is drawn. A bitmap, colour or monochrome, becomes the drawing target.
    CBitmap* SelectObject(CBitmap* bitmap);
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    // BLACK_PEN, WHITE_PEN, NULL_PEN, WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, SYSTEM_FONT;
    // returns the previous object of that kind, nullptr for an unknown index.
    CGdiObject* SelectStockObject(int index);

    CBitmap* GetCurrentBitmap() const { return m_pBitmap; }
    CPen* GetCurrentPen() const { return m_pPen; }
    CBrush* GetCurrentBrush() const { return m_pBrush; }
    CFont* GetCurrentFont() const { return m_pFont; }

    // Each returns the previous value.
    COLORREF SetTextColor(COLORREF color);
    COLORREF SetBkColor(COLORREF color);
    int SetBkMode(int mode);  // TRANSPARENT or OPAQUE; 0 (and no change) for others
    COLORREF GetTextColor() const { return m_crText; }
    COLORREF GetBkColor() const { return m_crBk; }
    int GetBkMode() const { return m_nBkMode; }

    // Lines with the selected pen from the current position; LineTo excludes the end point for
    // a 1-pixel pen and moves the current position there. Wider pens cover every pixel whose
    // centre lies within half the width of the line, which centres them on it with round ends
    // (an even width puts its extra row above, its extra column left of the line). A null pen
    // draws nothing (the position still moves).
    bool MoveToEx(int x, int y, POINT* previous = nullptr);
    bool LineTo(int x, int y);
    POINT GetCurrentPosition() const { return m_ptCurrent; }

    // Filled with the selected brush (alternate rule: the interior, without the pixels of the
    // right and bottom edges), then outlined with the selected pen through every vertex, closed;
    // a wide pen's edges meet in round joins.
    bool Polygon(const POINT* points, int count);
    // The ellipse inscribed in the rectangle, whose right and bottom edges are exclusive: a
    // 10 x 10 rectangle at 0 covers pixels 0 to 9. The outline lies inside the rectangle.
    bool Ellipse(int left, int top, int right, int bottom);
    bool Ellipse(const RECT& rect) { return Ellipse(rect.left, rect.top, rect.right, rect.bottom); }
    // Filled with the brush, outlined with the pen, inside the rectangle.
    bool Rectangle(int left, int top, int right, int bottom);

    // Sets the background colour to `color` and leaves it so, then fills the rectangle
    // (an ETO_OPAQUE text run of no characters, as the framework does).
    void FillSolidRect(const RECT& rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    // Fills with a brush; the context's own brush and colours are not touched.
    bool FillRect(const RECT& rect, CBrush* brush);

    // Copies a width x height block from `source` at (xSrc, ySrc) to (x, y). Pixels whose source
    // lies outside the source bitmap are left alone. Colour to monochrome: a source pixel equal
    // to the SOURCE context's background colour gives 1, every other 0. Monochrome to colour:
    // 1 gives the DESTINATION context's background colour, 0 its text colour. A monochrome
    // destination takes other colours (pens, brushes, text) as white when their mean channel is
    // at least 128, black otherwise. Fails for an unknown raster operation or a null source
    // (except for BLACKNESS, WHITENESS, DSTINVERT and PATCOPY, which need none).
    bool BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD rop);
    // Scales by nearest neighbour, sampling the source at the centre of each destination pixel;
    // equal sizes copy exactly like BitBlt. Negative sizes (mirroring) are not supported and fail.
    bool StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc,
                    int srcWidth, int srcHeight, DWORD rop);
    // Copies like StretchBlt with SRCCOPY, except that source pixels of exactly `transparent`
    // leave the destination as it is (the platform's TransparentBlt). The colours of neither
    // context take part. Source and destination must both be colour or both monochrome.
    bool TransparentBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc,
                        int srcWidth, int srcHeight, COLORREF transparent);

    // (x, y) is the top-left corner of the text cell. ETO_OPAQUE fills `rect` with the
    // background colour first; ETO_CLIPPED clips the text to `rect`; OPAQUE mode fills the
    // cells behind the characters with the background colour. `dx` (may be null) gives the
    // advance after each character. Thresholded fonts draw in the text colour alone;
    // antialiased fonts blend it with what lies beneath.
    bool ExtTextOutW(int x, int y, UINT options, const RECT* rect, const wchar_t* text, UINT count,
                     const int* dx = nullptr);
    // Lays out `text` (read up to `count` characters or its first zero, the whole zero-ended
    // string when count is -1) in `rect`: DT_LEFT/DT_CENTER/DT_RIGHT; with DT_SINGLELINE also
    // DT_TOP/DT_VCENTER/DT_BOTTOM; without it, lines break at "\n" (and at spaces, with
    // DT_WORDBREAK). Clipped to the rectangle unless DT_NOCLIP. DT_CALCRECT only measures:
    // right and bottom are set to fit the text. Returns the height of the text, 0 on failure.
    int DrawTextW(const wchar_t* text, int count, RECT* rect, UINT format);

    // Advance width and cell height of the text in the selected font.
    SIZE GetTextExtentPoint32W(const wchar_t* text, int count) const;
    bool GetTextMetricsW(TEXTMETRICW* metrics) const;

    COLORREF GetPixel(int x, int y) const;
    // Returns the colour set (the nearest one, on a monochrome bitmap), CLR_INVALID outside.
    COLORREF SetPixel(int x, int y, COLORREF color);

    // Bounds accumulation, as the platform keeps it: while enabled, every drawing operation
    // adds a rectangle holding every pixel it may have changed, clipped to the bitmap.
    // DCB_ENABLE or DCB_DISABLE switches it, DCB_RESET empties the bounds, DCB_ACCUMULATE adds
    // `rect`. Returns the state before: DCB_ENABLE or DCB_DISABLE, with DCB_SET when the
    // bounds were not empty and DCB_RESET when they were; 0 for a context not created.
    UINT SetBoundsRect(const RECT* rect, UINT flags);
    // The bounds (all zero when empty); DCB_RESET empties them afterwards. Returns DCB_SET when
    // they were not empty, DCB_RESET when they were, 0 for a context not created.
    UINT GetBoundsRect(RECT* rect, UINT flags);

    // Clipping, as a paint's update region clips: while a clip is selected, drawing changes
    // only pixels inside one of its rectangles, and draws there exactly as without it.
    // SelectClipRects takes rectangles that do not overlap (empty ones are dropped; none at all
    // clips everything away); RemoveClip draws everywhere again (the platform's
    // SelectClipRgn(nullptr)). A point drawn by SetPixel outside the clip gives CLR_INVALID.
    void SelectClipRects(std::span<const RECT> rects);
    void RemoveClip();
    bool HasClip() const { return m_bClipped; }
    const std::vector<RECT>& ClipRects() const { return m_clipRects; }

    // Pushes the context's state: the selected bitmap, pen, brush and font, the text and
    // background colours, the background mode, the current position and the clip. Returns
    // the depth of the saved state (1 for the first), 0 when the context is not created.
    int SaveDC();
    // Pops back to the state of depth `saved` (a negative value counts back from the latest:
    // -1 is the last saved), dropping it and every later one. The state is put back as it was
    // saved, without consulting the objects again, so an object deleted since cannot be
    // touched. False when there is no such state.
    bool RestoreDC(int saved);

private:
    struct SavedState;
    class ClipGuard;
    friend class ClipGuard;
    // Adds [left, right) x [top, bottom), clipped to the bitmap, to the bounds when enabled.
    void AddBounds(long long left, long long top, long long right, long long bottom);
    bool m_bCreated = false;
    CBitmap* m_pBitmap = nullptr;
    CPen* m_pPen = nullptr;
    CBrush* m_pBrush = nullptr;
    CFont* m_pFont = nullptr;
    // What is drawn with: kept alive here even if a selected object is destroyed.
    std::shared_ptr<BitmapSurface> m_surface;
    std::shared_ptr<const FontRasterizer> m_fontRasterizer;
    LOGFONTW m_logFont{};
    int m_nPenStyle = PS_SOLID;
    int m_nPenWidth = 1;
    COLORREF m_crPen = 0;
    bool m_bBrushHollow = false;
    COLORREF m_crBrush = 0;
    COLORREF m_crText = 0;
    COLORREF m_crBk = 0x00FFFFFF;
    int m_nBkMode = OPAQUE;
    POINT m_ptCurrent{};
    std::vector<SavedState> m_savedStates;
    bool m_bBoundsEnabled = false;
    bool m_bBoundsEmpty = true;
    RECT m_rcBounds{};
    bool m_bClipped = false;
    std::vector<RECT> m_clipRects;
};

// Saves the context's state (CDC::SaveDC) and restores it when it goes out of scope, however
// the scope ends, like a painter's save and restore: a drawing step that selects its own
// tools and colours leaves the context as it found it on every path.
class DCStateSaver {
public:
    explicit DCStateSaver(CDC& dc) : m_dc(dc), m_nSaved(dc.SaveDC()) {}
    ~DCStateSaver()
    {
        if (m_nSaved > 0)
            m_dc.RestoreDC(m_nSaved);
    }
    DCStateSaver(const DCStateSaver&) = delete;
    DCStateSaver& operator=(const DCStateSaver&) = delete;

private:
    CDC& m_dc;
    int m_nSaved;
};
