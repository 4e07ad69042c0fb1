#include "core/records/person_records.h"

#include <emmintrin.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "core/records/csv_file.h"
#include "core/storage/file_lock.h"
#include "core/records/shared_csv.h"
#include "core/text/text_form.h"

namespace velmora::person_records {
namespace {

// Maps rows by a header row the way a dict is built from (name, cell) pairs: a repeated header
// name keeps its first place and takes the later value. Cells beyond the header are left out, a
// missing cell maps to the empty text. The keys are laid out once; each row only sets values.
class RowMapper {
public:
    explicit RowMapper(const csv::Row& headers) {
        for (const std::string& name : headers) {
            auto it = std::find_if(mapping_.begin(), mapping_.end(), [&](const auto& e) { return e.first == name; });
            if (it == mapping_.end()) {
                slot_.push_back(mapping_.size());
                mapping_.emplace_back(name, std::string());
            } else {
                slot_.push_back(static_cast<std::size_t>(it - mapping_.begin()));
            }
        }
    }

    // Every header name once: each cell maps to the entry at its own position.
    bool names_unique() const { return mapping_.size() == slot_.size(); }
    const RecordMapping& keys() const { return mapping_; }

    const RecordMapping& map(const csv::Row& row) {
        static const std::string empty;
        for (std::size_t i = 0; i < slot_.size(); ++i) mapping_[slot_[i]].second = i < row.size() ? row[i] : empty;
        return mapping_;
    }

private:
    std::vector<std::size_t> slot_;  // per header position, its entry in mapping_
    RecordMapping mapping_;
};

// A line of bare cells that show in single quotes as they are, split at its semicolons in one
// pass up to its line break, sixteen bytes at a time. False when it holds anything else (a
// quote, an escape, a CR inside it): the full reader takes it then.
bool split_plain_line(std::string_view body, std::size_t pos, std::vector<std::string_view>& cells,
                      std::string_view& line, std::size_t& next) {
    cells.clear();
    std::size_t cell_start = pos;
    std::size_t letter_end = 0;  // past the second byte of the last two-byte letter
    std::size_t end = body.size();
    bool plain = true;
    const auto stops_at = [&](std::size_t i) {
        const char c = body[i];
        if (c == ';') {
            cells.push_back(body.substr(cell_start, i - cell_start));
            cell_start = i + 1;
            return false;
        }
        if (c == '\n') {
            end = i;
            return true;
        }
        if (c == '\r' && (i + 1 == body.size() || body[i + 1] == '\n')) return false;
        if (i < letter_end) return false;
        if (is_two_byte_letter(body, i)) {
            letter_end = i + 2;
            return false;
        }
        plain = false;
        return true;
    };
    const __m128i below = _mm_set1_epi8(0x20);
    const __m128i del = _mm_set1_epi8(0x7f);
    const __m128i apostrophe = _mm_set1_epi8('\'');
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i semicolon = _mm_set1_epi8(';');
    std::size_t i = pos;
    bool stopped = false;
    for (; !stopped && i + 16 <= body.size(); i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(body.data() + i));
        // Signed compare: the bytes from 0x80 on are negative, so they fall below a space.
        const __m128i marked = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(bytes, below), _mm_cmpeq_epi8(bytes, del)),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes, apostrophe), _mm_cmpeq_epi8(bytes, quote))),
            _mm_or_si128(_mm_cmpeq_epi8(bytes, backslash), _mm_cmpeq_epi8(bytes, semicolon)));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(marked));
        while (mask != 0 && !stopped) {
            stopped = stops_at(i + static_cast<std::size_t>(__builtin_ctz(mask)));
            mask &= mask - 1;
        }
    }
    if (!stopped) {
        for (; i < body.size(); ++i) {
            const auto c = static_cast<unsigned char>(body[i]);
            if (c >= 0x20 && c < 0x7f && c != '\'' && c != '"' && c != '\\' && c != ';') continue;
            if (stops_at(i)) break;
        }
    }
    if (!plain) return false;
    next = end < body.size() ? end + 1 : end;
    std::size_t content_end = end;
    if (content_end > pos && body[content_end - 1] == '\r') --content_end;
    line = body.substr(pos, content_end - pos);
    cells.push_back(body.substr(cell_start, content_end - cell_start));
    return true;
}

// Where a mapping takes the value of `name` from: the last column of that name, or -1.
int last_position(const csv::Row& headers, const std::string& name) {
    const auto it = std::find(headers.rbegin(), headers.rend(), name);
    return it == headers.rend() ? -1 : static_cast<int>(headers.rend() - it - 1);
}

// Re-reads the file under its lock, lets `change` edit the data rows, and writes the whole
// content back in one go. Nothing is truncated unless the new content is complete.
template <typename Change>
void rewrite(const std::filesystem::path& file, Change&& change) {
    LockedFile locked(file, LockedFile::Mode::ReadWrite);
    const std::string previous = locked.read_all();
    csv::Rows read = csv::read_rows(file, previous);
    std::vector<csv::Row>& rows = read.rows;
    if (rows.empty()) {
        // No header row to write back; the edit cannot belong to any record here.
        throw FileError("Die Datei " + file.string() + " ist leer, sie enthält keine Kopfzeile.");
    }
    const csv::Row& headers = rows.front();
    for (std::size_t i = 1; i < rows.size(); ++i) change(headers, rows[i]);
    // The byte-order mark stays, so the file is still what the spreadsheet wrote.
    locked.replace_all(std::string(read.mark) + csv::format(rows), previous);
}

}  // namespace

