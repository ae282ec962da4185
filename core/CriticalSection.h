#pragma once
// The framework's critical section: a lock one thread enters and leaves.
// TryLockFor lets a caller bound its wait where an indefinite one would
// freeze the user interface. The lower-case members make it a standard
// timed lockable, so std::lock_guard and std::unique_lock release it on
// every path out of a scope, an exception included.
//
// Built on a mutex and a condition variable rather than std::timed_mutex:
// libstdc++'s timed lock goes through pthread_mutex_clocklock, which
// ThreadSanitizer does not see, so every timed acquisition looked like an
// unlock of a free mutex.
#include <chrono>
#include <condition_variable>
#include <mutex>

class CCriticalSection {
public:
    void Lock()
    {
        std::unique_lock guard(m_mutex);
        m_released.wait(guard, [this] { return !m_bHeld; });
        m_bHeld = true;
    }

    void Unlock()
    {
        {
            std::lock_guard guard(m_mutex);
            m_bHeld = false;
        }
        m_released.notify_one();
    }

    bool TryLockFor(std::chrono::milliseconds wait)
    {
        std::unique_lock guard(m_mutex);
        if (!m_released.wait_for(guard, wait, [this] { return !m_bHeld; }))
            return false;
        m_bHeld = true;
        return true;
    }

    // The standard names of the same operations.
    void lock() { Lock(); }
    void unlock() { Unlock(); }
    bool try_lock() { return TryLockFor(std::chrono::milliseconds(0)); }
    template <class Rep, class Period>
    bool try_lock_for(const std::chrono::duration<Rep, Period>& wait)
    {
        return TryLockFor(std::chrono::ceil<std::chrono::milliseconds>(wait));
    }
    template <class Clock, class Duration>
    bool try_lock_until(const std::chrono::time_point<Clock, Duration>& deadline)
    {
        return try_lock_for(deadline - Clock::now());
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_bHeld = false;
};
