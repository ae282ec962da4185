#include "platform/gpsdriver/GpsdReports.h"

#include "platform/gpsdriver/GpsdRecord.h"
#include "platform/gpsdriver/GpsdSatellites.h"

#include <algorithm>
#include <cstring>
#include <optional>

GpsdReports::GpsdReports(std::string device) : m_device(std::move(device)) {}

namespace {

// The position report's part of `from`: everything but the dilutions.
void TakeFixPart(const FixDetails& from, FixDetails& to)
{
    FixDetails part = from;
    part.hdop = to.hdop;
    part.vdop = to.vdop;
    part.pdop = to.pdop;
    part.xdop = to.xdop;
    part.ydop = to.ydop;
    part.tdop = to.tdop;
    part.gdop = to.gdop;
    to = part;
}

// The text of a string member of one of gpsd's JSON reports ("path":"/dev/ttyS0"),
// or nothing; `key` is the member's name with its quotes, colon and opening quote
// ("path":"). gpsd writes its reports in one fixed form, without spaces.
std::optional<std::string_view> StringMember(std::string_view json, std::string_view key)
{
    const std::size_t start = json.find(key);
    if (start == std::string_view::npos)
        return std::nullopt;
    const std::size_t from = start + key.size();
    const std::size_t end = json.find('"', from);
    if (end == std::string_view::npos)
        return std::nullopt;
    return json.substr(from, end - from);
}

// {"class":"DEVICE","path":"/dev/ttyUSB0","activated":0}: gpsd closed the receiver.
bool IsDeactivation(std::string_view json)
{
    if (json.find("\"class\":\"DEVICE\"") == std::string_view::npos)
        return false;
    const std::size_t at = json.find("\"activated\":0");
    if (at == std::string_view::npos)
        return false;
    const std::size_t next = at + std::string_view("\"activated\":0").size();
    return next >= json.size() || json[next] == ',' || json[next] == '}';
}

// The report's class: what follows {"class":" up to its closing quote.
std::string_view ClassOf(std::string_view json)
{
    constexpr std::string_view KEY = "{\"class\":\"";
    if (json.substr(0, KEY.size()) != KEY)
        return {};
    const std::size_t end = json.find('"', KEY.size());
    return end == std::string_view::npos ? std::string_view{} : json.substr(KEY.size(), end - KEY.size());
}

// Whether a position report has a fix: "mode":2 or "mode":3.
bool HasLiveMode(std::string_view json)
{
    constexpr std::string_view KEY = "\"mode\":";
    const std::size_t at = json.find(KEY);
    if (at == std::string_view::npos || at + KEY.size() >= json.size())
        return false;
    const char mode = json[at + KEY.size()];
    const std::size_t next = at + KEY.size() + 1;
    return (mode == '2' || mode == '3') && (next >= json.size() || json[next] == ',' || json[next] == '}');
}

} // namespace

bool GpsdReports::Receive(std::string_view line, Clock::time_point now)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    const std::string_view kind = ClassOf(line);
    const bool sky = kind == "SKY";
    if (sky || kind == "TPV") {
        const std::string_view device = StringMember(line, R"("device":")").value_or("");
        const bool live = !sky && HasLiveMode(line);
        auto same = std::find_if(m_held.begin(), m_held.end(),
                                 [&](const Held& h) { return h.sky == sky && h.device == device; });
        if (same == m_held.end()) {
            Held& added = m_held.emplace_back();
            added.device.assign(device);
            added.sky = sky;
            same = m_held.end() - 1;
        } else {
            // A fix this report replaces unread still counts as the last fix.
            if (live) {
                same->liveBefore = false;
            } else if (same->live) {
                same->liveBefore = true;
                same->liveBeforeAt = same->at;
            }
            // Kept in the order of arrival: the replaced one's place moves to the end. The
            // text is written over the one before, in the buffer it already has.
            std::rotate(same, same + 1, m_held.end());
            same = m_held.end() - 1;
        }
        same->json.assign(line);
        same->at = now;
        same->live = live;
        return true;
    }
    Settle();
    Decode(line, now);
    return kind == "DEVICES" || kind == "WATCH" || kind == "DEVICE";
}

