#pragma once
// The framework's critical section: a lock one thread enters and leaves.
// TryEnterFor lets a caller bound its wait where an indefinite one would
// freeze the user interface.
#include <chrono>
#include <mutex>

class CCriticalSection {
public:
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    bool TryLockFor(std::chrono::milliseconds wait) { return m_mutex.try_lock_for(wait); }

private:
    std::timed_mutex m_mutex;
};
