// The QR codes file on real files with real locks: load, append and the state rewrite.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/storage/file_lock.h"
#include "core/records/qr_codes_file.h"
#include "support/sample_files.h"
#include "support/test_util.h"
#include "support/named_rows.h"

namespace velmora {
namespace {

using velmora::testing::PrintTo;

using qr_codes::UsedState;
using qr_codes::UsedStates;

const std::string& kHeader = testing::kQrCodesHeaderLine;
const std::string kRowA = "a1;p1;2024-01-02T10:00:00.000Z;kein Aktualisierungsdatum;g\u00fcltig\r\n";
const std::string kRowB = "b2;p2;2024-01-03T10:00:00.000Z;kein Aktualisierungsdatum;g\u00fcltig\r\n";

class QrCodesFile : public ::testing::Test {
protected:
    velmora::testing::TempDir dir;
    std::filesystem::path file = dir.path() / "qrcodes.csv";
};

TEST_F(QrCodesFile, LoadGivesHeaderAndRowsSkippingBlankLines) {
    velmora::testing::write_file(file, kHeader + "\r\n" + kRowA + "c3;\"p;3\r\nzwei\";x;y;z\r\n\r\n");
    const CsvTable table = qr_codes::load(file);
    EXPECT_EQ(table.headers, (csv::Row{"UUID", "Besitzer", "Erstellt", "UseDate", "Status"}));
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[0][0], "a1");
    EXPECT_EQ(table.rows[1], (csv::Row{"c3", "p;3\r\nzwei", "x", "y", "z"}));
}

struct RewriteCase {
    const char* name;
    std::string before;
    UsedStates states;
    std::optional<std::string> after;  // no value: the rewrite fails and the file stays as it was
    std::string error = {};            // part of the error text
};

class QrCodesRewrite : public QrCodesFile, public ::testing::WithParamInterface<RewriteCase> {};

TEST_P(QrCodesRewrite, WritesOnlyTheNotedStatesOrFailsBeforeTruncating) {
    const RewriteCase& c = GetParam();
    velmora::testing::write_file(file, c.before);
    if (c.after) {
        qr_codes::rewrite_states(file, c.states);
        EXPECT_EQ(velmora::testing::read_file(file), *c.after);
    } else {
        try {
            qr_codes::rewrite_states(file, c.states);
            ADD_FAILURE() << "rewrite did not fail";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
        EXPECT_EQ(velmora::testing::read_file(file), c.before);
    }
}

const UsedStates kBUsed = {{"b2", UsedState{"2024-05-06T07:08:09.123Z", "VERWENDET"}}};

INSTANTIATE_TEST_SUITE_P(
    Cases, QrCodesRewrite,
    ::testing::Values(
        RewriteCase{"SetsUseDateAndStatusOfTheNotedCodeOnly",
                    kHeader + kRowA + kRowB + "c3;\"p;3\r\n\"\"x\"\"\";t;kein Aktualisierungsdatum;g\u00fcltig\r\n",
                    {{"b2", UsedState{"2024-05-06T07:08:09.123Z", "VERWENDET"}}, {"zz", UsedState{"d", "s"}}},
                    kHeader + kRowA + "b2;p2;2024-01-03T10:00:00.000Z;2024-05-06T07:08:09.123Z;VERWENDET\r\n" +
                        "c3;\"p;3\r\n\"\"x\"\"\";t;kein Aktualisierungsdatum;g\u00fcltig\r\n"},
        RewriteCase{"FindsTheColumnsByHeaderName", "Status;X;UUID;UseDate\r\ns;x;b2;d\r\ns;x;a1;d\r\n", kBUsed,
                    "Status;X;UUID;UseDate\r\nVERWENDET;x;b2;2024-05-06T07:08:09.123Z\r\ns;x;a1;d\r\n"},
        RewriteCase{"SetsEveryRowOfARepeatedCode", kHeader + kRowB + kRowB, kBUsed,
                    kHeader + "b2;p2;2024-01-03T10:00:00.000Z;2024-05-06T07:08:09.123Z;VERWENDET\r\n" +
                        "b2;p2;2024-01-03T10:00:00.000Z;2024-05-06T07:08:09.123Z;VERWENDET\r\n"},
        RewriteCase{"PadsAShortRowWithEmptyFields", kHeader + "a1;p1\r\n" + kRowB, {}, kHeader + "a1;p1;;;\r\n" + kRowB},
        RewriteCase{"WritesAHeaderOnlyFileBackUnchanged", kHeader, kBUsed, kHeader},
        RewriteCase{"EndsLinesWithCrLfAndDropsBlankLines", "UUID;UseDate;Status\n\na1;d;s\n\n", {},
                    "UUID;UseDate;Status\r\na1;d;s\r\n"},
        RewriteCase{"FailsOnARowWithMoreFieldsThanTheHeader", kHeader + kRowA + kRowB + "c3;p;t;d;s;extra\r\n", kBUsed,
                    std::nullopt, "Zeile 4 hat mehr Felder als die Kopfzeile"},
        RewriteCase{"FailsOnAnEmptyFile", "", kBUsed, std::nullopt, "leer"},
        RewriteCase{"FailsWithoutAUuidColumn", "Code;UseDate;Status\r\nb2;d;s\r\n", {}, std::nullopt,
                    "keine Spalte \"UUID\""},
        RewriteCase{"FailsWithoutAStatusColumnForANotedCode", "UUID;UseDate\r\nb2;d\r\n", kBUsed, std::nullopt,
                    "keine Spalte \"Status\""}),
    velmora::testing::row_name);

TEST_F(QrCodesFile, LockFailureLeavesTheFileAsItWas) {
    velmora::testing::write_file(file, kHeader + kRowB);
    file_lock::testing::fail_next_locks(1);
    EXPECT_THROW(qr_codes::rewrite_states(file, kBUsed), LockException);
    file_lock::testing::fail_next_locks(1);
    EXPECT_THROW(qr_codes::load(file), LockException);
    file_lock::testing::fail_next_locks(1);
    EXPECT_THROW(qr_codes::append(file, {"c3", "p", "t", "u", "s"}), LockException);
    EXPECT_EQ(velmora::testing::read_file(file), kHeader + kRowB);
}

TEST_F(QrCodesFile, MissingFileIsAnErrorAndIsNotCreated) {
    EXPECT_THROW(qr_codes::load(file), FileError);
    EXPECT_THROW(qr_codes::rewrite_states(file, kBUsed), FileError);
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace velmora
