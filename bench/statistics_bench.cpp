// The statistics: analyze_data over 1,000,000 rows, and the statistics screen's part of the
// start-up (read config.ini, load the QR codes file under its lock, count, build the table)
// with 100,000 codes.
// Run offscreen: QT_QPA_PLATFORM=offscreen build/bench_statistics_bench
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <benchmark/benchmark.h>

#include "core/text/csv.h"
#include "core/text/print_line.h"
#include "core/records/usage_statistics.h"
#include "gui/navigation/shared_screen_manager.h"
#include "gui/navigation/startup_config.h"
#include "gui/statistics/statistik_screen.h"
#include "support/test_util.h"

using namespace velmora;

namespace {

// Starts from 36 dashes and overwrites all but positions 8, 13, 18 and 23, which gives groups of
// 8-4-4-4-12 hex digits. Each call advances rng by 32 draws, so the order of calls decides the
// values.
std::string make_uuid(std::mt19937_64& rng) {
    static const char* hex = "0123456789abcdef";
    std::string s(36, '-');
    for (int i = 0; i < 36; ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) continue;
        s[i] = hex[rng() % 16];
    }
    return s;
}

// Days stop at 28, so each date exists in whatever month is drawn; years run from 2020 to 2025.
// The text is 24 characters long, as in 2020-01-01T00:00:00.000Z, and fits the buffer with its
// terminator.
std::string make_timestamp(std::mt19937_64& rng) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", 2020 + int(rng() % 6),
                  1 + int(rng() % 12), 1 + int(rng() % 28), int(rng() % 24), int(rng() % 60), int(rng() % 60),
                  int(rng() % 1000));
    return buffer;
}

// Two of three codes used, the rest still "kein Aktualisierungsdatum".
std::vector<csv::Row> make_rows(int count) {
    // A fixed seed: the same count gives the same rows in each run.
    std::mt19937_64 rng(7);
    std::vector<csv::Row> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Index 0 and each third one after it stay unused. For 100,000 rows that is 33,334 unused
        // and 66,666 used.
        const bool used = i % 3 != 0;
        rows.push_back({make_uuid(rng), make_uuid(rng), make_timestamp(rng),
                        used ? make_timestamp(rng) : "kein Aktualisierungsdatum", used ? "verwendet" : "g\u00fcltig"});
    }
    return rows;
}

// The file's text as read, its rows read one at a time while they are counted.
void BM_AnalyzeData1M(benchmark::State& state) {
    constexpr long kRows = 1000000;
    // Built once before the loop, so generating and formatting the million rows is not timed. The
    // same data object serves all iterations.
    const statistik::QrData data(csv::format({{"UUID", "Owner", "CreatedAt", "UseDate", "Status"}}) +
                                 csv::format(make_rows(kRows)));
    for (auto _ : state) {
        auto counts = statistik::analyze_data(data);
        benchmark::DoNotOptimize(counts);
    }
    // Lets the library report rows per second next to the time per iteration.
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_StatistikScreenStartUp100k(benchmark::State& state) {
    for (auto _ : state) {
        // Created on the heap so that its destruction can be placed between PauseTiming and
        // ResumeTiming. A local object would be destroyed inside the timed part.
        auto* screen = new gui::StatistikScreen;
        benchmark::DoNotOptimize(screen->gesamt_qrcodes());
        state.PauseTiming();
        delete screen;
        state.ResumeTiming();
    }
}

// The core's part alone: the locked read and the count.
void BM_LoadAndAnalyze100k(benchmark::State& state) {
    for (auto _ : state) {
        // The relative name resolves against the working directory, which main sets to the
        // temporary directory before the benchmarks run.
        auto counts = statistik::analyze_data(statistik::load_qr_data("qrcodes.csv"));
        benchmark::DoNotOptimize(counts);
    }
}

// Fixed iteration counts replace the library's own search for a suitable number, which would
// repeat these long runs more often than needed.
BENCHMARK(BM_AnalyzeData1M)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LoadAndAnalyze100k)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StatistikScreenStartUp100k)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::TempDir dir;
    testing::write_file(dir / "config.ini",
                        "[API]\nurl = http://127.0.0.1:9\n\n[PROXY]\nhttp =\nhttps =\n\n"
                        "[DATABASE]\npath_database = personen.csv\npath_qrcodes = qrcodes.csv\n\n"
                        "[WINDOW]\nsize_set = True\n");
    std::vector<csv::Row> file_rows{{"UUID", "Owner", "CreatedAt", "UseDate", "Status"}};
    // The temporary vector lives until the loop ends, so its rows can be moved out instead of
    // copied. The header row is already in place and stays first.
    for (auto& row : make_rows(100000)) file_rows.push_back(std::move(row));
    const std::string content = csv::format(file_rows);
    testing::write_file(dir / "qrcodes.csv", content);
    std::printf("QR codes file: 100000 codes, %.1f MB\n", double(content.size()) / 1e6);
    std::filesystem::create_directory_symlink(std::filesystem::path(VELMORA_SOURCE_DIR) / "res", dir / "res");
    QApplication app(argc, argv);
    std::filesystem::current_path(dir.path());
    // Comes after the change of directory, since config.ini and the CSV paths in it are relative
    // to the temporary directory.
    gui::load_startup_config();
    gui::shared_sm();
    // Drops the lines sent to the sink while the benchmarks run, so that writing them out does not
    // add to the times. The former sink is kept and put back after the run.
    auto previous = set_line_sink([](const std::string&) {});

    // QApplication has already taken Qt's own options out of argc and argv; this call takes out
    // the benchmark options.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    set_line_sink(previous);
    std::filesystem::current_path(dir.path().parent_path());
    return 0;
}
