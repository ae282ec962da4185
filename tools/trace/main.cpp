// kelvane-trace: runs the real receiver headless and prints what the dashboard
// would show, one JSON object per tick.
#include "tools/trace/TraceOptions.h"
#include "tools/trace/TraceSources.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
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
    return RunTrace(options);
}
