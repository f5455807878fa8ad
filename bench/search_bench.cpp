// The search cache at the size of a big collection: loading a 1,000,000-line
// Filelist.txt, one search over it, the memory each cached line costs, and
// the rebuild's walk at growing library sizes (its time should grow linearly).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <asio/io_context.hpp>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bench/bench_temp_dir.h"
#include "search/search_cache.h"
#include "search/search_page.h"
#include "server/app_state.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLines = 1'000'000;
constexpr const char* kRoot = "/srv/music";

// Ten songs per album folder, a hundred albums per artist; every other song
// carries its tag fields, as a collection that is partly tagged does.
std::string CacheLine(int i) {
    const int artist = i / 1000, album = i / 10;
    const std::string folder = std::string(kRoot) + "/Artist " + std::to_string(artist) +
                               "/Album " + std::to_string(album);
    std::string line = "Track " + std::to_string(i % 10) + " of song " + std::to_string(i) +
                       ".mp3|4.2 MB|" + folder;
    if (i % 2 == 0)
        line += "|Song " + std::to_string(i) + "|Artist " + std::to_string(artist) + "|Album " +
                std::to_string(album) + "|1999|ripped|K";
    return line;
}

const TBenchDir& CacheDir() {
    static const TBenchDir dir;
    static const bool written = [] {
        std::ofstream out(dir.Path() / kFileListName, std::ios::binary);
        for (int i = 0; i < kLines; ++i) out << CacheLine(i) << "\r\n";
        return true;
    }();
    (void)written;
    return dir;
}

// Longest line that a string keeps inside its own object.

TAppState LoadedState() {
    TAppState state;
    state.AppDir = CacheDir().Dir();
    state.Settings.DocDir = kRoot;
    state.Settings.ID3v1 = true;
    LoadSearchCache(state);
    return state;
}

void BM_LoadFileList(benchmark::State& bench) {
    const std::uint64_t fileBytes = fs::file_size(CacheDir().Path() / kFileListName);
    for (auto _ : bench) {
        TAppState state;
        state.AppDir = CacheDir().Dir();
        LoadSearchCache(state);
        benchmark::DoNotOptimize(state.SongList.size());
    }
    bench.counters["lines"] = kLines;
    bench.counters["file_MB"] = static_cast<double>(fileBytes) / 1e6;
}
BENCHMARK(BM_LoadFileList)->Unit(benchmark::kMillisecond);

// What a line costs in memory (the packed text and the end of each line)
// against the line's own length.
void BM_MemoryPerLine(benchmark::State& bench) {
    double heldPerLine = 0, textPerLine = 0;
    for (auto _ : bench) {
        TAppState state = LoadedState();
        std::uint64_t text = 0;
        for (const std::string_view line : state.SongList) text += line.size();
        heldPerLine = static_cast<double>(state.SongList.MemoryBytes()) / kLines;
        textPerLine = static_cast<double>(text) / kLines;
    }
    bench.counters["held_bytes_per_line"] = heldPerLine;
    bench.counters["text_bytes_per_line"] = textPerLine;
}
BENCHMARK(BM_MemoryPerLine)->Unit(benchmark::kMillisecond)->Iterations(1);

// A search as a visitor types it: matches by name and by album tag, results
// sorted and the page built.
void BM_Search(benchmark::State& bench) {
    static TAppState state = LoadedState();
    const std::string q = bench.range(0) == 0 ? "SONG 4242" : "ALBUM 777";
    std::size_t found = 0, pageBytes = 0;
    for (auto _ : bench) {
        const auto results = FindSongs(state.Settings, state.SongList, q);
        const std::string page = ResultsPage(state.Settings, q, results, "");
        found = results.size();
        pageBytes = page.size();
        benchmark::DoNotOptimize(page.data());
    }
    bench.SetLabel(q);
    bench.counters["results"] = static_cast<double>(found);
    bench.counters["page_bytes"] = static_cast<double>(pageBytes);
}
BENCHMARK(BM_Search)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The rebuild over a library of n files in folders of ten.
void BM_RebuildWalk(benchmark::State& bench) {
    const int files = static_cast<int>(bench.range(0));
    TBenchDir library;
    for (int i = 0; i < files; ++i) {
        const fs::path folder =
            library.Path() / ("A" + std::to_string(i / 100)) / ("B" + std::to_string(i / 10));
        if (i % 10 == 0) fs::create_directories(folder);
        std::ofstream(folder / ("song" + std::to_string(i) + ".mp3")) << "x";
    }
    TBenchDir appDir;
    for (auto _ : bench) {
        asio::io_context io;
        TAppState state;
        state.AppDir = appDir.Dir();
        state.Settings.DocDir = library.Path().string();
        SpawnSearchCacheRebuild(state, io.get_executor());
        io.run();
        benchmark::DoNotOptimize(state.SongList.size());
    }
    bench.SetComplexityN(files);
}
BENCHMARK(BM_RebuildWalk)
    ->Arg(10'000)
    ->Arg(40'000)
    ->Arg(160'000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
