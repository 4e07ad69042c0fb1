// A block of printed lines (every row of the QR codes file, as the detail screen prints it) stays
// whole while a refresh pass on another thread prints its failed look-ups: the stand-in server
// knows none of the pass's codes, so each look-up prints a line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/records/qr_code_rows.h"
#include "core/refresh/refresh_pass.h"
#include "core/text/print_line.h"
#include "support/named_rows.h"
#include "support/standin_server.h"
#include "support/test_util.h"

namespace velmora {
namespace {

using velmora::testing::PrintTo;

constexpr int kBlockRows = 3000;  // well over the buffer the lines pass through
// Each code costs one failed look-up and so one printed line; the test counts them at the end.
constexpr int kPassCodes = 400;
const std::string kHeaderLine = "['UUID', 'Besitzer', 'Erstellt', 'UseDate', 'Status']";
const std::string kLookupError = "Fehler beim Abrufen der aktualisierten Daten für ";

// Numbers the codes from 0, so codes_file(2, "code-") holds code-0 and code-1. The check at the
// end of the test rebuilds the same names to know each row's place in a block.
std::string codes_file(int rows, const std::string& prefix) {
    std::string text = "UUID;Besitzer;Erstellt;UseDate;Status\r\n";
    for (int i = 0; i < rows; ++i) {
        text += prefix + std::to_string(i) + ";owner;2024-01-02T03:04:05.000Z;kein Aktualisierungsdatum;gültig\r\n";
    }
    return text;
}

struct Destination {
    const char* name;
    bool standard_output;  // else a sink
};

class PrintedBlockWhileRefreshing : public ::testing::TestWithParam<Destination> {};

TEST_P(PrintedBlockWhileRefreshing, NoForeignLineInsideABlock) {
    testing::TempDir dir;
    testing::StandinServer server;
    testing::write_file(dir / "pass.csv", codes_file(kPassCodes, "unbekannt-"));
    // Handed to the reader as text: shown.csv is only a path here and is never written.
    const std::string shown = codes_file(kBlockRows, "code-");
    const auto out_file = dir / "out.txt";

    std::vector<std::string> lines;
    int blocks = 0;
    {
        // Filled only in the sink run. It is declared ahead of the thread and read before the
        // scope ends, so it covers all that both threads print.
        std::optional<testing::CapturedLines> captured;
        int saved = -1;
        if (GetParam().standard_output) {
            std::fflush(stdout);
            // freopen closes the stream's descriptor, so a duplicate keeps the real standard
            // output open until it is put back.
            saved = dup(STDOUT_FILENO);
            ASSERT_NE(std::freopen(out_file.c_str(), "w", stdout), nullptr);
        } else {
            captured.emplace();
        }
        std::atomic<bool> pass_done{false};
        std::thread refresh([&] {
            // An exception leaving a thread would end the whole test program. Swallowed here, it
            // still lets pass_done be set and the loop below end; a pass that broke off early
            // shows up as too few look-up lines.
            try {
                refresh::run_refresh_pass(dir / "pass.csv", {server.url(), {}, server.token()});
            } catch (...) {
            }
            pass_done = true;
        });
        // Prints at least two blocks even when the pass is quicker, and otherwise goes on for as
        // long as the pass runs.
        while (!pass_done || blocks < 2) {
            {
                // The inner braces end `printed` before the pause, so the sleep falls between two
                // blocks and not inside one.
                PrintedBlock printed;
                qr_rows::read_owner_rows(dir / "shown.csv", shown, std::string("owner"), printed);
            }
            ++blocks;
            // The lock is no fair one: a breath between blocks lets the pass print at all.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Standard output may be switched back only when the pass can no longer print.
        refresh.join();
        if (GetParam().standard_output) {
            // What is still buffered belongs in out.txt, so it has to leave before the descriptor
            // changes.
            std::fflush(stdout);
            dup2(saved, STDOUT_FILENO);
            close(saved);
            const std::string text = testing::read_file(out_file);
            std::size_t start = 0;
            for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
                lines.push_back(text.substr(start, end - start));
            }
            // `start` stands just behind the last newline: for "a\nb\n" it goes 0, 2, 4 and equals
            // the size.
            EXPECT_EQ(start, text.size()) << "the output ends inside a line";
        } else {
            lines = captured->lines();
        }
    }

    int lookup_lines = 0;
    int blocks_seen = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Look-up lines are accepted here only, between blocks. Once a header is seen, the next
        // 3000 lines must be exactly the rows of that block.
        if (lines[i].rfind(kLookupError, 0) == 0) {
            ++lookup_lines;
            continue;
        }
        ASSERT_EQ(lines[i], kHeaderLine) << "line " << i;
        ++blocks_seen;
        for (int row = 0; row < kBlockRows; ++row) {
            const std::string expected = "['code-" + std::to_string(row) +
                                         "', 'owner', '2024-01-02T03:04:05.000Z', 'kein Aktualisierungsdatum', 'gültig']";
            ASSERT_LT(i + 1, lines.size());
            // Moves `i` along with the rows, so after a block it stands on its last row and the
            // outer loop goes on with the line behind it.
            ASSERT_EQ(lines[++i], expected) << "row " << row << " of block " << blocks_seen;
        }
    }
    EXPECT_EQ(blocks_seen, blocks);
    EXPECT_EQ(lookup_lines, kPassCodes);
}

INSTANTIATE_TEST_SUITE_P(Destinations, PrintedBlockWhileRefreshing,
                         ::testing::Values(Destination{"StandardOutput", true}, Destination{"Sink", false}),
                         velmora::testing::row_name);

}  // namespace
}  // namespace velmora
