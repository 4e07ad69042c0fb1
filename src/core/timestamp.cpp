/*
 * Reads a time stamp strictly from left to right with a Cursor, then checks that the date and time
 * exist before filling a Timestamp. A mismatch at any step ends the reading with nullopt, so no
 * partly filled result gets out.
 */
#include "core/timestamp.h"

#include <cstddef>

namespace velmora {
namespace {

// Holds a view, not a copy, and a position that only moves forward.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    // Reads between `min_digits` and `max_digits` decimal digits, as many as there are.
    std::optional<int> digits(std::size_t min_digits, std::size_t max_digits,
                              std::size_t* count = nullptr) {
        int value = 0;
        std::size_t n = 0;
        while (n < max_digits && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            value = value * 10 + (text_[pos_] - '0');
            ++pos_;
            ++n;
        }
        // Too few digits fail without touching *count, though the position stays where the digits
        // ended.
        if (n < min_digits) return std::nullopt;
        if (count != nullptr) *count = n;
        return value;
    }

    bool literal(char c) {
        if (pos_ >= text_.size() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }

    bool at_end() const { return pos_ == text_.size(); }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// 2000 is a leap year through the 400 rule, 1900 is not.
bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Valid for months 1 to 12 only; the caller checks that first.
int days_in_month(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<Timestamp> parse_timestamp(std::string_view text) {
    Cursor in(text);
    Timestamp t;
    std::size_t fraction_digits = 0;

    const auto year = in.digits(4, 4);
    if (!year || !in.literal('-')) return std::nullopt;
    const auto month = in.digits(1, 2);
    if (!month || !in.literal('-')) return std::nullopt;
    const auto day = in.digits(1, 2);
    if (!day || !in.literal('T')) return std::nullopt;
    const auto hour = in.digits(1, 2);
    if (!hour || !in.literal(':')) return std::nullopt;
    const auto minute = in.digits(1, 2);
    if (!minute || !in.literal(':')) return std::nullopt;
    const auto second = in.digits(1, 2);
    if (!second || !in.literal('.')) return std::nullopt;
    const auto fraction = in.digits(1, 6, &fraction_digits);
    // at_end() refuses text after the Z, a trailing line break included.
    if (!fraction || !in.literal('Z') || !in.at_end()) return std::nullopt;

    if (*year < 1 || *month < 1 || *month > 12) return std::nullopt;
    // Has to follow the month check, since days_in_month indexes its table with month - 1.
    if (*day < 1 || *day > days_in_month(*year, *month)) return std::nullopt;
    if (*hour > 23 || *minute > 59 || *second > 59) return std::nullopt;

    t.year = *year;
    t.month = *month;
    t.day = *day;
    t.hour = *hour;
    t.minute = *minute;
    t.second = *second;
    t.microsecond = *fraction;
    // The number of digits read sets the scale: .5 is multiplied by ten five times and gives
    // 500000, while six digits stay unchanged.
    for (std::size_t i = fraction_digits; i < 6; ++i) t.microsecond *= 10;
    return t;
}

}  // namespace velmora
