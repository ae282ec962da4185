/*
 * Holds each window's state and turns changes of it into areas to repaint. The areas gather in the
 * top-level window's update region: OnTopLevel carries a rectangle up the parent chain,
 * InvalidateRect adds it, ValidateRect takes it out and GetUpdateRect maps what is left back to
 * the asking window. Messages, focus, timers and the busy cursor go to the one WindowManager.
 * m_hWnd tells whether m_state means anything, so it is tested before the state is used.
 */
#include "platform/window/CWnd.h"

#include "platform/window/CDialog.h"
#include "platform/window/EmulatedShell.h"
#include "platform/window/WindowManager.h"

#include <algorithm>
#include <chrono>

namespace {
// The platform raises shorter periods to this, so a timer can never spin the loop.
constexpr UINT USER_TIMER_MINIMUM = 10;
} // namespace

CWnd::~CWnd()
{
    // Derived parts are already destroyed here, so a virtual call made on this object from Forget
    // would reach CWnd's own version.
    if (m_hWnd)
        WindowManager::Instance().Forget(this);
}

CWnd* CWnd::TopLevel()
{
    CWnd* wnd = this;
    while (wnd->m_state.parent)
        wnd = wnd->m_state.parent;
    return wnd;
}

LRESULT CWnd::WindowProc(UINT, WPARAM, LPARAM)
{
    return 0;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_hWnd)
        return 0;
    return WindowManager::Instance().Dispatch(this, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_hWnd)
        return FALSE;
    WindowManager::Instance().Post({this, message, wParam, lParam});
    return TRUE;
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    if (!m_hWnd)
        return FALSE;
    const bool wasDisabled = !m_state.enabled;
    m_state.enabled = bEnable != FALSE;
    // The two flags are opposites in sense, so equal means changed: disabled before (true) and
    // enabled now (true) repaints, while enabled before (false) and enabled now (true) does not.
    if (wasDisabled == m_state.enabled)
        Invalidate(FALSE);
    return wasDisabled ? TRUE : FALSE;
}

BOOL CWnd::IsWindowEnabled() const
{
    return m_hWnd && m_state.enabled ? TRUE : FALSE;
}

BOOL CWnd::IsWindowVisible() const
{
    // Looks at this window alone: a control on a hidden dialog still answers TRUE.
    if (!m_hWnd || !m_state.shown)
        return FALSE;
    return m_state.rect.right > m_state.rect.left && m_state.rect.bottom > m_state.rect.top ? TRUE : FALSE;
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    if (!m_hWnd)
        return FALSE;
    // This is the shown flag, not IsWindowVisible: a window of zero size can still report TRUE.
    const BOOL wasVisible = m_state.shown ? TRUE : FALSE;
    m_state.shown = nCmdShow != SW_HIDE;
    Invalidate(FALSE);
    return wasVisible;
}

CWnd* CWnd::SetFocus()
{
    WindowManager& manager = WindowManager::Instance();
    // Read before the focus moves, both as the answer and because the window losing focus must be
    // redrawn as well. An unbound object moves nothing and just reports the holder.
    CWnd* previous = manager.Focus();
    if (!m_hWnd)
        return previous;
    if (previous != this) {
        manager.SetFocusWindow(this);
        Invalidate(FALSE);
        if (previous)
            previous->Invalidate(FALSE);
    }
    return previous;
}

