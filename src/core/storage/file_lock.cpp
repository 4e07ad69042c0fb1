#include "core/storage/file_lock.h"

#include "core/storage/fd_io.h"
#include "core/text/print_line.h"
#include "core/storage/rewrite_journal.h"

#if defined(_WIN32)
#error "LockedFile is implemented for POSIX only (open/flock/pread/ftruncate/fsync)"
#endif

#include <atomic>
#include <optional>
#include <string>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace {

using fd_io::sync_to_disk;
using fd_io::write_all_at;

std::atomic<int> failing_locks{0};
std::atomic<void (*)(file_lock::testing::RewriteStep)> rewrite_hook{nullptr};

void reached(file_lock::testing::RewriteStep step) {
    if (auto* hook = rewrite_hook.load()) hook(step);
}

bool take_simulated_failure() {
    int left = failing_locks.load();
    while (left > 0) {
        if (failing_locks.compare_exchange_weak(left, left - 1)) return true;
    }
    return false;
}

[[noreturn]] void throw_open_error(const std::filesystem::path& path, int error) {
    if (error == ENOENT) throw FileError("Datei nicht gefunden: " + path.string());
    if (error == EACCES || error == EPERM) {
        throw FileError("Keine Berechtigung für die Datei " + path.string() + ": " + std::strerror(error));
    }
    throw FileError("Die Datei " + path.string() + " konnte nicht geöffnet werden: " + std::strerror(error));
}

[[noreturn]] void throw_io_error(const std::filesystem::path& path, const std::string& action, int error) {
    throw FileError("Die Datei " + path.string() + " konnte nicht " + action + " werden: " +
                    std::strerror(error));
}

int open_flags(LockedFile::Mode mode) {
    switch (mode) {
    case LockedFile::Mode::Read:
        return O_RDONLY | O_CLOEXEC;
    case LockedFile::Mode::ReadWrite:
        return O_RDWR | O_CLOEXEC;
    case LockedFile::Mode::Append:
        // Readable too, so an appender can look at the file's last bytes under its lock.
        return O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC;
    }
    return O_RDONLY | O_CLOEXEC;
}

void lock_exclusive(int fd, const std::filesystem::path& path) {
    if (take_simulated_failure()) {
        throw LockException("Die Datei " + path.string() +
                            " konnte nicht gesperrt werden: simulierter Fehler");
    }
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        throw LockException("Die Datei " + path.string() + " konnte nicht gesperrt werden: " +
                            std::strerror(errno));
    }
}

// Reads up to `count` bytes at `offset` into `buffer`, going on after short reads; fewer
// only at the end of the file.
std::size_t read_all_at(int fd, char* buffer, std::size_t count, off_t offset,
                        const std::filesystem::path& path) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, buffer + done, count - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw_io_error(path, "gelesen", errno);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// The path of the open file with every link resolved, checked against the file itself, so a
// link changed meanwhile cannot send its journal elsewhere.
std::filesystem::path resolve(int fd, const std::filesystem::path& path) {
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) throw_io_error(path, "gelesen", errno);
    for (int attempt = 0; attempt < 3; ++attempt) {
        char* resolved = ::realpath(path.c_str(), nullptr);
        // Nothing to resolve it with (a folder on the way that cannot be read): the path as given.
        if (resolved == nullptr) return path;
        std::filesystem::path result(resolved);
        std::free(resolved);
        struct stat named {};
        if (::stat(result.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            return result;
        }
    }
    throw FileError("Der Pfad " + path.string() + " zeigte beim Öffnen auf eine andere Datei (ein Link wurde " +
                    "währenddessen geändert); die Datei wird nicht benutzt.");
}

}  // namespace

