/*
 * Holds CellTable to the behaviour of plain vectors of rows. Each sample text is read twice, by
 * csv::parse as the reference and by CellTable::read_csv, and header and rows must agree. The
 * later tests change a table after reading it and compare tables built from rows, since both work
 * on the same stored cells.
 */
#include "core/records/cell_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/named_rows.h"

namespace velmora {
namespace {

using velmora::testing::PrintTo;

using Rows = std::vector<csv::Row>;

struct ReadCase {
    const char* name;
    std::string text;
};

class CellTableRead : public ::testing::TestWithParam<ReadCase> {};

// The cells are decoded into the text's own bytes while it is still being read: every row must
// come out as the plain reader gives it, whatever quoting precedes or follows it.
TEST_P(CellTableRead, GivesTheReadersRows) {
    Rows expected = csv::parse(GetParam().text);
    csv::Row expected_headers;
    // An empty text gives no rows, and front and erase need at least one.
    if (!expected.empty()) {
        expected_headers = expected.front();
        expected.erase(expected.begin());
    }
    // Starts out filled, so that a read_csv which leaves the headers alone on an empty text is
    // noticed.
    csv::Row headers{"stale"};
    const CellTable table = CellTable::read_csv(GetParam().text, headers);
    EXPECT_EQ(headers, expected_headers);
    EXPECT_EQ(table.to_rows(), expected);
    EXPECT_TRUE(table == expected);
}

// In the row of eight quotes the outer two enclose the cell and the inner six stand for three, so
// eight bytes shrink to three while the reader is already further on.
INSTANTIATE_TEST_SUITE_P(
    Cases, CellTableRead,
    ::testing::Values(
        ReadCase{"Empty", ""},
        ReadCase{"HeaderOnly", "UUID;Anrede\r\n"},
        ReadCase{"PlainRows", "UUID;Ort\r\nu1;Wendmar\r\nu2;Köln\r\n"},
        ReadCase{"NoFinalLineBreak", "h\r\na;b\r\nc"},
        ReadCase{"BlankLinesAndEmptyCells", "h\r\n\r\n;;\r\n\r\nx;\r\n"},
        ReadCase{"QuotedCellsShrinkBehindTheReader",
                 "h\r\n\"\"\"\"\"\"\"\";\"a;b\"\r\n\"Zeile 1\r\nZeile 2\";\"\"\r\nplain;\"sagt \"\"Hallo\"\"\"\r\n"},
        ReadCase{"TextAfterClosingQuote", "h\r\n\"ab\"cd;e\r\n"},
        ReadCase{"UnterminatedQuoteRunsToEnd", "h\r\na;\"bc\r\nd;e"},
        ReadCase{"HeaderInQuotes", "\"U;U\";\"I\"\"D\"\r\n1;2\r\n"},
        ReadCase{"LineFeedsAndLoneCarriageReturns", "h\na;b\rc;d\r\r\ne\n\nf"},
        ReadCase{"BareLinesAfterQuotedOnes", "h\r\n\"x\"\"y\";z\r\nlang;er Text\r\n;\r\n"}),
    velmora::testing::row_name);

TEST(CellTable, ChangesAfterReadingKeepEveryOtherRow) {
    csv::Row headers;
    CellTable table = CellTable::read_csv("UUID;Name\r\nu1;\"Anna \"\"A\"\"\"\r\nu2;Bernd\r\n", headers);
    // Longer than everything read: the buffer must grow without moving cells out of their rows.
    const std::string long_cell(5000, 'x');
    table.push_back({"u3", long_cell, "extra"});
    // A shorter row takes the place of the old one, and an empty row keeps its index, so u3 stays
    // at index 2. That leaves three rows, which makes index 3 the first one out of range.
    table.replace(0, {"u1", "Anna"});
    table.replace(1, {});
    EXPECT_EQ(table.to_rows(), (Rows{{"u1", "Anna"}, {}, {"u3", long_cell, "extra"}}));
    EXPECT_EQ(table.back()[2], "extra");
    EXPECT_THROW(table.replace(3, {"u4"}), std::out_of_range);
    EXPECT_THROW(table[3], std::out_of_range);
    EXPECT_THROW(table[0][2], std::out_of_range);
}

// The unequal tables differ in one respect each: a cell's text, the number of rows, the number of
// cells in a row.
TEST(CellTable, BuiltFromRowsComparesEqualToThem) {
    const Rows rows{{"a", "", "c"}, {}, {"ä"}};
    const CellTable table(rows);
    EXPECT_TRUE(table == rows);
    EXPECT_FALSE(table == (Rows{{"a", "", "c"}, {}, {"a"}}));
    EXPECT_FALSE(table == (Rows{{"a", "", "c"}, {}}));
    EXPECT_FALSE(table == (Rows{{"a", ""}, {}, {"ä"}}));
}

}  // namespace
}  // namespace velmora
