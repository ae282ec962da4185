#pragma once
// A window host that plays a script, for tests of a modal run: input events, waits
// that step a manual clock (window timers fire as the time passes), and actions run
// between them (to look at the dialog mid-run). When the script is done it closes
// the window, so a run always ends. It records what the model presented and the
// busy cursor changes.
#include "platform/window/WindowClock.h"
#include "platform/window/WindowHost.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

class ScriptedHost final : public IWindowHost {
public:
    explicit ScriptedHost(ManualWindowClock& clock) : m_clock(clock) {}

    ScriptedHost& Then(const HostEvent& event);
    ScriptedHost& ThenWait(std::chrono::milliseconds duration);
    ScriptedHost& ThenRun(std::function<void()> action);
    // A press and a release at the same point.
    ScriptedHost& ThenClick(int x, int y);

    bool WaitEvent(HostEvent* event, std::optional<std::chrono::milliseconds> timeout) override;
    void Present(const SurfaceView& view) override;
    void SetBusyCursor(bool busy) override { m_busyChanges.push_back(busy); }

    int PresentCount() const { return m_nPresents; }
    int LastWidth() const { return m_nWidth; }
    int LastHeight() const { return m_nHeight; }
    // 0x00RRGGBB of the last presented surface; 0 outside it.
    std::uint32_t PixelAt(int x, int y) const;
    const std::vector<bool>& BusyChanges() const { return m_busyChanges; }

private:
    struct Step {
        enum class Kind { Event, Wait, Run } kind;
        HostEvent event;
        std::chrono::milliseconds wait{0};
        std::function<void()> action;
    };
    ManualWindowClock& m_clock;
    std::deque<Step> m_steps;
    int m_nPresents = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<std::uint32_t> m_pixels;
    std::vector<bool> m_busyChanges;
};
