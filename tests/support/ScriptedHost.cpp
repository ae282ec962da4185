/*
 * Queues scripted steps and plays them from the front each time WaitEvent is called. An event step
 * is handed over, a wait step moves the manual clock, and a run step calls test code and returns
 * no event. Presented frames are copied, so pixels can be checked after the view is gone.
 */
#include "tests/support/ScriptedHost.h"

#include <utility>

ScriptedHost& ScriptedHost::Then(const HostEvent& event)
{
    m_steps.push_back({Step::Kind::Event, event, {}, {}});
    return *this;
}

ScriptedHost& ScriptedHost::ThenWait(std::chrono::milliseconds duration)
{
    m_steps.push_back({Step::Kind::Wait, {}, duration, {}});
    return *this;
}

ScriptedHost& ScriptedHost::ThenRun(std::function<void()> action)
{
    m_steps.push_back({Step::Kind::Run, {}, {}, std::move(action)});
    return *this;
}

ScriptedHost& ScriptedHost::ThenClick(int x, int y)
{
    return Then(HostEvent::PointerDown(x, y)).Then(HostEvent::PointerUp(x, y));
}

bool ScriptedHost::WaitEvent(HostEvent* event, std::optional<std::chrono::milliseconds> timeout)
{
    while (!m_steps.empty()) {
        Step& step = m_steps.front();
        switch (step.kind) {
        case Step::Kind::Event:
            *event = step.event;
            m_steps.pop_front();
            return true;
        case Step::Kind::Run: {
            auto action = std::move(step.action);
            // Popped before the call, so an action that queues more steps or re-enters WaitEvent
            // finds the script already past this one.
            m_steps.pop_front();
            if (action)
                action();
            // The action may have started timers or ended the dialog: let the model look
            // again before any time passes.
            return false;
        }
        case Step::Kind::Wait:
            // Time passes up to the model's timeout, so its timers fire on the way.
            if (timeout && *timeout <= step.wait) {
                // With a 30 ms timeout and a 100 ms wait, the clock moves 30 and 70 stays queued.
                // An equal timeout uses the step up but still returns false, so timers due then
                // come before the next step.
                m_clock.Advance(*timeout);
                step.wait -= *timeout;
                if (step.wait.count() == 0)
                    m_steps.pop_front();
                return false;
            }
            m_clock.Advance(step.wait);
            m_steps.pop_front();
            break;
        }
    }
    *event = HostEvent::CloseWindow();
    // Nothing is consumed here, so further calls on an empty script close again.
    return true;
}

void ScriptedHost::Present(const SurfaceView& view)
{
    ++m_nPresents;
    m_nWidth = view.width;
    m_nHeight = view.height;
    // Rows are packed to the width without stride padding, matching how PixelAt indexes.
    m_pixels.assign(static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height), 0);
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x)
            m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(view.width) + static_cast<std::size_t>(x)] =
                view.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(view.stride) + static_cast<std::size_t>(x)];
}

std::uint32_t ScriptedHost::PixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return 0;
    return m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_nWidth) + static_cast<std::size_t>(x)];
}
