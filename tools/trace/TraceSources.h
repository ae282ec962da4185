#pragma once
#include "platform/gpsdriver/GpsdBackend.h"
#include "tools/trace/TraceOptions.h"

// Runs the receiver on the chosen source and prints the ticks; the exit status.
// `resolver` looks up a gpsd host (a test puts a failing lookup in its place).
int RunTrace(const TraceOptions& options, const GpsdResolver& resolver = ResolveGpsdHost);
