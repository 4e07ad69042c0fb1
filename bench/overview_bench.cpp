// The overview with 100,000 person records (~10 MB): loading into the list, one search
// keystroke, the double-click look-up of the last record, and the peak memory.
// Run offscreen: QT_QPA_PLATFORM=offscreen build/bench_overview_bench
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include <QApplication>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QElapsedTimer>
#include <QWindow>
#include <benchmark/benchmark.h>

#include "core/text/csv.h"
#include "core/text/print_line.h"
#include "gui/overview/main_screen.h"
#include "gui/overview/record_list_model.h"
#include "gui/overview/rv.h"
#include "gui/navigation/shared_screen_manager.h"
#include "gui/navigation/startup_config.h"
#include "support/test_util.h"

#include "bench_data.h"

using namespace velmora;
using namespace velmora::gui;

namespace {

constexpr int kRecords = 100000;

// Set by main before the benchmarks run. They use it without a null check, so none may run
// earlier.
gui::MainScreen* screen = nullptr;
// UUID of the last record loaded, so that a look-up from the top has to pass all the others.
std::string last_uuid;

// Random text in the form of a version 4 UUID. The string starts as 36 dashes and the loop fills
// all but the four separator places.
std::string make_uuid(std::mt19937_64& rng) {
    static const char* hex = "0123456789abcdef";
    std::string s(36, '-');
    for (int i = 0; i < 36; ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) continue;
        s[i] = hex[rng() % 16];
    }
    // The version digit is fixed and the variant digit is one of 8, 9, a or b: 8 + 0..3 as an
    // index into hex. Both overwrite digits the loop has already drawn.
    s[14] = '4';
    s[19] = hex[8 + rng() % 4];
    return s;
}

// The fixed seed gives the same records on each run of a build, so timings can be compared. The
// rows and the formatted text are both held in memory at once, which is why main has this run in a
// child process.
std::uintmax_t generate_file(const std::filesystem::path& path) {
    const std::vector<std::string> anrede = {"Herr", "Frau", "Divers"};
    const std::vector<std::string> vornamen = {"Jürgen", "Anna", "Özlem", "Lukas", "Kim", "Søren",
                                               "Zoë", "Björn", "Änne", "Maximilian"};
    // A few names and streets hold a quote, a semicolon or a comma, so the file also has cells
    // that a CSV reader cannot simply split at the separator.
    const std::vector<std::string> nachnamen = {"Müller", "Schmidt", "Vogelmüller", "Kaya",
                                                "Ahrens-Müll", "Groß", "Weiß", "O\"Brien",
                                                "Schäfer", "Brückner"};
    const std::vector<std::string> strassen = {"Hauptstraße", "Am Markt", "Weg 1; Hinterhaus",
                                               "Lindenallee", "Ringstraße", "Über den Höfen",
                                               "Kirchgasse, Nord"};
    const std::vector<std::string> orte = {"Wendmar", "Östhafen", "Nordbruch", "Süderau",
                                           "Bad Königsfeld"};
    std::mt19937_64 rng(42);
    std::vector<csv::Row> rows;
    rows.reserve(kRecords + 1);
    rows.push_back({"UUID", "Anrede", "Vorname", "Nachname", "Strasse", "Hausnummer", "Ort",
                    "Postleitzahl"});
    for (int i = 0; i < kRecords; ++i) {
        // About one record in four gets two forenames, which may be the same one twice. The
        // surname gets a suffix from 0 to 999, which lets a search text be chosen for few matches.
        // Postcodes run from 10000 to 99998, so they have five digits without padding.
        rows.push_back({make_uuid(rng), anrede[rng() % anrede.size()],
                        rng() % 4 == 0 ? vornamen[rng() % vornamen.size()] + " " +
                                             vornamen[rng() % vornamen.size()]
                                       : vornamen[rng() % vornamen.size()],
                        nachnamen[rng() % nachnamen.size()] + "-" + std::to_string(rng() % 1000),
                        strassen[rng() % strassen.size()] + " " + std::to_string(rng() % 300),
                        std::to_string(1 + rng() % 200) + (rng() % 5 == 0 ? "a" : ""),
                        orte[rng() % orte.size()],
                        std::to_string(10000 + rng() % 89999)});
    }
    const std::string content = csv::format(rows);
    testing::write_file(path, content);
    return content.size();
}

// Generated in a child process, so that the peak memory measured here is the overview's.
std::uintmax_t generate_file_apart(const std::filesystem::path& path) {
    // The peak memory of a process never goes down again, so freeing the rows in this process
    // would not help. The child's memory is not counted by RUSAGE_SELF in the parent.
    const pid_t child = fork();
    if (child == 0) {
        generate_file(path);
        // Ends the child at once: it must not return into main, where it would destroy the
        // parent's TempDir object too, nor flush stdio buffers copied from the parent.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // An exception that escapes generate_file aborts the child; WIFEXITED is then false and the
    // run stops here instead of measuring a partial file.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "generating the records failed\n");
        std::exit(1);
    }
    // The count returned by generate_file stays in the child, so the size is taken from the disk.
    return std::filesystem::file_size(path);
}

