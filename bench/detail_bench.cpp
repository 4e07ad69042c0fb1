// The detail screen with a QR codes file of 100,000 codes: load_qr_data for one owner (printed
// lines to /dev/null), painting one screen of rows with the symbols cached, and the screen's
// construction at start-up (its two loads) beside two bare locked reads of the file.
// Run offscreen: QT_QPA_PLATFORM=offscreen build/bench_detail_bench
#include <atomic>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "core/text/csv.h"
#include "core/text/print_line.h"
#include "core/records/qr_codes_file.h"
#include "gui/detail/datensatz_screen.h"
#include "gui/detail/qr_code_list_model.h"
#include "gui/detail/qr_recycle_view.h"
#include "gui/navigation/shared_screen_manager.h"
#include "gui/navigation/startup_config.h"
#include "support/test_util.h"

#include "bench_data.h"

using namespace velmora;

namespace {

const std::atomic<bool> kRefreshLoopIdle{false};

constexpr int kCodes = 100000;
const std::string kOwner = "3f1c2a9e-8b7d-4c1e-9a2f-5d6e7f8a9b01";
const std::string kManyOwner = "7a2b3c4d-5e6f-4a1b-8c9d-0e1f2a3b4c02";

// 100,000 codes of random owners; kOwner has 10 of them, kManyOwner 50.
std::string make_file() {
    std::mt19937_64 rng(11);
    std::vector<csv::Row> rows{{"UUID", "Besitzer", "Erstellt", "UseDate", "Status"}};
    for (int i = 0; i < kCodes; ++i) {
        std::string owner = i % 10000 == 5 ? kOwner : i % 2000 == 7 ? kManyOwner : bench::random_uuid(rng);
        const bool used = i % 3 == 0;
        rows.push_back({bench::random_uuid(rng), owner, "2024-03-01T09:15:42.123Z",
                        used ? "2024-04-01T12:30:00.000Z" : "kein Aktualisierungsdatum", used ? "verwendet" : "gültig"});
    }
    return csv::format(rows);
}

using bench::StdoutToNull;

void BM_LoadQrDataOneOwner100k(benchmark::State& state) {
    gui::QRRecycleView rv(kOwner);
    StdoutToNull quiet;
    for (auto _ : state) rv.load_qr_data();
    state.counters["rows"] = double(rv.qr_model()->rowCount());
}

void BM_PaintOneScreenOfRows(benchmark::State& state) {
    gui::QRRecycleView rv(kManyOwner);
    rv.resize(1100, 960);  // eight rows of 120
    rv.show();
    QImage image(rv.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    rv.viewport()->render(&image);  // the symbols are made here once
    for (auto _ : state) {
        rv.viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["rows"] = double(rv.qr_model()->rowCount());
}

// What start-up adds: the screen constructor loads the file twice (no owner, no rows kept).
void BM_DatensatzScreenConstruction100k(benchmark::State& state) {
    StdoutToNull quiet;
    for (auto _ : state) {
        auto* screen = new gui::DatensatzScreen(kRefreshLoopIdle);
        delete screen;
    }
}

void BM_TwoLockedReads100k(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i) benchmark::DoNotOptimize(qr_codes::load("qrcodes.csv"));
    }
}

BENCHMARK(BM_LoadQrDataOneOwner100k)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PaintOneScreenOfRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatensatzScreenConstruction100k)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TwoLockedReads100k)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::TempDir dir;
    testing::write_file(dir / "config.ini",
                        "[API]\nurl = http://127.0.0.1:9\n\n[PROXY]\nhttp =\nhttps =\n\n"
                        "[DATABASE]\npath_database = personen.csv\npath_qrcodes = qrcodes.csv\n\n"
                        "[USER]\nusername = demo\n\n[WINDOW]\nsize_set = True\n");
    const std::string content = make_file();
    testing::write_file(dir / "qrcodes.csv", content);
    std::printf("QR codes file: %d codes, %.1f MB\n", kCodes, double(content.size()) / 1e6);
    std::filesystem::create_directory_symlink(std::filesystem::path(VELMORA_SOURCE_DIR) / "res", dir / "res");
    QApplication app(argc, argv);
    std::filesystem::current_path(dir.path());
    gui::load_startup_config();
    gui::shared_sm();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::current_path(dir.path().parent_path());
    return 0;
}
