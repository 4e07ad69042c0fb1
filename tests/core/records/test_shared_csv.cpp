// Hand-edited shared files: text that is not UTF-8 or ends inside a quoted cell is refused by
// every operation on both files and stays byte for byte as it is; a byte-order mark is read past
// and kept.
#include "core/records/shared_csv.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/records/person_records.h"
#include "core/records/qr_codes_file.h"
#include "core/records/usage_statistics.h"
#include "support/sample_files.h"
#include "support/named_rows.h"
#include "support/test_util.h"

namespace velmora {
namespace {

using velmora::testing::PrintTo;
using ::testing::HasSubstr;
using velmora::testing::read_file;
using velmora::testing::TempDir;
using velmora::testing::write_file;
namespace pr = person_records;

const std::string& kPersonsHeader = testing::kPersonsHeaderLine;
const std::string kAnna = "u-anna;Frau;Anna;Müller;Lindenweg;3;Wendmar;12345\r\n";
const std::string kBernd = "u-bernd;Herr;Bernd;Schäfer;\"Am Markt\r\nHinterhaus\";1;Wendmar;12345\r\n";
const std::string kCodesHeader = "UUID;Owner;Created;UseDate;Status\r\n";
const std::string kCode = "c-1;u-anna;2024-05-01T10:00:00.000Z;kein Aktualisierungsdatum;gültig\r\n";
const std::string kBom = "\xEF\xBB\xBF";

struct Operation {
    const char* name;
    std::function<void(const std::filesystem::path&)> run;
};

const std::vector<Operation>& operations() {
    static const std::vector<Operation> all = {
        {"PersonsLoad", [](const auto& f) { pr::load(f); }},
        {"PersonsLookUp", [](const auto& f) { pr::find_record(f, "u-anna"); }},
        {"PersonsAppend", [](const auto& f) { pr::append(f, {"u-neu", "Herr", "N", "N", "W", "1", "O", "1"}); }},
        {"PersonsReplace", [](const auto& f) { pr::replace_record(f, {"u-anna", "Frau", "Anna", "Neu"}); }},
        {"PersonsUpdateFields", [](const auto& f) { pr::update_fields(f, "u-anna", {{"Ort", "Neu"}}); }},
        {"CodesLoad", [](const auto& f) { qr_codes::load(f); }},
        {"CodesAppend", [](const auto& f) { qr_codes::append(f, {"c-2", "u-anna", "t", "kein", "gültig"}); }},
        {"CodesRewrite", [](const auto& f) { qr_codes::rewrite_states(f, {{"c-1", {"t2", "verwendet"}}}); }},
        {"CodesForEachRow", [](const auto& f) { qr_codes::for_each_row(f, qr_codes::read_text(f), [](const auto&) {}); }},
        {"StatisticsLoad", [](const auto& f) { statistik::load_qr_data(f); }},
    };
    return all;
}

struct Malformed {
    const char* name;
    std::string content;
    std::string line;  // the line the message must name
};

const std::vector<Malformed>& malformed_files() {
    static const std::vector<Malformed> all = {
        // A stray quote at the start of a cell on line 3 swallows everything after it.
        {"QuoteOpenToTheEnd", kPersonsHeader + kAnna + "u-x;\"Herr;X;Y\r\n" + kAnna + kCode, "Zeile 3 "},
        {"QuoteOpenAfterMultiLineCell", kPersonsHeader + kBernd + kAnna + "u-x;Frau;\"X\r\n", "Zeile 5 "},
        {"QuoteOpenInLastLineWithoutLineEnd", kCodesHeader + kCode + "c-2;\"u", "Zeile 3 "},
        {"QuoteOpenBehindByteOrderMark", kBom + kPersonsHeader + "\"u-x;Frau\r\n", "Zeile 2 "},
        // Windows-1252: "ü" as one byte 0xFC.
        {"Windows1252Umlaut", kPersonsHeader + kAnna + "u-x;Herr;J\xFCrgen;M;W;1;O;1\r\n", "Zeile 3 "},
        {"Utf8CutShortAtTheEnd", kCodesHeader + kCode + "c-2;x;t;kein;g\xC3", "Zeile 3 "},
        {"SurrogateEncoded", kCodesHeader + "c-2;x;t;kein;\xED\xA0\x80\r\n", "Zeile 2 "},
        {"InvalidByteInsideQuotedCell", kPersonsHeader + "u-x;\"a\r\nb\x80\";c\r\n", "Zeile 3 "},
    };
    return all;
}

using Combination = std::tuple<Operation, Malformed>;

class MalformedFileRefused : public ::testing::TestWithParam<Combination> {};

TEST_P(MalformedFileRefused, NamesTheLineAndLeavesTheFileAsItIs) {
    const auto& [operation, file_case] = GetParam();
    TempDir dir;
    const auto file = dir / "daten.csv";
    write_file(file, file_case.content);
    try {
        operation.run(file);
        FAIL() << "no error for " << file_case.name;
    } catch (const csv::MalformedFile& e) {
        EXPECT_THAT(e.what(), HasSubstr(file_case.line));
        EXPECT_THAT(e.what(), HasSubstr(file.string()));
    }
    EXPECT_EQ(read_file(file), file_case.content);
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, MalformedFileRefused,
                         ::testing::Combine(::testing::ValuesIn(operations()), ::testing::ValuesIn(malformed_files())),
                         velmora::testing::row_name);

TEST(MalformedFile, QuoteMessageSaysThatTheQuoteIsNeverClosed) {
    TempDir dir;
    write_file(dir / "p.csv", kPersonsHeader + "u-x;\"Herr\r\n");
    try {
        pr::load(dir / "p.csv");
        FAIL();
    } catch (const csv::MalformedFile& e) {
        EXPECT_THAT(e.what(), HasSubstr("Anführungszeichen in Zeile 2"));
    }
}

TEST(MalformedFile, ClosedQuotesAndQuotesInsideBareCellsAreFine) {
    TempDir dir;
    const std::string content = kPersonsHeader + kBernd + "u-y;Herr;Y\"s;\"Weg \"\"A\"\"\";1;O;1\r\n";
    write_file(dir / "p.csv", content);
    EXPECT_EQ(pr::load(dir / "p.csv").rows.size(), 2u);
}

// The byte-order mark a spreadsheet writes with "CSV UTF-8".
class ByteOrderMark : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path persons = dir / "personen.csv";
    std::filesystem::path codes = dir / "qrcodes.csv";
};

TEST_F(ByteOrderMark, FirstHeaderReadsUuidAndTheLookUpFindsTheRecord) {
    write_file(persons, kBom + kPersonsHeader + kAnna);
    EXPECT_EQ(pr::load(persons).headers.front(), "UUID");
    const RecordMapping found = pr::find_record(persons, "u-anna");
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front(), (std::pair<std::string, std::string>{"UUID", "u-anna"}));

