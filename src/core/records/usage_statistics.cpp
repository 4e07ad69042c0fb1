#include "core/records/usage_statistics.h"

#include <emmintrin.h>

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

// A line read for its use date in one pass up to its line break.
struct LineScan {
    bool bare = true;  // no quote and no CR but the one before the line break
    std::size_t next = 0;  // where the following line starts
    bool has_date = false;
    std::string_view use_date;
};

LineScan scan_line(std::string_view body, std::size_t pos) {
    LineScan scan;
    std::size_t semis = 0;
    std::size_t date_start = 0;
    std::size_t date_end = std::string_view::npos;
    // True where the scan stops: at the line break, or where the line needs the full reader.
    const auto stops_at = [&](std::size_t i) {
        switch (body[i]) {
        case '\n':
            return true;
        case ';':
            ++semis;
            if (semis == kUseDateField) date_start = i + 1;
            if (semis == kUseDateField + 1) date_end = i;
            return false;
        case '\r':
            if (i + 1 == body.size() || body[i + 1] == '\n') return false;
            scan.bare = false;
            return true;
        case '"':
            scan.bare = false;
            return true;
        default:
            return false;
        }
    };
    const auto finish = [&](std::size_t end) {
        if (!scan.bare) return scan;
        scan.next = end < body.size() ? end + 1 : end;
        std::size_t content_end = end;
        if (content_end > pos && body[content_end - 1] == '\r') --content_end;
        scan.has_date = semis >= kUseDateField;
        if (scan.has_date) {
            const std::size_t stop = date_end == std::string_view::npos ? content_end : date_end;
            scan.use_date = body.substr(date_start, stop - date_start);
        }
        return scan;
    };
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i semicolon = _mm_set1_epi8(';');
    const __m128i quote = _mm_set1_epi8('"');
    std::size_t i = pos;
    for (; i + 16 <= body.size(); i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(body.data() + i));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, newline), _mm_cmpeq_epi8(bytes, cr)),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes, semicolon), _mm_cmpeq_epi8(bytes, quote)))));
        while (mask != 0) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
            mask &= mask - 1;
            if (stops_at(at)) return finish(at);
        }
    }
    for (; i < body.size(); ++i) {
        if (stops_at(i)) return finish(i);
    }
    return finish(body.size());
}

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
    while (pos < body.size()) {
        // Bare cells, the common line: the use date is read where it stands, no row built.
        const LineScan scan = scan_line(body, pos);
        if (scan.bare) {
            pos = scan.next;
            if (!scan.has_date) continue;
            if (const auto used = parse_timestamp(scan.use_date)) ++counts[static_cast<std::size_t>(used->month - 1)];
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
