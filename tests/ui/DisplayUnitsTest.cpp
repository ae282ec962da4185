/*
 * Tables of accepted and refused inputs for choosing the display units: first the two parsers on
 * their own, then ChooseRunUnits, which combines an already parsed option with the raw GPSD_UNITS
 * text. An empty result there means that neither source decided. The note carries a message only
 * when GPSD_UNITS was consulted and its word was not understood.
 */
#include "ui/DisplayUnits.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DisplayUnits, LettersAndGpsdUnitsWordsAsGpsdsClientsTakeThem)
{
    EXPECT_EQ(UnitsFromLetter("m"), DisplayUnits::Metric);
    EXPECT_EQ(UnitsFromLetter("i"), DisplayUnits::Imperial);
    EXPECT_EQ(UnitsFromLetter("n"), DisplayUnits::Nautical);
    // Letters must match exactly, case included, so M is refused although the word form takes
    // IMPERIAL.
    for (const char* bad : {"", "M", "k", "mi", "metric"})
        EXPECT_EQ(UnitsFromLetter(bad), std::nullopt) << bad;

    const struct {
        const char* value;
        std::optional<DisplayUnits> units;
    } words[] = {
        {"metric", DisplayUnits::Metric},     {"imperial", DisplayUnits::Imperial},
        {"nautical", DisplayUnits::Nautical}, {"Nautical", DisplayUnits::Nautical},
        {"IMPERIAL", DisplayUnits::Imperial}, {nullptr, std::nullopt},
        {"", std::nullopt},                   {"knots", std::nullopt},
        {"metric ", std::nullopt},            {"n", std::nullopt},
    };
    // The label falls back to (unset) because a null pointer must not be streamed as a C string.
    for (const auto& w : words)
        EXPECT_EQ(UnitsFromGpsdUnits(w.value), w.units) << (w.value ? w.value : "(unset)");
}

TEST(DisplayUnits, TheCommandLineComesBeforeGpsdUnitsAndAnUnknownWordIsNamed)
{
    const struct {
        const char* what;
        std::optional<DisplayUnits> given;
        const char* gpsdUnits;
        std::optional<DisplayUnits> chosen;
        std::string note;
    } cases[] = {
        {"-u wins", DisplayUnits::Metric, "nautical", DisplayUnits::Metric, ""},
        {"-u wins over a bad word, unmentioned", DisplayUnits::Imperial, "furlongs", DisplayUnits::Imperial, ""},
        {"GPSD_UNITS without -u", std::nullopt, "nautical", DisplayUnits::Nautical, ""},
        {"neither: the stored setting", std::nullopt, nullptr, std::nullopt, ""},
        {"empty is unset", std::nullopt, "", std::nullopt, ""},
        {"a word gpsd does not know", std::nullopt, "furlongs", std::nullopt,
         "GPSD_UNITS='furlongs' is not metric, imperial or nautical; it is ignored"},
    };
    for (const auto& c : cases) {
        // Starts non-empty, so a case that expects no note passes only if ChooseRunUnits clears
        // the string itself.
        std::string note = "stale";
        EXPECT_EQ(ChooseRunUnits(c.given, c.gpsdUnits, &note), c.chosen) << c.what;
        EXPECT_EQ(note, c.note) << c.what;
    }
}

} // namespace
