// A real process killed in the middle of a rewrite of a shared file, at each step and at random
// moments: the next operation on the file finds every row again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/text/csv.h"
#include "core/records/person_records.h"
#include "core/records/qr_codes_file.h"
#include "core/storage/rewrite_journal.h"
#include "support/sample_files.h"
#include "support/helper_process.h"
#include "support/named_rows.h"
#include "support/test_util.h"

namespace velmora {
namespace {

using velmora::testing::PrintTo;

using ::testing::HasSubstr;
using velmora::testing::CapturedLines;
using velmora::testing::read_file;
using velmora::testing::TempDir;
using velmora::testing::write_file;
namespace pr = person_records;

const csv::Row& kPersonsHeader = testing::kPersonsHeader;
const csv::Row kCodesHeader = {"UUID", "Owner", "Created", "UseDate", "Status"};

pid_t spawn_crasher(const std::vector<std::string>& args) { return testing::spawn_helper("rewrite_crasher", args); }

// Persons with fields that need quoting, so a torn write shows when parsing; "edit-me" last.
std::vector<csv::Row> persons(int count) {
    std::vector<csv::Row> rows = {kPersonsHeader};
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        rows.push_back({"p-" + n, "Frau", "Anna", "Müller", "Weg \"" + n + "\"; Hof", n, "Zeile\r\nzwei", "12345"});
    }
    rows.push_back({"edit-me", "Herr", "Bernd", "Öztürk", "Ring", "0", "Wendmar", "12345"});
    return rows;
}

std::vector<csv::Row> codes(int count) {
    std::vector<csv::Row> rows = {kCodesHeader};
    for (int i = 0; i < count; ++i) {
        rows.push_back({"code-" + std::to_string(i), "p-1", "2024-05-01T10:00:00.000Z", "kein Aktualisierungsdatum",
                        "gültig"});
    }
    return rows;
}

// Every UUID of `expected` once in `file`, nothing else, each row whole.
void expect_every_row(const std::filesystem::path& file, const std::vector<csv::Row>& expected, bool persons_file) {
    CsvTable table;
    if (persons_file) {
        PersonTable read = pr::load(file);
        table.headers = std::move(read.headers);
        table.rows = read.rows.to_rows();
    } else {
        table = qr_codes::load(file);
    }
    EXPECT_EQ(table.headers, expected.front());
    ASSERT_EQ(table.rows.size(), expected.size() - 1);
    std::set<std::string> seen;
    for (const csv::Row& row : table.rows) {
        ASSERT_EQ(row.size(), expected.front().size()) << row.at(0);
        seen.insert(row[0]);
    }
    for (std::size_t i = 1; i < expected.size(); ++i) EXPECT_EQ(seen.count(expected[i][0]), 1u) << expected[i][0];
}

struct StepCase {
    const char* name;
    bool persons;
    const char* step;
    bool needs_journal;  // else the file already held the new content
};

class CrashAtStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(CrashAtStep, NextOperationCompletesTheRewrite) {
    TempDir dir;
    const auto file = dir / (GetParam().persons ? "personen.csv" : "qrcodes.csv");
    const std::vector<csv::Row> rows = GetParam().persons ? persons(2000) : codes(2000);
    write_file(file, csv::format(rows));

    const pid_t pid = spawn_crasher({GetParam().persons ? "persons" : "codes", file.string(), GetParam().step});
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the helper did not die at its step";
    ASSERT_TRUE(std::filesystem::exists(rewrite_journal::path_for(file)));

    CapturedLines lines;
    expect_every_row(file, rows, GetParam().persons);
    const std::string restored = "Das Neuschreiben der Datei " + file.string() +
                                 " war unterbrochen worden; ihr Inhalt wurde aus " +
                                 rewrite_journal::path_for(file).string() + " wiederhergestellt.";
    // Only a file that needed the journal is said to be restored.
    EXPECT_EQ(lines.contains(restored), GetParam().needs_journal);
    EXPECT_FALSE(std::filesystem::exists(rewrite_journal::path_for(file)));
    // The journal held the finished rewrite: its change is in the file.
    if (GetParam().persons) {
        EXPECT_EQ(pr::find_record(file, "edit-me").at(5).second, "2");
    } else {
        EXPECT_EQ(qr_codes::load(file).rows.front().at(4), "verwendet");
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, CrashAtStep,
                         ::testing::Values(StepCase{"PersonsJournalOnDisk", true, "journal", true},
                                           StepCase{"PersonsEmptied", true, "emptied", true},
                                           StepCase{"PersonsWritten", true, "written", false},
                                           StepCase{"PersonsOnDisk", true, "on-disk", false},
                                           StepCase{"PersonsCompleted", true, "completed", false},
                                           StepCase{"CodesJournalOnDisk", false, "journal", true},
                                           StepCase{"CodesEmptied", false, "emptied", true},
                                           StepCase{"CodesWritten", false, "written", false},
                                           StepCase{"CodesOnDisk", false, "on-disk", false},
                                           StepCase{"CodesCompleted", false, "completed", false}),
                         velmora::testing::row_name);

std::pair<long, long> modified(const std::filesystem::path& file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    return {info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

TEST(CrashAtRandom, KilledWhileRewritingLosesNoRow) {
    TempDir dir;
    const auto file = dir / "personen.csv";
    const auto journal_file = rewrite_journal::path_for(file);
    // About 1.5 MB, so that one rewrite takes a while and kills land inside it.
    const std::vector<csv::Row> rows = persons(15000);
    write_file(file, csv::format(rows));

    std::mt19937 random(std::random_device{}());
    // Bounded: stop once enough kills hit a rewrite, or after kMaxTries.
    constexpr int kMaxTries = 60;
    constexpr int kWantedHits = 6;
    int interrupted = 0;
    for (int attempt = 0; attempt < kMaxTries && interrupted < kWantedHits; ++attempt) {
        const pid_t pid = spawn_crasher({"persons", file.string(), "loop"});
        ASSERT_GT(pid, 0);
        // Wait until the helper has begun its rewrites (the file changes), then kill it at a
        // random moment within as long again: the time to the first change holds at least one
        // whole rewrite, so the kills spread over every step of one however slow the build (a
        // sanitizer makes it many times slower than a fixed window).
        const auto started = std::chrono::steady_clock::now();
        const auto deadline = started + std::chrono::seconds(20);
        const auto before = modified(file);
        while (modified(file) == before && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now() - started).count();
        std::this_thread::sleep_for(std::chrono::microseconds(random() % std::max<long long>(span, 30000)));
        ::kill(pid, SIGKILL);
        ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);

        if (std::filesystem::exists(journal_file)) ++interrupted;
        CapturedLines lines;
        expect_every_row(file, rows, true);
        EXPECT_FALSE(std::filesystem::exists(journal_file)) << "attempt " << attempt;
        const std::string number = pr::find_record(file, "edit-me").at(5).second;
        EXPECT_TRUE(number == "0" || number == "1" || number == "2") << number;
        if (::testing::Test::HasFailure()) break;
    }
    // Kills that hit no rewrite would prove nothing.
    EXPECT_GT(interrupted, 0);
    RecordProperty("interrupted", interrupted);
}

}  // namespace
}  // namespace velmora
