#include "core/records/record_search.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/sample_files.h"
#include "support/named_rows.h"

namespace velmora {
namespace {

using velmora::testing::PrintTo;

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct LowerCase {
    const char* name;
    std::string text;
    std::string lower;
};

class UnicodeLower : public ::testing::TestWithParam<LowerCase> {};

TEST_P(UnicodeLower, LowersLikeUnicode) { EXPECT_EQ(unicode_lower(GetParam().text), GetParam().lower); }

INSTANTIATE_TEST_SUITE_P(
    Cases, UnicodeLower,
    ::testing::Values(LowerCase{"Ascii", "MüLLER Str. 5", "müller str. 5"},
                      LowerCase{"LongAsciiRunsAroundTheCapitals", "@AZ[`az{ ABCDEFGHIJKLMNOPQRSTUVWXYZ 0129\x7f~Ä",
                                "@az[`az{ abcdefghijklmnopqrstuvwxyz 0129\x7f~ä"},
                      LowerCase{"Umlauts", "ÄÖÜ äöü ß", "äöü äöü ß"},
                      LowerCase{"OtherScripts", "ÉÇŁ ΣΩ ДЖ", "éçł σω дж"},
                      LowerCase{"FourByteSequence", "\U0001F600X", "\U0001F600x"},
                      LowerCase{"LowerTakesMoreBytes", "a\u023Ab", "a\u2C65b"},
                      LowerCase{"LowerTakesFewerBytes", "\u212A\u1E9E", "k\u00DF"},
                      LowerCase{"InvalidBytesKept", std::string("A\xff\xc3") + "B", std::string("a\xff\xc3") + "b"}),
    velmora::testing::row_name);

const csv::Row& kHeaders = testing::kPersonsHeader;
const std::vector<std::string> kColumns = {"Anrede", "Vorname", "Nachname", "Strasse", "Hausnummer", "Ort",
                                           "Postleitzahl"};

std::vector<std::string> texts(std::initializer_list<std::pair<std::string, std::string>> by_column) {
    std::vector<std::string> out(kColumns.size());
    for (const auto& [column, text] : by_column) {
        for (std::size_t i = 0; i < kColumns.size(); ++i) {
            if (kColumns[i] == column) out[i] = text;
        }
    }
    return out;
}

class RecordSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The overview indexes the list's own shared cells.
        search.reset(CellTable({
            {"u0", "Frau", "Anna", "Müller", "Lindenweg", "3", "Wendmar", "12345"},
            {"u1", "Herr", "Bernd", "MÜLLERSCHÖN", "Am Markt", "1a", "Altdorf", "54321"},
            {"u2", "Herr", "Carl", "Schmüller", "Ringstraße", "7", "Wendmar", "12345"},
            {},                             // a blank line
            {"u4", "Frau", "Dora", "Kraft"},  // a short row
        }));
    }
    RecordSearch search{kHeaders, kColumns};
};

// Rows in list order whose cells contain every column's text, ignoring case.
struct FilterCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> texts;  // column, text
    std::vector<std::size_t> rows;
};

class RecordSearchFilter : public RecordSearchTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(RecordSearchFilter, GivesTheMatchingRowsInOrder) {
    std::vector<std::string> by_column(kColumns.size());
    for (const auto& [column, text] : GetParam().texts) {
        for (std::size_t i = 0; i < kColumns.size(); ++i) {
            if (kColumns[i] == column) by_column[i] = text;
        }
    }
    EXPECT_EQ(search.filter(by_column), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RecordSearchFilter,
    ::testing::Values(
        FilterCase{"NoTextShowsEveryRow", {}, {0, 1, 2, 3, 4}},
        FilterCase{"SubstringAtTheStart", {{"Nachname", "mül"}}, {0, 1, 2}},
        FilterCase{"UpperCaseText", {{"Nachname", "MÜLLER"}}, {0, 1, 2}},
        FilterCase{"SubstringAtTheEnd", {{"Nachname", "schön"}}, {1}},
        FilterCase{"TwoColumnsCombineWithAnd", {{"Nachname", "müller"}, {"Ort", "wend"}}, {0, 2}},
        FilterCase{"AndNarrowsToOne", {{"Nachname", "müller"}, {"Anrede", "frau"}}, {0}},
        FilterCase{"AndWithoutMatch", {{"Nachname", "müller"}, {"Ort", "xyz"}}, {}},
        FilterCase{"BlankIsNotTrimmed", {{"Strasse", " "}}, {1}},
        FilterCase{"TrailingBlankIsNotTrimmed", {{"Vorname", "anna "}}, {}},
        FilterCase{"MissingCellCountsAsEmpty", {{"Anrede", "frau"}}, {0, 4}},
        FilterCase{"ShortRowHasNoCellToMatch", {{"Ort", "d"}}, {0, 1, 2}}),
    velmora::testing::row_name);

TEST_F(RecordSearchTest, AppendAndReplaceKeepTheIndexCurrent) {
    search.append({"u5", "Herr", "Emil", "Müller-Lüdenscheidt", "Weg", "1", "Ort", "1"});
    search.replace(0, {"u0", "Frau", "Anna", "Bauer", "Lindenweg", "3", "Wendmar", "12345"});
    EXPECT_EQ(search.size(), 6u);
    EXPECT_THAT(search.filter(texts({{"Nachname", "müller"}})), ElementsAre(1, 2, 5));
    EXPECT_THROW(search.replace(6, {}), std::out_of_range);
}

// The cells of a column lie back to back: a text found over the end of one cell (also of an
// empty one) belongs to no row, and the search goes on behind it.
TEST(RecordSearchCellEnds, AMatchOverTheEndOfACellIsNone) {
    RecordSearch search(kHeaders, kColumns);
    search.reset(CellTable({{"u0", "", "", "xa"}, {"u1", "", "", "by"}, {"u2", "", "", "zab"}}));
    EXPECT_THAT(search.filter(texts({{"Nachname", "ab"}})), ElementsAre(2));
    search.reset(CellTable({{"u0", "", "", "xa"}, {"u1", "", "", ""}, {"u2", "", "", "by"}}));
    EXPECT_THAT(search.filter(texts({{"Nachname", "ab"}})), IsEmpty());
    EXPECT_THAT(search.filter(texts({{"Nachname", "y"}})), ElementsAre(2));
}

TEST(RecordSearchHeader, AColumnTheHeaderLacksMatchesNoRowForNonEmptyText) {
    RecordSearch search({"UUID", "Anrede", "Vorname"}, kColumns);
    search.reset({{"u0", "Frau", "Anna"}, {"u1", "Herr", "Bernd"}});
    EXPECT_THAT(search.filter(texts({{"Vorname", "b"}})), ElementsAre(1));
    EXPECT_THAT(search.filter(texts({{"Ort", "w"}})), IsEmpty());
    EXPECT_THAT(search.filter(texts({{"Ort", ""}})), ElementsAre(0, 1));
}

}  // namespace
}  // namespace velmora