void GpsdReports::Settle()
{
    for (const Held& held : m_held) {
        if (held.liveBefore && Follows(held.device)) {
            m_liveFixTime = held.liveBeforeAt;
            m_hasLiveFix = true;
            m_fixDevice = held.device;
        }
        Decode(held.json, held.at);
    }
    m_held.clear();
}

void GpsdReports::Decode(std::string_view json, Clock::time_point now)
{
    if (!m_data) {
        m_data = std::make_unique<gps_data_t>();
        std::memset(m_data.get(), 0, sizeof *m_data);
    }
    m_text.assign(json);
    // Each report states its own set bits only (see Absorb).
    m_data->set = 0;
    if (gps_unpack(m_text.data(), m_data.get()) != 0)
        return;
    Absorb(*m_data, json, now);
}

bool GpsdReports::Follows(std::string_view path) const
{
    // A report without a device path (an old gpsd) is taken as this device's.
    return m_device.empty() || path.empty() || path == m_device;
}

void GpsdReports::Deactivated(std::string_view path)
{
    if (path.empty())
        m_activeDevices.clear();
    else if (auto it = m_activeDevices.find(path); it != m_activeDevices.end())
        m_activeDevices.erase(it);
    // Without a path every receiver's parts go; with one, those it sent.
    if (m_hasFix && (path.empty() || m_fixDevice.empty() || path == m_fixDevice))
        m_hasFix = false;
    if (m_hasSky && (path.empty() || m_skyDevice.empty() || path == m_skyDevice))
        m_hasSky = false;
    if (m_hasLiveFix && (path.empty() || m_fixDevice.empty() || path == m_fixDevice))
        m_hasLiveFix = false;
}

void GpsdReports::Absorb(const gps_data_t& data, std::string_view json, Clock::time_point now)
{
    if (IsDeactivation(json)) {
        const std::string_view path = StringMember(json, R"("path":")").value_or("");
        if (Follows(path))
            Deactivated(path);
        return;
    }
    if ((data.set & DEVICELIST_SET) != 0) {
        // The whole list: what was active before and is not listed has gone.
        m_activeDevices.clear();
        const int listed = std::clamp(data.devices.ndevices, 0, MAXUSERDEVS);
        for (int i = 0; i < listed; ++i)
            m_activeDevices.emplace(data.devices.list[i].path);
        m_devicesKnown = true;
        return;
    }
    if (!Follows(data.dev.path))
        return;
    // A receiver gpsd announces, or one whose reports arrive, is active.
    if (m_devicesKnown && data.dev.path[0] != '\0'
        && (data.set & (DEVICE_SET | MODE_SET | SATELLITE_SET)) != 0)
        m_activeDevices.emplace(data.dev.path);
    // Every TPV report states the mode; SKY reports set the satellites.
    if ((data.set & MODE_SET) != 0) {
        ApplyGpsdFix(data.fix, data.set, m_fix);
        ApplyGpsdFixDetails(data.fix, data.set, m_fixDetails);
        m_fixTime = now;
        m_hasFix = true;
        m_fixDevice = data.dev.path;
        if (data.fix.mode >= MODE_2D) {
            m_liveFixTime = now;
            m_hasLiveFix = true;
        }
    }
    if ((data.set & SATELLITE_SET) != 0) {
        ApplyGpsdSky(data, m_sky);
        ApplyGpsdSkyDetails(data.dop, m_skyDetails);
        m_satellites = GpsdSkySatellites(data);
        m_skyTime = now;
        m_hasSky = true;
        m_skyDevice = data.dev.path;
    }
}

void GpsdReports::Forget()
{
    m_held.clear();
    m_hasFix = false;
    m_hasSky = false;
    m_hasLiveFix = false;
    m_satellites.clear();
    m_activeDevices.clear();
    m_devicesKnown = false;
}

std::vector<SatelliteInfo> GpsdReports::Satellites(Clock::time_point now, std::chrono::milliseconds maxAge) const
{
    if (!m_hasSky || now - m_skyTime > maxAge)
        return {};
    return m_satellites;
}

