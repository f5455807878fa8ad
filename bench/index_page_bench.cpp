// The index page of a folder of 10,000 small MP3 files, half of them with an
// ID3v1 trailer: the folder read into index lines (GetRawIndex), the listing
// built from them (GetIndex) and the whole page, with the ID3v1 setting off
// (argument 0) and on (argument 1).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bench/bench_temp_dir.h"
#include "library/index_page.h"
#include "server/app_state.h"
#include "server/my_http_connection.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 10'000;
constexpr std::size_t kSongBytes = 1024;

// Cuts the text to width, then pads it with NUL bytes up to width, so every field has a fixed
// size: "Song 12" (7 characters) gets 23 NULs, and anything past 30 characters is dropped.
std::string Padded(const std::string& text, std::size_t width) {
    std::string field = text.substr(0, width);
    field.resize(width, '\0');
    return field;
}

std::string SongBytes(int i) {
    // Odd-numbered songs stay all 0xFF bytes with no trailer, so exactly half of the 10,000 files
    // carry a tag for the ID3v1 runs to read.
    std::string bytes(kSongBytes, '\xFF');
    if (i % 2 == 0) {
        // The trailer adds up to 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128 bytes, the fixed ID3v1 size.
        const std::string trailer = "TAG" + Padded("Song " + std::to_string(i), 30) +
                                    Padded("Artist " + std::to_string(i / 100), 30) +
                                    Padded("Album " + std::to_string(i / 10), 30) + "1999" +
                                    Padded("ripped", 30) + "\x11";
        // Overwrites the last 128 of the 1024 bytes, so the file size stays kSongBytes and the
        // trailer ends exactly at end of file.
        bytes.replace(bytes.size() - trailer.size(), trailer.size(), trailer);
    }
    return bytes;
}

// The library: music/Big holds the 10,000 songs (created once per run).
const TBenchDir& Library() {
    // Function-local statics build the folder and write the songs on first use only, so every
    // benchmark and both arguments share one library and the writing is never timed.
    static const TBenchDir dir;
    static const bool written = [] {
        const fs::path big = dir.Path() / "music" / "Big";
        fs::create_directories(big);
        for (int i = 0; i < kFiles; ++i) {
            std::ofstream out(big / ("Track " + std::to_string(i) + " of the big folder.mp3"),
                              std::ios::binary);
            out << SongBytes(i);
        }
        return true;
    }();
    (void)written;
    return dir;
}

TAppState BenchState(bool id3v1) {
    TAppState state;
    // DocDir points at the music folder, so the "/Big/" paths below name the Big folder that
    // Library writes.
    state.Settings.DocDir = (Library().Path() / "music").string();
    state.Settings.ID3v1 = id3v1;
    state.RequestHost = "localhost:8080";
    return state;
}

void BM_RawIndex(benchmark::State& bench) {
    const TAppState state = BenchState(bench.range(0) != 0);
    std::size_t lines = 0;
    for (auto _ : bench) {
        // The folder is read again on every iteration; only the last count is kept for the check
        // after the loop.
        auto list = GetRawIndex(state, "/Big/");
        lines = list.size();
        benchmark::DoNotOptimize(list);
    }
    // A short listing marks the run as failed rather than reporting a time for less work.
    if (lines != kFiles) bench.SkipWithError("the folder did not list every file");
    bench.counters["files"] = static_cast<double>(lines);
}

void BM_RawIndexAndListing(benchmark::State& bench) {
    const TAppState state = BenchState(bench.range(0) != 0);
    const TMyHttpConnection connection;
    // The title pattern is passed only when the ID3v1 setting is on; with argument 0 it is empty.
    const std::string pattern = bench.range(0) != 0 ? state.Settings.ID3Tag : std::string();
    std::size_t bytes = 0;
    for (auto _ : bench) {
        const std::string html =
            GetIndex(state, "/Big/", {}, GetRawIndex(state, "/Big/"), connection, pattern);
        bytes = html.size();
        benchmark::DoNotOptimize(html);
    }
    bench.counters["bytes"] = static_cast<double>(bytes);
}

void BM_ListingOnly(benchmark::State& bench) {
    const TAppState state = BenchState(bench.range(0) != 0);
    const TMyHttpConnection connection;
    const std::string pattern = bench.range(0) != 0 ? state.Settings.ID3Tag : std::string();
    // The lines are read once, outside the loop, so only GetIndex is timed; subtracting this from
    // BM_RawIndexAndListing leaves the cost of reading the folder.
    const auto lines = GetRawIndex(state, "/Big/");
    for (auto _ : bench) {
        const std::string html = GetIndex(state, "/Big/", {}, lines, connection, pattern);
        benchmark::DoNotOptimize(html);
    }
}

void BM_WholePage(benchmark::State& bench) {
    const TAppState state = BenchState(bench.range(0) != 0);
    const TMyHttpConnection connection;
    for (auto _ : bench) {
        // Asks for index.htm inside the folder, which takes the whole path from request to
        // finished page.
        auto page = IndexPage(state, "/Big/index.htm", connection);
        benchmark::DoNotOptimize(page);
    }
}

// Each Arg registers one run and is read back as range(0): 0 runs with ID3v1 off, 1 runs with it
// on.
BENCHMARK(BM_RawIndex)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawIndexAndListing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListingOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholePage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