LockedFile::LockedFile(const std::filesystem::path& path, Mode mode) : path_(path), mode_(mode) {
    auto open_with = [&](int flags) {
        do {
            fd_ = ::open(path.c_str(), flags, 0666);
        } while (fd_ < 0 && errno == EINTR);
    };
    if (mode == Mode::Read) {
        // On a network share flock becomes an fcntl lock, whose exclusive form needs a file
        // open for writing; a reader without write access still gets the file.
        open_with(O_RDWR | O_CLOEXEC);
        writable_ = fd_ >= 0;
        if (fd_ < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) open_with(open_flags(mode));
    } else if (mode == Mode::Append) {
        // An existing file without O_CREAT: in a folder everyone may write, with the sticky bit,
        // the kernel can refuse O_CREAT on another user's file (fs.protected_regular).
        open_with(open_flags(mode) & ~O_CREAT);
        if (fd_ < 0 && errno == ENOENT) open_with(open_flags(mode));
        writable_ = true;
    } else {
        open_with(open_flags(mode));
        writable_ = true;
    }
    if (fd_ < 0) throw_open_error(path_, errno);
    try {
        resolved_ = resolve(fd_, path_);
        lock_exclusive(fd_, path_);
        replay_interrupted_rewrite();
    } catch (...) {
        ::close(fd_);
        fd_ = -1;
        throw;
    }
}

LockedFile::~LockedFile() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
}

std::string LockedFile::read_all() {
    // Read straight into the string, sized from the file; the loop still goes on to the real end.
    struct stat info {};
    std::size_t capacity = 1 << 16;
    if (::fstat(fd_, &info) == 0 && info.st_size > 0) capacity = static_cast<std::size_t>(info.st_size) + 1;
    std::string content(capacity, '\0');
    std::size_t done = 0;
    for (;;) {
        const std::size_t n = read_all_at(fd_, content.data() + done, content.size() - done,
                                          static_cast<off_t>(done), path_);
        done += n;
        if (done < content.size()) break;
        content.resize(content.size() * 2);
    }
    content.resize(done);
    return content;
}

bool LockedFile::overwrite(std::string_view content, int& error) {
    if (::ftruncate(fd_, 0) != 0) {
        error = errno;
        return false;
    }
    reached(file_lock::testing::RewriteStep::Emptied);
    if (!write_all_at(fd_, content, 0, error)) return false;
    reached(file_lock::testing::RewriteStep::Written);
    return sync_to_disk(fd_, error);
}

void LockedFile::replace_all(std::string_view content, std::string_view previous) {
    // With O_APPEND every write would land at the end instead of at offset 0.
    if (mode_ == Mode::Append) throw std::logic_error("LockedFile::replace_all needs Mode::ReadWrite");
    struct stat info {};
    if (::fstat(fd_, &info) != 0) throw_io_error(path_, "gelesen", errno);
    std::optional<rewrite_journal::Written> journal = rewrite_journal::write(resolved_, content, info.st_mode);
    if (!journal) {
        // A folder that takes no new file for this user: the rewrite works as it did before.
        print_line("Keine Sicherungskopie neben " + path_.string() +
                   " möglich (keine Schreibberechtigung im Ordner); die Datei wird ohne sie neu geschrieben.");
    }
    reached(file_lock::testing::RewriteStep::JournalOnDisk);
    int error = 0;
    if (!overwrite(content, error)) {
        // The new content did not fit (a full disk, say): the old one goes back. Only when that
        // worked is the journal dropped; else the next lock holder rolls the rewrite forward.
        int ignored = 0;
        const bool restored = ::ftruncate(fd_, 0) == 0 && write_all_at(fd_, previous, 0, ignored) &&
                              sync_to_disk(fd_, ignored);
        if (restored && journal) {
            try {
                journal->remove();
            } catch (const FileError&) {
                // The journal replays the new content the next time; the write's own error counts.
            }
        }
        throw_io_error(path_, "geschrieben", error);
    }
    reached(file_lock::testing::RewriteStep::OnDisk);
    if (!journal) return;
    journal->mark_completed();
    reached(file_lock::testing::RewriteStep::Completed);
    try {
        journal->remove();
    } catch (const FileError& e) {
        // The file is complete and the journal marked so: nobody replays it.
        print_line(e.what());
    }
}

