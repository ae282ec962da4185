/*
 * Checks the one-line JSON text that FormatTickJson makes from a DashboardTick, and the string
 * escaping done by JsonString. Each tick test fills a tick by hand, formats it and looks at the
 * resulting text without a JSON parser. Single values are cut out with Field, while order, nesting
 * and plate texts are checked by searching for a literal fragment. The tests share no state, so
 * they can run in any order.
 */
#include "ui/TickJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// The text of a numeric field, up to the next comma or brace.
std::string Field(const std::string& json, const std::string& name)
{
    // The quotes and the colon belong to the key, so "speed" can't match inside "speedKmh". Only
    // the first occurrence is found: a name used twice, such as "satellites", needs a search that
    // includes its value.
    const std::string key = "\"" + name + "\":";
    std::size_t at = json.find(key);
    if (at == std::string::npos)
        return "<missing>";
    at += key.size();
    // A string value keeps its quotes, and one holding a comma or a brace would be cut short
    // there.
    return json.substr(at, json.find_first_of(",}", at) - at);
}

} // namespace

TEST(TickJson, DoublesReadBackExactly)
{
    DashboardTick tick;
    tick.readings.latMinutes = 2887.038;
    // In binary this is -0.30000000000000004, not -0.3, so a number written with too few digits
    // reads back as a different double.
    tick.readings.lonMinutes = -0.1 * 3;
    tick.readings.speedKmh = 100.0;
    tick.readings.speedMph = 100.0 * 0.6215;
    tick.readings.altitudeM = -4.0;
    tick.readings.altitudeFt = 1.0 / 3.0;
    const std::string json = FormatTickJson(tick);
    for (auto [name, value] : {std::pair{"latMinutes", tick.readings.latMinutes},
                               std::pair{"lonMinutes", tick.readings.lonMinutes},
                               std::pair{"speedMph", tick.readings.speedMph},
                               std::pair{"altitudeM", tick.readings.altitudeM},
                               std::pair{"altitudeFt", tick.readings.altitudeFt}}) {
        // strtod gives 0 for "<missing>" and for "null"; every value listed is non-zero, so an
        // absent field fails too.
        EXPECT_EQ(std::strtod(Field(json, name).c_str(), nullptr), value) << name << " in " << json;
    }
}

TEST(TickJson, ValuesJsonCannotCarryBecomeNull)
{
    DashboardTick tick;
    tick.readings.heading = std::numeric_limits<double>::quiet_NaN();
    tick.readings.altitudeM = std::numeric_limits<double>::infinity();
    const std::string json = FormatTickJson(tick);
    EXPECT_EQ(Field(json, "heading"), "null");
    EXPECT_EQ(Field(json, "altitudeM"), "null");
}

TEST(TickJson, SatellitesAndTextsInOrder)
{
    DashboardTick tick;
    tick.readings.fixQuality = 1; // a live fix: the plates read values
    tick.readings.satsUsed = 5;
    tick.readings.satsInView = 9;
    tick.readings.latMinutes = 2010.6;
    tick.readings.speedMph = 7.25;
    tick.units = DisplayUnits::Imperial;
    // The system and the number within it are left out here; the text must then say GPS and repeat
    // the prn as svid.
    tick.satellites = {{7, 79, 48, 42, 1}, {2, 51, 62, 0, 0}};
    const std::string json = FormatTickJson(tick);
    EXPECT_NE(json.find("\"satellites\":[{\"prn\":7,\"elevation\":79,\"azimuth\":48,\"snr\":42,\"used\":1,"
                        "\"gnss\":\"GPS\",\"svid\":7},"
                        "{\"prn\":2,\"elevation\":51,\"azimuth\":62,\"snr\":0,\"used\":0,\"gnss\":\"GPS\",\"svid\":2}]"),
              std::string::npos)
        << json;
    // 2010.6 minutes are 33 degrees (1980 minutes) and 30.6 minutes, and the 0.6 makes 36.0
    // seconds. The degree sign is two UTF-8 bytes.
    EXPECT_NE(json.find("\"latitude\":\"33\xC2\xB0 30' 36.0'' N\""), std::string::npos) << json;
    // 7.25 is exact in binary, so it is a true tie at one decimal and goes to the even digit, 7.2;
    // rounding halves up would give 7.3.
    EXPECT_NE(json.find("\"speed\":\"7.2 mph\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"satellites\":\"5/9 Sats\""), std::string::npos) << json;
    EXPECT_EQ(json.find('\n'), std::string::npos);
}

// Without a live fix the plate texts are the screen's dashes, while the numbers stay as read.
TEST(TickJson, TextsWithoutAFixAreDashes)
{
    DashboardTick tick;
    tick.readings.fixQuality = 0;
    tick.readings.latMinutes = 2010.6;
    tick.readings.speedKmh = 12.5;
    tick.readings.satsInView = 9;
    const std::string json = FormatTickJson(tick);
    EXPECT_NE(json.find("\"latitude\":\"--\xC2\xB0 --' --.-'' N\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"speed\":\"-- km/h\""), std::string::npos) << json;
    // The satellites text shows its counts even without a fix.
    EXPECT_NE(json.find("\"satellites\":\"0/9 Sats\""), std::string::npos) << json;
    EXPECT_EQ(Field(json, "speedKmh"), "12.5") << json;
}

