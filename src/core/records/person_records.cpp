#include "core/records/person_records.h"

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
    while (pos < body.size()) {
        const std::size_t newline = body.find('\n', pos);
        const std::size_t next = newline == std::string_view::npos ? body.size() : newline + 1;
        std::string_view line = body.substr(pos, next - pos);
        if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (short_way && plain_prefix(line) == line.size()) {
            pos = next;
            if (line.empty()) continue;  // a blank line is no record
            form.clear();
            std::string_view uuid_cell;
            std::size_t start = 0;
            bool more = true;
            for (std::size_t i = 0; i < before_value.size(); ++i) {
                std::string_view cell;  // missing from a short row: empty
                if (more) {
                    const std::size_t semi = line.find(';', start);
                    cell = line.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start);
                    more = semi != std::string_view::npos;
                    start = semi + 1;
                }
                form += before_value[i];
                form += cell;
                form += '\'';
                if (static_cast<int>(i) == uuid_pos) uuid_cell = cell;
            }
            form += '}';
            on_row_form(form);
            if (uuid_pos >= 0 && uuid_cell == uuid) return mapper.map(csv::bare_cells(line));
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
