#include "core/records/csv_file.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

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

void check_append(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec) && !ec) {
        const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
        // The effective ids decide, as for the open() of the append.
        if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
            throw FileError("Die Datei " + file.string() + " fehlt und kann im Ordner " + folder.string() +
                            " nicht angelegt werden: " + std::strerror(errno));
        }
        return;
    }
    // Opened for writing, as the append opens it, but never created here.
    LockedFile locked(file, LockedFile::Mode::ReadWrite);
    check_text(file, locked.read_all());
}

}  // namespace velmora::csv