CWnd* CWnd::GetFocus()
{
    return WindowManager::Instance().Focus();
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    if (!m_hWnd)
        return;
    const RECT old = m_state.rect;
    const RECT now{x, y, x + nWidth, y + nHeight};
    if (old == now)
        return; // nothing moves, so nothing is repainted
    // Where the control was shows what lies under it from now on.
    if (bRepaint && m_state.parent)
        Invalidate(FALSE);
    // Set after the old place was invalidated, since Invalidate works from m_state.rect, and
    // before WM_SIZE, so a handler that asks for the rectangle gets the new one.
    m_state.rect = now;
    const bool resized = old.right - old.left != nWidth || old.bottom - old.top != nHeight;
    // Negative sizes are sent as 0; cast straight to WORD, -5 would arrive as 65531.
    if (resized)
        SendMessage(WM_SIZE, SIZE_RESTORED,
                    MAKELPARAM(static_cast<WORD>(std::max(nWidth, 0)), static_cast<WORD>(std::max(nHeight, 0))));
    // A new size needs a new surface whatever bRepaint says; a child's move shows only
    // when it is repainted.
    if (bRepaint || (resized && !m_state.parent))
        Invalidate(FALSE);
}

void CWnd::MoveWindow(const RECT* rect, BOOL bRepaint)
{
    if (rect)
        MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, bRepaint);
}

void CWnd::GetWindowRect(RECT* rect) const
{
    if (!rect)
        return;
    if (!m_hWnd) {
        *rect = RECT{};
        return;
    }
    *rect = m_state.rect;
    // Each parent's origin is added, the top-level window's screen position last. A control at
    // (10,20)-(50,40) on a dialog at (100,50) gives (110,70)-(150,90).
    for (const CWnd* parent = m_state.parent; parent; parent = parent->m_state.parent) {
        rect->left += parent->m_state.rect.left;
        rect->right += parent->m_state.rect.left;
        rect->top += parent->m_state.rect.top;
        rect->bottom += parent->m_state.rect.top;
    }
}

std::wstring CWnd::GetWindowText() const
{
    return m_hWnd ? m_state.text : std::wstring();
}

int CWnd::GetDlgCtrlID() const
{
    return m_hWnd ? m_state.id : 0;
}

DWORD CWnd::GetStyle() const
{
    return m_hWnd ? m_state.style : 0;
}

CWnd* CWnd::GetParent() const
{
    return m_hWnd ? m_state.parent : nullptr;
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    if (!m_hWnd)
        return nullptr;
    // Only dialogs keep controls to search; any other window answers nullptr.
    if (const auto* dialog = dynamic_cast<const CDialog*>(this))
        return dialog->FindControl(nID);
    return nullptr;
}

void CWnd::Invalidate(BOOL bErase)
{
    InvalidateRect(nullptr, bErase);
}

RECT CWnd::ClientRect() const
{
    return RECT{0, 0, m_state.rect.right - m_state.rect.left, m_state.rect.bottom - m_state.rect.top};
}

RECT CWnd::OnTopLevel(const RECT& rect, CWnd** top)
{
    // Clips to this window, then at each step shifts into the parent's coordinates and clips to
    // the parent. On a dialog 200 wide, a control at (190,10)-(230,30) starts as (0,0)-(40,20),
    // becomes (190,10)-(230,30) and ends as (190,10)-(200,30). The loop stops before the top-level
    // window's own screen position, so the result is in its client coordinates.
    RECT r = Intersection(rect, ClientRect());
    CWnd* wnd = this;
    for (; wnd->m_state.parent; wnd = wnd->m_state.parent) {
        r.left += wnd->m_state.rect.left;
        r.right += wnd->m_state.rect.left;
        r.top += wnd->m_state.rect.top;
        r.bottom += wnd->m_state.rect.top;
        r = Intersection(r, wnd->m_state.parent->ClientRect());
    }
    *top = wnd;
    return r;
}

void CWnd::InvalidateRect(const RECT* rect, BOOL bErase)
{
    if (!m_hWnd)
        return;
    CWnd* top = nullptr;
    // A whole top-level window is marked as such, without a rectangle; a control's null rectangle
    // becomes its client area below.
    if (!m_state.parent && !rect) {
        top = this;
        m_state.update.AddWhole();
    } else {
        const RECT r = OnTopLevel(rect ? *rect : ClientRect(), &top);
        const RECT client = top->ClientRect();
        top->m_state.update.Add(r, client.right, client.bottom);
    }
    // Sticky: a later call with bErase FALSE does not withdraw an erase already asked for.
    if (bErase)
        top->m_state.erase = true;
}