    write_file(codes, kBom + kCodesHeader + kCode);
    EXPECT_EQ(qr_codes::load(codes).headers.front(), "UUID");
}

TEST_F(ByteOrderMark, RewritesKeepTheMark) {
    write_file(persons, kBom + kPersonsHeader + kAnna);
    pr::update_fields(persons, "u-anna", {{"Ort", "Altdorf"}});
    EXPECT_EQ(read_file(persons), kBom + kPersonsHeader + "u-anna;Frau;Anna;Müller;Lindenweg;3;Altdorf;12345\r\n");

    pr::replace_record(persons, {"u-anna", "Frau", "Anna", "Neu", "W", "1", "O", "1"});
    EXPECT_EQ(read_file(persons), kBom + kPersonsHeader + "u-anna;Frau;Anna;Neu;W;1;O;1\r\n");

    write_file(codes, kBom + kCodesHeader + kCode);
    qr_codes::rewrite_states(codes, {{"c-1", {"2024-06-01T08:00:00.000Z", "verwendet"}}});
    EXPECT_EQ(read_file(codes),
              kBom + kCodesHeader + "c-1;u-anna;2024-05-01T10:00:00.000Z;2024-06-01T08:00:00.000Z;verwendet\r\n");
}

// Appends to both files: one row at the end, cells quoted where they must be, a line started
// where the last one lacks its end, nothing else touched.
struct AppendCase {
    const char* name;
    bool persons;                       // the person records file, else the QR codes file
    std::optional<std::string> before;  // no value: no file yet
    csv::Row row;
    std::string after;
};

class Append : public ::testing::TestWithParam<AppendCase> {};

TEST_P(Append, WritesOneRowAtTheEnd) {
    const AppendCase& c = GetParam();
    TempDir dir;
    const std::filesystem::path file = dir / "datei.csv";
    if (c.before) write_file(file, *c.before);
    if (c.persons) {
        pr::append(file, c.row);
    } else {
        qr_codes::append(file, c.row);
    }
    EXPECT_EQ(read_file(file), c.after);
}

const std::string kCarla = "u-carla;Frau;Carla;Öztürk;\"Haus \"\"Linde\"\"\";7;Altdorf;54321\r\n";

INSTANTIATE_TEST_SUITE_P(
    BothFiles, Append,
    ::testing::Values(
        AppendCase{"PersonAfterTheOthersWithAQuotedCell", true, kPersonsHeader + kAnna + kBernd + kCarla,
                   {"u-neu", "Herr", "Jörg", "Weiß", "Weg; Nord", "2", "Wendmar", "12345"},
                   kPersonsHeader + kAnna + kBernd + kCarla + "u-neu;Herr;Jörg;Weiß;\"Weg; Nord\";2;Wendmar;12345\r\n"},
        AppendCase{"PersonToAMissingFileWithoutHeader", true, std::nullopt, {"u-1", "Frau"}, "u-1;Frau\r\n"},
        AppendCase{"PersonAfterALastLineWithoutLineBreak", true, "UUID;Anrede", {"u-1", "Frau"},
                   "UUID;Anrede\r\nu-1;Frau\r\n"},
        AppendCase{"CodeToAMissingFileWithoutHeader", false, std::nullopt,
                   {"a1", "p1", "t", qr_codes::kNoUseDate, qr_codes::kValidStatus},
                   "a1;p1;t;kein Aktualisierungsdatum;gültig\r\n"},
        AppendCase{"CodeAfterTheLastRowWithAQuotedCell", false, kCodesHeader + kCode, {"b2", "p;2", "t", "u", "s"},
                   kCodesHeader + kCode + "b2;\"p;2\";t;u;s\r\n"},
        AppendCase{"CodeAfterALastLineWithoutLineBreak", false, kCodesHeader + "a1;p1;t;u;s",
                   {"b2", "p2", "t", "u", "s"}, kCodesHeader + "a1;p1;t;u;s\r\nb2;p2;t;u;s\r\n"},
        AppendCase{"CodeAfterAByteOrderMarkAloneStartsNoBlankLine", false, kBom, {"c-2", "u", "t", "kein", "gültig"},
                   kBom + "c-2;u;t;kein;gültig\r\n"}),
    velmora::testing::row_name);

}  // namespace
}  // namespace velmora
