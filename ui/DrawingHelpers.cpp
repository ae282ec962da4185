#include "ui/DrawingHelpers.h"

#include "ui/DashboardColours.h"
#include "ui/ScreenLayouts.h"

#include <cwchar>

void DrawTransparentBitmap(CDC* destination, int x, int y, CBitmap* bitmap, int width, int height)
{
    if (destination == nullptr || bitmap == nullptr || !bitmap->IsCreated() || width <= 0 || height <= 0)
        return;
    // The mask turns into white where the picture is transparent and black elsewhere, so the
    // destination's colours for monochrome sources must be white and black.
    const COLORREF oldBackground = destination->SetBkColor(RGB(255, 255, 255));
    const COLORREF oldText = destination->SetTextColor(RGB(0, 0, 0));

    CDC source;
    CDC maskContext;
    CBitmap mask;
    if (source.CreateCompatibleDC(destination) && maskContext.CreateCompatibleDC(destination) &&
        mask.CreateBitmap(width, height, 1, 1, nullptr)) {
        CBitmap* oldSource = source.SelectObject(bitmap);
        CBitmap* oldMask = maskContext.SelectObject(&mask);

        source.SetBkColor(TRANSPARENT_KEY_COLOUR);
        maskContext.BitBlt(0, 0, width, height, &source, 0, 0, SRCCOPY);

        destination->BitBlt(x, y, width, height, &source, 0, 0, SRCINVERT);
        destination->BitBlt(x, y, width, height, &maskContext, 0, 0, SRCAND);
        destination->BitBlt(x, y, width, height, &source, 0, 0, SRCINVERT);

        if (oldMask != nullptr)
            maskContext.SelectObject(oldMask);
        if (oldSource != nullptr)
            source.SelectObject(oldSource);
    }
    destination->SetBkMode(TRANSPARENT);
    destination->SetBkColor(oldBackground);
    destination->SetTextColor(oldText);
    mask.DeleteObject();
    maskContext.DeleteDC();
    source.DeleteDC();
}

bool CreateDashboardFont(CFont& font, int height, LONG weight)
{
    LOGFONTW description{};
    description.lfHeight = height;
    description.lfWeight = weight;
    description.lfPitchAndFamily = FF_SWISS;
    std::wcsncpy(description.lfFaceName, L"MS Sans Serif", LF_FACESIZE - 1);
    return font.CreateFontIndirectW(&description);
}

namespace {

// Selects the picture into a memory context for one copy, and out again.
template <typename Copy>
void WithPictureContext(CDC& destination, CBitmap* picture, Copy copy)
{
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

void FillScreenFrame(CDC& buffer, const ScreenRect& window, bool largeScreen)
{
    const FrameLayout frame = ComputeFrameLayout(window, largeScreen);
    buffer.FillSolidRect(ToRect(frame.whole), BUTTON_BAR_COLOUR);
    buffer.FillSolidRect(ToRect(frame.page), BACKGROUND_COLOUR);
}
