#pragma once
// token.txt: the bearer token of the last successful sign-in, readable and writable by the
// owner only. The token never appears in a message of ours.
#include <filesystem>
#include <optional>
#include <string>

namespace velmora {

inline const std::filesystem::path kTokenFile = "token.txt";

// Replaces the whole content with `token` (no line end); mode 0600 on POSIX. Where the folder
// takes no new file but the file may be written, the token is written into the file in place
// (made 0600 first; refused when it cannot be made private).
// Throws FileError when the file cannot be written; a replacement then keeps the old content.
void write_token_file(const std::string& token, const std::filesystem::path& file);

// The content with white space removed at both ends; no value when the file does not exist.
// Any other failure to read it, also a path that cannot be checked, throws FileError.
std::optional<std::string> read_token_file(const std::filesystem::path& file);
// The same, for callers that need the file: a missing file throws FileError as well.
std::string read_required_token(const std::filesystem::path& file);

}  // namespace velmora
