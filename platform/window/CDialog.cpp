// The dialog's life and modal loop: made from its template, run until it ends, its
// messages dispatched, one paint a turn, and the host waited on until the next timer.
#include "platform/window/CDialog.h"

#include "platform/window/CDialogParts.h"
#include "platform/window/EmulatedShell.h"
#include "platform/window/WindowClock.h"
#include "platform/window/WindowHost.h"
#include "platform/window/WindowManager.h"

#include <algorithm>
#include <utility>

namespace {

// The template's font (8 pt "MS Shell Dlg") at the emulated display's resolution: 96 dpi
// on a small screen, 192 dpi on a large one, as the handhelds' high-resolution shells
// scale dialogs. Horizontal units are a quarter, vertical ones an eighth of these.
constexpr int BASE_UNIT_X = 6;
constexpr int BASE_UNIT_Y = 13;

} // namespace

// Swaps the generic control made by CreateControls for the caller's object, which takes over its
// state, its place in the control order and its entry in the window manager. An object that
// already has a handle is left alone, so each later UpdateData can run the same exchange again.
// The dialog keeps only a plain pointer to the bound object and does not own it.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& control)
{
    if (!pDX || !pDX->m_pDlgWnd || control.m_hWnd)
        return;
    CDialog* dialog = pDX->m_pDlgWnd;
    auto slot = std::find_if(dialog->m_controls.begin(), dialog->m_controls.end(),
                             [&](CWnd* c) { return c->GetDlgCtrlID() == nIDC; });
    if (slot == dialog->m_controls.end())
        return;
    CWnd* generic = *slot;
    control.m_state = generic->m_state;
    control.m_hWnd = &control;
    WindowManager::Instance().Replace(generic, &control);
    if (dialog->m_pPressed == generic)
        dialog->m_pPressed = &control;
    *slot = &control;
    generic->m_hWnd = nullptr;
    // Destroys the generic control if the dialog owns it, so this comes last, once the manager,
    // the press and the slot have moved on to the new object.
    std::erase_if(dialog->m_ownedControls, [&](const std::unique_ptr<CWnd>& c) { return c.get() == generic; });
}

CDialog::CDialog(DialogTemplate dialogTemplate, CWnd* pParentWnd)
    : m_template(std::move(dialogTemplate)), m_pParentWnd(pParentWnd), m_surface(std::make_unique<SurfaceState>())
{
}

CDialog::~CDialog()
{
    DestroyWindow();
}

int CDialog::DialogUnitsToPixelsX(int units) const
{
    // Multiplies before dividing, so rounding happens once: at scale 1, 7 units are 42 / 4 = 10
    // pixels, where dividing 6 by 4 first would give 7.
    return units * BASE_UNIT_X * DisplayScale() / 4;
}

int CDialog::DialogUnitsToPixelsY(int units) const
{
    return units * BASE_UNIT_Y * DisplayScale() / 8;
}

void CDialog::CreateControls()
{
    for (const DialogControlTemplate& item : m_template.controls) {
        auto control = std::make_unique<CButton>();
        control->m_hWnd = control.get();
        control->m_state.id = item.id;
        control->m_state.style = item.style | WS_CHILD | WS_VISIBLE;
        control->m_state.text = item.text;
        const int x = DialogUnitsToPixelsX(item.x);
        const int y = DialogUnitsToPixelsY(item.y);
        // The size is converted on its own and then added, so it does not vary with the position:
        // x 7 and cx 7 end at 10 + 10 = 20, though 14 units in one step would give 21.
        control->m_state.rect = RECT{x, y, x + DialogUnitsToPixelsX(item.cx), y + DialogUnitsToPixelsY(item.cy)};
        control->m_state.parent = this;
        m_controls.push_back(control.get());
        m_ownedControls.push_back(std::move(control));
    }
}

BOOL CDialog::Create()
{
    if (m_hWnd)
        return FALSE;
    m_hWnd = this;
    m_bEnded = false;
    m_nResult = 0;
    // A dialog may be created again after DestroyWindow, so the end flag, the result and the
    // window state of the earlier run are reset.
    m_state = State{};
    m_state.text = m_template.caption;
    m_state.style = WS_VISIBLE;
    m_state.parent = nullptr;
    // The shell makes a dialog full screen from the start.
    const SIZE screen = EmulatedScreenSize();
    m_state.rect = RECT{0, 0, screen.cx, screen.cy};
    m_state.update.AddWhole();
    m_state.erase = true;
    CreateControls();
    WindowManager::Instance().SetForegroundWindow(this);
    // Sent before WM_INITDIALOG, so a size handler runs before OnInitDialog's data exchange and
    // still finds the generic controls.
    SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(screen.cx), static_cast<WORD>(screen.cy)));
    // The handler may destroy the window, hence the second look at m_hWnd. FALSE means that it has
    // placed the focus itself, so the first tab stop does not take it.
    if (SendMessage(WM_INITDIALOG) && m_hWnd) {
        for (CWnd* control : m_controls) {
            if ((control->GetStyle() & WS_TABSTOP) && control->IsWindowEnabled()) {
                control->SetFocus();
                break;
            }
        }
    }
    return TRUE;
}

