#include "core/config/token_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "core/storage/fd_io.h"
#include "core/storage/file_error.h"
#include "core/storage/file_replace.h"

namespace velmora {
namespace {

[[noreturn]] void cannot_write(int error) {
    throw FileError("token.txt kann nicht geschrieben werden: " + std::string(std::strerror(error)));
}

// Where the folder is closed but the file may be written: the token goes into the file itself,
// once the file is ours alone. The descriptor is closed on every path.
void write_in_place(const std::string& token, const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) cannot_write(errno);
    int error = 0;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = errno;
    } else if (::fchmod(fd, 0600) != 0 && (info.st_mode & 077) != 0) {
        // Not our file to restrict: others could read the token in it.
        error = errno;
    } else {
        fd_io::overwrite_all(fd, token, error);
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) cannot_write(error);
}

}  // namespace

void write_token_file(const std::string& token, const std::filesystem::path& file) {
    std::error_code ec;
    if (folder_refuses_new_files(file) && std::filesystem::is_regular_file(file, ec)) {
        write_in_place(token, file);
        return;
    }
    // Never readable by others, and a failed write keeps the previous token.
    replace_file(file, token, 0600);
}

std::optional<std::string> read_token_file(const std::filesystem::path& file) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found) return std::nullopt;
    // A folder we may not look into says nothing about whether there is a token.
    if (ec) throw FileError("token.txt kann nicht geprüft werden: " + ec.message());
    std::ifstream in(file, std::ios::binary);
    if (!in) throw FileError("token.txt kann nicht gelesen werden: " + std::string(std::strerror(errno)));
    std::ostringstream text;
    text << in.rdbuf();
    std::string token = text.str();
    auto not_space = [](unsigned char c) { return std::isspace(c) == 0; };
    token.erase(token.begin(), std::find_if(token.begin(), token.end(), not_space));
    token.erase(std::find_if(token.rbegin(), token.rend(), not_space).base(), token.end());
    return token;
}

std::string read_required_token(const std::filesystem::path& file) {
    std::optional<std::string> token = read_token_file(file);
    if (!token) throw FileError("token.txt wurde nicht gefunden. Bitte melden Sie sich erneut an.");
    return std::move(*token);
}

}  // namespace velmora
