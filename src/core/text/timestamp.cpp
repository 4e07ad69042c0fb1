/*
 * Reads a time stamp in two ways that give the same result. parse_timestamp first tries
 * parse_two_digit_layout, which checks fixed positions, and falls back to a Cursor that walks the
 * text field by field when the layout differs. Both fill a Timestamp, scale the fraction to
 * microseconds and end in checked, which refuses dates and times that don't exist.
 */
#include "core/text/timestamp.h"

#include <cstddef>

namespace velmora {
namespace {

// A forward-only reader over a view, so the text must outlive it. A failed digits() may already
// have moved the position; parse_timestamp gives up at the first failure and never retries.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    // Reads between `min_digits` and `max_digits` decimal digits, as many as there are.
    std::optional<int> digits(std::size_t min_digits, std::size_t max_digits,
                              std::size_t* count = nullptr) {
        // Can't overflow with the widths used here, six digits at most.
        int value = 0;
        std::size_t n = 0;
        while (n < max_digits && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            value = value * 10 + (text_[pos_] - '0');
            ++pos_;
            ++n;
        }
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

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must already be 1 to 12, as it indexes the table.
int days_in_month(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

// The range checks of both readings below.
std::optional<Timestamp> checked(const Timestamp& t) {
    // The month is checked before the day because days_in_month relies on it. Lower bounds for the
    // time fields aren't needed: they are built from digits alone and can't be negative.
    if (t.year < 1 || t.month < 1 || t.month > 12) return std::nullopt;
    if (t.day < 1 || t.day > days_in_month(t.year, t.month)) return std::nullopt;
    if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
    return t;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int two_digits(std::string_view text, std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

// The server writes every field in two digits; this reading of that layout is the same as the
// general one below, only without its per-character steps (the statistics read a million).
std::optional<std::optional<Timestamp>> parse_two_digit_layout(std::string_view text) {
    // "YYYY-MM-DDTHH:MM:SS." then one to six fraction digits and "Z".
    constexpr std::size_t kFractionAt = 20;
    // 22 to 27 characters; this also keeps the fixed indexes below inside the text.
    if (text.size() < kFractionAt + 2 || text.size() > kFractionAt + 7) return std::nullopt;
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':' ||
        text[19] != '.' || text.back() != 'Z') {
        return std::nullopt;
    }
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) {
        if (!is_digit(text[i])) return std::nullopt;
    }
    int fraction = 0;
    std::size_t digits = 0;
    for (std::size_t i = kFractionAt; i + 1 < text.size(); ++i, ++digits) {
        if (!is_digit(text[i])) return std::nullopt;
        fraction = fraction * 10 + (text[i] - '0');
    }
    // Fills up to six digits: .25 is read as 25 with two digits and becomes 250000.
    for (; digits < 6; ++digits) fraction *= 10;
    Timestamp t;
    t.year = two_digits(text, 0) * 100 + two_digits(text, 2);
    t.month = two_digits(text, 5);
    t.day = two_digits(text, 8);
    t.hour = two_digits(text, 11);
    t.minute = two_digits(text, 14);
    t.second = two_digits(text, 17);
    t.microsecond = fraction;
    return checked(t);
}

}  // namespace

std::optional<Timestamp> parse_timestamp(std::string_view text) {
    // A matched layout ends here even when the inner value is empty.
    if (auto fast = parse_two_digit_layout(text)) return *fast;

    Cursor in(text);
    std::size_t fraction_digits = 0;

    // A two-digit maximum leaves a third digit unread, so the literal that follows fails on it.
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
    if (!fraction || !in.literal('Z') || !in.at_end()) return std::nullopt;

    Timestamp t;
    t.year = *year;
    t.month = *month;
    t.day = *day;
    t.hour = *hour;
    t.minute = *minute;
    t.second = *second;
    t.microsecond = *fraction;
    // Leading zeros count as digits: .05 gives 5 with two digits, hence 50000.
    for (std::size_t i = fraction_digits; i < 6; ++i) t.microsecond *= 10;
    return checked(t);
}

}  // namespace velmora
