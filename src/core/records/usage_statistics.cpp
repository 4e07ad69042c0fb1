#include "core/records/usage_statistics.h"

#include <numeric>
#include <system_error>

#include "core/storage/file_lock.h"
#include "core/text/print_line.h"
#include "core/records/qr_codes_file.h"
#include "core/records/shared_csv.h"
#include "core/text/text_form.h"
#include "core/text/timestamp.h"

namespace velmora::statistik {
namespace {

constexpr std::size_t kUseDateField = 3;

void count_row(MonthlyCounts& counts, const csv::Row& row) {
    if (row.size() <= kUseDateField) return;
    if (const auto used = parse_timestamp(row[kUseDateField])) ++counts[static_cast<std::size_t>(used->month - 1)];
}

}  // namespace

void QrData::for_each_row(const std::function<void(const csv::Row&)>& visit) const {
    qr_codes::for_each_checked_row(text_, visit);
}

QrData load_qr_data(const std::filesystem::path& file) {
    try {
        LockedFile locked(file, LockedFile::Mode::Read);
        std::string text = locked.read_all();
        // A hand-edited file that is not UTF-8 or ends inside a quoted cell would hide rows.
        // The byte-order mark is read past, as every other reader of the file does.
        text.erase(0, csv::check_text(file, text).mark.size());
        return QrData(std::move(text));
    } catch (const FileError&) {
        std::error_code ec;
        // Only a file that is really not there reads as no rows; anything else is reported.
        if (!std::filesystem::exists(file, ec) && !ec) {
            print_line("qrcodes.csv not found.");
            return QrData();
        }
        throw;
    }
}

MonthlyCounts analyze_data(const QrData& qr_data) {
    MonthlyCounts counts{};
    qr_data.for_each_row([&](const csv::Row& row) { count_row(counts, row); });
    return counts;
}

long long total(const MonthlyCounts& counts) { return std::accumulate(counts.begin(), counts.end(), 0LL); }

std::string months_line(const MonthlyCounts& counts) {
    std::string line = "[";
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (i > 0) line += ", ";
        line += "(" + quoted(std::string(german_month_names[i])) + ", " + std::to_string(counts[i]) + ")";
    }
    return line + "]";
}

}  // namespace velmora::statistik
