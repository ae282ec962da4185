#pragma once
// What the dashboard knows of its source, from worst to best. Only Fix is a reading:
// in every other state the screens say which one it is and show no values.
#include <string>

enum class SourceState {
    NoSource, // gpsd refuses, cannot be reached or does not resolve; no serial port answered
    NoData,   // connected, but no receiver, or the receiver has been silent for a while
    NoFix,    // the receiver reports, without a position
    Fix,      // a live position: the lamp is green
};

// "no-source", "no-data", "no-fix", "fix".
const char* SourceStateName(SourceState state);
