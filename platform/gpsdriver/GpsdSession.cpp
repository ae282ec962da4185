#include "platform/gpsdriver/GpsdSession.h"

#include "platform/gpsdriver/GpsdRecord.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>

struct CGpsdSession::State {
    explicit State(GpsdAddress a) : address(std::move(a)) {}

    const GpsdAddress address;

    mutable std::mutex mutex;
    std::condition_variable wake; // stop requested
    std::condition_variable done; // thread finished
    bool stopRequested = false;
    bool finished = false;
    bool connected = false;

    // The latest reports; each part carries only its own validity flags.
    GPS_POSITION fixPart{};
    GPS_POSITION skyPart{};
    std::chrono::steady_clock::time_point fixTime{};
    std::chrono::steady_clock::time_point skyTime{};

    // Waits up to `delay`; true when a stop was requested meanwhile.
    bool WaitForStop(std::chrono::milliseconds delay)
    {
        std::unique_lock lock(mutex);
        return wake.wait_for(lock, delay, [this] { return stopRequested; });
    }

    bool StopRequested() const
    {
        std::lock_guard lock(mutex);
        return stopRequested;
    }

    void SetConnected(bool up)
    {
        std::lock_guard lock(mutex);
        connected = up;
        if (!up) {
            // Reports of a lost connection say nothing about the present.
            fixPart = {};
            skyPart = {};
        }
    }

    void Absorb(const gps_data_t& data)
    {
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard lock(mutex);
        // Every TPV report states the mode; SKY reports set the satellites.
        if ((data.set & MODE_SET) != 0) {
            ApplyGpsdFix(data.fix, data.set, fixPart);
            fixTime = now;
        }
        if ((data.set & SATELLITE_SET) != 0) {
            ApplyGpsdSky(data, skyPart);
            skyTime = now;
        }
    }
};

CGpsdSession::CGpsdSession(GpsdAddress address)
    : m_state(std::make_shared<State>(std::move(address)))
{
    m_thread = std::thread(&CGpsdSession::Run, m_state);
}

CGpsdSession::~CGpsdSession() { Stop(); }

void CGpsdSession::Stop()
{
    if (!m_thread.joinable())
        return;
    bool finished;
    {
        std::unique_lock lock(m_state->mutex);
        m_state->stopRequested = true;
        m_state->wake.notify_all();
        finished = m_state->done.wait_for(lock, STOP_WAIT, [this] { return m_state->finished; });
    }
    if (finished)
        m_thread.join();
    else
        m_thread.detach();
}

bool CGpsdSession::IsConnected() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->connected;
}

void CGpsdSession::Snapshot(GPS_POSITION& record, std::chrono::milliseconds maxAge) const
{
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(m_state->mutex);
    const State& s = *m_state;
    record.dwValidFields = 0;
    if (s.connected && (s.fixPart.dwValidFields != 0 || s.fixPart.FixQuality != GPS_FIX_QUALITY_UNKNOWN)
        && now - s.fixTime <= maxAge) {
        record.dwValidFields |= s.fixPart.dwValidFields & GPSD_FIX_FIELDS;
        record.stUTCTime = s.fixPart.stUTCTime;
        record.dblLatitude = s.fixPart.dblLatitude;
        record.dblLongitude = s.fixPart.dblLongitude;
        record.flSpeed = s.fixPart.flSpeed;
        record.flHeading = s.fixPart.flHeading;
        record.dblMagneticVariation = s.fixPart.dblMagneticVariation;
        record.flAltitudeWRTSeaLevel = s.fixPart.flAltitudeWRTSeaLevel;
        record.flAltitudeWRTEllipsoid = s.fixPart.flAltitudeWRTEllipsoid;
        record.FixQuality = s.fixPart.FixQuality;
        record.FixType = s.fixPart.FixType;
    }
    if (s.connected && s.skyPart.dwValidFields != 0 && now - s.skyTime <= maxAge) {
        record.dwValidFields |= s.skyPart.dwValidFields & GPSD_SKY_FIELDS;
        record.flPositionDilutionOfPrecision = s.skyPart.flPositionDilutionOfPrecision;
        record.flHorizontalDilutionOfPrecision = s.skyPart.flHorizontalDilutionOfPrecision;
        record.flVerticalDilutionOfPrecision = s.skyPart.flVerticalDilutionOfPrecision;
        record.dwSatelliteCount = s.skyPart.dwSatelliteCount;
        record.dwSatellitesInView = s.skyPart.dwSatellitesInView;
        std::memcpy(record.rgdwSatellitesUsedPRNs, s.skyPart.rgdwSatellitesUsedPRNs, sizeof record.rgdwSatellitesUsedPRNs);
        std::memcpy(record.rgdwSatellitesInViewPRNs, s.skyPart.rgdwSatellitesInViewPRNs, sizeof record.rgdwSatellitesInViewPRNs);
        std::memcpy(record.rgdwSatellitesInViewElevation, s.skyPart.rgdwSatellitesInViewElevation,
                    sizeof record.rgdwSatellitesInViewElevation);
        std::memcpy(record.rgdwSatellitesInViewAzimuth, s.skyPart.rgdwSatellitesInViewAzimuth,
                    sizeof record.rgdwSatellitesInViewAzimuth);
        std::memcpy(record.rgdwSatellitesInViewSignalToNoiseRatio, s.skyPart.rgdwSatellitesInViewSignalToNoiseRatio,
                    sizeof record.rgdwSatellitesInViewSignalToNoiseRatio);
    }
}

void CGpsdSession::Run(std::shared_ptr<State> state)
{
    const auto pollMicros = static_cast<int>(std::chrono::microseconds(POLL_INTERVAL).count());
    while (!state->StopRequested()) {
        // gps_data_t is large (skyview and device lists); keep it off the thread's stack.
        auto data = std::make_unique<gps_data_t>();
        std::memset(data.get(), 0, sizeof *data);
        if (gps_open(state->address.host.c_str(), state->address.port.c_str(), data.get()) != 0) {
            state->WaitForStop(RECONNECT_DELAY);
            continue;
        }
        if (gps_stream(data.get(), WATCH_ENABLE | WATCH_JSON, nullptr) == 0) {
            state->SetConnected(true);
            while (!state->StopRequested()) {
                errno = 0;
                if (!gps_waiting(data.get(), pollMicros)) {
                    // A timeout leaves errno alone; a failed wait would fail at once
                    // every time round, so treat it as a lost connection.
                    if (errno != 0 && errno != EINTR)
                        break;
                    continue;
                }
                // -1: gpsd closed the connection (stopped or restarting) or the socket failed.
                if (gps_read(data.get(), nullptr, 0) == -1)
                    break;
                state->Absorb(*data);
            }
            state->SetConnected(false);
        }
        gps_close(data.get());
        if (!state->StopRequested())
            state->WaitForStop(RECONNECT_DELAY);
    }
    std::lock_guard lock(state->mutex);
    state->finished = true;
    state->done.notify_all();
}
