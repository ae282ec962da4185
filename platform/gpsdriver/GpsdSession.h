#pragma once
// One open device's connection to gpsd, kept up by a background thread.
#include "platform/gpsdriver/GpsPosition.h"
#include "platform/gpsdriver/GpsdBackend.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class GpsdSession {
public:
    // Starts the connection thread; throws std::system_error when it cannot start.
    // `resolver` turns the host into the numeric addresses tried in turn.
    explicit GpsdSession(GpsdAddress address, GpsdResolver resolver = ResolveGpsdHost);
    // Stops the thread (as Stop).
    ~GpsdSession();
    GpsdSession(const GpsdSession&) = delete;
    GpsdSession& operator=(const GpsdSession&) = delete;

    // Fills the record's data fields from the latest reports of a device that is
    // still active, each left out when gpsd sent it more than maxAge ago.
    void Snapshot(GPS_POSITION& record, std::chrono::milliseconds maxAge) const;
    // Every satellite of the newest sky report younger than maxAge.
    std::vector<SatelliteInfo> Satellites(std::chrono::milliseconds maxAge) const;
    // The newest reports' details (see GpsdReports::Details).
    FixDetails Details(std::chrono::milliseconds maxAge) const;
    GpsSourceState SourceState() const;
    // Whether gpsd is reachable: a report has arrived on the current connection.
    bool IsConnected() const;

    // Asks the thread to end and waits for it. The thread sleeps in poll() on the
    // gpsd socket and the wake-up descriptor (between attempts on the descriptor
    // alone), and the request wakes it at once, except inside a
    // name lookup: after STOP_WAIT the thread is left to finish by itself (it
    // owns what it uses).
    void Stop();

    // Between connection attempts, and between lookups of a name that did not resolve.
    static constexpr std::chrono::milliseconds RECONNECT_DELAY{250};
    static constexpr std::chrono::milliseconds RESOLVE_RETRY_DELAY{2000};
    // A connection that has not been accepted, or on which no report has arrived,
    // by then is given up (gpsd greets a client at once); the next attempt
    // follows after RECONNECT_DELAY.
    static constexpr std::chrono::milliseconds FIRST_REPORT_WAIT{5000};
    static constexpr std::chrono::milliseconds STOP_WAIT{2000};
    // Once gpsd has answered, the queries read its reports from the socket, and the thread
    // reads them only when this many bytes wait unread (a second and a half of 10 Hz reports
    // of a large sky; far below what the socket holds): a report wakes no thread at the
    // rates gpsd sends them. Each report is aged from its arrival (the kernel's receive
    // time), not from its read.
    static constexpr std::size_t READ_LOW_WATER = 32768;

private:
    struct State;
    static void Run(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};
