#pragma once
// Used QR codes per month of the year, all years added together. A code counts as used when the
// fourth field of its row (the use date, by position) is one of the server's time stamps; the
// month is taken as written (UTC, not converted), the year and the status are not looked at.
//
//   const auto counts = statistik::analyze_data(statistik::load_qr_data(path));  // [0] is January
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/text/csv.h"

namespace velmora::statistik {

inline constexpr std::array<std::string_view, 12> german_month_names = {
    "Januar", "Februar", "M\u00e4rz",     "April",   "Mai",      "Juni",
    "Juli",   "August",  "September", "Oktober", "November", "Dezember"};

inline constexpr std::string_view kTotalLabel = "Insgesamt";

// Used codes of month 1 to 12 at index 0 to 11.
using MonthlyCounts = std::array<long long, 12>;

// The QR codes file's content as read under its lock. Its data rows are read from the text one
// at a time, so counting a large file needs no list of rows.
class QrData {
public:
    QrData() = default;
    explicit QrData(std::string text) : text_(std::move(text)) {}

    // Each data row in file order: the first row that is not blank is the header and is
    // dropped; blank lines carry no data.
    void for_each_row(const std::function<void(const csv::Row&)>& visit) const;
    std::string_view text() const { return text_; }

private:
    std::string text_;
};

// Reads the QR codes file under its exclusive lock (waiting until it is granted) and releases
// the lock before anything is counted. A file that does not exist prints
// "qrcodes.csv not found." and gives no rows; it is not created. Throws FileError when the file
// exists but cannot be read, LockException when the lock call fails.
QrData load_qr_data(const std::filesystem::path& file);

// Rows with fewer than four fields, or whose fourth field is no time stamp, are not counted.
MonthlyCounts analyze_data(const QrData& qr_data);

long long total(const MonthlyCounts& counts);

// The twelve (month name, count) pairs as one printed line, without the total:
// "[('Januar', 0), ('Februar', 3), ...]".
std::string months_line(const MonthlyCounts& counts);

}  // namespace velmora::statistik
