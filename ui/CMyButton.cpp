#include "ui/CMyButton.h"

#include "platform/gdi/CDC.h"

namespace {

// Copies the whole picture selected in `source` onto the rectangle, stretched.
void StretchOnto(CDC& target, const RECT& r, CDC& source, const BITMAP& info)
{
    target.StretchBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, &source, 0, 0, info.bmWidth, info.bmHeight,
                      SRCCOPY);
}

} // namespace

BOOL CMyButton::ShowPictures(const ButtonPictureIds& ids)
{
    if (m_shownNormal && ids == m_shownIds && m_bitmap.Surface() == m_shownNormal)
        return TRUE;
    // A picture the set names twice (the focused one is the selected one; the Exit button's
    // disabled one its normal one) is loaded once and drawn for both (SharedPicture).
    const BOOL loaded = LoadBitmaps(static_cast<UINT>(ids.normal), static_cast<UINT>(ids.selected),
                                    static_cast<UINT>(ids.focused == ids.selected ? 0 : ids.focused),
                                    static_cast<UINT>(ids.disabled == ids.normal ? 0 : ids.disabled));
    m_shownIds = ids;
    m_shownNormal = loaded ? m_bitmap.Surface() : nullptr;
    // New pictures show at the next paint even when nothing else invalidates the button.
    Invalidate(FALSE);
    return loaded;
}

CBitmap* CMyButton::SharedPicture(int id, int sameAs, CBitmap& own, CBitmap& other)
{
    const bool shown = m_shownNormal && m_bitmap.Surface() == m_shownNormal;
    return shown && id != 0 && id == sameAs && !own.IsCreated() ? &other : &own;
}

void CMyButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (lpDrawItemStruct == nullptr || lpDrawItemStruct->hDC == nullptr)
        return;
    CDC* target = lpDrawItemStruct->hDC;
    const UINT state = lpDrawItemStruct->itemState;

    CBitmap* const focused = SharedPicture(m_shownIds.focused, m_shownIds.selected, m_bitmapFocus, m_bitmapSel);
    CBitmap* const disabled = SharedPicture(m_shownIds.disabled, m_shownIds.normal, m_bitmapDisabled, m_bitmap);
    CBitmap* picture = &m_bitmap;
    switch (ChooseButtonPicture((state & ODS_SELECTED) != 0, (state & ODS_FOCUS) != 0, (state & ODS_DISABLED) != 0,
                                m_bitmapSel.IsCreated(), focused->IsCreated(), disabled->IsCreated())) {
    case ButtonPicture::Selected:
        picture = &m_bitmapSel;
        break;
    case ButtonPicture::Focused:
        picture = focused;
        break;
    case ButtonPicture::Disabled:
        picture = disabled;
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
        const int width = r.right - r.left;
        const int height = r.bottom - r.top;
        const bool scaled = width != info.bmWidth || height != info.bmHeight;
        if (!scaled || width <= 0 || height <= 0 || picture->IsMonochrome()) {
            // Stretched, so a picture of any size fills the button.
            StretchOnto(*target, r, memory, info);
        } else {
            // The scaled picture is kept for the next paint of the same picture and size: the
            // same pixels as stretching it onto the button each time.
            if (m_scaledFrom != picture->Surface() || m_scaled.Width() != width || m_scaled.Height() != height) {
                m_scaled.DeleteObject();
                m_scaledFrom.reset();
                CDC scaling;
                if (m_scaled.CreateBitmap(width, height, 1, 32, nullptr) && scaling.CreateCompatibleDC(target)) {
                    scaling.SelectObject(&m_scaled);
                    StretchOnto(scaling, RECT{0, 0, width, height}, memory, info);
                    m_scaledFrom = picture->Surface();
                }
                scaling.DeleteDC();
            }
            if (m_scaledFrom) {
                CDC copy;
                copy.CreateCompatibleDC(target);
                copy.SelectObject(&m_scaled);
                target->BitBlt(r.left, r.top, width, height, &copy, 0, 0, SRCCOPY);
                copy.DeleteDC();
            } else {
                StretchOnto(*target, r, memory, info);
            }
        }
        memory.SelectObject(old);
    }
    memory.DeleteDC();
}
