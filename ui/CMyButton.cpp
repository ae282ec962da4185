#include "ui/CMyButton.h"

#include "platform/gdi/CDC.h"
#include "ui/ButtonPictures.h"

void CMyButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (lpDrawItemStruct == nullptr || lpDrawItemStruct->hDC == nullptr)
        return;
    CDC* target = lpDrawItemStruct->hDC;
    const UINT state = lpDrawItemStruct->itemState;

    CBitmap* picture = &m_bitmap;
    switch (ChooseButtonPicture((state & ODS_SELECTED) != 0, (state & ODS_FOCUS) != 0, (state & ODS_DISABLED) != 0,
                                m_bitmapSel.IsCreated(), m_bitmapFocus.IsCreated(), m_bitmapDisabled.IsCreated())) {
    case ButtonPicture::Selected:
        picture = &m_bitmapSel;
        break;
    case ButtonPicture::Focused:
        picture = &m_bitmapFocus;
        break;
    case ButtonPicture::Disabled:
        picture = &m_bitmapDisabled;
        break;
    case ButtonPicture::Normal:
        break;
    }

    CDC memory;
    memory.CreateCompatibleDC(target);
    // An empty picture (the normal one failed to load) cannot be selected: nothing is drawn.
    CBitmap* old = memory.SelectObject(picture);
    if (old != nullptr) {
        BITMAP info{};
        GetObjectW(*picture, sizeof info, &info);
        const RECT& r = lpDrawItemStruct->rcItem;
        // Stretched, so a picture of any size fills the button.
        target->StretchBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, &memory, 0, 0, info.bmWidth,
                           info.bmHeight, SRCCOPY);
        memory.SelectObject(old);
    }
    memory.DeleteDC();
}
