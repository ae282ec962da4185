#pragma once
// Waiting in tests for something another thread or process brings about: the
// condition is asked every 20 ms until it holds or the limit has passed.
#include <chrono>
#include <functional>
#include <thread>

inline bool Eventually(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}
