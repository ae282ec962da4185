#pragma once
// The model's process-wide window state: keyboard focus, foreground window, window
// timers, the posted-message queue and the busy cursor. One thread (the modal loop's)
// uses it. Tests read it to check what the dialog did.
#include "platform/window/WinTypes.h"

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

struct WindowTimer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    std::chrono::milliseconds period{0};
    std::chrono::milliseconds due{0}; // on the model's clock
};

struct QueuedMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class WindowManager {
public:
    // The current window system's manager (WindowSystem.h).
    static WindowManager& Instance();

    CWnd* Focus() const { return m_focus; }
    CWnd* Foreground() const { return m_foreground; }

    std::optional<WindowTimer> FindTimer(HWND hwnd, UINT_PTR id) const;
    const std::vector<WindowTimer>& Timers() const { return m_timers; }
    // When the first running timer is due; nullopt with none running.
    std::optional<std::chrono::milliseconds> NextTimerDue() const;

    bool IsBusyCursorShown() const { return m_nWaitCursor > 0; }
    // How often the busy cursor was turned on (0 -> shown) so far.
    int BusyCursorShowCount() const { return m_nBusyShows; }

    // What the dispatcher caught from a handler, as the framework's message box would
    // show it (also written to standard error); empty when nothing was caught.
    const std::wstring& LastReportedError() const { return m_lastError; }

    // Dispatches a message to its window's procedure, catching what a handler throws
    // (reported, as the framework does, and the loop goes on).
    LRESULT Dispatch(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam);

    // Internal to the model.
    void SetFocusWindow(CWnd* wnd) { m_focus = wnd; }
    void SetForegroundWindow(CWnd* wnd) { m_foreground = wnd; }
    void StartTimer(HWND hwnd, UINT_PTR id, std::chrono::milliseconds period);
    bool StopTimer(HWND hwnd, UINT_PTR id);
    void Post(const QueuedMessage& message) { m_queue.push_back(message); }
    std::optional<QueuedMessage> TakePosted();
    // Posts WM_TIMER for every timer that is due (at most one waiting for each) and
    // schedules its next due time; returns whether any was posted.
    bool PostDueTimers();
    void BeginWaitCursor();
    void EndWaitCursor();
    void Forget(CWnd* wnd);    // a window is destroyed: its timers, messages, focus go
    void Replace(CWnd* from, CWnd* to); // a control object took over a window
    void Report(const std::wstring& error);

private:
    CWnd* m_focus = nullptr;
    CWnd* m_foreground = nullptr;
    std::vector<WindowTimer> m_timers;
    std::deque<QueuedMessage> m_queue;
    int m_nWaitCursor = 0;
    int m_nBusyShows = 0;
    std::wstring m_lastError;
};
