// The person records file at office scale: 100,000 records (about 10 MB) with umlauts and
// fields that need quoting. Measures the load with the search index, one keystroke of the
// search (also over 1,000,000 records), and the double-click look-up of the last record with and
// without its printed rows.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/text/csv.h"
#include "core/records/person_records.h"
#include "core/text/print_line.h"
#include "core/records/record_search.h"
#include "core/text/text_form.h"
#include "support/test_util.h"

namespace {

using namespace velmora;
namespace pr = velmora::person_records;

constexpr int kRecords = 100000;

const std::array kAnreden = {"Herr", "Frau", "Divers"};
const std::array kVornamen = {"Jürgen", "Anna",   "Björn",  "Käthe", "Lukas",  "Sophie", "Maximilian", "Zoë",
                              "Günter", "Hannah", "Jörg",   "Marie", "Felix",  "Lea",    "Sören",      "Emma",
                              "Uwe",    "Ilse",   "Dieter", "Renée", "Matthias", "Brigitte", "Ömer",   "Ayşe"};
// Two of the 40 names contain "mül" when case is ignored. At equal odds that is about 5,000 of
// 100,000 records, so changing this list shifts the results of the filter benchmarks.
const std::array kNachnamen = {
    "Müller",  "Schmidt", "Schneider", "Fischer", "Weber",   "Meyer",     "Wagner", "Becker",  "Schulz",
    "Hoffmann", "Schäfer", "Koch",      "Bauer",   "Richter", "Klein",     "Wolf",   "Schröder", "Neumann",
    "Schwarz", "Zimmermann", "Braun",   "Krüger",  "Hartmann", "Lange",    "Weiß",   "Groß",    "Köhler",
    "Böhm",    "König",   "Jäger",     "Möller",  "Kühn",    "Günther",   "Öztürk", "Müller-Lüdenscheidt",
    "von der Heide", "Schmitz", "Krämer", "Hübner", "Sauer"};
// Three of the 20 streets hold quotes or semicolons, so about 15 percent of the rows take the
// slower path for quoted cells.
const std::array kStrassen = {"Hauptstraße",  "Schulstraße",     "Gartenstraße",   "Bahnhofstraße", "Dorfstraße",
                              "Bergstraße",   "Birkenweg",       "Lindenstraße",   "Kirchplatz",    "Am Mühlbach",
                              "Schillerstraße", "Goethestraße",  "Friedhofsweg",   "Wiesenweg",     "Zum Sportplatz",
                              "Rosenweg",     "Königsallee",     "Haus \"Linde\"; Hof 2", "Weg \"Am Bach\"",
                              "Obere Gasse; Hinterhaus"};
const std::array kOrte = {"Wendmar",     "Altdorf",  "Neustadt an der Weinstraße", "Bad Kötzting", "Lüdenscheid",
                          "Düsseldorf",  "München",  "Köln",    "Görlitz",   "Fürth",        "Würzburg",
                          "Lübeck",      "Oberstdorf", "Königswinter", "Tübingen", "Sankt Ingbert"};

// The searchable columns in the order RecordSearch is given them. A query made by texts() is
// matched to them by position, so both must use this same list.
const std::vector<std::string> kColumns(pr::kColumns.begin(), pr::kColumns.end());

// The column order of random_record. Other code here relies on it by position: the UUID is cell 0
// and the house number cell 5.
const csv::Row kHeader = {"UUID", "Anrede", "Vorname", "Nachname", "Strasse", "Hausnummer", "Ort", "Postleitzahl"};

csv::Row random_record(std::mt19937& random) {
    auto pick = [&](const auto& list) { return std::string(list[random() % list.size()]); };
    char uuid[40];
    // Version 4 form: the third group starts with a literal 4, and 0x8000 | 14 random bits gives a
    // fourth group from 8000 to bfff. The last group joins 32 and 16 random bits into 48, which
    // are 12 hex digits; the cast comes before the shift, so no high bits are lost. The text has
    // 36 characters and fits the buffer with its terminator.
    std::snprintf(uuid, sizeof uuid, "%08x-%04x-4%03x-%04x-%012llx", static_cast<unsigned>(random()),
                  static_cast<unsigned>(random() & 0xffff), static_cast<unsigned>(random() & 0xfff),
                  static_cast<unsigned>(0x8000 | (random() & 0x3fff)),
                  static_cast<unsigned long long>(random()) << 16 | (random() & 0xffff));
    std::string number = std::to_string(1 + random() % 180);
    if (random() % 10 == 0) number += "a";
    char plz[8];
    // Values run from 1067 to 99066 and are padded to five digits, so 1067 becomes "01067" and
    // postcodes with a leading zero occur too.
    std::snprintf(plz, sizeof plz, "%05u", static_cast<unsigned>(1067 + random() % 98000));
    return {uuid, pick(kAnreden), pick(kVornamen), pick(kNachnamen), pick(kStrassen), number, pick(kOrte), plz};
}

// The file, its loaded table and its search index, shared by the benchmarks over 100,000 records.
// dir must be declared before file, whose initializer uses it. A benchmark that writes to the file
// has to leave it usable for those that run after it.
struct Fixture {
    testing::TempDir dir;
    std::filesystem::path file = dir / "personen.csv";
    std::string last_uuid;
    std::size_t bytes = 0;
    PersonTable table;
    RecordSearch search;

