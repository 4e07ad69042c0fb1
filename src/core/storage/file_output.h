#pragma once
// Putting finished files in place so that no reader ever sees half of one.
#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace velmora {

// Writes `bytes` to a new file beside `file` and renames it over `file`, so that readers see
// either its old content or all of the new. Not flushed to disk: the files written this way are
// working copies (the certificate in the temporary directory), and a flush costs more than the
// whole certificate takes to build. The new file gets `mode` less the umask and is made without
// following a link. Throws FileError naming the file.
void write_whole_file(const std::filesystem::path& file, std::string_view bytes, mode_t mode = 0666);

// Moves `from` to `to`, replacing a file there. `to` is always a new file with the permissions a
// new file gets (0666 less the umask), not those of `from`, which may be private to this user:
// a copy beside `to`, flushed to disk and renamed into place, after which `from` is removed. On
// failure `from` is still there and `to` is as it was. Throws FileError naming the files and the
// reason.
void move_file(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace velmora
