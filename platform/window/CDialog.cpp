#include "platform/window/CDialog.h"

#include "platform/gdi/CDC.h"
#include "platform/window/CPaintDC.h"
#include "platform/window/EmulatedShell.h"
#include "platform/window/WindowClock.h"
#include "platform/window/WindowHost.h"
#include "platform/window/WindowManager.h"

#include <algorithm>
#include <utility>

struct CDialog::SurfaceState {
    CBitmap bitmap;
    CDC dc;
    // Made since the last paint: nothing of it is known yet, so that paint covers it all
    // and the host takes it whole.
    bool fresh = true;
    // The host the surface was last presented to.
    IWindowHost* presentedTo = nullptr;
};

namespace {

// The template's font (8 pt "MS Shell Dlg") at the emulated display's resolution: 96 dpi
// on a small screen, 192 dpi on a large one, as the handhelds' high-resolution shells
// scale dialogs. Horizontal units are a quarter, vertical ones an eighth of these.
constexpr int BASE_UNIT_X = 6;
constexpr int BASE_UNIT_Y = 13;

int DisplayScale()
{
    const SIZE screen = EmulatedScreenSize();
    return screen.cx > 500 || screen.cy > 500 ? 2 : 1;
}

bool IsCheckBox(const CWnd* wnd)
{
    return (wnd->GetStyle() & BS_TYPEMASK) == BS_AUTOCHECKBOX;
}

bool IsOwnerDrawn(const CWnd* wnd)
{
    return (wnd->GetStyle() & BS_TYPEMASK) == BS_OWNERDRAW;
}

bool Contains(const RECT& rect, int x, int y)
{
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

} // namespace

CPaintDC::CPaintDC(CWnd* pWnd)
{
    CreateCompatibleDC(nullptr);
    m_ps.hdc = this;
    auto* dialog = dynamic_cast<CDialog*>(pWnd);
    if (!dialog)
        return;
    if (CBitmap* surface = dialog->SurfaceBitmap(); surface && surface->IsCreated())
        SelectObject(surface);
    const RECT client = dialog->ClientRect();
    bool whole = false;
    if (dialog->m_painting.active) {
        whole = dialog->m_painting.whole;
        m_updateRects = dialog->m_painting.rects;
        m_ps.fErase = dialog->m_painting.erase ? TRUE : FALSE;
    } else {
        // Outside the model's paint: what is invalid now, which this paint validates.
        whole = dialog->m_state.update.IsWhole();
        m_updateRects = dialog->m_state.update.Rects(client.right, client.bottom);
        m_ps.fErase = dialog->m_state.erase ? TRUE : FALSE;
        dialog->ValidateRect(nullptr);
    }
    if (whole) {
        m_updateRects.assign(1, client);
    } else {
        SelectClipRects(m_updateRects);
    }
    for (const RECT& r : m_updateRects)
        m_ps.rcPaint = &r == &m_updateRects.front() ? r : BoundingBox(m_ps.rcPaint, r);
}

CPaintDC::~CPaintDC()
{
    DeleteDC();
}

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
    SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(screen.cx), static_cast<WORD>(screen.cy)));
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
        if (auto due = WindowManager::Instance().NextTimerDue())
            timeout = std::max(std::chrono::milliseconds(0), *due - GetWindowClock().Now());
        if (!m_state.update.IsEmpty())
            timeout = std::chrono::milliseconds(0);
        HostEvent event;
        if (host->WaitEvent(&event, timeout))
            HandleHostEvent(event);
    }
    DestroyWindow();
    return m_nResult;
}

void CDialog::EndDialog(int nResult)
{
    m_bEnded = true;
    m_nResult = nResult;
}

