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

}  // namespace velmora::csv
