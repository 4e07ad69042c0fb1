/*
 * Pins down the CSV dialect: cells separated by semicolons, rows ended by CR LF, LF or a lone CR
 * when reading, and by CR LF when writing. Tables of named cases feed parse, format and Reader,
 * and each compares whole results, so an extra row or cell fails as surely as a wrong one. The
 * later tests cover what the tables do not: reusing a row between calls, field ends at varying
 * offsets, and the line numbers reported for rows and unclosed quotes.
 */
#include "core/text/csv.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/named_rows.h"

namespace velmora::csv {
namespace {

using velmora::testing::PrintTo;

using Rows = std::vector<Row>;

struct ParseCase {
    const char* name;
    std::string text;
    Rows rows;
};

class CsvParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CsvParse, ReadsRows) {
    EXPECT_EQ(parse(GetParam().text), GetParam().rows);
}

// The UTF-8 byte order mark. parse leaves it at the front of the first cell, so code that looks
// for a "UUID" column has to remove it beforehand.
const char kBom[] = "\xEF\xBB\xBF";

// A row without cells, {}, and a row with one empty cell, {""}, are different results: a blank
// line gives the first, a line with just two quotes the second. A final line break adds no row,
// whereas a trailing delimiter adds an empty cell. In "a\r\r\nb" the first CR ends the row "a" on
// its own, and the CR LF after it ends a blank row.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvParse,
    ::testing::Values(
        ParseCase{"Empty", "", {}},
        ParseCase{"CrLf", "UUID;Anrede\r\nx;Herr\r\n", {{"UUID", "Anrede"}, {"x", "Herr"}}},
        ParseCase{"Lf", "a;b\nc;d\n", {{"a", "b"}, {"c", "d"}}},
        ParseCase{"LoneCrEndsLine", "a\rb\r", {{"a"}, {"b"}}},
        ParseCase{"NoFinalLineBreak", "a;b\r\nc", {{"a", "b"}, {"c"}}},
        ParseCase{"BlankLineIsRowWithoutCells", "a\r\n\r\nb\r\n", {{"a"}, {}, {"b"}}},
        ParseCase{"CrCrLfGivesBlankRow", "a\r\r\nb", {{"a"}, {}, {"b"}}},
        ParseCase{"EmptyCells", ";;\r\n", {{"", "", ""}}},
        ParseCase{"TrailingDelimiter", "a;\r\n", {{"a", ""}}},
        ParseCase{"QuotedEmptyCell", "\"\"\r\n", {{""}}},
        ParseCase{"QuotedDelimiter", "\"a;b\";c\r\n", {{"a;b", "c"}}},
        ParseCase{"DoubledQuote", "\"sagt \"\"Hallo\"\"\"\r\n", {{"sagt \"Hallo\""}}},
        ParseCase{"LineBreaksInQuotes", "\"Zeile 1\r\nZeile 2\nZeile 3\";x\r\n",
                  {{"Zeile 1\r\nZeile 2\nZeile 3", "x"}}},
        ParseCase{"QuoteInsideBareFieldIsLiteral", "ab\"c;d\r\n", {{"ab\"c", "d"}}},
        ParseCase{"TextAfterClosingQuoteJoinsField", "\"ab\"cd;e\r\n", {{"abcd", "e"}}},
        ParseCase{"UnterminatedQuoteRunsToEnd", "a;\"bc\r\nd", {{"a", "bc\r\nd"}}},
        ParseCase{"SpacesKept", " a ; b \r\n", {{" a ", " b "}}},
        ParseCase{"ByteOrderMarkNotSkipped", std::string(kBom) + "UUID;Ort\r\n",
                  {{std::string(kBom) + "UUID", "Ort"}}},
        ParseCase{"Umlauts", "Müller;Straße\r\n", {{"Müller", "Straße"}}}),
    velmora::testing::row_name);

struct RoundTripCase {
    const char* name;
    Rows rows;
    std::string text;  // exactly what is written
};

class CsvRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Comparing the text as well as the rows read back catches needless quoting, which would survive
// the round trip unnoticed.
TEST_P(CsvRoundTrip, WritesAndReadsBack) {
    const std::string written = format(GetParam().rows);
    EXPECT_EQ(written, GetParam().text);
    EXPECT_EQ(parse(written), GetParam().rows);
}

// A single empty cell has to be quoted: written bare it would be a blank line and come back as a
// row without cells. A CR needs quotes even without an LF, since parse ends a row there. Spaces
// stay bare because reading keeps them.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvRoundTrip,
    ::testing::Values(
        RoundTripCase{"PlainRow", {{"x", "Herr", "Jörg"}}, "x;Herr;Jörg\r\n"},
        RoundTripCase{"EmptyCellsBare", {{"a", "", ""}}, "a;;\r\n"},
        RoundTripCase{"RowWithoutCells", {{"a"}, {}, {"b"}}, "a\r\n\r\nb\r\n"},
        RoundTripCase{"SingleEmptyCellQuoted", {{""}}, "\"\"\r\n"},
        RoundTripCase{"DelimiterQuoted", {{"a;b", "c"}}, "\"a;b\";c\r\n"},
        RoundTripCase{"QuotesDoubled", {{"Haus \"Linde\""}}, "\"Haus \"\"Linde\"\"\"\r\n"},
        RoundTripCase{"CrQuoted", {{"a\rb"}}, "\"a\rb\"\r\n"},
        RoundTripCase{"LfQuoted", {{"a\nb", "c"}}, "\"a\nb\";c\r\n"},
        RoundTripCase{"OtherPunctuationBare", {{"a,b", "'c'", " d "}}, "a,b;'c'; d \r\n"}),
    velmora::testing::row_name);

