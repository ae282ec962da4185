#pragma once
// One tick of kelvane-trace as a single-line JSON object (the dashboard's own form).
#include "ui/TickJson.h"

using TraceTick = DashboardTick;

inline std::string FormatTraceTick(const TraceTick& tick) { return FormatTickJson(tick); }
