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
    const std::string_view body = qr_data.text();
    csv::Reader header_reader(body);
    csv::Row row;
    do {  // the first row that is not blank is the header
        if (!header_reader.next(row)) return counts;
    } while (row.empty());
    std::size_t pos = header_reader.position();
    // One search of the whole text instead of one per line: the server's files hold no quote.
    const bool no_quote = body.find('"', pos) == std::string_view::npos;
    while (pos < body.size()) {
        const std::size_t newline = body.find('\n', pos);
        const std::size_t next = newline == std::string_view::npos ? body.size() : newline + 1;
        std::string_view line = body.substr(pos, next - pos);
        if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if ((no_quote || line.find('"') == std::string_view::npos) && line.find('\r') == std::string_view::npos) {
            // Bare cells, the common line: the use date is read where it stands, no row built.
            pos = next;
            std::size_t start = 0;
            bool has_field = true;
            for (std::size_t field = 0; field < kUseDateField && has_field; ++field) {
                const std::size_t semi = line.find(';', start);
                has_field = semi != std::string_view::npos;
                start = semi + 1;
            }
            if (!has_field) continue;
            const std::size_t end = line.find(';', start);
            const std::string_view use_date = line.substr(start, end == std::string_view::npos ? end : end - start);
            if (const auto used = parse_timestamp(use_date)) ++counts[static_cast<std::size_t>(used->month - 1)];
            continue;
        }
        csv::Reader reader(body.substr(pos));
        reader.next(row);
        pos += reader.position();
        count_row(counts, row);
    }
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