TEST(CsvFormatRow, IsOneRowWithItsLineEnd) {
    EXPECT_EQ(format_row({"u", "Frau", "Anna"}), "u;Frau;Anna\r\n");
}

TEST(CsvReader, ReusesRowAndStopsAtEnd) {
    Reader reader("a;b;c\r\nd\r\n");
    Row row;
    ASSERT_TRUE(reader.next(row));
    EXPECT_EQ(row, (Row{"a", "b", "c"}));
    ASSERT_TRUE(reader.next(row));
    EXPECT_EQ(row, (Row{"d"}));  // the longer row before leaves no cells behind
    EXPECT_FALSE(reader.next(row));
}

// Bare fields are scanned eight bytes at a time: every field length and every kind of end
// (";", CR LF, lone LF, lone CR, end of text) at every place in a word must be found.
TEST(CsvParse, BareFieldEndsAtEveryPositionInAWord) {
    // Up to 20 covers two full words of eight bytes and half of a third. The fields in front shift
    // the later ones, so their ends fall on different offsets too.
    for (std::size_t length = 0; length <= 20; ++length) {
        for (const std::string line_end : {"\r\n", "\n", "\r", ""}) {
            const std::string field(length, 'x');
            // The quote comes second, after a bare "a", so it is literal. Length 5 gives a"yyy, as
            // long as the other fields; below 3 the plain field is used.
            const std::string quote_inside = length > 2 ? "a\"" + std::string(length - 2, 'y') : field;
            const std::string text = field + ";" + quote_inside + ";" + field + line_end + "z";
            const std::vector<Row> expected = {{field, quote_inside, field}};
            std::vector<Row> rows = parse(text);
            // Without a line end the closing "z" joins the third field and leaves one row;
            // otherwise it forms a second row, which shows that the line end was consumed
            // completely.
            ASSERT_EQ(rows.size(), line_end.empty() ? 1u : 2u) << length;
            if (line_end.empty()) {
                EXPECT_EQ(rows[0], (Row{field, quote_inside, field + "z"})) << length;
            } else {
                EXPECT_EQ(rows[0], expected[0]) << length << " " << line_end.size();
                EXPECT_EQ(rows[1], (Row{"z"}));
            }
        }
    }
}

struct LineCase {
    const char* name;
    std::string text;
    // Physical lines counted from 1. Breaks inside quoted cells count as well, so the numbers can
    // jump.
    std::vector<std::size_t> row_lines;  // the line each row begins on
    std::size_t open_quote_line;        // 0: every quoted cell closed
};

class CsvLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(CsvLines, CountsPhysicalLinesAndFindsTheOpenQuote) {
    Reader reader(GetParam().text);
    Row row;
    std::vector<std::size_t> lines;
    while (reader.next(row)) lines.push_back(reader.line());
    EXPECT_EQ(lines, GetParam().row_lines);
    EXPECT_EQ(reader.open_quote_line(), GetParam().open_quote_line);
    // The free function must give the same answer as a Reader that has run to the end.
    EXPECT_EQ(open_quote_line(GetParam().text), GetParam().open_quote_line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvLines,
    ::testing::Values(
        LineCase{"OneLinePerRow", "a\r\nb\nc\rd", {1, 2, 3, 4}, 0},
        LineCase{"BlankLinesCount", "a\r\n\r\nb\r\n", {1, 2, 3}, 0},
        LineCase{"LineBreaksInsideQuotedCells", "\"x\r\ny\ry\nz\";1\r\nb\r\n\"p\"\"\r\nq\"\r\nc",
                  {1, 5, 6, 8}, 0},
        LineCase{"OpenQuoteSwallowsTheRest", "a\r\nb;\"c\r\nd;e\r\nf\r\n", {1, 2}, 2},
        LineCase{"OpenQuoteOnTheLastLine", "a\r\n\"", {1, 2}, 2},
        LineCase{"OpenQuoteAfterAnEscapedQuote", "a;\"b\"\"\r\n", {1}, 1},
        LineCase{"ClosedAtTheVeryEnd", "a;\"b\r\nc\"", {1}, 0},
        LineCase{"QuoteInsideBareCellOpensNothing", "a\"b\r\nc", {1, 2}, 0},
        LineCase{"QuoteAfterClosingQuoteOpensNothing", "\"a\"b\"c\r\nd", {1, 2}, 0}),
    velmora::testing::row_name);

// Takes a byte offset. A line break belongs to the line it ends, and the LF of a CR LF does not
// start another.
TEST(CsvLineOf, CountsCrLfLoneCrAndLoneLfOnce) {
    const std::string text = "a\r\nb\rc\nd";
    EXPECT_EQ(line_of(text, 0), 1u);
    EXPECT_EQ(line_of(text, 1), 1u);  // the CR of CR LF
    EXPECT_EQ(line_of(text, 2), 1u);  // its LF
    EXPECT_EQ(line_of(text, 3), 2u);
    EXPECT_EQ(line_of(text, 5), 3u);
    EXPECT_EQ(line_of(text, 7), 4u);
    // An offset past the end of the text gives the last line.
    EXPECT_EQ(line_of(text, 100), 4u);
}

}  // namespace
}  // namespace velmora::csv
