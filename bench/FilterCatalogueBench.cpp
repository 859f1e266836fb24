// The filter catalogue the options dialog shows, rebuilt from a warm GStreamer registry.

#include "dialogs/DSFilters.h"
#include "engine/QmFilterGraph.h"

#include <benchmark/benchmark.h>

static void BM_FilterCatalogueRefresh(benchmark::State& state)
{
    if (!InitMediaFramework()) {
        state.SkipWithError("GStreamer does not start");
        return;
    }
    TDSFilterList list;
    list.Refresh();
    for (auto _ : state) {
        list.Refresh();
        benchmark::DoNotOptimize(list.Count());
    }
    state.counters["filters"] = list.Count();
}
BENCHMARK(BM_FilterCatalogueRefresh)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
