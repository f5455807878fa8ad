// Time of the "/_stats" text for a request log of 1,000,000 lines over 5,000
// distinct files, in a temporary application folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "admin/log_pages.h"
#include "bench/bench_temp_dir.h"
#include "server/app_state.h"

namespace {

constexpr int kLines = 1'000'000;
constexpr int kDistinctFiles = 5'000;

class TStatsFolder {
  public:
    TStatsFolder() {
        State.AppDir = Folder_.Dir();
        State.Settings.DocDir = "/srv/music";
        std::ofstream log(Folder_.Path() / "mp3Reqst.log", std::ios::binary);
        // A fixed stride over the files, so every count differs little and the
        // whole tally stays in play until the end.
        for (int i = 0; i < kLines; ++i) {
            const int file = static_cast<int>((static_cast<long long>(i) * 7919) % kDistinctFiles);
            log << "12/31/2001|10:15:30 PM|10.0.0." << (i % 250) << "|/Artist " << (file % 97)
                << "/Album " << file << "/Track " << file << ".mp3\r\n";
        }
        if (!log) throw std::runtime_error("cannot write the request log");
    }
    TStatsFolder(const TStatsFolder&) = delete;
    TStatsFolder& operator=(const TStatsFolder&) = delete;

  private:
    TBenchDir Folder_;  // made before the state that points into it

  public:
    TAppState State;
};

void BM_RawStatsMillionLines(benchmark::State& run) {
    static TStatsFolder folder;
    std::size_t bytes = 0;
    for (auto _ : run) {
        const std::string text = RawStats(folder.State);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    run.counters["lines"] = kLines;
    run.counters["result_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RawStatsMillionLines)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
