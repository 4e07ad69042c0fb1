#pragma once
// Putting finished files in place so that no reader ever sees half of one.
#include <filesystem>
#include <string_view>

namespace velmora {

// Writes `bytes` to a new file beside `file` and renames it over `file`, so that readers see
// either its old content or all of the new. Not flushed to disk: the files written this way are
// working copies (the certificate in the temporary directory), and a flush costs more than the
// whole certificate takes to build. Throws FileError naming the file.
void write_whole_file(const std::filesystem::path& file, std::string_view bytes);

// Moves `from` to `to`, replacing a file there. Within one file system a rename; across file
// systems a copy to a new file beside `to`, flushed to disk and renamed into place, after which
// `from` is removed. On failure `from` is still there and `to` is as it was.
// Throws FileError naming the files and the reason.
void move_file(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace velmora
