/*
 * Checks the text that FormatTraceTick makes of a tick by searching it, without a JSON parser. The
 * tests fill in a TraceTick, format it, and compare either one field cut out by Field or a whole
 * stretch of the line. JsonString, which quotes texts, is tested by itself.
 */
#include "tools/trace/TraceJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// The text of a numeric field, up to the next comma or brace.
std::string Field(const std::string& json, const std::string& name)
{
    // The quotes and colon make the match a whole key, and the first one in the text wins.
    const std::string key = "\"" + name + "\":";
    std::size_t at = json.find(key);
    if (at == std::string::npos)
        return "<missing>";
    at += key.size();
    return json.substr(at, json.find_first_of(",}", at) - at);
}

} // namespace

TEST(TraceJson, DoublesReadBackExactly)
{
    TraceTick tick;
    tick.readings.latMinutes = 2887.038;
    // In doubles this is -0.30000000000000004, not -0.3, so a format with too few digits fails the
    // comparison.
    tick.readings.lonMinutes = -0.1 * 3;
    tick.readings.speedKmh = 100.0;
    tick.readings.speedMph = 100.0 * 0.6215;
    tick.readings.altitudeM = -4.0;
    tick.readings.altitudeFt = 1.0 / 3.0;
    const std::string json = FormatTraceTick(tick);
    for (auto [name, value] : {std::pair{"latMinutes", tick.readings.latMinutes},
                               std::pair{"lonMinutes", tick.readings.lonMinutes},
                               std::pair{"speedMph", tick.readings.speedMph},
                               std::pair{"altitudeM", tick.readings.altitudeM},
                               std::pair{"altitudeFt", tick.readings.altitudeFt}}) {
        // An absent field reads as 0 here, which none of the expected values is, so it fails too.
        EXPECT_EQ(std::strtod(Field(json, name).c_str(), nullptr), value) << name << " in " << json;
    }
}

TEST(TraceJson, ValuesJsonCannotCarryBecomeNull)
{
    TraceTick tick;
    tick.readings.heading = std::numeric_limits<double>::quiet_NaN();
    tick.readings.altitudeM = std::numeric_limits<double>::infinity();
    const std::string json = FormatTraceTick(tick);
    EXPECT_EQ(Field(json, "heading"), "null");
    EXPECT_EQ(Field(json, "altitudeM"), "null");
}

TEST(TraceJson, SatellitesAndTextsInOrder)
{
    TraceTick tick;
    tick.readings.satsUsed = 5;
    tick.readings.satsInView = 9;
    // 33 * 60 + 30.6 minutes, and 0.6 of a minute is 36.0 seconds.
    tick.readings.latMinutes = 2010.6;
    // Exactly halfway between 7.2 and 7.3; the text below expects the even digit.
    tick.readings.speedMph = 7.25;
    tick.metric = false;
    tick.satellites = {{7, 79, 48, 42, 1}, {2, 51, 62, 0, 0}};
    const std::string json = FormatTraceTick(tick);
    EXPECT_NE(json.find("\"satellites\":[{\"prn\":7,\"elevation\":79,\"azimuth\":48,\"snr\":42,\"used\":1},"
                        "{\"prn\":2,\"elevation\":51,\"azimuth\":62,\"snr\":0,\"used\":0}]"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"latitude\":\"33\xC2\xB0 30' 36.0'' N\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"speed\":\"7.2 mph\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"satellites\":\"5/9 Sats\""), std::string::npos) << json;
    EXPECT_EQ(json.find('\n'), std::string::npos);
}

TEST(JsonString, EscapesControlAndQuoteCharacters)
{
    // The character 0x01 has no short JSON escape, so it takes the four-digit u form.
    EXPECT_EQ(JsonString(L"a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
    EXPECT_EQ(JsonString(L"\u00B0"), "\"\xC2\xB0\"");
}
