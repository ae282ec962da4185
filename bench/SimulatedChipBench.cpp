// The simulated chip's generator: the cost of one epoch of sentences, which the
// writer thread pays once a simulated second.
#include "platform/sim/NmeaGenerator.h"

#include <benchmark/benchmark.h>

static void BM_GenerateEpoch(benchmark::State& state)
{
    NmeaGenerator generator(1797897600, 1);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string epoch = generator.NextEpoch();
        bytes += epoch.size();
        benchmark::DoNotOptimize(epoch);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_GenerateEpoch);

BENCHMARK_MAIN();
