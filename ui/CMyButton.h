#pragma once
// A bar button of the dashboard: a bitmap button whose owner draw stretches the picture
// of its state (pressed, focused, disabled, normal) over the button's rectangle.
#include "platform/window/CButton.h"

class CMyButton : public CBitmapButton {
public:
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
};
