// The dialog's input and focus: the host's presses, releases and keys become its
// controls' clicks, and Tab moves the focus.
#include "platform/window/CDialog.h"

#include "platform/window/CDialogParts.h"
#include "platform/window/WindowHost.h"

#include <algorithm>

namespace {

bool Contains(const RECT& rect, int x, int y)
{
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

} // namespace

void CDialog::HandleHostEvent(const HostEvent& event)
{
    if (!m_hWnd || m_bEnded)
        return;
    switch (event.kind) {
    case HostEvent::Kind::PointerDown:
        PressAt(event.x - m_state.rect.left, event.y - m_state.rect.top);
        break;
    case HostEvent::Kind::PointerUp:
        ReleaseAt(event.x - m_state.rect.left, event.y - m_state.rect.top);
        break;
    case HostEvent::Kind::Close:
        SendMessage(WM_CLOSE);
        break;
    case HostEvent::Kind::Key:
        switch (event.key) {
        case HostKey::Enter:
            SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            break;
        case HostKey::Escape:
            SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            break;
        case HostKey::Tab:
            MoveFocus();
            break;
        case HostKey::Space: {
            // The focus may rest on a check box of no size or a hidden one; a key
            // must not change what nobody can see, so only a visible box toggles.
            CWnd* focus = GetFocus();
            auto* box = dynamic_cast<CButton*>(focus);
            if (box && box->GetParent() == this && IsCheckBox(box) && box->IsWindowEnabled() &&
                box->IsWindowVisible()) {
                box->SetCheck(box->GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
                SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(box->GetDlgCtrlID()), BN_CLICKED),
                            reinterpret_cast<LPARAM>(box));
            }
            break;
        }
        }
        break;
    }
}

CWnd* CDialog::ControlAt(int x, int y) const
{
    for (CWnd* control : m_controls)
        if (control->IsWindowVisible() && Contains(control->m_state.rect, x, y))
            return control;
    return nullptr;
}

void CDialog::PressAt(int x, int y)
{
    // A press without a release before it (a lost pointer) lets go of the old one.
    if (m_pPressed) {
        m_pPressed->m_state.pressed = false;
        m_pPressed = nullptr;
        Invalidate(FALSE);
    }
    CWnd* control = ControlAt(x, y);
    if (!control || !control->IsWindowEnabled())
        return;
    m_pPressed = control;
    control->m_state.pressed = true;
    control->SetFocus();
    Invalidate(FALSE);
}

void CDialog::ReleaseAt(int x, int y)
{
    CWnd* control = m_pPressed;
    if (!control)
        return;
    m_pPressed = nullptr;
    control->m_state.pressed = false;
    Invalidate(FALSE);
    if (!control->m_hWnd || !control->IsWindowEnabled() || !control->IsWindowVisible() ||
        !Contains(control->m_state.rect, x, y))
        return;
    if (auto* box = dynamic_cast<CButton*>(control); box && IsCheckBox(box))
        box->SetCheck(box->GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(control->GetDlgCtrlID()), BN_CLICKED),
                reinterpret_cast<LPARAM>(control));
}

void CDialog::MoveFocus()
{
    if (m_controls.empty())
        return;
    auto current = std::find(m_controls.begin(), m_controls.end(), GetFocus());
    std::size_t start = current == m_controls.end() ? m_controls.size() - 1
                                                    : static_cast<std::size_t>(current - m_controls.begin());
    for (std::size_t step = 1; step <= m_controls.size(); ++step) {
        CWnd* candidate = m_controls[(start + step) % m_controls.size()];
        // As on the platform, a hidden control is skipped but one of no size is not.
        if ((candidate->GetStyle() & WS_TABSTOP) && candidate->IsWindowEnabled() && candidate->m_state.shown) {
            candidate->SetFocus();
            return;
        }
    }
}
