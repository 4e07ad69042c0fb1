// A block of printed lines: one write to standard output, line by line to a sink.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include "core/text/print_line.h"
#include "support/test_util.h"

namespace velmora {
namespace {

using ::testing::ElementsAre;

TEST(PrintBlock, SinkSeesEachLine) {
    testing::CapturedLines lines;
    print_block("['a', 'b']\n\nUpdate Table\n");
    print_block("ohne Zeilenende");
    print_block("");
    EXPECT_THAT(lines.lines(), ElementsAre("['a', 'b']", "", "Update Table", "ohne Zeilenende"));
}

TEST(PrintBlock, StandardOutputGetsTheBlockWithItsLastLineEnded) {
    testing::TempDir dir;
    const auto file = dir / "out.txt";
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    ASSERT_NE(std::freopen(file.c_str(), "w", stdout), nullptr);
    print_block("eins\nzwei");
    print_line("drei");
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    EXPECT_EQ(testing::read_file(file), "eins\nzwei\ndrei\n");
}

}  // namespace
}  // namespace velmora
