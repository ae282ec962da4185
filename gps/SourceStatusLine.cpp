/*
 * Turns a refresh's facts into one status line, choosing by state, then by source, and bounding
 * numbers before printing them.
 */
#include "gps/SourceStatusLine.h"

#include "core/TextFields.h"

#include <cmath>

std::wstring SourceStatusLine(const SourceFacts& facts)
{
    switch (facts.state) {
    case SourceState::NoSource:
        if (facts.serialMode)
            return L"No receiver on any serial port";
        return L"No gpsd at " + BytesToWide(facts.where);
    case SourceState::NoData: {
        if (!facts.serialMode && facts.noReceiver)
            return L"gpsd has no receiver";
        // Whole seconds, counted up as the silence goes on; never below the threshold's 1.
        const double seconds = std::isfinite(facts.silentSeconds) ? std::floor(facts.silentSeconds) : 0.0;
        // The cap precedes the cast because converting a double beyond long's range is undefined;
        // 12.7, floored to 12, shows as 12.
        const long shown = seconds < 1.0 ? 1L : (seconds > 1e9 ? 1000000000L : static_cast<long>(seconds));
        return L"No data from the receiver for " + std::to_wstring(shown) + L" s";
    }
    case SourceState::NoFix: {
        // A negative count is shown as 0, with the plural wording.
        const int seen = facts.satellitesSeen < 0 ? 0 : facts.satellitesSeen;
        return L"No fix: " + std::to_wstring(seen) + (seen == 1 ? L" satellite seen" : L" satellites seen");
    }
    case SourceState::Fix:
        return {};
    }
    // Reached only by a state value no case handles.
    return {};
}
