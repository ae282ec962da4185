#include "ui/CMyButton.h"

#include "platform/gdi/CDC.h"
#include "ui/ButtonPictures.h"

void CMyButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (!lpDrawItemStruct || !lpDrawItemStruct->hDC)
        return;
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

    CDC memDC;
    if (!memDC.CreateCompatibleDC(lpDrawItemStruct->hDC))
        return;
    CBitmap* old = memDC.SelectObject(picture);
    if (old) {
        BITMAP info;
        GetObjectW(*picture, sizeof(info), &info);
        const RECT& rect = lpDrawItemStruct->rcItem;
        lpDrawItemStruct->hDC->StretchBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, &memDC,
                                          0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
        memDC.SelectObject(old);
    }
    memDC.DeleteDC();
}
