/*
 * Turns a command-line letter or an environment word into a DisplayUnits value, and picks the
 * matching speed or altitude out of the readings. ChooseRunUnits joins the two sources: a given
 * choice wins before the word is even looked at. Throughout, nullopt stands for "no choice made"
 * and is not an error.
 */
#include "ui/DisplayUnits.h"

#include "core/Units.h"

#include <cctype>
#include <string>

namespace {

bool SameWordAnyCase(std::string_view a, std::string_view b)
{
    // Equal lengths keep b[i] in range in the loop below.
    if (a.size() != b.size())
        return false;
    // std::tolower is defined only for unsigned char values and EOF, so a negative char has to be
    // cast first.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

std::optional<DisplayUnits> UnitsFromLetter(std::string_view letter)
{
    if (letter == "m")
        return DisplayUnits::Metric;
    if (letter == "i")
        return DisplayUnits::Imperial;
    if (letter == "n")
        return DisplayUnits::Nautical;
    return std::nullopt;
}

std::optional<DisplayUnits> UnitsFromGpsdUnits(const char* value)
{
    // A string_view cannot be built from a null pointer, so this test comes first.
    if (value == nullptr)
        return std::nullopt;
    const std::string_view word(value);
    if (SameWordAnyCase(word, "metric"))
        return DisplayUnits::Metric;
    if (SameWordAnyCase(word, "imperial"))
        return DisplayUnits::Imperial;
    if (SameWordAnyCase(word, "nautical"))
        return DisplayUnits::Nautical;
    return std::nullopt;
}

double SpeedInUnits(const DashboardReadings& readings, DisplayUnits units)
{
    switch (units) {
    case DisplayUnits::Metric: return readings.speedKmh;
    case DisplayUnits::Imperial: return readings.speedMph;
    case DisplayUnits::Nautical: return readings.speedKmh / KNOTS_TO_KMH;
    }
    return readings.speedKmh;
}

double AltitudeInUnits(const DashboardReadings& readings, DisplayUnits units)
{
    return units == DisplayUnits::Metric ? readings.altitudeM : readings.altitudeFt;
}

std::optional<DisplayUnits> ChooseRunUnits(std::optional<DisplayUnits> given, const char* gpsdUnits,
                                           std::string* note)
{
    // Cleared on every path, so a note from an earlier call cannot linger; note itself must not be
    // null.
    note->clear();
    if (given)
        return given;
    // Unset and empty return without a note; only a non-empty word that matches nothing earns one.
    if (gpsdUnits == nullptr || *gpsdUnits == '\0')
        return std::nullopt;
    std::optional<DisplayUnits> units = UnitsFromGpsdUnits(gpsdUnits);
    if (!units)
        *note = "GPSD_UNITS='" + std::string(gpsdUnits) + "' is not metric, imperial or nautical; it is ignored";
    return units;
}
