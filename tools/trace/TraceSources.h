#pragma once
#include "tools/trace/TraceOptions.h"

// Runs the receiver on the chosen source and prints the ticks; the exit status.
int RunTrace(const TraceOptions& options);
