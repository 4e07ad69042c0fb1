#pragma once
// The QR codes file: header row, then one row per code (UUID, owner UUID, created, UseDate,
// Status). Load and append as the person records file; the rewrite of a refresh pass changes
// only UseDate and Status of the codes found used, by UUID, in rows re-read under the lock.
//
// Blank lines carry no data: load skips them and a rewrite drops them.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/records/cell_table.h"
#include "core/text/csv.h"
#include "core/server/used_state.h"

namespace velmora {

struct CsvTable {
    csv::Row headers;              // empty for an empty file
    std::vector<csv::Row> rows;    // data rows in file order
};

namespace qr_codes {

inline constexpr const char* kNoUseDate = "kein Aktualisierungsdatum";

// Throws FileError (missing or unreadable file), LockException.
CsvTable load(const std::filesystem::path& file);
// The same read, row by row for callers that keep few rows: the text read under the lock, then,
// once checked as load checks it, its header row (returned) and each data row for `on_row` (one
// buffer reused).
std::string read_text(const std::filesystem::path& file);
// `on_header`, when given, sees the header row before the first data row.
using RowVisitor = std::function<void(const csv::Row&)>;
csv::Row for_each_row(const std::filesystem::path& file, std::string_view text, const RowVisitor& on_row,
                      const RowVisitor& on_header = {});
// The same walk over a body already checked (csv::check_text), without checking it again.
csv::Row for_each_checked_row(std::string_view body, const RowVisitor& on_row, const RowVisitor& on_header = {});

// What a refresh pass looks up: the UUID of every data row in file order (a row without that
// cell gives the empty text), one cell per row. The rest of the file is not kept: the pass
// reads it again for its rewrite. Throws as load, and std::runtime_error when there are data
// rows but no UUID column.
struct CodeList {
    csv::Row headers;  // empty for an empty file
    CellTable codes;
};
CodeList load_codes(const std::filesystem::path& file);
// A missing file is created holding the row alone (no header row).
void append(const std::filesystem::path& file, const csv::Row& row);
// Throws std::runtime_error (empty file, no UUID/UseDate/Status column, a row with more fields
// than the header) before anything is truncated; LockException; FileError.
void rewrite_states(const std::filesystem::path& file, const UsedStates& states);

// Position of `name` in `headers` (its first occurrence), or -1.
int column_index(const csv::Row& headers, const std::string& name);

// Shutdown: every rewrite holds a process-wide gate while it truncates, writes and flushes.
// Takes the gate within `limit` and keeps it, so no rewrite can begin its write afterwards.
// False when a rewrite still held it at the end of `limit`.
bool close_rewrites(std::chrono::milliseconds limit);

namespace testing {
// Opens the gate again after close_rewrites.
void reopen_rewrites();
// Runs inside the gate, after the new content is built and before the file is truncated.
void set_before_write(std::function<void()> hook);
}  // namespace testing

}  // namespace qr_codes
}  // namespace velmora
