/*
 * Keeps the timers, posted messages, focus, foreground window and busy cursor count that windows
 * share. PostDueTimers turns due timers into queued WM_TIMER messages, TakePosted hands the queue
 * out in order, and Dispatch runs a window's handler. Entries refer to windows by raw pointer, so
 * Forget or Replace must run before a window object goes away.
 */
#include "platform/window/WindowManager.h"

#include "core/TextFields.h"
#include "platform/window/CWnd.h"
#include "platform/window/WindowClock.h"
#include "platform/window/WindowHost.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <exception>
#include <iostream>

WindowManager& WindowManager::Instance()
{
    return CurrentWindowSystem().Manager();
}

std::optional<WindowTimer> WindowManager::FindTimer(HWND hwnd, UINT_PTR id) const
{
    for (const WindowTimer& timer : m_timers)
        if (timer.hwnd == hwnd && timer.id == id)
            return timer;
    return std::nullopt;
}

std::optional<std::chrono::milliseconds> WindowManager::NextTimerDue() const
{
    // The result is a time on the window clock, not a remaining wait, and may already have passed.
    std::optional<std::chrono::milliseconds> next;
    for (const WindowTimer& timer : m_timers)
        if (!next || timer.due < *next)
            next = timer.due;
    return next;
}

void WindowManager::StartTimer(HWND hwnd, UINT_PTR id, std::chrono::milliseconds period)
{
    // Stopping first keeps one entry per window and id, and makes the new period count from now.
    StopTimer(hwnd, id);
    m_timers.push_back({hwnd, id, period, GetWindowClock().Now() + period});
}

bool WindowManager::StopTimer(HWND hwnd, UINT_PTR id)
{
    auto it = std::find_if(m_timers.begin(), m_timers.end(),
                           [&](const WindowTimer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == m_timers.end())
        return false;
    m_timers.erase(it);
    // A tick of the stopped timer that is still queued must not arrive after a restart.
    std::erase_if(m_queue, [&](const QueuedMessage& m) {
        return m.hwnd == hwnd && m.message == WM_TIMER && m.wParam == id;
    });
    return true;
}

std::optional<QueuedMessage> WindowManager::TakePosted()
{
    if (m_queue.empty())
        return std::nullopt;
    QueuedMessage message = m_queue.front();
    m_queue.pop_front();
    return message;
}

bool WindowManager::PostDueTimers()
{
    const std::chrono::milliseconds now = GetWindowClock().Now();
    bool posted = false;
    // Ticks are only queued here, so no handler can start or stop a timer while the list is
    // walked.
    for (WindowTimer& timer : m_timers) {
        if (timer.due > now)
            continue;
        const HWND hwnd = timer.hwnd;
        // Like the platform, a timer has at most one tick waiting; a late loop gets one
        // tick, not a burst.
        bool waiting = std::any_of(m_queue.begin(), m_queue.end(), [&](const QueuedMessage& m) {
            return m.hwnd == hwnd && m.message == WM_TIMER && m.wParam == timer.id;
        });
        if (!waiting) {
            m_queue.push_back({hwnd, WM_TIMER, timer.id, 0});
            posted = true;
        }
        // Stepping from the due time keeps the rhythm without drift. With period 100 and due 1000,
        // a call at 1050 sets 1100; a call at 1250 finds 1100 already past and sets 1350.
        timer.due += timer.period;
        if (timer.due <= now)
            timer.due = now + timer.period;
    }
    return posted;
}

void WindowManager::BeginWaitCursor()
{
    // Calls nest: the host hears only of the first begin and the last end.
    if (m_nWaitCursor++ == 0) {
        ++m_nBusyShows;
        if (IWindowHost* host = GetWindowHost())
            host->SetBusyCursor(true);
    }
}

void WindowManager::EndWaitCursor()
{
    // An end without a begin is ignored, so the count never goes negative.
    if (m_nWaitCursor == 0)
        return;
    if (--m_nWaitCursor == 0) {
        if (IWindowHost* host = GetWindowHost())
            host->SetBusyCursor(false);
    }
}

void WindowManager::Forget(CWnd* wnd)
{
    std::erase_if(m_timers, [&](const WindowTimer& t) { return t.hwnd == wnd; });
    std::erase_if(m_queue, [&](const QueuedMessage& m) { return m.hwnd == wnd; });
    if (m_focus == wnd)
        m_focus = nullptr;
    if (m_foreground == wnd)
        m_foreground = nullptr;
}

void WindowManager::Replace(CWnd* from, CWnd* to)
{
    // Due times and queue order stay as they were; only the window they name changes.
    for (WindowTimer& t : m_timers)
        if (t.hwnd == from)
            t.hwnd = to;
    for (QueuedMessage& m : m_queue)
        if (m.hwnd == from)
            m.hwnd = to;
    if (m_focus == from)
        m_focus = to;
    if (m_foreground == from)
        m_foreground = to;
}

void WindowManager::Report(const std::wstring& error)
{
    m_lastError = error;
    std::cerr << "Kelvane: " << WideToBytes(error) << '\n';
}

LRESULT WindowManager::Dispatch(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A window without a handle gets no messages; the result is 0, as after an exception.
    if (!wnd || !wnd->m_hWnd)
        return 0;
    // The framework catches what a handler throws, shows it and keeps the program
    // running; guards in the handler (the busy cursor) have been unwound by then.
    try {
        return wnd->WindowProc(message, wParam, lParam);
    } catch (const std::exception& e) {
        Report(BytesToWide(e.what()));
    } catch (...) {
        Report(L"unknown exception");
    }
    return 0;
}