    Fixture() {
        std::mt19937 random(20240501);
        std::vector<csv::Row> rows;
        rows.reserve(kRecords + 1);
        rows.push_back(kHeader);
        for (int i = 0; i < kRecords; ++i) rows.push_back(random_record(random));
        // The last row makes find_record go through the whole file, the longest search for a
        // record that exists.
        last_uuid = rows.back().front();
        const std::string content = csv::format(rows);
        bytes = content.size();
        testing::write_file(file, content);
        // The table is read back from the file instead of being taken from rows, so the benchmarks
        // work on what the loader really yields.
        table = pr::load(file);
        // The index is first told which headers and columns it serves and then given the rows, the
        // same two steps that BM_LoadAndIndex times.
        search = RecordSearch(table.headers, kColumns);
        search.reset(table.rows);
    }
};

// Built on the first call and kept until the process ends. The benchmarks call it before their
// timed loop, so building the file is not part of a result.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// Turns pairs of column and text into one text per entry of kColumns, with empty strings for the
// columns not named. For {"Ort", "bad"} only the place of "Ort" is filled. A misspelt column name
// matches nothing and is dropped silently, which would leave a query that is empty throughout.
std::vector<std::string> texts(std::initializer_list<std::pair<const char*, const char*>> by_column) {
    std::vector<std::string> out(kColumns.size());
    for (const auto& [column, text] : by_column) {
        for (std::size_t i = 0; i < kColumns.size(); ++i) {
            if (kColumns[i] == column) out[i] = text;
        }
    }
    return out;
}

// The table and the index are local to the iteration, so the time includes destroying them as well
// as building them.
void BM_LoadAndIndex(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        PersonTable table = pr::load(f.file);
        RecordSearch search(table.headers, kColumns);
        search.reset(table.rows);
        benchmark::DoNotOptimize(search);
    }
    state.counters["bytes"] = static_cast<double>(f.bytes);
    state.counters["records"] = static_cast<double>(f.table.rows.size());
}
BENCHMARK(BM_LoadAndIndex)->Unit(benchmark::kMillisecond);

// The load without the index. Together with BM_IndexOnly it shows how the time of BM_LoadAndIndex
// is divided.
void BM_LoadOnly(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(pr::load(f.file));
}
BENCHMARK(BM_LoadOnly)->Unit(benchmark::kMillisecond);

// Indexes the table already in memory, so no file access is timed.
void BM_IndexOnly(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        RecordSearch search(f.table.headers, kColumns);
        search.reset(f.table.rows);
        benchmark::DoNotOptimize(search);
    }
}
BENCHMARK(BM_IndexOnly)->Unit(benchmark::kMillisecond);

