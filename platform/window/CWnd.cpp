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
    if (!m_hWnd || !m_state.shown)
        return FALSE;
    return m_state.rect.right > m_state.rect.left && m_state.rect.bottom > m_state.rect.top ? TRUE : FALSE;
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    if (!m_hWnd)
        return FALSE;
    const BOOL wasVisible = m_state.shown ? TRUE : FALSE;
    m_state.shown = nCmdShow != SW_HIDE;
    Invalidate(FALSE);
    return wasVisible;
}

CWnd* CWnd::SetFocus()
{
    WindowManager& manager = WindowManager::Instance();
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
    m_state.rect = RECT{x, y, x + nWidth, y + nHeight};
    const bool resized = old.right - old.left != nWidth || old.bottom - old.top != nHeight;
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
    if (const auto* dialog = dynamic_cast<const CDialog*>(this))
        return dialog->FindControl(nID);
    return nullptr;
}

void CWnd::Invalidate(BOOL bErase)
{
    InvalidateRect(nullptr, bErase);
}

void CWnd::InvalidateRect(const RECT*, BOOL bErase)
{
    if (!m_hWnd)
        return;
    CWnd* top = TopLevel();
    top->m_state.invalid = true;
    if (bErase)
        top->m_state.erase = true;
}

BOOL CWnd::SetForegroundWindow()
{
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
    if (auto* dialog = dynamic_cast<CDialog*>(TopLevel()); dialog && dialog == this)
        return dialog->SurfaceDC();
    return nullptr;
}

int CWnd::ReleaseDC(CDC* dc)
{
    return dc ? 1 : 0;
}

void CWnd::BeginWaitCursor()
{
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
