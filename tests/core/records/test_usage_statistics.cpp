// The statistics' reading of the QR codes file and their count of used codes per month.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "core/storage/file_lock.h"
#include "core/records/usage_statistics.h"
#include "support/named_rows.h"
#include "support/test_util.h"

namespace velmora {
namespace {

using velmora::testing::PrintTo;

using testing::CapturedLines;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_file;

const std::string kHeader = "UUID;Owner;CreatedAt;UseDate;Status\r\n";
const std::string kCreated = "2023-01-02T10:00:00.000Z";

std::string row(const std::string& use_date, const std::string& status = "verwendet") {
    return "a1;o1;" + kCreated + ";" + use_date + ";" + status + "\r\n";
}

struct CountCase {
    const char* name;
    std::optional<std::string> file;   // nullopt: no file at all
    std::map<int, long long> counts;   // month number -> count; the others 0
    const char* time_zone = "UTC";
};

class CountUsedCodes : public ::testing::TestWithParam<CountCase> {};

TEST_P(CountUsedCodes, CountsByTheMonthAsWritten) {
    const auto& c = GetParam();
    ScopedEnv tz("TZ", c.time_zone);
    ::tzset();
    TempDir dir;
    const auto path = dir / "qrcodes.csv";
    if (c.file) write_file(path, *c.file);

    CapturedLines printed;
    const auto counts = statistik::analyze_data(statistik::load_qr_data(path));
    long long sum = 0;
    for (int month = 1; month <= 12; ++month) {
        const auto expected = c.counts.count(month) ? c.counts.at(month) : 0;
        EXPECT_EQ(counts[month - 1], expected) << statistik::german_month_names[month - 1];
        sum += expected;
    }
    EXPECT_EQ(statistik::total(counts), sum);
    EXPECT_EQ(printed.contains("qrcodes.csv not found."), !c.file.has_value());
    EXPECT_EQ(std::filesystem::exists(path), c.file.has_value()) << "a missing file is not created";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CountUsedCodes,
    ::testing::Values(
        CountCase{"TwoMarchCodesOfDifferentYears",
                  kHeader + row("2023-03-05T09:00:00.000Z") + row("2024-03-20T17:45:12.5Z"), {{3, 2}}},
        CountCase{"LateOnTheLastOfJanuaryInUtcCountsForJanuaryEastOfUtc",
                  kHeader + row("2024-01-31T23:30:00.000Z"), {{1, 1}}, "JST-9"},
        CountCase{"LateOnTheLastOfJanuaryInUtcCountsForJanuaryWestOfUtc",
                  kHeader + row("2024-01-31T23:30:00.000Z"), {{1, 1}}, "PST8PDT"},
        CountCase{"UsedRowCountsWhateverItsStatus",
                  kHeader + row("2024-05-01T08:00:00.000Z", "g\u00fcltig") + row("2024-05-02T08:00:00.1Z", "") +
                      row("kein Aktualisierungsdatum", "g\u00fcltig") + row("kein Aktualisierungsdatum", "verwendet"),
                  {{5, 2}}},
        CountCase{"UseDateWithoutFractionOrNotAsTheServerWritesIt",
                  kHeader + row("2024-06-01T08:00:00Z") + row("2024-06-01T08:00:00.1234567Z") +
                      row("2024-06-01 08:00:00.123Z") + row(" 2024-06-01T08:00:00.123Z") +
                      row("2023-02-29T08:00:00.123Z") + row("2024-6-1T8:0:0.1Z"),
                  {{6, 1}}},
        CountCase{"EveryMonthItsOwnCount",
                  kHeader + row("2020-01-01T00:00:00.0Z") + row("2021-02-28T00:00:00.0Z") +
                      row("2022-02-01T00:00:00.0Z") + row("2023-12-31T23:59:59.999999Z") +
                      row("2024-07-15T12:00:00.0Z") + row("2024-07-16T12:00:00.0Z") + row("2024-07-17T12:00:00.0Z"),
                  {{1, 1}, {2, 2}, {7, 3}, {12, 1}}},
        CountCase{"ShortRowsAndBlankLinesAreNotCounted",
                  kHeader + "a1;o1;" + kCreated + "\r\n" + "\r\n" + "2024-08-01T00:00:00.0Z\r\n" +
                      row("2024-08-02T00:00:00.0Z"),
                  {{8, 1}}},
        CountCase{"FourthFieldByPositionAndQuoted",
                  "UseDate;UUID;Owner;Status;CreatedAt\r\n2024-09-01T00:00:00.0Z;a;o;\"2024-10-01T00:00:00.0Z\";x\r\n",
                  {{10, 1}}},
        CountCase{"LineBreaksOfEveryKindAndNoneAtTheEnd",
                  kHeader + "a1;o1;" + kCreated + ";2024-04-01T00:00:00.0Z;x\n" + "a2;o2;c\r" +
                      "2024-05-01T00:00:00.0Z;b;c;2024-06-01T00:00:00.0Z;y\r\n" +
                      "a3;o3;" + kCreated + ";2024-09-01T00:00:00.0Z\r\r\n" +
                      "a4;o4;" + kCreated + ";2024-07-01T00:00:00.0Z",
                  {{4, 1}, {6, 1}, {7, 1}, {9, 1}}},
        CountCase{"LastLineEndsInCr", kHeader + "a;o;c;2024-08-01T00:00:00.0Z\r", {{8, 1}}},
        CountCase{"HeaderOnly", kHeader, {}},
        CountCase{"EmptyFile", std::string(), {}},
        CountCase{"MissingFile", std::nullopt, {}}),
    velmora::testing::row_name);

TEST(UsageStatistics, TextGivesEveryDataRowOnceAndLineListsTwelveMonths) {
    const std::string text = kHeader + row("2024-03-05T09:00:00.0Z") + row("2023-03-20T09:00:00.0Z") +
                             row("2024-11-05T09:00:00.0Z") + row("kein Aktualisierungsdatum", "g\u00fcltig");
    const statistik::QrData data(text);
    std::size_t rows = 0;
    data.for_each_row([&](const csv::Row&) { ++rows; });
    EXPECT_EQ(rows, 4u);
    const auto counts = statistik::analyze_data(data);
    EXPECT_EQ(statistik::months_line(counts),
              "[('Januar', 0), ('Februar', 0), ('M\u00e4rz', 2), ('April', 0), ('Mai', 0), ('Juni', 0), "
              "('Juli', 0), ('August', 0), ('September', 0), ('Oktober', 0), ('November', 1), "
              "('Dezember', 0)]");
}

TEST(UsageStatistics, AFileThatIsThereButCannotBeReadOrLockedIsReported) {
    TempDir dir;
    std::filesystem::create_directory(dir / "qrcodes.csv");
    CapturedLines printed;
    EXPECT_THROW(statistik::load_qr_data(dir / "qrcodes.csv"), FileError);
    EXPECT_FALSE(printed.contains("qrcodes.csv not found."));

    write_file(dir / "other.csv", kHeader + row("2024-03-05T09:00:00.0Z"));
    file_lock::testing::fail_next_locks(1);
    EXPECT_THROW(statistik::load_qr_data(dir / "other.csv"), LockException);
}

}  // namespace
}  // namespace velmora
