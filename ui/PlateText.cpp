#include "ui/PlateText.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cwchar>

namespace {

std::wstring Format(const wchar_t* format, ...)
{
    wchar_t buffer[512]; // the longest "%0.1f" of a double is about 320 characters
    va_list args;
    va_start(args, format);
    const int written = std::vswprintf(buffer, sizeof buffer / sizeof buffer[0], format, args);
    va_end(args);
    return written < 0 ? std::wstring() : std::wstring(buffer, static_cast<std::size_t>(written));
}

// A position plate without a reading, in the layout of "D° M' S.s'' X".
std::wstring NoPositionText(wchar_t letter)
{
    return std::wstring(L"--\u00B0 --' --.-'' ") + letter;
}

} // namespace

std::wstring FormatDegreesMinutesSeconds(double minutes, wchar_t positiveLetter, wchar_t negativeLetter)
{
    // A value that cannot be a position (NaN, infinite, beyond any integer) would make the
    // integer conversion undefined; show it as zero, like a missing reading.
    if (!std::isfinite(minutes) || std::fabs(minutes) > 1e15)
        minutes = 0.0;
    // The hemisphere is the sign of the value itself: within the first arc-minute south or
    // west the whole minutes are 0 and cannot tell it.
    const wchar_t letter = minutes < 0.0 ? negativeLetter : positiveLetter;
    const double magnitude = std::fabs(minutes);
    const long long wholeMinutes = static_cast<long long>(magnitude);
    long long degrees = wholeMinutes / 60;
    long long minutesInDegree = wholeMinutes % 60;
    double seconds = (magnitude - static_cast<double>(wholeMinutes)) * 60.0;
    // Seconds that print as 60.0 are the next minute, and 60 minutes the next degree; the
    // printed text decides, so the carry agrees with the rounding the reader sees.
    if (Format(L"%0.1f", seconds) == L"60.0") {
        seconds = 0.0;
        if (++minutesInDegree == 60) {
            minutesInDegree = 0;
            ++degrees;
        }
    }
    return Format(L"%lld\u00B0 %lld' %0.1f'' %lc", degrees, minutesInDegree, seconds,
                  static_cast<wint_t>(letter));
}

std::wstring LatitudeText(const DashboardReadings& readings)
{
    if (!HasReading(readings))
        return NoPositionText(L'N');
    return FormatDegreesMinutesSeconds(readings.latMinutes, L'N', L'S');
}

std::wstring LongitudeText(const DashboardReadings& readings)
{
    if (!HasReading(readings))
        return NoPositionText(L'E');
    return FormatDegreesMinutesSeconds(readings.lonMinutes, L'E', L'W');
}

std::wstring HeadingText(const DashboardReadings& readings)
{
    if (!HasReading(readings))
        return L"--.-\u00B0";
    return Format(L"%0.1f\u00B0", readings.heading);
}

std::wstring SpeedText(const DashboardReadings& readings, DisplayUnits units)
{
    if (!HasReading(readings)) {
        switch (units) {
        case DisplayUnits::Metric: return L"-- km/h";
        case DisplayUnits::Imperial: return L"-- mph";
        case DisplayUnits::Nautical: return L"-- kn";
        }
    }
    switch (units) {
    case DisplayUnits::Metric: return Format(L"%0.1f km/h", readings.speedKmh);
    case DisplayUnits::Imperial: return Format(L"%0.1f mph", readings.speedMph);
    case DisplayUnits::Nautical: return Format(L"%0.1f kn", SpeedInUnits(readings, units));
    }
    return {};
}

std::wstring AltitudeText(const DashboardReadings& readings, DisplayUnits units)
{
    // Nautical altitude is in feet, with the imperial unit letter.
    if (!HasReading(readings))
        return units == DisplayUnits::Metric ? L"-- m" : L"-- f";
    return units == DisplayUnits::Metric ? Format(L"%0.1f m", readings.altitudeM)
                                         : Format(L"%0.1f f", readings.altitudeFt);
}

std::wstring SatellitesText(const DashboardReadings& readings)
{
    return Format(L"%d/%d Sats", static_cast<int>(readings.satsUsed), static_cast<int>(readings.satsInView));
}