FixDetails GpsdReports::Details(Clock::time_point now, std::chrono::milliseconds maxAge) const
{
    FixDetails details;
    if (m_hasFix && now - m_fixTime <= maxAge)
        TakeFixPart(m_fixDetails, details);
    if (m_hasSky && now - m_skyTime <= maxAge) {
        details.hdop = m_skyDetails.hdop;
        details.vdop = m_skyDetails.vdop;
        details.pdop = m_skyDetails.pdop;
        details.xdop = m_skyDetails.xdop;
        details.ydop = m_skyDetails.ydop;
        details.tdop = m_skyDetails.tdop;
        details.gdop = m_skyDetails.gdop;
    }
    return details;
}

void GpsdReports::Ages(GpsSourceState& state, Clock::time_point now) const
{
    const auto age = [&](bool has, Clock::time_point at) -> std::int64_t {
        if (!has)
            return -1;
        return std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(now - at).count());
    };
    state.fixAgeMs = age(m_hasLiveFix, m_liveFixTime);
    state.reportAgeMs = age(m_hasFix, m_fixTime);
    state.skyAgeMs = age(m_hasSky, m_skyTime);
    state.receivers = -1;
    if (m_devicesKnown) {
        int count = 0;
        for (const std::string& path : m_activeDevices)
            count += Follows(path) ? 1 : 0;
        state.receivers = count;
    }
}

void GpsdReports::Fill(GPS_POSITION& record, Clock::time_point now, std::chrono::milliseconds maxAge) const
{
    record.dwValidFields = 0;
    if (m_hasFix && (m_fix.dwValidFields != 0 || m_fix.FixQuality != GPS_FIX_QUALITY_UNKNOWN)
        && now - m_fixTime <= maxAge) {
        record.dwValidFields |= m_fix.dwValidFields & GPSD_FIX_FIELDS;
        record.stUTCTime = m_fix.stUTCTime;
        record.dblLatitude = m_fix.dblLatitude;
        record.dblLongitude = m_fix.dblLongitude;
        record.flSpeed = m_fix.flSpeed;
        record.flHeading = m_fix.flHeading;
        record.dblMagneticVariation = m_fix.dblMagneticVariation;
        record.flAltitudeWRTSeaLevel = m_fix.flAltitudeWRTSeaLevel;
        record.flAltitudeWRTEllipsoid = m_fix.flAltitudeWRTEllipsoid;
        record.FixQuality = m_fix.FixQuality;
        record.FixType = m_fix.FixType;
    }
    if (m_hasSky && m_sky.dwValidFields != 0 && now - m_skyTime <= maxAge) {
        record.dwValidFields |= m_sky.dwValidFields & GPSD_SKY_FIELDS;
        record.flPositionDilutionOfPrecision = m_sky.flPositionDilutionOfPrecision;
        record.flHorizontalDilutionOfPrecision = m_sky.flHorizontalDilutionOfPrecision;
        record.flVerticalDilutionOfPrecision = m_sky.flVerticalDilutionOfPrecision;
        record.dwSatelliteCount = m_sky.dwSatelliteCount;
        record.dwSatellitesInView = m_sky.dwSatellitesInView;
        std::memcpy(record.rgdwSatellitesUsedPRNs, m_sky.rgdwSatellitesUsedPRNs, sizeof record.rgdwSatellitesUsedPRNs);
        std::memcpy(record.rgdwSatellitesInViewPRNs, m_sky.rgdwSatellitesInViewPRNs,
                    sizeof record.rgdwSatellitesInViewPRNs);
        std::memcpy(record.rgdwSatellitesInViewElevation, m_sky.rgdwSatellitesInViewElevation,
                    sizeof record.rgdwSatellitesInViewElevation);
        std::memcpy(record.rgdwSatellitesInViewAzimuth, m_sky.rgdwSatellitesInViewAzimuth,
                    sizeof record.rgdwSatellitesInViewAzimuth);
        std::memcpy(record.rgdwSatellitesInViewSignalToNoiseRatio, m_sky.rgdwSatellitesInViewSignalToNoiseRatio,
                    sizeof record.rgdwSatellitesInViewSignalToNoiseRatio);
    }
}
