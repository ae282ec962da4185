// The drawing of the dialog's controls over its paint: owner-drawn buttons through
// WM_DRAWITEM, check boxes by the dialog itself.
#include "platform/window/CDialog.h"

#include "platform/window/CDialogParts.h"

#include <algorithm>

// A null `region` means that the whole window is painted. Controls are drawn in template order, so
// a later one covers an earlier one where they overlap. A button that is neither owner-drawn nor a
// check box gets no drawing here.
void CDialog::DrawControls(CDC& dc, const std::vector<RECT>* region)
{
    CWnd* focus = GetFocus();
    for (CWnd* control : m_controls) {
        if (!control->IsWindowVisible())
            continue;
        // A control the paint does not reach keeps what it drew last time.
        if (region && std::none_of(region->begin(), region->end(),
                                   [&](const RECT& r) { return Overlaps(r, control->m_state.rect); }))
            continue;
        auto* button = dynamic_cast<CButton*>(control);
        if (!button)
            continue;
        if (IsOwnerDrawn(button)) {
            DRAWITEMSTRUCT item;
            item.CtlType = ODT_BUTTON;
            item.CtlID = static_cast<UINT>(button->GetDlgCtrlID());
            item.itemAction = ODA_DRAWENTIRE;
            if (button->m_state.pressed)
                item.itemState |= ODS_SELECTED;
            if (focus == button)
                item.itemState |= ODS_FOCUS;
            if (!button->IsWindowEnabled())
                item.itemState |= ODS_DISABLED;
            item.hwndItem = button;
            item.hDC = &dc;
            item.rcItem = button->m_state.rect;
            // Goes through the dialog's own WindowProc, so a derived dialog can draw the button
            // itself. The record lives on the stack, so a handler must not keep its address.
            SendMessage(WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
        } else if (IsCheckBox(button)) {
            DrawCheckBox(dc, *button);
        }
    }
}

void CDialog::DrawCheckBox(CDC& dc, CButton& box)
{
    const RECT rect = box.m_state.rect;
    const int height = rect.bottom - rect.top;
    // The box shrinks with a low control and is centred in a higher one: at scale 1, a height of
    // 20 gives side 13, placed (20 - 13) / 2 = 3 pixels down.
    const int side = std::min(height, 13 * DisplayScale());
    const int left = rect.left;
    const int top = rect.top + (height - side) / 2;
    const COLORREF ink = box.IsWindowEnabled() ? RGB(0, 0, 0) : RGB(128, 128, 128);
    const COLORREF oldBk = dc.GetBkColor();
    dc.FillSolidRect(left, top, side, side, ink);
    // Filling one pixel further in leaves a one-pixel frame of ink.
    dc.FillSolidRect(left + 1, top + 1, side - 2, side - 2, RGB(255, 255, 255));
    // For side 13 the pen is 1 pixel wide and the tick runs from (3, 6) over (5, 9) to (9, 3)
    // within the box.
    if (box.GetCheck() == BST_CHECKED && side >= 7) {
        CPen pen(PS_SOLID, std::max(1, side / 7), ink);
        CPen* oldPen = dc.SelectObject(&pen);
        dc.MoveToEx(left + side / 4, top + side / 2);
        dc.LineTo(left + side * 2 / 5, top + side * 3 / 4);
        dc.LineTo(left + side * 3 / 4, top + side / 4);
        // The pen is local to this block, so it must be out of the DC before it is destroyed.
        if (oldPen)
            dc.SelectObject(oldPen);
    }
    RECT textRect{left + side + 4 * DisplayScale(), rect.top, rect.right, rect.bottom};
    const COLORREF oldText = dc.SetTextColor(ink);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    dc.DrawTextW(box.m_state.text.c_str(), -1, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldText);
    dc.SetBkColor(oldBk);
}
