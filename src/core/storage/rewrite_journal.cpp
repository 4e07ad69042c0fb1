#include "core/storage/rewrite_journal.h"

#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/storage/fd_io.h"
#include "core/storage/file_error.h"

namespace velmora::rewrite_journal {
namespace {

constexpr std::string_view kMagic = "velmora-rewrite";
constexpr std::string_view kCompletedMagic = "velmora-rewrote";
// The one byte in which the two differ.
constexpr std::size_t kMarkOffset = 12;
static_assert(kMagic.substr(0, kMarkOffset) == kCompletedMagic.substr(0, kMarkOffset) &&
              kMagic.substr(kMarkOffset + 1) == kCompletedMagic.substr(kMarkOffset + 1));

// FNV-1a, 64 bits: enough to tell a complete journal from one cut short or torn.
std::uint64_t checksum(std::string_view content) {
    std::uint64_t hash = UINT64_C(14695981039346656037);
    for (const char c : content) {
        hash ^= static_cast<unsigned char>(c);
        hash *= UINT64_C(1099511628211);
    }
    return hash;
}

std::string header_line(std::string_view magic, std::string_view content) {
    char line[80];
    std::snprintf(line, sizeof line, "%.*s %zu %016" PRIx64 "\n", static_cast<int>(magic.size()), magic.data(),
                  content.size(), checksum(content));
    return line;
}

// The content when `journal` is exactly what header_line(magic, content) + content gives.
std::optional<std::string_view> whole_content(std::string_view journal, std::string_view magic) {
    const std::size_t end = journal.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view header = journal.substr(0, end + 1);
    const std::string_view content = journal.substr(end + 1);
    if (header.size() <= magic.size() || header.substr(0, magic.size()) != magic || header[magic.size()] != ' ') {
        return std::nullopt;
    }
    // The stated length first, so that a journal cut short costs no checksum.
    const char* digits = header.data() + magic.size() + 1;
    std::size_t length = 0;
    const auto [after, error] = std::from_chars(digits, header.data() + header.size(), length);
    if (error != std::errc() || after == digits || length != content.size()) return std::nullopt;
    // Nothing but the one form the writer gives (no upper-case digits, no leading zeros).
    if (header != header_line(magic, content)) return std::nullopt;
    return content;
}

[[noreturn]] void fail(const std::filesystem::path& journal, const char* action, int error) {
    throw FileError("Die Sicherungskopie " + journal.string() + " konnte nicht " + action +
                    " werden: " + std::strerror(error));
}

[[noreturn]] void name_taken(const std::filesystem::path& file, const std::filesystem::path& journal) {
    struct stat info {};
    std::string what = "ein Eintrag";
    if (::lstat(journal.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode)) what = "ein symbolischer Link";
        else if (S_ISREG(info.st_mode)) what = "eine Datei";
        // Whom to ask: in a folder with the sticky bit only the owner may remove it.
        if (info.st_uid != ::geteuid()) {
            passwd entry {};
            passwd* owner = nullptr;
            char buffer[1024];
            const bool named = ::getpwuid_r(info.st_uid, &entry, buffer, sizeof buffer, &owner) == 0 && owner != nullptr;
            what += " von " + (named ? std::string(owner->pw_name) : "Benutzer " + std::to_string(info.st_uid));
        }
    }
    throw FileError("Die Datei " + file.string() + " wird nicht neu geschrieben: unter dem Namen ihrer Sicherungskopie " +
                    journal.string() + " liegt schon " + what + " (nicht von diesem Schreibvorgang angelegt). " +
                    file.string() + " bleibt unverändert; " + journal.string() + " muss erst entfernt werden.");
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

void unlink_journal(const std::filesystem::path& journal) {
    if (::unlink(journal.c_str()) != 0 && errno != ENOENT) fail(journal, "entfernt", errno);
    sync_folder(journal);
}

}  // namespace

std::filesystem::path path_for(const std::filesystem::path& file) {
    std::filesystem::path journal = file;
    journal += ".rewrite";
    return journal;
}

std::string header_for(std::string_view content) { return header_line(kMagic, content); }

std::string completed_header_for(std::string_view content) { return header_line(kCompletedMagic, content); }

std::optional<std::string_view> content_of(std::string_view journal) { return whole_content(journal, kMagic); }

bool is_completed(std::string_view journal) { return whole_content(journal, kCompletedMagic).has_value(); }

bool could_be_cut_journal(std::string_view bytes) {
    const auto starts_like = [&](std::string_view magic) {
        const std::size_t n = bytes.size() < magic.size() ? bytes.size() : magic.size();
        return bytes.substr(0, n) == magic.substr(0, n) && (bytes.size() <= magic.size() || bytes[magic.size()] == ' ');
    };
    return starts_like(kMagic) || starts_like(kCompletedMagic);
}

Written::~Written() {
    if (fd_ >= 0) ::close(fd_);
}

void Written::mark_completed() {
    // Only a safeguard for a journal that outlives this rewrite: a failed mark changes nothing else.
    const char mark = kCompletedMagic[kMarkOffset];
    int ignored = 0;
    fd_io::write_all_at(fd_, std::string_view(&mark, 1), static_cast<off_t>(kMarkOffset), ignored);
}

void Written::remove() { unlink_journal(journal_); }

std::optional<Written> write(const std::filesystem::path& file, std::string_view content, unsigned mode) {
    const std::filesystem::path journal = path_for(file);
    int fd = -1;
    do {
        // A new file or nothing: a link or a file that someone put there is never written through.
        fd = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == EEXIST || errno == ELOOP) name_taken(file, journal);
        if (errno == EACCES || errno == EPERM || errno == EROFS) return std::nullopt;
        fail(journal, "angelegt", errno);
    }
    Written written(fd, journal);
    int error = 0;
    bool ok = true;
    // The file we just made ourselves: it may take the data file's mode.
    if (::fchmod(fd, static_cast<mode_t>(mode & 0666)) != 0) {
        error = errno;
        ok = false;
    }
    const std::string header = header_for(content);
    if (!ok || !fd_io::write_all_at(fd, header, 0, error) ||
        !fd_io::write_all_at(fd, content, static_cast<off_t>(header.size()), error) ||
        !fd_io::sync_to_disk(fd, error)) {
        ::unlink(journal.c_str());
        fail(journal, "geschrieben", error);
    }
    sync_folder(journal);
    return written;
}

void remove(const std::filesystem::path& file) { unlink_journal(path_for(file)); }

std::optional<Found> read(const std::filesystem::path& file) {
    const std::filesystem::path journal = path_for(file);
    struct stat info {};
    if (::lstat(journal.c_str(), &info) != 0) {
        if (errno == ENOENT) return std::nullopt;
        fail(journal, "gelesen", errno);
    }
    // A link is never followed, and a pipe or device never opened: no writer of journals made them.
    if (!S_ISREG(info.st_mode)) return Found{false, {}};
    int fd = -1;
    do {
        fd = ::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        if (errno == ELOOP) return Found{false, {}};
        fail(journal, "gelesen", errno);
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Found{false, {}};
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
    return Found{true, std::move(bytes)};
}

}  // namespace velmora::rewrite_journal
