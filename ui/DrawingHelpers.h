#pragma once
// Drawing steps every screen shares: the transparent picture copy, the font convention and
// the frame's fills.
#include "platform/gdi/CDC.h"
#include "ui/DashboardColours.h"
#include "ui/ScreenGeometry.h"

#include <string>
#include <utility>
#include <vector>

// Copies `bitmap` to (x, y) except where it holds exactly the key colour RGB(99,99,99): the
// pixels of the mask method (XOR, AND with a monochrome mask, XOR) in one pass. Both must be
// colour bitmaps. Leaves the destination's background mode TRANSPARENT and its background and
// text colours as they were.
void DrawTransparentBitmap(CDC* destination, int x, int y, CBitmap* bitmap, int width, int height);

// The dashboard's font: face "MS Sans Serif", swiss family, the given cell height and weight,
// every other field 0.
bool CreateDashboardFont(CFont& font, int height, LONG weight);

// Copies a whole picture onto a rectangle, stretched, opaque. A missing picture is skipped.
void StretchPicture(CDC& destination, CBitmap* picture, const ScreenRect& target);
// Copies a whole picture at a point, opaque, at its own size.
void CopyPicture(CDC& destination, CBitmap* picture, ScreenPoint at);

// The frame's two fills: the whole window in the bar colour, then the page above the bar in
// the background colour, which stays the buffer's background colour afterwards.
void FillScreenFrame(CDC& buffer, const ScreenRect& window, bool largeScreen,
                     COLORREF barColour = BUTTON_BAR_COLOUR, COLORREF pageColour = BACKGROUND_COLOUR);

// The status line in `area` (StatusLine.h): `text` in the plates' orange bold on a dark box
// with an orange rim, centred, as wide as the text needs; a text too long for the area is
// shortened with an ellipsis. Draws nothing for an empty text and nothing outside `area`;
// the context's state is left as it was.
void DrawStatusLine(CDC& buffer, const ScreenRect& area, int s, const std::wstring& text);

// The rectangles that drawing steps change on a context, one per step, through the context's
// bounds accumulation, which is switched on for the collector's life and off again after
// (when it was off before).
class DrawnRects {
public:
    explicit DrawnRects(CDC& dc);
    ~DrawnRects();
    DrawnRects(const DrawnRects&) = delete;
    DrawnRects& operator=(const DrawnRects&) = delete;
    // Ends a step: what it changed, if anything, becomes the next rectangle.
    void EndStep();
    std::vector<ScreenRect> Take() { return std::move(m_rects); }

private:
    CDC& m_dc;
    bool m_bWasEnabled;
    std::vector<ScreenRect> m_rects;
};

inline ScreenRect ToScreenRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
inline RECT ToRect(const ScreenRect& r) { return {r.left, r.top, r.right, r.bottom}; }
inline ScreenSize PictureSize(const CBitmap* picture)
{
    return picture ? ScreenSize{picture->Width(), picture->Height()} : ScreenSize{};
}