void CWnd::ValidateRect(const RECT* rect)
{
    if (!m_hWnd)
        return;
    if (!m_state.parent && !rect) {
        m_state.update.Clear();
        m_state.erase = false;
        return;
    }
    CWnd* top = nullptr;
    const RECT r = OnTopLevel(rect ? *rect : ClientRect(), &top);
    const RECT client = top->ClientRect();
    top->m_state.update.Subtract(r, client.right, client.bottom);
    // While part of the region remains, the paint still to come keeps its erase request.
    if (top->m_state.update.IsEmpty())
        top->m_state.erase = false;
}

BOOL CWnd::GetUpdateRect(RECT* rect, BOOL)
{
    RECT result{};
    if (m_hWnd) {
        CWnd* top = nullptr;
        const RECT mine = OnTopLevel(ClientRect(), &top);
        // This window's client origin on the top-level window.
        LONG dx = 0, dy = 0;
        // Summed separately because `mine` is clipped and may not begin at the origin: for a
        // control at x = -10 on the dialog, `mine` starts at 0 but dx must be -10.
        for (const CWnd* wnd = this; wnd->m_state.parent; wnd = wnd->m_state.parent) {
            dx += wnd->m_state.rect.left;
            dy += wnd->m_state.rect.top;
        }
        const RECT client = top->ClientRect();
        bool any = false;
        for (const RECT& r : top->m_state.update.Rects(client.right, client.bottom)) {
            const RECT part = Intersection(r, mine);
            if (IsEmptyRect(part))
                continue;
            // The first part replaces the empty starting rectangle, so the point (0,0) does not
            // stretch the box.
            result = any ? BoundingBox(result, part) : part;
            any = true;
        }
        // Back to this window's coordinates: (30,40)-(50,60) on the dialog is (10,10)-(30,30) for
        // a control at (20,30).
        if (any)
            result = RECT{result.left - dx, result.top - dy, result.right - dx, result.bottom - dy};
    }
    if (rect)
        *rect = result;
    return IsEmptyRect(result) ? FALSE : TRUE;
}

BOOL CWnd::SetForegroundWindow()
{
    // The qualifier picks the shell's free function, which also counts the call; without it the
    // member's name would hide that function.
    return ::SetForegroundWindow(m_hWnd);
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
    if (!m_hWnd || lpfnTimer)
        return 0;
    WindowManager::Instance().StartTimer(this, nIDEvent,
                                         std::chrono::milliseconds(std::max(nElapse, USER_TIMER_MINIMUM)));
    return nIDEvent;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    if (!m_hWnd)
        return FALSE;
    return WindowManager::Instance().StopTimer(this, nIDEvent) ? TRUE : FALSE;
}

CDC* CWnd::GetDC()
{
    if (!m_hWnd)
        return nullptr;
    // A control's top-level window is not itself, so it gets nullptr rather than the dialog's
    // context.
    if (auto* dialog = dynamic_cast<CDialog*>(TopLevel()); dialog && dialog == this)
        return dialog->SurfaceDC();
    return nullptr;
}

int CWnd::ReleaseDC(CDC* dc)
{
    // Nothing is freed: GetDC lends the dialog's surface context and hands over no ownership.
    return dc ? 1 : 0;
}

void CWnd::BeginWaitCursor()
{
    // The count is the manager's, shared by all windows, so this works on an unbound object too
    // and each begin needs its end.
    WindowManager::Instance().BeginWaitCursor();
}

void CWnd::EndWaitCursor()
{
    WindowManager::Instance().EndWaitCursor();
}

CWaitCursor::CWaitCursor()
{
    WindowManager::Instance().BeginWaitCursor();
}

CWaitCursor::~CWaitCursor()
{
    WindowManager::Instance().EndWaitCursor();
}
