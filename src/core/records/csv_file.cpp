#include "core/records/csv_file.h"

#include <string>

#include "core/storage/file_lock.h"
#include "core/records/shared_csv.h"

namespace velmora::csv {

void append_row(const std::filesystem::path& file, const Row& row) {
    LockedFile locked(file, LockedFile::Mode::Append);
    // Whether the end lies inside a quoted cell shows only when the whole text is read.
    const std::string content = locked.read_all();
    const Text text = check_text(file, content);

    std::string out = format_row(row);
    const char last = text.body.empty() ? '\n' : text.body.back();
    if (last != '\n' && last != '\r') out.insert(0, "\r\n");
    locked.append(out);
}

}  // namespace velmora::csv
