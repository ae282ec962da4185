#pragma once
// The latest of gpsd's reports for one open device, kept apart from the
// connection so the rules on which reports count can be tested without a daemon:
// a fix and a sky view are used while they are younger than the caller's
// maximum age (measured from when gpsd sent them), a device gpsd reports
// deactivated has no fix, and with a device named only its reports count.
#include "platform/gpsdriver/GpsPosition.h"

#include <gps.h>

#include <chrono>
#include <string>
#include <string_view>

class GpsdReports {
public:
    using Clock = std::chrono::steady_clock;

    // `device`: the one receiver whose reports count; empty: every receiver.
    explicit GpsdReports(std::string device = {});

    // Takes in one report received at `now`: `data` as gps_read left it, with
    // `data.set` cleared before the read (libgps adds a report's set bits to
    // those of the reports before it, which would make every SKY report look
    // like a new fix), and `json` the report's text as gpsd sent it (libgps
    // does not decode a deactivation, {"class":"DEVICE",...,"activated":0}).
    void Absorb(const gps_data_t& data, std::string_view json, Clock::time_point now);
    // Drops everything: the reports of a lost connection say nothing about the present.
    void Forget();
    // Fills the record's data fields from the reports no older than maxAge at
    // `now`; with none, the validity word is 0.
    void Fill(GPS_POSITION& record, Clock::time_point now, std::chrono::milliseconds maxAge) const;

private:
    // Whether a report naming `path` belongs to the device this session follows.
    bool Follows(std::string_view path) const;
    void Deactivated(std::string_view path);

    std::string m_device;
    // Each part carries only its own validity flags.
    GPS_POSITION m_fix{};
    GPS_POSITION m_sky{};
    Clock::time_point m_fixTime{};
    Clock::time_point m_skyTime{};
    bool m_hasFix = false;
    bool m_hasSky = false;
    // The receivers the parts came from, to forget them when it is deactivated.
    std::string m_fixDevice;
    std::string m_skyDevice;
};
