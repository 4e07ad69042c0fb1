/*
 * Runs parse_timestamp over a table of texts and checks either all seven fields or that nothing
 * was parsed. One parameterised body serves both outcomes, choosing by whether the row expects a
 * value. The accepted rows fix how loose the form may be, the refused ones where it ends.
 */
#include "core/text/timestamp.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/named_rows.h"

namespace velmora {
namespace {

using velmora::testing::PrintTo;

struct TimestampCase {
    const char* name;
    std::string text;
    // An empty optional marks a text that must be refused as a whole; no row expects a partly
    // filled timestamp.
    std::optional<Timestamp> expected;
};

// Fills the fields in declaration order without checking them, so the caller has to pass values in
// the right order, from the year down to microseconds.
std::optional<Timestamp> at(int y, int mo, int d, int h, int mi, int s, int us) {
    return Timestamp{y, mo, d, h, mi, s, us};
}

class ParseTimestamp : public ::testing::TestWithParam<TimestampCase> {};

TEST_P(ParseTimestamp, ReadsOnlyTheServersForm) {
    const auto& c = GetParam();
    const auto got = parse_timestamp(c.text);
    // The assertion ends the test on a mismatch, so after it both sides hold a value or neither
    // does. The return below covers the empty pair, and the field comparisons can then dereference
    // both.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
    if (!got) return;
    EXPECT_EQ(got->year, c.expected->year);
    EXPECT_EQ(got->month, c.expected->month);
    EXPECT_EQ(got->day, c.expected->day);
    EXPECT_EQ(got->hour, c.expected->hour);
    EXPECT_EQ(got->minute, c.expected->minute);
    EXPECT_EQ(got->second, c.expected->second);
    // The fraction is scaled by its digit count, not read as a plain number: .5 gives 500000, .25
    // gives 250000 and .000001 gives 1.
    EXPECT_EQ(got->microsecond, c.expected->microsecond);
}

// Month, day, hour, minute and second may have one or two digits, the year needs four, and the
// fraction one to six. The leap day rows cover the full calendar rule: 2024 and 2000 have a 29
// February, while 2025 and 1900 do not, since a century year counts only when divisible by 400.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTimestamp,
    ::testing::Values(
        TimestampCase{"Milliseconds", "2026-03-05T08:09:10.123Z", at(2026, 3, 5, 8, 9, 10, 123000)},
        TimestampCase{"OneFractionDigit", "2026-03-05T08:09:10.5Z", at(2026, 3, 5, 8, 9, 10, 500000)},
        TimestampCase{"SixFractionDigits", "2026-12-31T23:59:59.999999Z",
                      at(2026, 12, 31, 23, 59, 59, 999999)},
        TimestampCase{"SingleDigitFields", "2026-3-5T8:9:1.0Z", at(2026, 3, 5, 8, 9, 1, 0)},
        TimestampCase{"MixedDigitCounts", "2026-03-5T08:9:10.25Z", at(2026, 3, 5, 8, 9, 10, 250000)},
        TimestampCase{"FourHundredthYearLeapDay", "2000-02-29T23:59:59.000001Z", at(2000, 2, 29, 23, 59, 59, 1)},
        TimestampCase{"LeapDay", "2024-02-29T00:00:00.0Z", at(2024, 2, 29, 0, 0, 0, 0)},
        TimestampCase{"SevenFractionDigits", "2026-03-05T08:09:10.1234567Z", std::nullopt},
        TimestampCase{"NoFraction", "2026-03-05T08:09:10Z", std::nullopt},
        TimestampCase{"PointWithoutDigits", "2026-03-05T08:09:10.Z", std::nullopt},
        TimestampCase{"NoZ", "2026-03-05T08:09:10.123", std::nullopt},
        TimestampCase{"Offset", "2026-03-05T08:09:10.123+01:00", std::nullopt},
        TimestampCase{"TrailingText", "2026-03-05T08:09:10.123Z ", std::nullopt},
        TimestampCase{"LeadingBlank", " 2026-03-05T08:09:10.123Z", std::nullopt},
        TimestampCase{"NoLeapYear", "2025-02-29T00:00:00.0Z", std::nullopt},
        TimestampCase{"Century", "1900-02-29T00:00:00.0Z", std::nullopt},
        TimestampCase{"ThirtyFirstApril", "2026-04-31T00:00:00.0Z", std::nullopt},
        TimestampCase{"MonthThirteen", "2026-13-01T00:00:00.0Z", std::nullopt},
        TimestampCase{"MonthZero", "2026-00-01T00:00:00.0Z", std::nullopt},
        TimestampCase{"Hour24", "2026-01-01T24:00:00.0Z", std::nullopt},
        TimestampCase{"LeapSecond", "2026-01-01T23:59:60.0Z", std::nullopt},
        TimestampCase{"ThreeDigitMonth", "2026-003-01T00:00:00.0Z", std::nullopt},
        TimestampCase{"TwoDigitYear", "26-03-01T00:00:00.0Z", std::nullopt},
        TimestampCase{"YearZero", "0000-01-01T00:00:00.0Z", std::nullopt},
        TimestampCase{"NotATimestamp", "kein Aktualisierungsdatum", std::nullopt},
        TimestampCase{"Empty", "", std::nullopt}),
    velmora::testing::row_name);

}  // namespace
}  // namespace velmora
