#pragma once
// The one line the screens show when there is no live fix: what the source is doing, in
// words that name what the user can act on. Pure, so every wording is tested directly.
#include "core/SourceState.h"

#include <string>

struct SourceFacts {
    SourceState state = SourceState::NoSource;
    bool serialMode = false;
    std::string where;            // driver: the gpsd address as "host:port"
    bool noReceiver = false;      // driver, no data: gpsd itself has no receiver
    double silentSeconds = 0.0;   // no data: since the source last sent anything
    int satellitesSeen = 0;       // no fix: what the receiver sees
};

inline SourceFacts FactsInState(SourceState state)
{
    SourceFacts facts;
    facts.state = state;
    return facts;
}

// Empty in the Fix state: with a live fix nothing is added to the screens.
//   "No gpsd at localhost:2947"            "No receiver on any serial port"
//   "gpsd has no receiver"                 "No data from the receiver for 12 s"
//   "No fix: 9 satellites seen"
std::wstring SourceStatusLine(const SourceFacts& facts);