// The source's state, its line and the fix's age; null before the first fix.
TEST(TickJson, SourceStateStatusAndFixAge)
{
    struct Case {
        SourceState state;
        std::wstring status;
        // A negative age stands for no fix yet and becomes null; 0 is a real age and must stay a
        // number.
        double fixAge;
        const char* expected;
    } cases[] = {
        {SourceState::NoSource, L"No gpsd at localhost:2947", -1.0,
         "\"state\":\"no-source\",\"status\":\"No gpsd at localhost:2947\",\"fixAge\":null"},
        {SourceState::NoData, L"No data from the receiver for 4 s", 4.5,
         "\"state\":\"no-data\",\"status\":\"No data from the receiver for 4 s\",\"fixAge\":4.5"},
        {SourceState::NoFix, L"No fix: 9 satellites seen", -1.0,
         "\"state\":\"no-fix\",\"status\":\"No fix: 9 satellites seen\",\"fixAge\":null"},
        {SourceState::Fix, L"", 0.0, "\"state\":\"fix\",\"status\":\"\",\"fixAge\":0,"},
    };
    for (const Case& c : cases) {
        DashboardTick tick;
        tick.readings.sourceState = c.state;
        tick.readings.status = c.status;
        tick.readings.fixAgeSeconds = c.fixAge;
        const std::string json = FormatTickJson(tick);
        // Each fragment is searched for whole, so it also fixes the order of the three members.
        // The comma ending the last case keeps "fixAge":0 from matching a longer number such as
        // 0.5.
        EXPECT_NE(json.find(c.expected), std::string::npos) << json;
    }
}

// More than twelve: every satellite, the panel's columns (used, then strongest) first,
// each with its system and its number within it.
TEST(TickJson, EverySatelliteWithItsSystemPanelColumnsFirst)
{
    DashboardTick tick;
    for (int i = 1; i <= 14; ++i)
        tick.satellites.push_back({i, 10, 20, i, 0});
    // Replaces the strongest satellite, so the count stays 14. The new one has signal 5 but is
    // used, so it must come before the unused 13, now the strongest of the rest.
    tick.satellites[13] = {78, 40, 200, 5, 1, GnssSystem::GLONASS, 14};
    const std::string json = FormatTickJson(tick);
    const std::size_t first = json.find("\"satellites\":[{");
    // Must stop the test here: compare throws when its start position is npos.
    ASSERT_NE(first, std::string::npos) << json;
    const std::string expected = "\"satellites\":[{\"prn\":78,\"elevation\":40,\"azimuth\":200,\"snr\":5,\"used\":1,"
                                 "\"gnss\":\"GLONASS\",\"svid\":14},{\"prn\":13,";
    EXPECT_EQ(json.compare(first, expected.size(), expected), 0) << json;
    std::size_t rows = 0;
    for (std::size_t at = json.find("{\"prn\""); at != std::string::npos; at = json.find("{\"prn\"", at + 1))
        ++rows;
    EXPECT_EQ(rows, 14u);
}

TEST(JsonString, EscapesControlAndQuoteCharacters)
{
    // The newline has a short escape of its own, while the character 1 needs the four-digit form.
    EXPECT_EQ(JsonString(L"a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
    // Characters beyond ASCII are written as UTF-8, not escaped.
    EXPECT_EQ(JsonString(L"\u00B0"), "\"\xC2\xB0\"");
}

// A source that tells nothing beyond the readings (serial) has "gpsd":null; one that
// does has every member, null where it knows nothing, the time in UTC to the millisecond.
TEST(TickJson, TheSourcesDetailsOrNull)
{
    DashboardTick tick;
    EXPECT_NE(FormatTickJson(tick).find("\"gpsd\":null,"), std::string::npos);

    tick.gpsd = FixDetails{};
    std::string json = FormatTickJson(tick);
    for (const char* name : {"time", "mode", "altMSL", "climb", "eph", "ept", "hdop", "gdop"})
        EXPECT_EQ(Field(json, name), "null") << name << " in " << json;

    tick.gpsd->timeValid = true;
    tick.gpsd->utcSeconds = 1798526455; // 2026-12-29T06:40:55Z
    // Must be padded to three digits: ".7" would read as 700 milliseconds.
    tick.gpsd->utcMilliseconds = 7;
    // In gpsd, mode 1 means no fix, which is known information and so differs from null.
    tick.gpsd->mode = 1;
    tick.gpsd->climb = -0.25;
    json = FormatTickJson(tick);
    EXPECT_EQ(Field(json, "time"), "\"2026-12-29T06:40:55.007Z\"");
    EXPECT_EQ(Field(json, "mode"), "1");
    EXPECT_EQ(Field(json, "climb"), "-0.25");
    tick.gpsd->mode = 4; // no mode gpsd has
    EXPECT_EQ(Field(FormatTickJson(tick), "mode"), "null");
}
