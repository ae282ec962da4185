// Reading a device profile file of many keys (all distinct until a last duplicate, so
// the whole file is scanned): the time should grow in proportion to the key count.
#include "platform/device/ProfileFile.h"
#include "tests/support/TemporaryDirectory.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

void BM_ProfileWithManyKeys(benchmark::State& state)
{
    const TemporaryDirectory folder("kelvane-bench-profile");
    const std::filesystem::path file = folder.Path() / "device.ini";
    {
        std::ofstream out(file, std::ios::binary);
        out << "[Ports]\n";
        for (int64_t i = 0; i < state.range(0); ++i)
            out << "K" << i << "=1\n";
        out << "K0=2\n";
    }
    for (auto _ : state) {
        ProfileResult result = LoadProfileFile(file);
        benchmark::DoNotOptimize(result.error);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ProfileWithManyKeys)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
