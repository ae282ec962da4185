// kelvane-trace: runs the real receiver headless and prints what the dashboard
// would show, one JSON object per tick.
#include "tools/trace/TraceOptions.h"
#include "tools/trace/TraceSources.h"

#include "core/Notice.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef KELVANE_VERSION
#define KELVANE_VERSION "0.0.0"
#endif

int main(int argc, char** argv)
{
    SetNoticeProgramName("kelvane-trace");
    TraceOptions options;
    std::string error;
    if (!ParseTraceOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "kelvane-trace: %s\n%s", error.c_str(), TraceUsage());
        return 2;
    }
    if (options.help) {
        std::fputs(TraceUsage(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("kelvane-trace %s\n", KELVANE_VERSION);
        return 0;
    }
    SetNoticesQuiet(options.quiet);
    // -u, else GPSD_UNITS as gpsd's clients read it, else metric.
    std::string unitsNote;
    options.units = ChooseRunUnits(options.units, std::getenv("GPSD_UNITS"), &unitsNote);
    if (!unitsNote.empty())
        Notice(unitsNote);
    return RunTrace(options);
}
