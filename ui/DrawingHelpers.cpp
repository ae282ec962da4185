/*
 * Wraps the GDI work of putting pictures, text and fills on a context. The picture functions
 * select a bitmap into a temporary memory context, copy from it and select it out again before
 * that context goes. DrawStatusLine measures its text in the very font it draws with, then sizes
 * the box from the result. DrawnRects turns the context's bounds accumulation into a list:
 * construct it, draw, call EndStep after each step, then Take the rectangles.
 */
#include "ui/DrawingHelpers.h"

#include "ui/DashboardColours.h"
#include "ui/ScreenLayouts.h"
#include "ui/StatusLine.h"

#include <algorithm>
#include <cwchar>

void DrawTransparentBitmap(CDC* destination, int x, int y, CBitmap* bitmap, int width, int height)
{
    if (destination == nullptr || bitmap == nullptr || !bitmap->IsCreated() || width <= 0 || height <= 0)
        return;
    // One pass that leaves the key colour undrawn: the same pixels as the mask method's three
    // copies (XOR, AND with a monochrome mask, XOR), without making the mask.
    CDC source;
    if (source.CreateCompatibleDC(destination)) {
        CBitmap* old = source.SelectObject(bitmap);
        // Source and destination sizes are equal, so nothing is scaled and the key colour is not
        // blended away at the edges.
        destination->TransparentBlt(x, y, width, height, &source, 0, 0, width, height, TRANSPARENT_KEY_COLOUR);
        if (old != nullptr)
            source.SelectObject(old);
        source.DeleteDC();
    }
    // Set even when no memory context could be made, so text drawn next can count on it.
    destination->SetBkMode(TRANSPARENT);
}

void DrawStatusLine(CDC& buffer, const ScreenRect& area, int s, const std::wstring& text)
{
    const int rim = s;
    const int padding = 4 * s;
    // Needs room for more than rim and padding: at s = 1 the area must be over 10 wide and over 2
    // high, at s = 2 over 20 and 4.
    if (text.empty() || area.Width() <= 2 * (rim + padding) || area.Height() <= 2 * rim)
        return;
    CFont font;
    CreateDashboardFont(font, StatusLineFontHeight(s), FW_BOLD);
    CPen rimPen(PS_SOLID, 1, ORANGE_COLOUR);
    CBrush fill(DARK_COLOUR);
    // Declared after the font, pen and brush, so it is destroyed before them and the context is
    // restored while they still exist.
    DCStateSaver saved(buffer);
    buffer.SelectObject(&font);
    // Measures with the font selected above; selecting it later would give widths of another font.
    const auto measure = [&buffer](const std::wstring& t) {
        return static_cast<int>(buffer.GetTextExtentPoint32W(t.c_str(), static_cast<int>(t.size())).cx);
    };
    const std::wstring shown = FitTextToWidth(text, area.Width() - 2 * (rim + padding), measure);
    if (shown.empty())
        return;
    // With s = 1, an area 200 wide and text 90 wide, the box is 90 + 10 = 100 wide and starts 50
    // in from the left.
    const int boxWidth = std::min(area.Width(), measure(shown) + 2 * (rim + padding));
    const int left = area.left + (area.Width() - boxWidth) / 2;
    const ScreenRect box{left, area.top, left + boxWidth, area.bottom};
    // The rim is s pixels wide: nested one-pixel outlines.
    buffer.SelectObject(&rimPen);
    buffer.SelectObject(&fill);
    // Rectangle leaves out its right and bottom edges, so the outline stays inside the box; each
    // pass also fills its inside with the dark brush.
    for (int i = 0; i < rim; ++i)
        buffer.Rectangle(box.left + i, box.top + i, box.right - i, box.bottom - i);
    buffer.SetTextColor(ORANGE_COLOUR);
    buffer.SetBkMode(TRANSPARENT);
    RECT inside = ToRect({box.left + rim, box.top + rim, box.right - rim, box.bottom - rim});
    buffer.DrawTextW(shown.c_str(), static_cast<int>(shown.size()), &inside, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// SetBoundsRect returns the previous state, which tells the destructor whether to switch
// accumulation off; the reset drops bounds gathered before this object existed.
DrawnRects::DrawnRects(CDC& dc)
    : m_dc(dc), m_bWasEnabled((dc.SetBoundsRect(nullptr, DCB_ENABLE | DCB_RESET) & DCB_ENABLE) != 0)
{
}

DrawnRects::~DrawnRects()
{
    if (!m_bWasEnabled)
        m_dc.SetBoundsRect(nullptr, DCB_DISABLE);
}

void DrawnRects::EndStep()
{
    RECT r{};
    // Reading with DCB_RESET also empties the bounds, so the next step starts afresh. A step that
    // drew nothing does not report DCB_SET and adds no rectangle.
    if (m_dc.GetBoundsRect(&r, DCB_RESET) == DCB_SET)
        m_rects.push_back(ToScreenRect(r));
}

bool CreateDashboardFont(CFont& font, int height, LONG weight)
{
    LOGFONTW description{};
    description.lfHeight = height;
    description.lfWeight = weight;
    description.lfPitchAndFamily = FF_SWISS;
    // At most LF_FACESIZE - 1 characters are copied into a zeroed structure, so the name stays
    // terminated.
    std::wcsncpy(description.lfFaceName, L"MS Sans Serif", LF_FACESIZE - 1);
    return font.CreateFontIndirectW(&description);
}

namespace {

// Selects the picture into a memory context for one copy, and out again.
template <typename Copy>
void WithPictureContext(CDC& destination, CBitmap* picture, Copy copy)
{
    // The copy runs only past this test, which is why the callers' lambdas can read the picture's
    // size unchecked.
    if (picture == nullptr || !picture->IsCreated())
        return;
    CDC source;
    if (!source.CreateCompatibleDC(&destination))
        return;
    CBitmap* old = source.SelectObject(picture);
    copy(source);
    if (old != nullptr)
        source.SelectObject(old);
    source.DeleteDC();
}

} // namespace

void StretchPicture(CDC& destination, CBitmap* picture, const ScreenRect& target)
{
    WithPictureContext(destination, picture, [&](CDC& source) {
        destination.StretchBlt(target.left, target.top, target.Width(), target.Height(), &source, 0, 0,
                               picture->Width(), picture->Height(), SRCCOPY);
    });
}

void CopyPicture(CDC& destination, CBitmap* picture, ScreenPoint at)
{
    WithPictureContext(destination, picture, [&](CDC& source) {
        destination.BitBlt(at.x, at.y, picture->Width(), picture->Height(), &source, 0, 0, SRCCOPY);
    });
}

void FillScreenFrame(CDC& buffer, const ScreenRect& window, bool largeScreen, COLORREF barColour,
                     COLORREF pageColour)
{
    const FrameLayout frame = ComputeFrameLayout(window, largeScreen);
    // The whole window goes first, because the page lies within it and would otherwise be painted
    // over.
    buffer.FillSolidRect(ToRect(frame.whole), barColour);
    buffer.FillSolidRect(ToRect(frame.page), pageColour);
}
