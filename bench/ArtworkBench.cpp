// Loading the embedded pictures: the screens load every picture they draw at every frame.
#include <benchmark/benchmark.h>

#include "res/LoadResourceBitmap.h"

namespace {

void BM_LoadResourceBitmap(benchmark::State& state)
{
    const int id = static_cast<int>(state.range(0));
    for (auto _ : state) {
        CBitmap bitmap = LoadResourceBitmap(id);
        benchmark::DoNotOptimize(bitmap.Bits());
    }
}
// Background, large compass, small speedometer, large plate, large button.
BENCHMARK(BM_LoadResourceBitmap)->Arg(191)->Arg(136)->Arg(140)->Arg(138)->Arg(130);

// Every picture one large Detail View frame loads: background, compass, three plates, three
// dials, three plates, and the four bar buttons' pictures.
void BM_LoadDetailViewFramePictures(benchmark::State& state)
{
    constexpr int IDS[] = {191, 136, 148, 178, 148, 139, 141, 143, 138, 138, 138, 130, 189, 134, 180, 167,
                           132, 182, 165, 171, 186, 169};
    for (auto _ : state)
        for (int id : IDS) {
            CBitmap bitmap = LoadResourceBitmap(id);
            benchmark::DoNotOptimize(bitmap.Bits());
        }
}
BENCHMARK(BM_LoadDetailViewFramePictures);

} // namespace

BENCHMARK_MAIN();
