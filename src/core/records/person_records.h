#pragma once
// The person records file: header row, then one row per person (UUID first). Every operation
// opens the file, takes the exclusive lock, does its reads and writes, unlocks and closes.
// A rewrite re-reads the rows under the lock and changes only the rows of one UUID.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/records/cell_table.h"
#include "core/records/record_mapping.h"
#include "core/text/csv.h"

namespace velmora {

// The person records as the overview holds them: the cells share one buffer.
struct PersonTable {
    csv::Row headers;  // empty for an empty file
    CellTable rows;    // data rows in file order
};

namespace person_records {

inline const std::vector<std::string> kColumns = {"Anrede",     "Vorname", "Nachname",    "Strasse",
                                                  "Hausnummer", "Ort",     "Postleitzahl"};

// Throws FileError (missing or unreadable file), LockException.
PersonTable load(const std::filesystem::path& file);

// Reads rows as mappings keyed by the header row until the row whose `UUID` equals `uuid`;
// `on_row` sees each mapping read, the found one included. Empty mapping when not found.
// Blank lines are no records and are passed over. A cell missing from a short row maps to the
// empty text, cells beyond the header are left out; a repeated header name keeps its first
// place and the value of its last column. The file is read under the lock, which is released
// before the rows are mapped and `on_row` is called.
// Throws FileError (missing or unreadable file), LockException.
RecordMapping find_record(const std::filesystem::path& file, const std::string& uuid,
                          const std::function<void(const RecordMapping&)>& on_row = {});

// The same look-up for the lines it prints: `on_row_form` sees the text form of each mapping
// read (as mapping_form writes it), the found one included. Most rows are written straight from
// the line read, without a mapping.
RecordMapping find_record_forms(const std::filesystem::path& file, const std::string& uuid,
                                const std::function<void(std::string_view form)>& on_row_form);

// Appends one row; a missing file is created holding that row alone. When the file's last line
// lacks its line break, one is written first so the new row does not join that line.
void append(const std::filesystem::path& file, const csv::Row& row);

// Both rewrites: re-read under the lock, change only the rows of that UUID, write the whole
// content back (header row as read). A UUID in no row writes the rows back as read. An empty
// file (no header row) is a FileError and stays untouched, as is a missing file.

// Replaces every row whose first cell equals updated[0] by `updated`; other rows as read.
void replace_record(const std::filesystem::path& file, const csv::Row& updated);

// The overview's edit: in every row whose first cell equals updated[0], sets each cell in which
// `updated` differs from `shown` (the record as the form showed it), so that what others changed
// meanwhile in the cells the user left alone stays. A row too short for a changed cell gets
// empty cells up to it.
void replace_changed_cells(const std::filesystem::path& file, const csv::Row& shown, const csv::Row& updated);

// In the row of `uuid`, sets each (header name, value) of `changes` in the first column of that
// name. An empty `uuid` (no record) changes no row. A name the header no longer holds, or a row
// too short for a named column, throws std::runtime_error before anything is written.
void update_fields(const std::filesystem::path& file, const std::string& uuid,
                   const RecordMapping& changes);

}  // namespace person_records
}  // namespace velmora
