// What the QR code list shows of a row: the owner's rows, time stamps as date and time, each
// field once (a comma inside stays in its field), the code check of the certificate.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/records/qr_code_rows.h"
#include "core/text/csv.h"
#include "core/text/print_line.h"
#include "core/text/text_form.h"

#include "support/named_rows.h"
#include "support/test_util.h"

namespace velmora {
namespace {

using velmora::testing::PrintTo;

using ::testing::ElementsAre;
namespace rows = qr_rows;

struct FieldCase {
    const char* name;
    const char* field;
    const char* shown;
    bool unreadable;
};

class ShownField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(ShownField, ShowsTimeStampsAsDateAndTimeAndEverythingElseAsStored) {
    bool unreadable = true;
    EXPECT_EQ(rows::shown_field(GetParam().field, &unreadable), GetParam().shown);
    EXPECT_EQ(unreadable, GetParam().unreadable);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ShownField,
    ::testing::Values(
        FieldCase{"OneFractionDigit", "2024-03-02T10:00:00.5Z", "Datum: 2024-03-02 Uhrzeit: 10:00:00", false},
        FieldCase{"SixFractionDigits", "2024-12-31T23:59:59.999999Z", "Datum: 2024-12-31 Uhrzeit: 23:59:59", false},
        FieldCase{"SingleDigitsPadded", "2024-3-2T1:2:3.0Z", "Datum: 2024-03-02 Uhrzeit: 01:02:03", false},
        FieldCase{"BlanksAround", "  2024-03-02T10:00:00.123Z ", "Datum: 2024-03-02 Uhrzeit: 10:00:00", false},
        FieldCase{"SevenFractionDigits", "2024-03-02T10:00:00.1234567Z", "2024-03-02T10:00:00.1234567Z", true},
        FieldCase{"NoFraction", "2024-03-03T11:00:00Z", "2024-03-03T11:00:00Z", true},
        FieldCase{"NotInTheCalendar", "2023-02-29T10:00:00.000Z", "2023-02-29T10:00:00.000Z", true},
        FieldCase{"OnlyTAndZ", "Tanz", "Tanz", false},  // a lower-case z: no time stamp
        FieldCase{"TAndZInText", "Test Zone", "Test Zone", true},
        FieldCase{"NoUseDate", "kein Aktualisierungsdatum", "kein Aktualisierungsdatum", false},
        FieldCase{"StatusTrimmed", " gültig ", "gültig", false},
        FieldCase{"CommaStaysInTheField", "Notiz, mit Komma", "Notiz, mit Komma", false}),
    velmora::testing::row_name);

TEST(QrCodeRows, OwnerRowsKeepOnlyThatOwnerInFileOrder) {
    const auto owner_rows = [](const std::string& text, const std::optional<std::string>& owner) {
        velmora::testing::CapturedLines lines;
        PrintedBlock printed;
        return rows::read_owner_rows("qrcodes.csv", "UUID;Besitzer;Erstellt;UseDate;Status\r\n" + text, owner,
                                     printed)
            .rows;
    };
    const std::string all = "c1;anna;x\r\nc2;bernd\r\nc3\r\nc4;anna\r\nc5;anna \r\n";
    EXPECT_THAT(owner_rows(all, std::string("anna")),
                ElementsAre(csv::Row{"c1", "anna", "x"}, csv::Row{"c4", "anna"}));
    EXPECT_TRUE(owner_rows(all, std::nullopt).empty());
    EXPECT_TRUE(owner_rows(all, std::string("carla")).empty());
    // A row whose owner column is empty belongs to nobody shown, but to the empty owner.
    EXPECT_THAT(owner_rows("c6;\r\n", std::string("")), ElementsAre(csv::Row{"c6", ""}));
}

TEST(QrCodeRows, ShownRowKeepsEveryFieldOnceAndCountsItsParts) {
    const rows::ShownRow six = rows::shown_row(
        {" c-1 ", "owner", "2024-03-02T10:00:00.5Z", "kein Aktualisierungsdatum", "gültig", "Notiz, mit Komma"});
    EXPECT_EQ(six.code, "c-1");
    EXPECT_THAT(six.fields, ElementsAre("Datum: 2024-03-02 Uhrzeit: 10:00:00", "kein Aktualisierungsdatum",
                                        "gültig", "Notiz, mit Komma"));
    // Tick box, symbol, code label and four field labels.
    EXPECT_THAT(six.lines, ElementsAre("Anzahl der Kinder in QRCard: 7"));

    const rows::ShownRow empty = rows::shown_row({"", "owner", "2024-03-03T11:00:00Z", "x", "y"});
    EXPECT_EQ(empty.code, "");
    EXPECT_THAT(empty.lines,
                ElementsAre("Ungültiger QR-Code-Wert: ",
                            "Konnte 2024-03-03T11:00:00Z nicht in ein datetime-Objekt umwandeln. Überprüfen Sie "
                            "das Format.",
                            "Anzahl der Kinder in QRCard: 5"));
}

TEST(QrCodeRows, UuidTextNeedsThirtyTwoHexDigits) {
    for (const char* text : {"a1b2c3d4-0000-4000-8000-000000000001", "A1B2C3D4000040008000000000000001",
                             "{a1b2c3d4-0000-4000-8000-000000000001}", "urn:uuid:a1b2c3d4-0000-4000-8000-000000000001",
                             "a1b2-c3d4-0000-4000-8000-0000-0000-0001"}) {
        EXPECT_TRUE(rows::is_uuid_text(text)) << text;
    }
    for (const char* text : {"", "kein-uuid", "a1b2c3d4-0000-4000-8000-00000000000", "a1b2c3d4-0000-4000-8000-0000000000011",
                             "g1b2c3d4-0000-4000-8000-000000000001", "{a1b2c3d4-0000-4000-8000-000000000001",
                             " a1b2c3d4-0000-4000-8000-000000000001"}) {
        EXPECT_FALSE(rows::is_uuid_text(text)) << text;
    }
}

struct ReadCase {
    const char* name;
    std::string text;
    std::string owner;
};

class OwnerRowsRead : public ::testing::TestWithParam<ReadCase> {};

// Every row read is printed in list form, header first, blank lines left out, and the owner's
// rows are kept: exactly as the plain reader gives them, however each line is written.
TEST_P(OwnerRowsRead, PrintsAndKeepsWhatTheReaderGives) {
    std::vector<std::string> expected_lines;
    std::vector<csv::Row> expected_rows;
    for (const csv::Row& row : csv::parse(GetParam().text)) {
        if (row.empty()) continue;
        if (!expected_lines.empty() && row.size() >= 2 && row[1] == GetParam().owner) expected_rows.push_back(row);
        expected_lines.push_back(list_form(row));
    }
    testing::CapturedLines lines;
    rows::OwnerLoad load;
    {
        PrintedBlock printed;
        load = rows::read_owner_rows("qrcodes.csv", GetParam().text, GetParam().owner, printed);
    }
    EXPECT_EQ(lines.lines(), expected_lines);
    EXPECT_EQ(load.rows, expected_rows);
    EXPECT_EQ(load.headers.empty(), expected_lines.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, OwnerRowsRead,
    ::testing::Values(
        ReadCase{"PlainCrLf", "UUID;Besitzer;Status\r\nc1;o1;gültig\r\nc2;o2;gültig\r\nc3;o1;verwendet\r\n", "o1"},
        ReadCase{"LineFeedsOnlyAndNoFinalBreak", "UUID;Besitzer\nc1;o1\nc2;o1", "o1"},
        ReadCase{"BlankLinesAndEmptyCells", "UUID;Besitzer\r\n\r\n;o1\r\n;;\r\n\r\n", "o1"},
        ReadCase{"QuotedCells", "UUID;Besitzer\r\n\"c;1\";o1\r\n\"Zeile 1\r\nZeile 2\";\"o1\"\r\n", "o1"},
        ReadCase{"TextsThatNeedEscapesOrTheOtherQuote",
                 "UUID;Besitzer\r\nO'Brien;o1\r\na\\b;o1\r\ntab\there;o1\r\n5 \xE2\x82\xAC;o1\r\n", "o1"},
        ReadCase{"LoneCarriageReturns", "UUID;Besitzer\rc1;o1\rc2;o2\r\r\nc3;o1\r\n", "o1"},
        ReadCase{"OwnerOnlyInTheSecondCell", "UUID;Besitzer;Notiz\r\no1;x;o1\r\nc2;o1x;y\r\n", "o1"},
        ReadCase{"EmptyOwnerAndOneCellRows", "UUID;Besitzer\r\nc1\r\nc2;\r\n", ""}),
    velmora::testing::row_name);

TEST(QrCodeRows, PrintedRowsAreOneLineEachInListForm) {
    const csv::Row header = {"UUID", "Owner"};
    EXPECT_EQ(rows::printed_rows({{"c1", "o'1"}, {}}, &header), "['UUID', 'Owner']\n['c1', \"o'1\"]\n[]\n");
    EXPECT_EQ(rows::printed_rows({}), "");
}

}  // namespace
}  // namespace velmora