intptr_t CDialog::DoModal()
{
    IWindowHost* host = GetWindowHost();
    if (!host || m_hWnd)
        return -1;
    Create();
    while (m_hWnd && !m_bEnded) {
        PumpMessages();
        if (m_bEnded || !m_hWnd)
            break;
        std::optional<std::chrono::milliseconds> timeout;
        // An overdue timer would give a negative wait, so it is raised to 0: due at 500 ms with
        // the clock at 530 gives -30, then 0. With no timer the timeout stays empty.
        if (auto due = WindowManager::Instance().NextTimerDue())
            timeout = std::max(std::chrono::milliseconds(0), *due - GetWindowClock().Now());
        // What the last paint invalidated is still to be painted, so the host is asked for an
        // event without waiting.
        if (!m_state.update.IsEmpty())
            timeout = std::chrono::milliseconds(0);
        HostEvent event;
        if (host->WaitEvent(&event, timeout))
            HandleHostEvent(event);
    }
    // Does nothing if a handler has already destroyed the window. The result outlives the window,
    // and is 0 if EndDialog was not called.
    DestroyWindow();
    return m_nResult;
}

void CDialog::EndDialog(int nResult)
{
    // Only marks the end. The calling handler runs on with its window intact, and the loops of
    // PumpMessages and DoModal stop at their next check.
    m_bEnded = true;
    m_nResult = nResult;
}

BOOL CDialog::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // Sent while the handle and the controls still exist, because handlers may use them; hiding
    // the Done button needs m_hWnd.
    SendMessage(WM_DESTROY);
    WindowManager& manager = WindowManager::Instance();
    for (CWnd* control : m_controls) {
        manager.Forget(control);
        // A bound control lives on after the window, and clearing its handle lets DDX_Control bind
        // it again after another Create.
        control->m_hWnd = nullptr;
    }
    m_controls.clear();
    m_ownedControls.clear();
    m_pPressed = nullptr;
    DetachMenuBar(this);
    manager.Forget(this);
    m_hWnd = nullptr;
    return TRUE;
}

void CDialog::PumpMessages()
{
    WindowManager& manager = WindowManager::Instance();
    bool painted = false;
    while (m_hWnd && !m_bEnded) {
        // Each message restarts the turn, so due timers are posted only when the queue is empty,
        // and painting waits for both.
        if (auto message = manager.TakePosted()) {
            manager.Dispatch(message->hwnd, message->message, message->wParam, message->lParam);
            continue;
        }
        if (manager.PostDueTimers())
            continue;
        // One paint per turn: what a paint invalidates waits for the next turn, so a
        // handler that always invalidates cannot keep the loop here.
        if (!m_state.update.IsEmpty() && !painted) {
            PaintNow();
            painted = true;
            continue;
        }
        break;
    }
}

CWnd* CDialog::FindControl(int nID) const
{
    for (CWnd* control : m_controls)
        if (control->GetDlgCtrlID() == nID)
            return control;
    return nullptr;
}

BOOL CDialog::OnInitDialog()
{
    // The shell's dialog initialisation: on the Pocket PC shell the dialog gets an
    // empty menu bar.
    if (IsPocketPcShell())
        AttachMenuBar(this);
    // A derived override has to call this one before it uses the controls that its DoDataExchange
    // binds.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*)
{
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange exchange(this, bSaveAndValidate);
    DoDataExchange(&exchange);
    return TRUE;
}

void CDialog::ShowDoneButton()
{
    if (!m_hWnd || !IsPocketPcShell())
        return;
    SHDoneButton(m_hWnd, SHDB_SHOW);
    m_bDoneButtonShown = true;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND:
        // Clicks with other ids are swallowed here without effect, so a derived class has to
        // handle its own buttons before passing the message on.
        if (HIWORD(wParam) == BN_CLICKED) {
            if (LOWORD(wParam) == IDOK)
                OnOK();
            else if (LOWORD(wParam) == IDCANCEL)
                OnCancel();
        }
        return 0;
    case WM_CLOSE:
        // Closing takes the path of a click on Cancel, so a derived OnCancel covers both.
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    case WM_ERASEBKGND:
        return TRUE;
    case WM_DESTROY:
        if (m_bDoneButtonShown) {
            SHDoneButton(m_hWnd, SHDB_HIDE);
            m_bDoneButtonShown = false;
        }
        return 0;
    case WM_SETICON: {
        // Any type other than ICON_BIG goes to the small slot. The sender gets back the icon that
        // was replaced.
        HICON& slot = wParam == ICON_BIG ? m_hIconBig : m_hIconSmall;
        HICON previous = slot;
        slot = static_cast<HICON>(lParam);
        return static_cast<LRESULT>(previous);
    }
    case WM_DRAWITEM: {
        // The framework hands an owner-drawn control's drawing back to the control.
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (item)
            if (auto* button = dynamic_cast<CButton*>(item->hwndItem))
                button->DrawItem(item);
        return TRUE;
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
