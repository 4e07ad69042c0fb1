#include "core/storage/file_output.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "core/storage/fd_io.h"
#include "core/storage/file_error.h"
#include "core/text/uuid.h"

namespace velmora {
namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now and reports the error of the close (NFS reports late write errors here).
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

int write_all(int fd, std::string_view bytes) {
    int error = 0;
    return fd_io::write_all(fd, bytes, error) ? 0 : error;
}

// A hidden name in the directory of `file`, unique to this call.
std::filesystem::path sibling_name(const std::filesystem::path& file) {
    return file.parent_path() / ("." + file.filename().string() + "." + new_uuid() + ".part");
}

// Fills a new file beside `target` through `fill`, flushes it when asked and renames it over
// `target`.
// `fill` returns 0 or an errno value; `describe` words the failure for the user.
enum class Flush { no, to_disk };

template <typename Fill>
void replace_through_sibling(const std::filesystem::path& target, Fill fill, Flush flush,
                             const std::string& describe, mode_t mode = 0666) {
    const std::filesystem::path part = sibling_name(target);
    Fd out(::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (out.get() < 0) throw FileError(describe + ": " + std::strerror(errno));
    int error = fill(out.get());
    if (error == 0 && flush == Flush::to_disk) fd_io::sync_to_disk(out.get(), error);
    if (error == 0) error = out.close();
    if (error == 0 && ::rename(part.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(part.c_str());
        throw FileError(describe + ": " + std::strerror(error));
    }
}

// Copies `from` to a new file put in place over `to`, then removes `from`.
void copy_then_remove(const std::filesystem::path& from, const std::filesystem::path& to,
                      const std::string& describe) {
    Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) throw FileError(describe + ": " + std::strerror(errno));
    replace_through_sibling(
        to,
        [&](int fd) {
            char buffer[1 << 16];
            for (;;) {
                const ssize_t n = ::read(in.get(), buffer, sizeof buffer);
                if (n < 0) {
                    if (errno == EINTR) continue;
                    return errno;
                }
                if (n == 0) return 0;
                if (const int error = write_all(fd, std::string_view(buffer, static_cast<std::size_t>(n))))
                    return error;
            }
        },
        Flush::to_disk, describe);
    if (::unlink(from.c_str()) != 0) {
        throw FileError("Die Datei wurde nach " + to.string() + " kopiert, aber " + from.string() +
                        " konnte nicht entfernt werden: " + std::strerror(errno));
    }
}

std::string move_failure(const std::filesystem::path& from, const std::filesystem::path& to) {
    return "Die Datei " + from.string() + " konnte nicht nach " + to.string() + " verschoben werden";
}

}  // namespace

void write_whole_file(const std::filesystem::path& file, std::string_view bytes, mode_t mode) {
    replace_through_sibling(
        file, [&](int fd) { return write_all(fd, bytes); }, Flush::no,
        "Die Datei " + file.string() + " konnte nicht geschrieben werden", mode);
}

void move_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    copy_then_remove(from, to, move_failure(from, to));
}

}  // namespace velmora
