#pragma once
// The clock the window timers run on. Production uses the steady clock; tests install
// a manual clock and step it, so a tick comes exactly when the test says.
#include <chrono>

class IWindowClock {
public:
    virtual ~IWindowClock() = default;
    virtual std::chrono::milliseconds Now() const = 0;
};

class SteadyWindowClock final : public IWindowClock {
public:
    std::chrono::milliseconds Now() const override;
};

class ManualWindowClock final : public IWindowClock {
public:
    std::chrono::milliseconds Now() const override { return m_now; }
    void Advance(std::chrono::milliseconds by) { m_now += by; }

private:
    std::chrono::milliseconds m_now{0};
};

// The clock of this process (the steady clock unless one was installed). The caller
// keeps an installed clock alive while windows use it; nullptr restores the steady one.
IWindowClock& GetWindowClock();
void SetWindowClock(IWindowClock* clock);