BOOL CDialog::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    SendMessage(WM_DESTROY);
    WindowManager& manager = WindowManager::Instance();
    for (CWnd* control : m_controls) {
        manager.Forget(control);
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

CWnd* CDialog::FindControl(int nID) const
{
    for (CWnd* control : m_controls)
        if (control->GetDlgCtrlID() == nID)
            return control;
    return nullptr;
}

void CDialog::EnsureSurface()
{
    const int width = m_state.rect.right - m_state.rect.left;
    const int height = m_state.rect.bottom - m_state.rect.top;
    CBitmap& bitmap = m_surface->bitmap;
    if (bitmap.IsCreated() && bitmap.Width() == width && bitmap.Height() == height)
        return;
    m_surface->dc.DeleteDC();
    bitmap.DeleteObject();
    if (width <= 0 || height <= 0)
        return;
    m_surface->fresh = true;
    if (bitmap.CreateBitmap(width, height, 1, 32, nullptr) && m_surface->dc.CreateCompatibleDC(nullptr))
        m_surface->dc.SelectObject(&bitmap);
}

const CBitmap& CDialog::Surface() const
{
    return m_surface->bitmap;
}

CBitmap* CDialog::SurfaceBitmap()
{
    EnsureSurface();
    return &m_surface->bitmap;
}

CDC* CDialog::SurfaceDC()
{
    EnsureSurface();
    return m_surface->dc.IsCreated() ? &m_surface->dc : nullptr;
}

void CDialog::PaintNow()
{
    EnsureSurface();
    const RECT client = ClientRect();
    // The paint covers the update region as it stands; what its handlers invalidate
    // waits for the next one.
    Painting painting;
    painting.active = true;
    painting.whole = m_state.update.IsWhole() || m_surface->fresh;
    painting.erase = m_state.erase;
    if (!painting.whole)
        painting.rects = m_state.update.Rects(client.right, client.bottom);
    m_state.update.Clear();
    m_state.erase = false;
    m_surface->fresh = false;
    m_painting = painting;
    struct EndPainting {
        Painting& painting;
        ~EndPainting() { painting = Painting{}; }
    } endPainting{m_painting};

    CDC* dc = m_surface->dc.IsCreated() ? &m_surface->dc : nullptr;
    if (dc && !painting.whole)
        dc->SelectClipRects(painting.rects);
    if (painting.erase)
        SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc));
    SendMessage(WM_PAINT);
    if (!m_hWnd)
        return;
    // The handler may have resized the window (full screen); its controls draw on the
    // surface the next paint makes.
    if (dc && m_surface->bitmap.Width() == m_state.rect.right - m_state.rect.left &&
        m_surface->bitmap.Height() == m_state.rect.bottom - m_state.rect.top)
        DrawControls(*dc, painting.whole ? nullptr : &painting.rects);
    if (dc)
        dc->RemoveClip();
    ++m_nPaints;
    m_lastPaintRects = painting.rects;
    IWindowHost* host = GetWindowHost();
    if (!host || !m_surface->bitmap.IsCreated())
        return;
    // A host that has not seen this surface before (or a surface the paint made anew)
    // takes all of it.
    const bool known = !painting.whole && !m_surface->fresh && m_surface->presentedTo == host;
    m_surface->presentedTo = host;
    SurfaceView view{m_surface->bitmap.Bits(), m_surface->bitmap.Width(), m_surface->bitmap.Height(),
                     m_surface->bitmap.Width()};
    if (known)
        view.changed = painting.rects;
    host->Present(view);
}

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
    const int side = std::min(height, 13 * DisplayScale());
    const int left = rect.left;
    const int top = rect.top + (height - side) / 2;
    const COLORREF ink = box.IsWindowEnabled() ? RGB(0, 0, 0) : RGB(128, 128, 128);
    const COLORREF oldBk = dc.GetBkColor();
    dc.FillSolidRect(left, top, side, side, ink);
    dc.FillSolidRect(left + 1, top + 1, side - 2, side - 2, RGB(255, 255, 255));
    if (box.GetCheck() == BST_CHECKED && side >= 7) {
        CPen pen(PS_SOLID, std::max(1, side / 7), ink);
        CPen* oldPen = dc.SelectObject(&pen);
        dc.MoveToEx(left + side / 4, top + side / 2);
        dc.LineTo(left + side * 2 / 5, top + side * 3 / 4);
        dc.LineTo(left + side * 3 / 4, top + side / 4);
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

BOOL CDialog::OnInitDialog()
{
    // The shell's dialog initialisation: on the Pocket PC shell the dialog gets an
    // empty menu bar.
    if (IsPocketPcShell())
        AttachMenuBar(this);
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
        if (HIWORD(wParam) == BN_CLICKED) {
            if (LOWORD(wParam) == IDOK)
                OnOK();
            else if (LOWORD(wParam) == IDCANCEL)
                OnCancel();
        }
        return 0;
    case WM_CLOSE:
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
