#include "core/token_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/file_lock.h"

namespace velmora {

void write_token_file(const std::string& token, const std::filesystem::path& file) {
    // Written to a private temporary file first and renamed over the old one, so the token is
    // never readable by others and a failed write keeps the previous token. Nobody locks this
    // file, so the rename cannot slip past another process's lock.
    std::filesystem::path temp = file;
    temp += ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw FileError("token.txt kann nicht geschrieben werden: " + std::string(std::strerror(errno)));
    ::fchmod(fd, 0600);
    size_t written = 0;
    while (written < token.size()) {
        ssize_t n = ::write(fd, token.data() + written, token.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int err = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            throw FileError("token.txt kann nicht geschrieben werden: " + std::string(std::strerror(err)));
        }
        written += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), file.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        throw FileError("token.txt kann nicht geschrieben werden: " + std::string(std::strerror(err)));
    }
}

std::optional<std::string> read_token_file(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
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

}  // namespace velmora
