#pragma once
// Appending one row to either shared CSV file under its exclusive lock.
#include <filesystem>

#include "core/text/csv.h"

namespace velmora::csv {

// Writes `row` after the last line; a missing file is created holding the row alone (no header).
// A last line without its line end (edited by hand) gets one first, so it cannot swallow the row.
// A file that is not UTF-8 or ends inside a quoted cell is refused (MalformedFile): the row would
// vanish into that cell. Throws FileError, LockException; nothing is written then.
void append_row(const std::filesystem::path& file, const Row& row);

// Whether append_row could write to `file` now, without writing or creating anything: the file
// opens for writing and takes the lock, and its text passes append_row's check; a missing file
// needs a folder that takes new files. For callers that must not act before they know the row
// can be kept. Throws as append_row does; returns with the lock released.
void check_append(const std::filesystem::path& file);

}  // namespace velmora::csv
