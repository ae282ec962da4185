#pragma once
// One open device's connection to gpsd, kept up by a background thread.
#include "platform/gpsdriver/GpsPosition.h"
#include "platform/gpsdriver/GpsdBackend.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

class GpsdSession {
public:
    // Starts the connection thread; throws std::system_error when it cannot start.
    explicit GpsdSession(GpsdAddress address);
    // Stops the thread (as Stop).
    ~GpsdSession();
    GpsdSession(const GpsdSession&) = delete;
    GpsdSession& operator=(const GpsdSession&) = delete;

    // Fills the record's data fields from the latest reports of a device that is
    // still active, each left out when gpsd sent it more than maxAge ago.
    void Snapshot(GPS_POSITION& record, std::chrono::milliseconds maxAge) const;
    bool IsConnected() const;

    // Asks the thread to end and waits for it. The thread sleeps in poll() on the
    // gpsd socket (or, between attempts, on nothing but the wake-up descriptor), and
    // the request wakes it at once, except inside a connect to gpsd: a connect to an
    // unresponsive remote host can take the system's TCP timeout, so after STOP_WAIT
    // the thread is left to finish by itself (it owns what it uses).
    void Stop();

    static constexpr std::chrono::milliseconds RECONNECT_DELAY{250};
    static constexpr std::chrono::milliseconds STOP_WAIT{2000};

private:
    struct State;
    static void Run(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};
