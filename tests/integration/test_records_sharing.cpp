// Several real processes append to and rewrite one person records file at the same time; the
// exclusive lock must keep every record and every last edit.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/text/csv.h"
#include "support/sample_files.h"
#include "support/helper_process.h"
#include "support/test_util.h"

namespace velmora {
namespace {

using velmora::testing::read_file;
using velmora::testing::TempDir;
using velmora::testing::write_file;

// With these counts the finished file must hold 1 header, 40 seeds, 2 * 7 edited rows and 4 * 300
// appended rows, so 1255 in all.
constexpr int kAppenders = 4;
constexpr int kRewriters = 2;
constexpr int kOperations = 300;
constexpr int kOwned = 7;  // records each rewriter edits
constexpr int kSeeds = 40;

const csv::Row& kHeader = testing::kPersonsHeader;

// The quotes around the number in the street cell and the umlaut in the name make each rewrite
// prove that it escapes and restores such cells unchanged.
csv::Row seed_row(int j) {
    return {"seed-" + std::to_string(j), "Frau", "Anna", "Müller", "Weg \"" + std::to_string(j) + "\"", "1",
            "Wendmar", "12345"};
}

pid_t spawn_worker(const std::vector<std::string>& args) { return testing::spawn_helper("records_worker", args); }

// Exit codes of all workers; a worker still running at the deadline is killed and gets -1.
std::vector<int> wait_all(const std::vector<pid_t>& pids, std::chrono::seconds limit) {
    // One deadline covers the whole list, so the total wait stays near the limit however many
    // workers there are.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::vector<int> codes;
    for (const pid_t pid : pids) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Once the deadline has passed the difference is negative; it is raised to zero so that
        // the remaining workers get no further waiting time.
        codes.push_back(testing::wait_for_exit(pid, std::max(left, std::chrono::milliseconds(0))));
    }
    return codes;
}

TEST(RecordsSharing, ConcurrentAppendsAndRewritesLoseNothing) {
    TempDir dir;
    const auto file = dir / "personen.csv";
    std::vector<csv::Row> seed = {kHeader};
    for (int j = 0; j < kSeeds; ++j) seed.push_back(seed_row(j));
    for (int w = 0; w < kRewriters; ++w) {
        for (int k = 0; k < kOwned; ++k) {
            // The edited cells start as "" and "-", so a record that no rewriter ever reached
            // cannot match the values checked at the end.
            seed.push_back({"edit-" + std::to_string(w) + "-" + std::to_string(k), "Herr", "", "", "", "-", "", ""});
        }
    }
    write_file(file, csv::format(seed));

    std::vector<pid_t> pids;
    const std::string count = std::to_string(kOperations);
    for (int w = 0; w < kRewriters; ++w) {
        pids.push_back(spawn_worker({"rewrite", file.string(), std::to_string(w), count, std::to_string(kOwned)}));
    }
    for (int w = 0; w < kAppenders; ++w) {
        pids.push_back(spawn_worker({"append", file.string(), std::to_string(w), count}));
    }
    // Stops the test before a pid that is zero or negative can reach the wait.
    for (pid_t pid : pids) ASSERT_GT(pid, 0) << "could not start " << VELMORA_HELPERS_DIR << "/records_worker";
    for (int code : wait_all(pids, std::chrono::seconds(60))) EXPECT_EQ(code, 0);

    const std::vector<csv::Row> rows = csv::parse(read_file(file));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), kHeader);
    std::map<std::string, csv::Row> by_uuid;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 8u) << "row " << i;
        // emplace refuses a key that is already present, so a record written twice is reported
        // here instead of replacing the first.
        EXPECT_TRUE(by_uuid.emplace(rows[i][0], rows[i]).second) << "twice: " << rows[i][0];
    }
    EXPECT_EQ(rows.size(), 1u + kSeeds + kRewriters * kOwned + kAppenders * kOperations);

    // operator[] creates an empty row for a missing key, so a lost seed shows up as a mismatch.
    for (int j = 0; j < kSeeds; ++j) EXPECT_EQ(by_uuid["seed-" + std::to_string(j)], seed_row(j));
    for (int w = 0; w < kAppenders; ++w) {
        for (int i = 0; i < kOperations; ++i) {
            const std::string uuid = "app-" + std::to_string(w) + "-" + std::to_string(i);
            const auto it = by_uuid.find(uuid);
            ASSERT_NE(it, by_uuid.end()) << "lost: " << uuid;
            // The semicolon here and the line break in the next check only survive if every
            // rewrite quotes these cells again.
            EXPECT_EQ(it->second[3], "Nr;" + std::to_string(i));
            EXPECT_EQ(it->second[6], "Zeile\r\nzwei");
        }
    }
    for (int w = 0; w < kRewriters; ++w) {
        for (int k = 0; k < kOwned; ++k) {
            // Finds the largest operation number below 300 that leaves remainder k when divided by
            // 7: k = 0 gives 294, k = 5 gives 299 and k = 6 gives 293. An older number in the cell
            // means that a later edit was overwritten.
            int last = k;
            while (last + kOwned < kOperations) last += kOwned;
            const csv::Row& row = by_uuid["edit-" + std::to_string(w) + "-" + std::to_string(k)];
            // A lost record is an empty row at this point, so the size must hold before cells 5
            // and 2 are read.
            ASSERT_EQ(row.size(), 8u);
            EXPECT_EQ(row[5], std::to_string(last)) << "edit-" << w << "-" << k;
            EXPECT_EQ(row[2], "E" + std::to_string(w));
        }
    }
}

}  // namespace
}  // namespace velmora