void LockedFile::replay_interrupted_rewrite() {
    const std::optional<rewrite_journal::Found> found = rewrite_journal::read(resolved_);
    if (!found) return;
    const std::string journal_name = rewrite_journal::path_for(resolved_).string();
    if (!found->regular || !rewrite_journal::could_be_cut_journal(found->bytes)) {
        // Not made by a rewrite (a link, say): left untouched, and no rewrite goes on past it.
        print_line("Unter dem Namen der Sicherungskopie " + journal_name + " liegt " +
                   (found->regular ? "eine Datei, die keine Sicherungskopie ist"
                                   : "ein symbolischer Link oder etwas anderes als eine Datei") +
                   "; der Eintrag bleibt unberührt, und " + path_.string() + " wird nicht neu geschrieben, solange " +
                   journal_name + " dort liegt.");
        return;
    }
    // The file is whole once we get past the checks below; a user who may not remove the
    // journal (no write access to the folder, or another user's in a folder with the sticky bit)
    // goes on, and a later writer removes it.
    auto remove_journal = [&] {
        try {
            rewrite_journal::remove(resolved_);
            return true;
        } catch (const FileError& e) {
            print_line(e.what());
            return false;
        }
    };
    if (rewrite_journal::is_completed(found->bytes)) {
        // Its writer finished the rewrite and died before removing it.
        remove_journal();
        return;
    }
    const std::optional<std::string_view> content = rewrite_journal::content_of(found->bytes);
    if (!content) {
        // Cut short: its writer died before emptying the file, which is therefore intact.
        if (remove_journal()) {
            print_line("Unvollständige Sicherungskopie " + journal_name + " entfernt; " + path_.string() +
                       " ist unverändert.");
        }
        return;
    }
    const std::string current = read_all();
    if (current == *content) {
        // The rewrite reached the file before its writer died: nothing to restore.
        remove_journal();
        return;
    }
    if (current.size() > content->size() && std::string_view(current).substr(0, content->size()) == *content) {
        // The file went on from the journal's content: rows appended after a completed rewrite,
        // whose journal was left behind. Replaying would drop them.
        if (remove_journal()) {
            print_line("Sicherungskopie " + journal_name + " eines abgeschlossenen Neuschreibens entfernt; " +
                       path_.string() + " ist unverändert.");
        }
        return;
    }
    if (!writable_) {
        throw FileError("Das Neuschreiben der Datei " + path_.string() +
                        " wurde unterbrochen; ohne Schreibberechtigung kann es nicht aus " + journal_name +
                        " abgeschlossen werden.");
    }
    // pwrite on a file opened with O_APPEND would append on Linux; the flag goes for the replay.
    const int flags = ::fcntl(fd_, F_GETFL);
    const bool append = flags >= 0 && (flags & O_APPEND) != 0;
    if (append && ::fcntl(fd_, F_SETFL, flags & ~O_APPEND) != 0) throw_io_error(path_, "geschrieben", errno);
    int error = 0;
    const bool written = overwrite(*content, error);
    if (append) ::fcntl(fd_, F_SETFL, flags);
    if (!written) throw_io_error(path_, "aus " + journal_name + " wiederhergestellt", error);
    remove_journal();
    print_line("Das Neuschreiben der Datei " + path_.string() + " war unterbrochen worden; ihr Inhalt wurde aus " +
               journal_name + " wiederhergestellt.");
}

void LockedFile::append(std::string_view content) {
    // Every writer holds the lock, so the size before is where our bytes begin.
    struct stat info {};
    if (::fstat(fd_, &info) != 0) throw_io_error(path_, "gelesen", errno);
    // Without O_APPEND the offset is still at the start (reads use pread).
    if (mode_ != Mode::Append && ::lseek(fd_, 0, SEEK_END) < 0) throw_io_error(path_, "geschrieben", errno);
    int error = 0;
    // O_APPEND puts every write at the current end of the file.
    if (!fd_io::write_all(fd_, content, error)) {
        // No half row stays behind for the next reader.
        if (::ftruncate(fd_, info.st_size) == 0) {
            int ignored = 0;
            sync_to_disk(fd_, ignored);
        }
        throw_io_error(path_, "geschrieben", error);
    }
    if (!sync_to_disk(fd_, error)) throw_io_error(path_, "auf den Datenträger geschrieben", error);
}

namespace file_lock::testing {
void fail_next_locks(int count) { failing_locks.store(count < 0 ? 0 : count); }
void set_rewrite_hook(void (*hook)(RewriteStep)) { rewrite_hook.store(hook); }
}  // namespace file_lock::testing

}  // namespace velmora
