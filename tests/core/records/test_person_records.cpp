/*
 * Runs the person_records operations against real files in a temporary folder and compares the
 * bytes on disk afterwards. Reads give a table or a record mapped by the header's names; rewrites
 * look for a UUID in the file as it is now and must leave the other rows alone. A shared fixture
 * writes three persons before each of its tests and resets the lock failures that one suite
 * switches on. The last suite checks find_record_forms against find_record, so there the one
 * look-up serves as the reference for the other.
 */
#include "core/records/person_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/storage/file_lock.h"
#include "core/text/text_form.h"
#include "support/sample_files.h"
#include "support/test_util.h"
#include "support/named_rows.h"

namespace velmora {
namespace {

using velmora::testing::PrintTo;

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using velmora::testing::read_file;
using velmora::testing::TempDir;
using velmora::testing::write_file;
namespace pr = person_records;

// Eight column names with UUID first. The line brings its own line break, as rows are joined
// straight onto it.
const std::string& kHeader = testing::kPersonsHeaderLine;
const std::string kAnna = "u-anna;Frau;Anna;Müller;Lindenweg;3;Wendmar;12345\r\n";
// The house number holds a semicolon and so needs its quotes; Carla's street holds quotes, written
// doubled. A rewrite of another row has to give both back byte for byte.
const std::string kBernd = "u-bernd;Herr;Bernd;Schäfer;Am Markt;\"1;a\";Wendmar;12345\r\n";
const std::string kCarla = "u-carla;Frau;Carla;Öztürk;\"Haus \"\"Linde\"\"\";7;Altdorf;54321\r\n";

class PersonRecordsTest : public ::testing::Test {
protected:
    void SetUp() override { write_file(file, kHeader + kAnna + kBernd + kCarla); }
    // Clears a failure that was ordered but not used up, for instance when a test ends early;
    // otherwise it would hit the first lock of the next test.
    void TearDown() override { file_lock::testing::fail_next_locks(0); }

