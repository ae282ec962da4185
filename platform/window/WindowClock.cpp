/*
 * Hands out the process's clock: the installed one, not owned here, or else the steady one.
 */
#include "platform/window/WindowClock.h"

namespace {
SteadyWindowClock g_steadyClock;
IWindowClock* g_clock = nullptr;
} // namespace

std::chrono::milliseconds SteadyWindowClock::Now() const
{
    // Counts from an arbitrary epoch; only differences matter.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

IWindowClock& GetWindowClock()
{
    return g_clock ? *g_clock : g_steadyClock;
}

void SetWindowClock(IWindowClock* clock)
{
    g_clock = clock;
}
