/*
 * Stores the token as a whole file and reads it back without surrounding white space. A missing
 * file is nullopt from read_token_file, but a FileError from read_required_token, which builds on
 * it.
 */
#include "core/token_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "core/file_lock.h"
#include "core/file_replace.h"

namespace velmora {

void write_token_file(const std::string& token, const std::filesystem::path& file) {
    // Never readable by others, and a failed write keeps the previous token.
    replace_file(file, token, 0600);
}

std::optional<std::string> read_token_file(const std::filesystem::path& file) {
    std::error_code ec;
    // With an error code nothing is thrown; a path whose status can't be found out also counts as
    // absent.
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) throw FileError("token.txt kann nicht gelesen werden: " + std::string(std::strerror(errno)));
    std::ostringstream text;
    text << in.rdbuf();
    std::string token = text.str();
    // unsigned char matters: isspace is undefined for negative values.
    auto not_space = [](unsigned char c) { return std::isspace(c) == 0; };
    token.erase(token.begin(), std::find_if(token.begin(), token.end(), not_space));
    // base() points just past the last character kept. A file of white space alone gives an empty
    // string, not nullopt.
    token.erase(std::find_if(token.rbegin(), token.rend(), not_space).base(), token.end());
    return token;
}

std::string read_required_token(const std::filesystem::path& file) {
    std::optional<std::string> token = read_token_file(file);
    if (!token) throw FileError("token.txt wurde nicht gefunden. Bitte melden Sie sich erneut an.");
    return std::move(*token);
}

}  // namespace velmora
