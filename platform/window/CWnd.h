#pragma once
// The framework's window class over the window model: a window with a rectangle, an
// enabled state, a text, an id and a parent, and the calls the dialog code makes on it.
// Windows are created by the model (a dialog and its template's controls); a CWnd
// object that is not bound to a window (m_hWnd == nullptr) ignores every call.
//
// Rectangles: a top-level window's rectangle is in screen coordinates, a child's in
// its parent's client coordinates (a dialog here has no frame, so client and window
// coordinates coincide). A window of zero width or height is invisible.
#include "platform/gdi/GdiTypes.h"
#include "platform/window/UpdateRegion.h"
#include "platform/window/WinTypes.h"

#include <string>

class CDC;
class CDataExchange;

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

class CWnd {
public:
    CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    virtual ~CWnd();

    // The window this object is bound to (this), or nullptr.
    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }

    // The window procedure: everything sent or posted to the window arrives here.
    // The base handles nothing and returns 0.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Returns TRUE when the window was disabled before the call, as the platform does.
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    // Shown (not SW_HIDE) and of non-zero size.
    BOOL IsWindowVisible() const;
    BOOL ShowWindow(int nCmdShow);

    // Gives the keyboard focus to this window; returns the window that had it.
    CWnd* SetFocus();
    static CWnd* GetFocus();

    // Sends WM_SIZE when the size changes; repaints when bRepaint is TRUE.
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(const RECT* rect, BOOL bRepaint = TRUE);
    void GetWindowRect(RECT* rect) const; // screen coordinates

    std::wstring GetWindowText() const;
    int GetDlgCtrlID() const;
    DWORD GetStyle() const;
    CWnd* GetParent() const;
    CWnd* GetDlgItem(int nID) const;

    // The update region, kept by the top-level window in its client coordinates: the next
    // paint redraws what it holds, the window and every visible control that meets it,
    // clipped to it. A rectangle is in this window's client coordinates; nullptr means the
    // whole window (for a control, its rectangle on the dialog). A change of a control's
    // state (enabled, shown, focus, check, place) invalidates that control's rectangle;
    // bErase asks for WM_ERASEBKGND first.
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL bErase = TRUE);
    // Takes the rectangle (nullptr: all of this window) out of the update region.
    void ValidateRect(const RECT* rect);
    // The bounding box of the update region within this window, in its client
    // coordinates; FALSE (and an empty rectangle) when nothing of it needs a paint.
    BOOL GetUpdateRect(RECT* rect, BOOL bErase = FALSE);

    BOOL SetForegroundWindow();

    // Starts (or restarts) the window timer nIDEvent: WM_TIMER every nElapse ms on the
    // model's clock, the first one nElapse ms from now. Callbacks are not supported
    // (lpfnTimer must be null); returns nIDEvent, 0 on failure.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);

    // A device context on the window surface (client coordinates). Release it with
    // ReleaseDC. nullptr when the window has no surface (not a top-level window).
    CDC* GetDC();
    int ReleaseDC(CDC* dc);

    // The framework's busy cursor (counted; shown while the count is above zero).
    void BeginWaitCursor();
    void EndWaitCursor();

protected:
    friend class WindowManager;
    friend class CDialog;
    friend void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& control);

    // Window state, valid while m_hWnd is set.
    struct State {
        int id = 0;
        DWORD style = 0;
        RECT rect{};
        bool shown = true;
        bool enabled = true;
        std::wstring text;
        CWnd* parent = nullptr;
        int check = BST_UNCHECKED;
        bool pressed = false; // a pointer press is held on it
        UpdateRegion update;  // top-level: what the next paint covers
        bool erase = false;   // top-level: the paint starts with WM_ERASEBKGND
    };
    CWnd* TopLevel();
    // This window's client rectangle `rect` on the top-level window (clipped to this
    // window), and the top-level window; the rectangle is empty when it lies outside.
    RECT OnTopLevel(const RECT& rect, CWnd** top);
    RECT ClientRect() const;
    State m_state;
};

// The framework's busy-cursor guard: shown for the guard's lifetime, restored however
// the scope ends.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
