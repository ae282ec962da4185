/*
 * Turns one dashboard tick into a single JSON object, built by appending to one string from front
 * to back. FormatTickJson drives it: raw readings first, then the gpsd details, the satellites and
 * finally the display texts. The helpers return complete JSON values, quotes included where
 * needed, so a caller only adds keys and commas. A number or time that cannot be given becomes
 * null and its key stays, so a reader finds the same keys in each tick that has gpsd details.
 */
#include "ui/TickJson.h"

#include "ui/PlateText.h"
#include "ui/ScreenLayouts.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>

namespace {

// JSON has no NaN or infinity, so those become null. Seventeen significant digits let a reader
// recover the exact double; the longest such text, with sign, point and exponent, is 24 characters
// and fits the buffer.
std::string Number(double value)
{
    if (!std::isfinite(value))
        return "null";
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

// Expects a valid code point, since nothing is checked here; JsonString replaces surrogates and
// values above 0x10FFFF first. The lead byte carries the top bits and each following byte six
// more: U+2026 gives E2 80 A6.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// "2026-12-22T06:40:55.250Z", or null.
std::string UtcTime(const FixDetails& d)
{
    // The quotes are part of the returned value, so that null can go out unquoted.
    if (!d.timeValid)
        return "null";
    const std::time_t seconds = static_cast<std::time_t>(d.utcSeconds);
    std::tm utc{};
    if (gmtime_r(&seconds, &utc) == nullptr)
        return "null";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "\"%04d-%02d-%02dT%02d:%02d:%02d.%03dZ\"", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(d.utcMilliseconds));
    return buffer;
}

std::string DetailsJson(const std::optional<FixDetails>& details)
{
    if (!details)
        return "null";
    const FixDetails& d = *details;
    std::string out = "{\"time\":" + UtcTime(d);
    // Only modes 1 to 3 are passed on; 0 or 4, for instance, gives null.
    out += ",\"mode\":" + (d.mode >= 1 && d.mode <= 3 ? std::to_string(d.mode) : std::string("null"));
    const std::pair<const char*, double> values[] = {
        {"altMSL", d.altMSL}, {"altHAE", d.altHAE}, {"geoidSep", d.geoidSep}, {"climb", d.climb},
        {"eph", d.eph},       {"epv", d.epv},       {"epx", d.epx},           {"epy", d.epy},
        {"eps", d.eps},       {"epc", d.epc},       {"epd", d.epd},           {"ept", d.ept},
        {"hdop", d.hdop},     {"vdop", d.vdop},     {"pdop", d.pdop},         {"xdop", d.xdop},
        {"ydop", d.ydop},     {"tdop", d.tdop},     {"gdop", d.gdop},
    };
    for (const auto& [name, value] : values)
        out += std::string(",\"") + name + "\":" + Number(value);
    return out + "}";
}

} // namespace

// Each wchar_t is taken as a whole code point. Surrogates and out-of-range values have no UTF-8
// form, so each becomes U+FFFD and the output stays valid UTF-8.
std::string JsonString(const std::wstring& text)
{
    std::string out = "\"";
    for (wchar_t wc : text) {
        char32_t c = static_cast<char32_t>(wc);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        switch (c) {
        case U'"': out += "\\\""; break;
        case U'\\': out += "\\\\"; break;
        case U'\n': out += "\\n"; break;
        case U'\r': out += "\\r"; break;
        case U'\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
                out += buffer;
            } else {
                AppendUtf8(out, c);
            }
        }
    }
    out += "\"";
    return out;
}

std::string FormatTickJson(const DashboardTick& tick)
{
    const DashboardReadings& r = tick.readings;
    std::string out = "{";
    out += "\"fixQuality\":" + std::to_string(r.fixQuality);
    out += ",\"heading\":" + Number(r.heading);
    out += ",\"speedKmh\":" + Number(r.speedKmh);
    out += ",\"speedMph\":" + Number(r.speedMph);
    out += ",\"altitudeM\":" + Number(r.altitudeM);
    out += ",\"altitudeFt\":" + Number(r.altitudeFt);
    out += ",\"latMinutes\":" + Number(r.latMinutes);
    out += ",\"lonMinutes\":" + Number(r.lonMinutes);
    out += ",\"satsInView\":" + std::to_string(r.satsInView);
    out += ",\"satsUsed\":" + std::to_string(r.satsUsed);
    // The state name goes in unescaped, as GnssName's does below, so neither may contain a quote,
    // backslash or control character.
    out += ",\"state\":\"" + std::string(SourceStateName(r.sourceState)) + "\"";
    out += ",\"status\":" + JsonString(r.status);
    // A negative age means there is none to report and is written as null.
    out += ",\"fixAge\":" + (r.fixAgeSeconds < 0 ? std::string("null") : Number(r.fixAgeSeconds));
    out += ",\"gpsd\":" + DetailsJson(tick.gpsd);
    // Every satellite, the signal panel's twelve columns first.
    const std::vector<SatelliteInfo> satellites = PanelOrder(tick.satellites);
    out += ",\"satellites\":[";
    for (std::size_t i = 0; i < satellites.size(); ++i) {
        const SatelliteInfo& s = satellites[i];
        if (i > 0)
            out += ",";
        out += "{\"prn\":" + std::to_string(s.prn) + ",\"elevation\":" + std::to_string(s.elevation) +
               ",\"azimuth\":" + std::to_string(s.azimuth) + ",\"snr\":" + std::to_string(s.snr) +
               ",\"used\":" + std::to_string(s.used) + ",\"gnss\":\"" + GnssName(s.gnss) +
               "\",\"svid\":" + std::to_string(SatelliteNumber(s)) + "}";
    }
    // These keys repeat outer ones such as heading and satellites, so the texts need their own
    // nested object.
    out += "],\"texts\":{";
    out += "\"latitude\":" + JsonString(LatitudeText(r));
    out += ",\"heading\":" + JsonString(HeadingText(r));
    out += ",\"longitude\":" + JsonString(LongitudeText(r));
    out += ",\"speed\":" + JsonString(SpeedText(r, tick.units));
    out += ",\"altitude\":" + JsonString(AltitudeText(r, tick.units));
    out += ",\"satellites\":" + JsonString(SatellitesText(r));
    out += "}}";
    return out;
}
