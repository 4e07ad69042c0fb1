#include "core/csv_file.h"

#include <string>

#include "core/file_lock.h"

namespace velmora::csv {

void append_row(const std::filesystem::path& file, const Row& row) {
    LockedFile locked(file, LockedFile::Mode::Append);
    std::string text = format_row(row);
    const std::string last = locked.read_last(1);
    if (!last.empty() && last != "\n" && last != "\r") text.insert(0, "\r\n");
    locked.append(text);
}

}  // namespace velmora::csv
