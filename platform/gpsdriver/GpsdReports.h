#pragma once
// The latest of gpsd's reports for one open device, kept apart from the
// connection so the rules on which reports count can be tested without a daemon:
// a fix and a sky view are used while they are younger than the caller's
// maximum age (measured from when gpsd sent them), a device gpsd reports
// deactivated has no fix, and with a device named only its reports count.
#include "core/FixDetails.h"
#include "core/SatelliteInfo.h"
#include "platform/gpsdriver/GpsDriver.h"
#include "platform/gpsdriver/GpsPosition.h"

#include <gps.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Milliseconds since 1970 of one of gpsd's times (2026-12-24T22:06:29.000Z, UTC); nothing
// for any other text.
std::optional<std::int64_t> GpsdTimeMs(std::string_view text);

class GpsdReports {
public:
    using Clock = std::chrono::steady_clock;
    // The oldest report of a poll's answer that is taken: the dashboard's maximum age.
    static constexpr std::chrono::milliseconds POLL_MAX_AGE{3000};

    // `device`: the one receiver whose reports count; empty: every receiver.
    explicit GpsdReports(std::string device = {});

    // Takes in one report received at `now`: `data` as gps_read left it, with
    // `data.set` cleared before the read (libgps adds a report's set bits to
    // those of the reports before it, which would make every SKY report look
    // like a new fix), and `json` the report's text as gpsd sent it (libgps
    // does not decode a deactivation, {"class":"DEVICE",...,"activated":0}).
    void Absorb(const gps_data_t& data, std::string_view json, Clock::time_point now);
    // Takes in one line of gpsd's as it arrives at `now`. Position and sky reports are kept
    // as text, the newest of each device, and decoded by Settle: a reader wants only the
    // newest, and decoding is most of a client's cost at 10 Hz. Every other report (device
    // list, activation and deactivation, watch) is decoded at once, after what was kept.
    // gpsd's answer to a poll (?POLL;) carries its newest position and sky of each device:
    // each is taken as if it had arrived when gpsd's own times say it was sent (the POLL's
    // "time" less the report's; a sky without one as old as its device's position), and
    // only where no report of its kind has come and it was at most POLL_MAX_AGE old; one
    // without such a time is left out, so an old fix is never taken for a fresh one.
    // Whether the line answers a watch: a device list, the watch, a device, a poll, a
    // position or a sky report (a greeting alone does not).
    bool Receive(std::string_view line, Clock::time_point now);
    // Decodes what Receive kept, in the order it arrived, each at its own arrival time, so
    // the queries below see what they would have seen had every report been decoded on
    // arrival. They see only what is decoded: settle first.
    void Settle();
    // Drops everything: the reports of a lost connection say nothing about the present.
    void Forget();
    // Fills the record's data fields from the reports no older than maxAge at
    // `now`; with none, the validity word is 0.
    void Fill(GPS_POSITION& record, Clock::time_point now, std::chrono::milliseconds maxAge) const;
    // The newest sky report's satellites (see GpsdSkySatellites), or none when
    // it is older than maxAge at `now` or its receiver was deactivated.
    std::vector<SatelliteInfo> Satellites(Clock::time_point now, std::chrono::milliseconds maxAge) const;
    // The newest position report's details and the newest sky report's dilutions, each
    // left unknown when older than maxAge at `now` or its receiver was deactivated.
    FixDetails Details(Clock::time_point now, std::chrono::milliseconds maxAge) const;
    // The receivers, fix, report and sky ages of GpsSourceState at `now`
    // (reachable, reachableForMs and where are the connection's to fill).
    void Ages(GpsSourceState& state, Clock::time_point now) const;

private:
    struct Held {
        std::string json;
        Clock::time_point at{};
        // A position report with a fix that this one replaced unread: its time still
        // counts as the last fix's.
        bool liveBefore = false;
        Clock::time_point liveBeforeAt{};
        std::string device;
        bool sky = false;
        bool live = false; // a position report of mode 2 or 3
    };
    void Decode(std::string_view json, Clock::time_point now);
    // Keeps a position or sky report, received at `at`, in place of the device's last.
    void Hold(std::string_view json, bool sky, Clock::time_point at);
    // Whether a position (or sky) report of the device has come on this connection.
    bool HasReport(std::string_view device, bool sky) const;
    void TakePoll(std::string_view json, Clock::time_point now);

    // Whether a report naming `path` belongs to the device this session follows.
    bool Follows(std::string_view path) const;
    void Deactivated(std::string_view path);

    std::string m_device;
    // Each part carries only its own validity flags.
    GPS_POSITION m_fix{};
    GPS_POSITION m_sky{};
    FixDetails m_fixDetails;
    FixDetails m_skyDetails;
    Clock::time_point m_fixTime{};
    Clock::time_point m_skyTime{};
    bool m_hasFix = false;
    bool m_hasSky = false;
    // Every satellite of the newest sky report.
    std::vector<SatelliteInfo> m_satellites;
    // The last position report with a fix (mode 2 or 3).
    Clock::time_point m_liveFixTime{};
    bool m_hasLiveFix = false;
    // The receivers gpsd reports active; unknown until its first device list.
    std::set<std::string, std::less<>> m_activeDevices;
    bool m_devicesKnown = false;
    // The receivers the parts came from, to forget them when it is deactivated.
    std::string m_fixDevice;
    std::string m_skyDevice;
    // Reports received and not decoded yet, oldest first; at most one position and one
    // sky report of each device.
    std::vector<Held> m_held;
    // libgps's decoding state (large: skyview and device lists), made on first use.
    std::unique_ptr<gps_data_t> m_data;
    std::string m_text; // a report's text, as libgps decodes in place
};