// Runs the same query in each iteration and reports the number of rows from the last one. The
// count tells whether two timings differ because of the speed or because of the amount of matches.
void run_filter_on(benchmark::State& state, const RecordSearch& search, const std::vector<std::string>& query) {
    std::size_t shown = 0;
    for (auto _ : state) {
        auto rows = search.filter(query);
        shown = rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["shown"] = static_cast<double>(shown);
}

void run_filter(benchmark::State& state, const std::vector<std::string>& query) {
    run_filter_on(state, fixture().search, query);
}

// A single letter found in many surnames: a large result, as after the first key pressed.
void BM_FilterFirstKeystroke(benchmark::State& state) { run_filter(state, texts({{"Nachname", "m"}})); }
BENCHMARK(BM_FilterFirstKeystroke)->Unit(benchmark::kMillisecond);

void BM_FilterNachnameMuel(benchmark::State& state) { run_filter(state, texts({{"Nachname", "mül"}})); }
BENCHMARK(BM_FilterNachnameMuel)->Unit(benchmark::kMillisecond);

// One of the 16 towns starts with "Bad". If a record must match both fields, the 5,000 or so
// surname matches shrink to about 312.
void BM_FilterTwoFields(benchmark::State& state) {
    run_filter(state, texts({{"Nachname", "mül"}, {"Ort", "bad"}}));
}
BENCHMARK(BM_FilterTwoFields)->Unit(benchmark::kMillisecond);

// Ten times the office: 1,000,000 records built in memory, searched as above.
struct MillionFixture {
    // Only the index is kept; the rows are local to the constructor and are released when it
    // returns.
    RecordSearch search;
    MillionFixture() {
        std::mt19937 random(19700101);
        CellTable rows;
        for (int i = 0; i < 10 * kRecords; ++i) rows.push_back(random_record(random));
        // No file is loaded here, so kHeader stands in for the headers a loaded table would bring.
        search = RecordSearch(kHeader, kColumns);
        search.reset(rows);
    }
};

void run_filter_1m(benchmark::State& state, const std::vector<std::string>& query) {
    // Static within this function, so the million records are built only when one of the 1M
    // benchmarks runs, and once for all of them. This happens before the timed loop starts.
    static MillionFixture f;
    run_filter_on(state, f.search, query);
}

void BM_FilterFirstKeystroke1M(benchmark::State& state) { run_filter_1m(state, texts({{"Nachname", "m"}})); }
BENCHMARK(BM_FilterFirstKeystroke1M)->Unit(benchmark::kMillisecond);

void BM_FilterNachnameMuel1M(benchmark::State& state) { run_filter_1m(state, texts({{"Nachname", "mül"}})); }
BENCHMARK(BM_FilterNachnameMuel1M)->Unit(benchmark::kMillisecond);

void BM_FilterTwoFields1M(benchmark::State& state) { run_filter_1m(state, texts({{"Nachname", "mül"}, {"Ort", "bad"}})); }
BENCHMARK(BM_FilterTwoFields1M)->Unit(benchmark::kMillisecond);

// The baseline of the four look-ups: the same search without any work per row. The next three add
// formatting, then print_line, then real writes.
void BM_FindLastNoRowCallback(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(pr::find_record(f.file, f.last_uuid));
}
BENCHMARK(BM_FindLastNoRowCallback)->Unit(benchmark::kMillisecond);

// Builds the text of each row but does not print it; DoNotOptimize keeps the compiler from
// dropping the unused string.
void BM_FindLastFormattingEachRow(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        auto found = pr::find_record(f.file, f.last_uuid, [](const RecordMapping& m) {
            std::string line = "Current Row: " + mapping_form(m);
            benchmark::DoNotOptimize(line);
        });
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FindLastFormattingEachRow)->Unit(benchmark::kMillisecond);

// As the overview prints it: one print_line per row, here into a sink that drops the lines.
void BM_FindLastPrintLineToDiscardingSink(benchmark::State& state) {
    Fixture& f = fixture();
    LineSink previous = set_line_sink([](const std::string& line) { benchmark::DoNotOptimize(line.data()); });
    for (auto _ : state) {
        auto found = pr::find_record(f.file, f.last_uuid,
                                     [](const RecordMapping& m) { print_line("Current Row: " + mapping_form(m)); });
        benchmark::DoNotOptimize(found);
    }
    // The benchmark that writes to /dev/null sets no sink itself, so it depends on this one being
    // undone.
    set_line_sink(std::move(previous));
}
BENCHMARK(BM_FindLastPrintLineToDiscardingSink)->Unit(benchmark::kMillisecond);

// The same with standard output going to /dev/null: a write and a flush per row.
void BM_FindLastPrintLineToDevNull(benchmark::State& state) {
    Fixture& f = fixture();
    // Text still buffered from before must go to the real output, not to /dev/null.
    std::fflush(stdout);
    // Keeps the original output under a second descriptor, the only way back to it after dup2 has
    // replaced it.
    const int saved = ::dup(STDOUT_FILENO);
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ::dup2(null_fd, STDOUT_FILENO);
    for (auto _ : state) {
        auto found = pr::find_record(f.file, f.last_uuid,
                                     [](const RecordMapping& m) { print_line("Current Row: " + mapping_form(m)); });
        benchmark::DoNotOptimize(found);
    }
    // Flushed while the descriptor still points to /dev/null; otherwise lines left in the buffer
    // would appear on the real output after the switch back.
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(null_fd);
}
BENCHMARK(BM_FindLastPrintLineToDevNull)->Unit(benchmark::kMillisecond);

// The edit form's save: re-read under the lock, replace one row, write the whole file back.
void BM_ReplaceLastRecord(benchmark::State& state) {
    Fixture& f = fixture();
    // A copy of the last row, so the UUID stays and each call replaces the same record. The house
    // number goes, for instance, from "17" to "1", "2", "1". Afterwards the file differs from
    // f.table in this one cell, but its record count and last_uuid still hold.
    csv::Row edited = f.table.rows.back().to_row();
    for (auto _ : state) {
        edited[5] = edited[5] == "1" ? "2" : "1";  // a real change each time
        pr::replace_record(f.file, edited);
    }
}
BENCHMARK(BM_ReplaceLastRecord)->Unit(benchmark::kMillisecond);

// The add form's save on the full file.
void BM_AppendRecord(benchmark::State& state) {
    Fixture& f = fixture();
    // The whole file is kept in memory and written back after the loop. The library may call this
    // function several times while it settles on a count, and each call has to begin with the same
    // records.
    const std::string content = testing::read_file(f.file);
    int n = 0;
    for (auto _ : state) {
        // The counter gives each appended record its own UUID within a call. It starts again at 0
        // in the next call, which causes no duplicates because the file has been restored by then.
        pr::append(f.file, {"bench-" + std::to_string(n++), "Herr", "Jürgen", "Müller", "Weg", "1", "Köln", "50667"});
    }
    testing::write_file(f.file, content);
}
BENCHMARK(BM_AppendRecord)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