PersonTable load(const std::filesystem::path& file) {
    std::string content;
    {
        LockedFile locked(file, LockedFile::Mode::Read);
        content = locked.read_all();
    }
    // The byte-order mark is read past; the cells are read from content's own bytes.
    const std::size_t mark = csv::check_text(file, content).mark.size();
    content.erase(0, mark);
    PersonTable table;
    table.rows = CellTable::read_csv(std::move(content), table.headers);
    return table;
}

RecordMapping find_record(const std::filesystem::path& file, const std::string& uuid,
                          const std::function<void(const RecordMapping&)>& on_row) {
    std::string content;
    {
        // Only the read needs the lock; the rows are looked at after it is released.
        LockedFile locked(file, LockedFile::Mode::Read);
        content = locked.read_all();
    }
    csv::Reader reader(csv::check_text(file, content).body);
    csv::Row headers;
    if (!reader.next(headers)) return {};
    const int uuid_pos = last_position(headers, "UUID");

    csv::Row row;
    RowMapper mapper(headers);
    while (reader.next(row)) {
        if (row.empty()) continue;  // a blank line is no record
        if (on_row) on_row(mapper.map(row));
        if (uuid_pos < 0) continue;
        const auto pos = static_cast<std::size_t>(uuid_pos);
        const std::string_view value = pos < row.size() ? std::string_view(row[pos]) : std::string_view();
        if (value == uuid) {
            return mapper.map(row);
        }
    }
    return {};
}

RecordMapping find_record_forms(const std::filesystem::path& file, const std::string& uuid,
                                const std::function<void(std::string_view form)>& on_row_form) {
    std::string content;
    {
        LockedFile locked(file, LockedFile::Mode::Read);
        content = locked.read_all();
    }
    const std::string_view body = csv::check_text(file, content).body;
    csv::Reader header_reader(body);
    csv::Row headers;
    if (!header_reader.next(headers)) return {};
    const int uuid_pos = last_position(headers, "UUID");
    RowMapper mapper(headers);
    // A bare line whose cells need no escape is written from its cells: the text up to each
    // value is the same for every row.
    const bool short_way = mapper.names_unique() && !headers.empty();
    std::vector<std::string> before_value;
    for (const auto& [name, value] : mapper.keys()) {
        before_value.push_back((before_value.empty() ? "{" : ", ") + quoted(name) + ": '");
    }

    std::string form;
    csv::Row row;
    std::size_t pos = header_reader.position();
    std::vector<std::string_view> cells;
    while (pos < body.size()) {
        std::string_view line;
        std::size_t next = 0;
        if (short_way && split_plain_line(body, pos, cells, line, next)) {
            pos = next;
            if (line.empty()) continue;  // a blank line is no record
            form.clear();
            for (std::size_t i = 0; i < before_value.size(); ++i) {
                form += before_value[i];
                if (i < cells.size()) form += cells[i];  // missing from a short row: empty
                form += '\'';
            }
            form += '}';
            on_row_form(form);
            const auto at = static_cast<std::size_t>(uuid_pos);
            if (uuid_pos >= 0 && (at < cells.size() ? cells[at] : std::string_view()) == uuid) {
                return mapper.map(csv::bare_cells(line));
            }
            continue;
        }
        csv::Reader reader(body.substr(pos));
        reader.next(row);
        pos += reader.position();
        if (row.empty()) continue;
        form.clear();
        append_mapping_form(form, mapper.map(row));
        on_row_form(form);
        if (uuid_pos < 0) continue;
        const auto at = static_cast<std::size_t>(uuid_pos);
        if ((at < row.size() ? std::string_view(row[at]) : std::string_view()) == uuid) return mapper.map(row);
    }
    return {};
}

void append(const std::filesystem::path& file, const csv::Row& row) { csv::append_row(file, row); }

void replace_record(const std::filesystem::path& file, const csv::Row& updated) {
    rewrite(file, [&](const csv::Row&, csv::Row& row) {
        if (!updated.empty() && !row.empty() && row.front() == updated.front()) row = updated;
    });
}

void replace_changed_cells(const std::filesystem::path& file, const csv::Row& shown, const csv::Row& updated) {
    rewrite(file, [&](const csv::Row&, csv::Row& row) {
        if (updated.empty() || row.empty() || row.front() != updated.front()) return;
        for (std::size_t i = 1; i < updated.size(); ++i) {
            if (i < shown.size() && shown[i] == updated[i]) continue;
            if (row.size() <= i) row.resize(i + 1);
            row[i] = updated[i];
        }
    });
}

void update_fields(const std::filesystem::path& file, const std::string& uuid, const RecordMapping& changes) {
    rewrite(file, [&](const csv::Row& headers, csv::Row& row) {
        // An empty UUID stands for no record at all.
        if (uuid.empty() || row.empty() || row.front() != uuid) return;
        for (const auto& [name, value] : changes) {
            const auto it = std::find(headers.begin(), headers.end(), name);
            if (it == headers.end()) {
                throw std::runtime_error("Die Personendatei hat keine Spalte \"" + name +
                                         "\" mehr; der Datensatz wurde nicht gespeichert.");
            }
            const auto pos = static_cast<std::size_t>(it - headers.begin());
            if (row.size() <= pos) {
                throw std::runtime_error("Die Zeile des Datensatzes " + uuid +
                                         " in der Personendatei hat zu wenige Felder; der Datensatz "
                                         "wurde nicht gespeichert.");
            }
            row[pos] = value;
        }
    });
}

}  // namespace velmora::person_records
