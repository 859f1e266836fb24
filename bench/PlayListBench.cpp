// The play-list store with 100 000 items: each operation should take well under a second.
#include "settings/PlayListSettings.h"
#include "settings/Settings.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int ItemCount = 100000;
// Points at a local of main, which sets it before the benchmarks run; ListFile must not be called
// earlier.
QTemporaryDir* Folder = nullptr;

// Clears first, so repeated calls leave ItemCount items instead of adding up. In BM_Add this
// clearing is timed as well.
void Fill(TQmPlayList& list)
{
    list.Clear();
    for (int i = 0; i < ItemCount; ++i) {
        auto item = std::make_unique<TQmPlayListItem>();
        // A thousand series of a hundred episodes: item 12345 is Series 123/Episode 45.mkv.
        item->FileName = QStringLiteral("/home/user/Videos/Series %1/Episode %2.mkv")
                             .arg(i / 100)
                             .arg(i % 100);
        list.Add(std::move(item));
    }
}

QString ListFile() { return Folder->filePath(QStringLiteral("list.qmp")); }

void BM_Add(benchmark::State& state)
{
    TQmPlayList list(QmRegistryKey, QStringLiteral("PLAYLIST"));
    for (auto _ : state)
        Fill(list);
}

void BM_SaveToRegistry(benchmark::State& state)
{
    TQmPlayList list(QmRegistryKey, QStringLiteral("PLAYLIST"));
    // Filled outside the loop, so that only Save is timed.
    Fill(list);
    for (auto _ : state)
        list.Save();
}

void BM_LoadFromRegistry(benchmark::State& state)
{
    TQmPlayList list(QmRegistryKey, QStringLiteral("PLAYLIST"));
    Fill(list);
    // Stores the items once, untimed, so that Load has something to read.
    list.Save();
    for (auto _ : state)
        list.Load();
    // The list was already full before the first Load, so a Load that appended instead of
    // replacing would also show up here, as a count above ItemCount.
    if (list.Count() != ItemCount)
        state.SkipWithError("not every item was loaded");
}

void BM_SaveToFile(benchmark::State& state)
{
    TQmPlayList list(QmRegistryKey, QStringLiteral("PLAYLIST"));
    Fill(list);
    for (auto _ : state)
        list.SaveToFile(ListFile());
}

void BM_LoadFromFile(benchmark::State& state)
{
    TQmPlayList list(QmRegistryKey, QStringLiteral("PLAYLIST"));
    Fill(list);
    // Writes the file the timed loop reads, so this benchmark does not depend on BM_SaveToFile
    // having run.
    list.SaveToFile(ListFile());
    for (auto _ : state)
        list.LoadFromFile(ListFile());
    if (list.Count() != ItemCount)
        state.SkipWithError("not every item was loaded");
}

} // namespace

BENCHMARK(BM_Add)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveToRegistry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFromRegistry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // A private settings store and folder, so the benchmark never touches the user's settings.
    QTemporaryDir folder;
    Folder = &folder;
    // Has to be set before the benchmarks run, since they save to the settings store.
    qputenv("XDG_CONFIG_HOME", folder.path().toLocal8Bit());
    benchmark::Initialize(&argc, argv);
    // An unknown option ends the program with 1 before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
