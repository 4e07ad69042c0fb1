#pragma once
// Whole-file replacement through a temporary file in the same folder and a rename: a failure at
// any step leaves the former content whole. Only for files that nobody locks (config.ini,
// token.txt): a rename would slip past a lock that another process holds on the open file.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>

namespace velmora {

// Replaces the content of `file` with `content`, flushed to disk before the rename. A symbolic
// link is followed, so the file it points to is replaced and the link stays. `mode` gives the new
// file's permissions and makes it this process's own; without it the replaced file keeps its
// permissions, its owner where allowed and else its group where allowed (a new file gets 0666
// less the umask). An existing file that this process may not write is refused, as writing it in
// place would be. Throws FileError naming the file and the reason.
void replace_file(const std::filesystem::path& file, std::string_view content,
                  std::optional<mode_t> mode = std::nullopt);

// For a file that other users share (config.ini): replaced as by replace_file where the new file
// keeps at least the group of the old one and the old one has a single link. Otherwise the file
// is written in place, so it stays the same file for every user and every link: where the folder
// takes no new file, where neither owner nor group could be kept, and where it has several hard
// links. The content is complete before the file is touched. Throws FileError.
void write_shared_file(const std::filesystem::path& file, std::string_view content);

// True when the file's folder (that of a link's target) takes no new file from this process, so
// a replacement cannot make its temporary file there; writing the file in place may still work.
bool folder_refuses_new_files(const std::filesystem::path& file);

}  // namespace velmora
