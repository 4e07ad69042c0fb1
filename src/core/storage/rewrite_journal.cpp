#include "core/storage/rewrite_journal.h"

#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/storage/fd_io.h"
#include "core/storage/file_error.h"

namespace velmora::rewrite_journal {
namespace {

constexpr std::string_view kMagic = "velmora-rewrite";

// FNV-1a, 64 bits: enough to tell a complete journal from one cut short or torn.
std::uint64_t checksum(std::string_view content) {
    std::uint64_t hash = UINT64_C(14695981039346656037);
    for (const char c : content) {
        hash ^= static_cast<unsigned char>(c);
        hash *= UINT64_C(1099511628211);
    }
    return hash;
}

std::string error_text(int error) { return std::strerror(error); }

[[noreturn]] void fail(const std::filesystem::path& journal, const char* action, int error) {
    throw FileError("Die Sicherungskopie " + journal.string() + " konnte nicht " + action +
                    " werden: " + error_text(error));
}

// A new or removed name is on disk only once its folder is; folders that cannot be synced
// (some network file systems) are left as they are.
void sync_folder(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    int ignored = 0;
    fd_io::sync_to_disk(fd, ignored);
    ::close(fd);
}

}  // namespace

std::filesystem::path path_for(const std::filesystem::path& file) {
    std::filesystem::path journal = file;
    journal += ".rewrite";
    return journal;
}

std::string header_for(std::string_view content) {
    char line[80];
    std::snprintf(line, sizeof line, "%.*s %zu %016" PRIx64 "\n", static_cast<int>(kMagic.size()), kMagic.data(),
                  content.size(), checksum(content));
    return line;
}

std::optional<std::string_view> content_of(std::string_view journal) {
    const std::size_t end = journal.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view header = journal.substr(0, end);
    const std::string_view content = journal.substr(end + 1);
    if (header.substr(0, kMagic.size() + 1) != std::string(kMagic) + " ") return std::nullopt;

    std::string_view rest = header.substr(kMagic.size() + 1);
    std::size_t length = 0;
    auto [after_length, length_error] = std::from_chars(rest.data(), rest.data() + rest.size(), length);
    if (length_error != std::errc() || after_length == rest.data() + rest.size() || *after_length != ' ') {
        return std::nullopt;
    }
    rest.remove_prefix(static_cast<std::size_t>(after_length - rest.data()) + 1);
    std::uint64_t sum = 0;
    auto [after_sum, sum_error] = std::from_chars(rest.data(), rest.data() + rest.size(), sum, 16);
    if (sum_error != std::errc() || after_sum != rest.data() + rest.size() || rest.size() != 16) {
        return std::nullopt;
    }
    if (content.size() != length || checksum(content) != sum) return std::nullopt;
    return content;
}

bool write(const std::filesystem::path& file, std::string_view content, unsigned mode) {
    const std::filesystem::path journal = path_for(file);
    int fd = -1;
    do {
        fd = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM || errno == EROFS) return false;
        fail(journal, "angelegt", errno);
    }
    int error = 0;
    bool ok = true;
    if (::fchmod(fd, static_cast<mode_t>(mode & 0666)) != 0) {
        error = errno;
        ok = false;
    }
    const std::string header = header_for(content);
    if (!ok || !fd_io::write_all_at(fd, header, 0, error) ||
        !fd_io::write_all_at(fd, content, static_cast<off_t>(header.size()), error) ||
        !fd_io::sync_to_disk(fd, error)) {
        ::close(fd);
        ::unlink(journal.c_str());
        fail(journal, "geschrieben", error);
    }
    if (::close(fd) != 0) {
        error = errno;
        ::unlink(journal.c_str());
        fail(journal, "geschrieben", error);
    }
    sync_folder(journal);
    return true;
}

void remove(const std::filesystem::path& file) {
    const std::filesystem::path journal = path_for(file);
    if (::unlink(journal.c_str()) != 0 && errno != ENOENT) fail(journal, "entfernt", errno);
    sync_folder(journal);
}

std::optional<std::string> read(const std::filesystem::path& file) {
    const std::filesystem::path journal = path_for(file);
    int fd = -1;
    do {
        fd = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        fail(journal, "gelesen", errno);
    }
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            fail(journal, "gelesen", error);
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

}  // namespace velmora::rewrite_journal
