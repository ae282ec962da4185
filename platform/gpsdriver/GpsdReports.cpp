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

// The objects of the array member `key` ("tpv":[) of a report, each as its text; none
// when the member is missing or its array does not end. Strings are skipped whole, so a
// brace inside one is no object's end.
std::vector<std::string_view> ArrayObjects(std::string_view json, std::string_view key)
{
    std::vector<std::string_view> objects;
    const std::size_t at = json.find(key);
    if (at == std::string_view::npos)
        return objects;
    int depth = 0;
    bool inString = false;
    std::size_t start = 0;
    for (std::size_t i = at + key.size(); i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{') {
            if (depth++ == 0)
                start = i;
        } else if (c == '}') {
            if (depth == 0)
                break;
            if (--depth == 0)
                objects.push_back(json.substr(start, i - start + 1));
        } else if (c == ']' && depth == 0) {
            return objects;
        }
    }
    return {}; // no end of the array: not one of gpsd's
}

} // namespace

std::optional<std::int64_t> GpsdTimeMs(std::string_view text)
{
    // 2026-12-24T22:06:29.000Z: fixed places, the fraction optional and of any length.
    const auto digits = [&](std::size_t from, std::size_t count) -> std::optional<int> {
        if (from + count > text.size())
            return std::nullopt;
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':'
        || text[16] != ':' || text.back() != 'Z')
        return std::nullopt;
    const auto year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    const auto hour = digits(11, 2), minute = digits(14, 2), second = digits(17, 2);
    if (!year || !month || !day || !hour || !minute || !second || *month < 1 || *month > 12 || *day < 1
        || *hour > 23 || *minute > 59 || *second > 60)
        return std::nullopt;
    static constexpr int DAYS_IN_MONTH[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
    if (*day > DAYS_IN_MONTH[*month - 1] || (*month == 2 && *day == 29 && !leap))
        return std::nullopt;
    std::int64_t millis = 0;
    std::size_t end = 19;
    if (text[end] == '.') {
        int scale = 100;
        for (++end; end < text.size() - 1; ++end) {
            if (text[end] < '0' || text[end] > '9')
                return std::nullopt;
            millis += (text[end] - '0') * scale;
            scale /= 10;
        }
    }
    if (end != text.size() - 1)
        return std::nullopt;
    // Days from 1970-01-01 to the civil date (Howard Hinnant's days_from_civil).
    const int y = *year - (*month <= 2 ? 1 : 0);
    const int era = y / 400;
    const int yoe = y - era * 400;
    const int mp = (*month + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + *day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
    return ((days * 24 + *hour) * 60 + *minute) * 60000 + std::int64_t{*second} * 1000 + millis;
}

bool GpsdReports::Receive(std::string_view line, Clock::time_point now)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    const std::string_view kind = ClassOf(line);
    const bool sky = kind == "SKY";
    if (sky || kind == "TPV") {
        Hold(line, sky, now);
        return true;
    }
    if (kind == "POLL") {
        TakePoll(line, now);
        return true;
    }
    Settle();
    Decode(line, now);
    return kind == "DEVICES" || kind == "WATCH" || kind == "DEVICE";
}

void GpsdReports::Hold(std::string_view json, bool sky, Clock::time_point at)
{
    const std::string_view device = StringMember(json, R"("device":")").value_or("");
    const bool live = !sky && HasLiveMode(json);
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
    same->json.assign(json);
    same->at = at;
    same->live = live;
}

bool GpsdReports::HasReport(std::string_view device, bool sky) const
{
    if (std::any_of(m_held.begin(), m_held.end(), [&](const Held& h) { return h.sky == sky && h.device == device; }))
        return true;
    // What was decoded is the followed device's (or the one receiver's) alone.
    return sky ? m_hasSky : m_hasFix;
}

void GpsdReports::TakePoll(std::string_view json, Clock::time_point now)
{
    // The POLL's own time comes before its arrays.
    const std::size_t arrays = json.find('[');
    const auto polled = GpsdTimeMs(StringMember(json.substr(0, arrays), R"("time":")").value_or(""));
    if (!polled)
        return;
    // How old a report was when gpsd answered, by gpsd's times; nothing when it has no
    // time or one that does not fit.
    const auto ageOf = [&](std::string_view report) -> std::optional<std::chrono::milliseconds> {
        const auto at = GpsdTimeMs(StringMember(report, R"("time":")").value_or(""));
        if (!at || *at > *polled || *polled - *at > POLL_MAX_AGE.count())
            return std::nullopt;
        return std::chrono::milliseconds(*polled - *at);
    };
    std::vector<std::pair<std::string_view, std::chrono::milliseconds>> positionAges;
    for (const std::string_view tpv : ArrayObjects(json, R"("tpv":[)")) {
        if (ClassOf(tpv) != "TPV")
            continue;
        const std::string_view device = StringMember(tpv, R"("device":")").value_or("");
        const auto age = ageOf(tpv);
        if (!age)
            continue;
        positionAges.emplace_back(device, *age);
        if (!HasReport(device, false))
            Hold(tpv, false, now - *age);
    }
    for (const std::string_view sky : ArrayObjects(json, R"("sky":[)")) {
        if (ClassOf(sky) != "SKY")
            continue;
        const std::string_view device = StringMember(sky, R"("device":")").value_or("");
        // A sky without a time of its own is as old as its device's position.
        std::optional<std::chrono::milliseconds> age;
        if (StringMember(sky, R"("time":")"))
            age = ageOf(sky);
        else if (auto p = std::find_if(positionAges.begin(), positionAges.end(),
                                       [&](const auto& known) { return known.first == device; });
                 p != positionAges.end())
            age = p->second;
        if (age && !HasReport(device, true))
            Hold(sky, true, now - *age);
    }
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
