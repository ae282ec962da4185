#pragma once
// A bar button of the dashboard: a bitmap button whose owner draw stretches the picture
// of its state (pressed, focused, disabled, normal) over the button's rectangle.
#include "platform/window/CButton.h"
#include "ui/ButtonPictures.h"

#include <memory>

class CMyButton : public CBitmapButton {
public:
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    // Loads the four pictures of `ids` (LoadBitmaps), unless the button still holds the ones
    // this loaded last for the same ids: the frame asks every tick, the set rarely changes.
    BOOL ShowPictures(const ButtonPictureIds& ids);

private:
    // The picture drawn for `own`'s state: `other` where ShowPictures loaded it for both.
    CBitmap* SharedPicture(int id, int sameAs, CBitmap& own, CBitmap& other);

    ButtonPictureIds m_shownIds;
    std::shared_ptr<BitmapSurface> m_shownNormal; // the normal picture those ids loaded
    // The picture last drawn, already scaled to the button, so that later draws copy it.
    std::shared_ptr<BitmapSurface> m_scaledFrom;
    CBitmap m_scaled;
};