// The highest resident size so far, not the present one; Linux gives it in kilobytes. A later
// reading can only be equal or larger.
long peak_rss_kb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Loads the whole file again into the screen that is already shown, with the printed lines
// dropped. Handling the events inside the loop makes their cost part of each iteration.
void BM_LoadCsvData(benchmark::State& state) {
    auto previous = set_line_sink([](const std::string&) {});
    for (auto _ : state) {
        screen->rv()->load_csv_data();
        QCoreApplication::processEvents();  // the view's relayout and paint after the reset
    }
    set_line_sink(previous);
    state.counters["rows"] = double(screen->rv()->record_model()->rowCount());
}

// Times filter_table alone with text in the search field of one column, then clears the field
// again so that the next benchmark does not start with a narrowed list.
void filter_with(benchmark::State& state, const std::string& column, const QString& text) {
    QLineEdit* field = screen->rv()->search_input(column);
    {
        // With the signals blocked, setText starts no filtering of its own; only the direct calls
        // in the loop do. The inner braces end the block before the timing.
        const QSignalBlocker block(field);
        field->setText(text);
    }
    for (auto _ : state) screen->rv()->filter_table();
    state.counters["shown"] = double(screen->rv()->record_model()->rowCount());
    // This blocker lives to the end of the function, so clear() sends no signal either and the
    // list is brought up to date by the one explicit call.
    const QSignalBlocker block(field);
    field->clear();
    screen->rv()->update_table();
}

void BM_FilterKeystrokeManyMatches(benchmark::State& state) { filter_with(state, "Vorname", "e"); }
// The suffixes 99 and 990 to 999 fit, 11 of 1000, on two of the ten surnames. If the search takes
// substrings and ignores case, that is about 220 of the 100,000 records.
void BM_FilterKeystrokeFewMatches(benchmark::State& state) {
    filter_with(state, "Nachname", QStringLiteral("müller-99"));
}

// The look-up with its lines built but thrown away; the difference to the /dev/null variant is the
// cost of the writes.
void BM_LookUpLastRecordDiscardingSink(benchmark::State& state) {
    auto previous = set_line_sink([](const std::string&) {});
    for (auto _ : state) benchmark::DoNotOptimize(screen->rv()->look_up_record(last_uuid));
    set_line_sink(previous);
}

// The printed lines go to standard output, here /dev/null.
void BM_LookUpLastRecordDevNullStdout(benchmark::State& state) {
    bench::StdoutToNull quiet;
    for (auto _ : state) benchmark::DoNotOptimize(screen->rv()->look_up_record(last_uuid));
}

// A fixed count spares the library's trial runs, which would repeat these slow operations just to
// choose a number of iterations.
BENCHMARK(BM_LoadCsvData)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FilterKeystrokeManyMatches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterKeystrokeFewMatches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookUpLastRecordDiscardingSink)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LookUpLastRecordDevNullStdout)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, whose constructor picks the platform plugin. A value
    // already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::TempDir dir;
    // The paths are relative, so they hold only once the working directory is the temporary one.
    testing::write_file(dir / "config.ini",
                        "[DATABASE]\npath_database = personen.csv\npath_qrcodes = qrcodes.csv\n\n"
                        "[WINDOW]\nsize_set = True\n");
    // Runs before the QApplication exists, so the fork copies no Qt state.
    const std::uintmax_t bytes = generate_file_apart(dir / "personen.csv");
    std::filesystem::create_directory_symlink(std::filesystem::path(VELMORA_SOURCE_DIR) / "res",
                                              dir / "res");
    QApplication app(argc, argv);
    testing::write_file(dir / "qrcodes.csv", "UUID;Owner;CreatedAt;UseDate;Status\r\n");
    // Has to precede load_startup_config and the screen, as the data files and res are reached
    // through relative names from here on.
    std::filesystem::current_path(dir.path());
    load_startup_config();

    // Taken just before the screen is built, so the difference to rss_loaded is what the loaded
    // and shown overview adds to the peak.
    const long rss_before = peak_rss_kb();
    auto previous = set_line_sink([](const std::string&) {});
    screen = new MainScreen([] {});  // loads the file
    shared_sm().add_widget(screen);
    shared_sm().resize(1400, 900);
    shared_sm().show();
    QElapsedTimer shown;
    shown.start();
    // Waits until the window is really exposed, since painting only starts then, but for two
    // seconds at most so that a platform that never exposes it cannot hang the run. windowHandle()
    // can be null at first, hence the check before isExposed().
    while (shown.elapsed() < 2000 &&
           !(shared_sm().windowHandle() && shared_sm().windowHandle()->isExposed())) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QCoreApplication::processEvents();
    set_line_sink(previous);
    // Copied into a string of its own because the load benchmark replaces the data later. The file
    // stays the same, so the UUID remains valid.
    last_uuid = std::string(screen->rv()->original_data().back().front());
    const long rss_loaded = peak_rss_kb();
    std::printf("file: %d records, %.1f MB; peak RSS before the overview %.1f MB, with the overview "
                "loaded and shown %.1f MB\n",
                kRecords, double(bytes) / 1e6, rss_before / 1024.0, rss_loaded / 1024.0);
    std::fflush(stdout);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("peak RSS at the end: %.1f MB; nproc %ld\n", peak_rss_kb() / 1024.0,
                sysconf(_SC_NPROCESSORS_ONLN));
    // Leaves the temporary directory before dir is destroyed at the end of main.
    std::filesystem::current_path(dir.path().parent_path());
    return 0;
}