    // Must be declared before file, whose initializer uses it: members are set up in the order of
    // their declaration.
    TempDir dir;
    std::filesystem::path file = dir / "personen.csv";
};

// The blank line counts as a row without cells, so Carla is at index 2. Keeping it is what lets a
// rewrite put it back.
TEST_F(PersonRecordsTest, LoadSplitsHeaderAndRows) {
    write_file(file, kHeader + kAnna + "\r\n" + kCarla);
    const PersonTable table = pr::load(file);
    EXPECT_EQ(table.headers.size(), 8u);
    EXPECT_EQ(table.headers.front(), "UUID");
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[0][3], "Müller");
    EXPECT_TRUE(table.rows[1].empty());  // the blank line
    EXPECT_EQ(table.rows[2][4], "Haus \"Linde\"");
}

// A file without any line is not an error for load, though the rewriting operations refuse it.
TEST_F(PersonRecordsTest, LoadOfHeaderOnlyAndEmptyFile) {
    write_file(file, kHeader);
    EXPECT_TRUE(pr::load(file).rows.empty());
    write_file(file, "");
    const PersonTable empty = pr::load(file);
    EXPECT_TRUE(empty.headers.empty());
    EXPECT_TRUE(empty.rows.empty());
}

TEST_F(PersonRecordsTest, MissingFileIsFileErrorForEveryOperation) {
    const auto missing = dir / "fehlt.csv";
    EXPECT_THROW(pr::load(missing), FileError);
    EXPECT_THROW(pr::find_record(missing, "u-anna"), FileError);
    EXPECT_THROW(pr::replace_record(missing, {"u-anna"}), FileError);
    EXPECT_THROW(pr::update_fields(missing, "u-anna", {{"Ort", "x"}}), FileError);
    // None of the calls, the two rewriting ones included, may create the file on the way to its
    // error.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// The callback gets the matching row too and is not called after it, so Carla is missing from the
// list. front is the UUID because that is the header's first column.
TEST_F(PersonRecordsTest, FindRecordShowsEachRowUntilTheMatch) {
    write_file(file, kHeader + kAnna + "\r\n" + kBernd + kCarla);
    std::vector<std::string> seen;
    const RecordMapping found =
        pr::find_record(file, "u-bernd", [&](const RecordMapping& m) { seen.push_back(m.front().second); });
    EXPECT_THAT(seen, ElementsAre("u-anna", "u-bernd"));  // the blank line is no record
    // A sequence of pairs in the header's order, not a sorted map: other tests here reach into it
    // by position, such as index 4 for Strasse.
    const RecordMapping expected = {{"UUID", "u-bernd"},   {"Anrede", "Herr"},    {"Vorname", "Bernd"},
                                    {"Nachname", "Schäfer"}, {"Strasse", "Am Markt"}, {"Hausnummer", "1;a"},
                                    {"Ort", "Wendmar"},    {"Postleitzahl", "12345"}};
    EXPECT_EQ(found, expected);
}

// Not found is an empty mapping, not an exception, and all three rows have been shown by then.
TEST_F(PersonRecordsTest, FindRecordNotFoundIsEmptyAfterAllRows) {
    int rows = 0;
    EXPECT_TRUE(pr::find_record(file, "u-gone", [&](const RecordMapping&) { ++rows; }).empty());
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(pr::find_record(file, "u-carla")[4].second, "Haus \"Linde\"");  // without on_row too
}

// The record maps the header's names in the header's order onto the row's cells, whatever
// the row's length and wherever the UUID column stands.
struct MappingCase {
    const char* name;
    std::string content;
    std::string uuid;
    RecordMapping expected;
};

class FindRecordMapping : public PersonRecordsTest, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(FindRecordMapping, FollowsTheHeader) {
    write_file(file, GetParam().content);
    EXPECT_EQ(pr::find_record(file, GetParam().uuid), GetParam().expected);
}

// With the header UUID;Anrede;Ort, the row u-short;Frau gets an empty Ort, and the fourth cell of
// u-long is dropped. The mapping thus has as many entries as the header has names.
INSTANTIATE_TEST_SUITE_P(
    Rows, FindRecordMapping,
    ::testing::Values(
        MappingCase{"ShortRowGivesEmptyCells", "UUID;Anrede;Ort\r\nu-short;Frau\r\n", "u-short",
                    {{"UUID", "u-short"}, {"Anrede", "Frau"}, {"Ort", ""}}},
        MappingCase{"LongRowDropsTheCellsBeyondTheHeader", "UUID;Anrede;Ort\r\nu-long;Herr;Wendmar;extra\r\n",
                    "u-long", {{"UUID", "u-long"}, {"Anrede", "Herr"}, {"Ort", "Wendmar"}}},
        MappingCase{"UuidColumnFoundByNameNotPosition", "Anrede;UUID\r\nFrau;u-x\r\n", "u-x",
                    {{"Anrede", "Frau"}, {"UUID", "u-x"}}}),
    velmora::testing::row_name);

TEST_F(PersonRecordsTest, ReplaceRecordChangesOnlyThatRow) {
    // Dana was appended by someone else; the caller never saw her.
    const std::string dana = "u-dana;Frau;Dana;Kraft;Ring;9;Wendmar;12345\r\n";
    write_file(file, kHeader + kAnna + kBernd + kCarla + dana);
    // The row to replace is found by the UUID among the new cells. The empty last cell is written
    // as a closing semicolon, and Dana survives because the file is read afresh and not rebuilt
    // from what a caller loaded earlier.
    pr::replace_record(file, {"u-bernd", "Herr", "Bernd", "Schäfer", "Neue Str.", "5", "Wendmar", ""});
    EXPECT_EQ(read_file(file),
              kHeader + kAnna + "u-bernd;Herr;Bernd;Schäfer;Neue Str.;5;Wendmar;\r\n" + kCarla + dana);
}

// The overview's edit: the file now holds a colleague's Nachname and Ort for Bernd; the form
// changed Vorname and Ort and showed the old values. A row too short for a changed cell grows.
TEST_F(PersonRecordsTest, ReplaceChangedCellsKeepsWhatTheFormLeftAlone) {
    write_file(file, kHeader + kAnna + "u-bernd;Herr;Bernd;Kraus;Am Markt;\"1;a\";Altdorf;12345\r\n" +
                         "u-kurz;Frau\r\n");
    // What the form displayed, which is no longer what the file holds: there Nachname is Kraus and
    // Ort is Altdorf.
    const csv::Row shown{"u-bernd", "Herr", "Bernd", "Schäfer", "Am Markt", "1;a", "Wendmar", "12345"};
    csv::Row updated = shown;
    updated[2] = "Bernhard";
    updated[6] = "Neustadt";
    // Cells 2 and 6 differ between shown and updated and are written, so Neustadt replaces the
    // colleague's Altdorf. Cell 3 is Schäfer in both, which means untouched, and the file's Kraus
    // stays.
    pr::replace_changed_cells(file, shown, updated);
    // Cell 3 is the changed one and the row has just cells 0 and 1, so it is filled up to four
    // cells and cell 2 stays empty: u-kurz;Frau;;Neu.
    pr::replace_changed_cells(file, {"u-kurz", "Frau", "", ""}, {"u-kurz", "Frau", "", "Neu"});
    EXPECT_EQ(read_file(file), kHeader + kAnna + "u-bernd;Herr;Bernhard;Kraus;Am Markt;\"1;a\";Neustadt;12345\r\n" +
                                   "u-kurz;Frau;;Neu\r\n");
}

// An absent UUID is passed over without an error, so a caller cannot tell from the call that
// nothing was changed.
TEST_F(PersonRecordsTest, RewriteOfAnAbsentUuidLeavesTheFileUnchanged) {
    const std::string before = read_file(file);
    pr::replace_record(file, {"u-gone", "Herr"});
    EXPECT_EQ(read_file(file), before);
    pr::update_fields(file, "u-gone", {{"Ort", "Nirgendwo"}});
    EXPECT_EQ(read_file(file), before);
    pr::update_fields(file, "", {{"Ort", "Nirgendwo"}});  // no record at all
    EXPECT_EQ(read_file(file), before);
}

// A rewrite puts out the whole file, so the line breaks change in all lines, the header's and the
// blank one's included, and not just in the replaced row.
TEST_F(PersonRecordsTest, RewriteWritesCrLfAndKeepsBlankLines) {
    write_file(file, "UUID;Ort\nu-1;A\n\nu-2;B\n");
    pr::replace_record(file, {"u-2", "C"});
    EXPECT_EQ(read_file(file), "UUID;Ort\r\nu-1;A\r\n\r\nu-2;C\r\n");
}

// Without a header line there is nothing to rewrite, and that is an error, unlike a UUID that is
// not found.
TEST_F(PersonRecordsTest, RewriteOfAnEmptyFileFailsAndLeavesItEmpty) {
    write_file(file, "");
    EXPECT_THROW(pr::replace_record(file, {"u-1", "x"}), FileError);
    EXPECT_THROW(pr::update_fields(file, "u-1", {{"Ort", "x"}}), FileError);
    EXPECT_EQ(read_file(file), "");
}

TEST_F(PersonRecordsTest, UpdateFieldsSetsColumnsByHeaderName) {
    write_file(file, "UUID;Ort;Anrede\r\nu-1;Wendmar;Frau\r\nu-2;Altdorf;Herr\r\n");
    // The fields are given in another order than the columns and still land by name. The new Ort
    // contains quotes and a semicolon, so it is written in quotes with the inner ones doubled, and
    // find_record gives back the text as passed in.
    pr::update_fields(file, "u-1", {{"Anrede", "Herr"}, {"Ort", "Neu \"Dorf\"; Süd"}});
    EXPECT_EQ(read_file(file), "UUID;Ort;Anrede\r\nu-1;\"Neu \"\"Dorf\"\"; Süd\";Herr\r\nu-2;Altdorf;Herr\r\n");
    EXPECT_EQ(pr::find_record(file, "u-1")[1].second, "Neu \"Dorf\"; Süd");
}

// A field the header no longer names, or a row too short for it, is an error before anything
// is written; a UUID in no row is none, whatever the names.
TEST_F(PersonRecordsTest, UpdateFieldsRefusesWhatTheRowCannotHold) {
    const std::string content = "UUID;Anrede;Ort\r\nu-1\r\nu-2;Frau;Altdorf\r\n";
    write_file(file, content);
    // Ort is column 2 and the row has one cell. update_fields does not lengthen a row, whereas
    // replace_changed_cells does.
    EXPECT_THROW(pr::update_fields(file, "u-1", {{"Ort", "Wendmar"}}), std::runtime_error);
    // Anrede alone would be accepted; the unknown second name must keep it from being written too.
    EXPECT_THROW(pr::update_fields(file, "u-2", {{"Anrede", "Herr"}, {"Unbekannt", "x"}}), std::runtime_error);
    EXPECT_EQ(read_file(file), content);
    // The same unknown name raises no error here, since there is no row it would have to be
    // written to.
    pr::update_fields(file, "u-gone", {{"Unbekannt", "x"}});
    EXPECT_EQ(read_file(file), content);
}

// One operation with fixed arguments, so that the suite can run different calls in the same way.
// The test calls it twice on the same file.
struct LockedOperation {
    const char* name;
    std::function<void(const std::filesystem::path&)> run;
};

class PersonRecordsLockFailure : public PersonRecordsTest,
                                 public ::testing::WithParamInterface<LockedOperation> {};

TEST_P(PersonRecordsLockFailure, ThrowsAndLeavesTheFileAsItWas) {
    const std::string before = read_file(file);
    // Makes just the next lock attempt fail. The first run uses that up, so the second one works
    // without a reset in between.
    file_lock::testing::fail_next_locks(1);
    EXPECT_THROW(GetParam().run(file), LockException);
    EXPECT_EQ(read_file(file), before);
    GetParam().run(file);  // the retry goes through
}

// Load and Find are listed as well: reading takes the lock too and reports its failure instead of
// returning rows.
INSTANTIATE_TEST_SUITE_P(
    Operations, PersonRecordsLockFailure,
    ::testing::Values(
        LockedOperation{"Load", [](const auto& f) { pr::load(f); }},
        LockedOperation{"Find", [](const auto& f) { pr::find_record(f, "u-anna"); }},
        LockedOperation{"Append", [](const auto& f) { pr::append(f, {"u-neu", "Herr"}); }},
        LockedOperation{"Replace", [](const auto& f) { pr::replace_record(f, {"u-anna", "Herr"}); }},
        LockedOperation{"UpdateFields", [](const auto& f) { pr::update_fields(f, "u-anna", {{"Ort", "x"}}); }}),
    velmora::testing::row_name);

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Has no expected result: the test derives it from find_record, so a new row needs just a text and
// a UUID to look for.
struct FormsCase {
    const char* name;
    std::string text;
    std::string uuid;
};

class FindRecordForms : public ::testing::TestWithParam<FormsCase> {};

// The look-up's printed forms are the mapping forms of the rows the mapping look-up sees, and
// both find the same record, however each line is written.
TEST_P(FindRecordForms, AreTheMappingFormsOfTheRowsRead) {
    TempDir dir;
    const auto file = dir / "personen.csv";
    write_file(file, GetParam().text);
    // Filled by the mapping look-up, row by row up to the match. Comparing the full lists
    // therefore also checks that both look-ups stop at the same row.
    std::vector<std::string> expected;
    const RecordMapping found =
        person_records::find_record(file, GetParam().uuid, [&](const RecordMapping& m) { expected.push_back(mapping_form(m)); });
    std::vector<std::string> forms;
    // Each form arrives as a view and is copied at once, so the test does not depend on the view
    // after the callback has returned.
    EXPECT_EQ(person_records::find_record_forms(file, GetParam().uuid, [&](std::string_view f) { forms.emplace_back(f); }),
              found);
    EXPECT_EQ(forms, expected);
}

// In the long lines, u4 has its carriage return at byte 16 counted from 0, the first one past a
// sixteen-byte block that starts with the line; in u2 and u3 the odd byte begins at 17. The
// literal of u6 is split after \x01 because the letters c, d, e and f would otherwise be read as
// more hex digits. The row with an empty UUID asks for agreement between the look-ups and does not
// spell out what they find.
INSTANTIATE_TEST_SUITE_P(
    Lines, FindRecordForms,
    ::testing::Values(
        FormsCase{"PlainRowsFoundInTheMiddle", "UUID;Name;Ort\r\nu1;Anna;Köln\r\nu2;Bernd;Ulm\r\nu3;Carl;Hof\r\n", "u2"},
        FormsCase{"NotFound", "UUID;Name\nu1;Anna\n\nu2;Bernd", "u9"},
        FormsCase{"QuotedAndEscapedCells",
                  "UUID;Name;Ort\r\nu1;\"A;nna\";K\r\nu2;O'Brien;\"x\"\"y\"\r\nu3;tab\there;5 \xE2\x82\xAC\r\nu4;a\\b;c\r\n", "u4"},
        FormsCase{"ShortAndLongRows", "UUID;Name;Ort\r\nu1;Anna\r\nu2;Bernd;Ulm;extra\r\nu3\r\n", "u3"},
        FormsCase{"RepeatedHeaderNames", "UUID;Name;Name\r\nu1;Anna;Anne\r\nu2;Bernd;Bert\r\n", "u2"},
        FormsCase{"UuidNotFirstAndEmptyUuid", "Name;UUID\r\nAnna;\r\nBernd;u2\r\n", ""},
        // Lines longer than the sixteen bytes looked at together, their odd bytes at either side
        // of a sixteen-byte border.
        FormsCase{"LongLinesWithOddBytesAnywhere",
                  "UUID;Name;Ort\r\n"
                  "u1;Jürgen Müller-Lüdenscheidt;Östhafen an der Ü\r\n"
                  "u2;abcdefghijklmnö;pqrstuvwxyzabcdefg\r\n"
                  "u3;abcdefghijklmn\x7f;x\r\n"
                  "u4;abcdefghijklm\rnop;qrstuvwxyzabcdef\r\n"
                  "u5;abcdefghijklmnopqrstuvwxyz;5 \xE2\x82\xAC und mehr Text\r\r\n"
                  "u6;abcdefghijklmnopqrstuvwxyz;ab\x01" "cdefghijklmnopqrstuvwxyz\n"
                  "u7;abcdefghijklmnopqrstuvwxyz;Ende ohne Zeilenumbruch\r",
                  "u7"},
        FormsCase{"LongRowsFoundAtTheEnd",
                  "UUID;Name;Ort\nu1;Anna Lena Maria;Bad Königsfeld\nu2;Bernd Björn Carl;Süderau 12\n", "u2"}),
    velmora::testing::row_name);

}  // namespace
}  // namespace velmora
