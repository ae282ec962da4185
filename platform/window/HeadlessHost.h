#pragma once
// A window host with no window: the dialog runs, ticks and paints off-screen as it would
// on a display, and nothing is shown. SIGINT, SIGTERM and SIGHUP (each left at its default
// when the host opens) end the dialog in order, as closing a window would.
#include "platform/window/WindowHost.h"

class HeadlessHost : public IWindowHost {
public:
    HeadlessHost();
    ~HeadlessHost() override;
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    bool WaitEvent(HostEvent* event, std::optional<std::chrono::milliseconds> timeout) override;
    void Present(const SurfaceView& view) override;
    void SetBusyCursor(bool) override {}

    int Presents() const { return m_presents; }

private:
    bool m_signals = false;
    int m_presents = 0;
};
