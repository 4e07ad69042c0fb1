/*
 * Changes a file's content either by filling a temporary file in the same folder and renaming it
 * over the target, or by writing into the existing file. Both public writers normally take the
 * rename; the shared one writes in place when a rename would split hard links, the folder takes no
 * new file, or neither owner nor group can be kept. Failures travel as errno values to one
 * function, which throws them as FileError.
 */
#include "core/storage/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/storage/fd_io.h"
#include "core/storage/file_error.h"

namespace velmora {
namespace {

std::string reason(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return "keine Schreibberechtigung";
    case EROFS:
        return "das Laufwerk ist schreibgeschützt";
    case ENOSPC:
    case EDQUOT:
        return "kein Speicherplatz mehr frei";
    case EISDIR:
        return "es ist ein Ordner";
    // A missing target is no error for replace_through_temporary, so ENOENT from its mkostemp
    // means that the folder is absent.
    case ENOENT:
    case ENOTDIR:
        return "der Ordner dafür fehlt";
    default:
        return std::strerror(error);
    }
}

// `error` is taken by value, so callers can pass errno itself: the path calls below may change it
// before reason() reads it.
[[noreturn]] void fail(const std::filesystem::path& file, int error) {
    std::error_code ec;
    const std::filesystem::path where = std::filesystem::absolute(file, ec);
    throw FileError(file.filename().string() + " kann nicht geschrieben werden (" + (ec ? file : where).string() +
                    "): " + reason(error) + ".");
}

mode_t default_mode() {
    // umask can only be read by setting it, so it is put back at once. A mask of 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The file a path names: a symbolic link's target, resolved as far as it exists.
std::filesystem::path resolved(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(file, ec)) return file;
    // Weakly, so that a link to a file not yet there still gives the name to create; a loop of
    // links ends in fail().
    std::filesystem::path target = std::filesystem::weakly_canonical(file, ec);
    if (ec) fail(file, ec.value());
    return target;
}

enum class Ownership { AsGiven, KeptOrFailed, KeptOrNothing };
enum class Outcome { Replaced, NotKept };

// Gives the new file the old one's owner, or else its group; false when neither could be kept.
bool keep_owner_or_group(int fd, const struct stat& existing) {
    if (::fchown(fd, existing.st_uid, existing.st_gid) == 0) return true;
    // An owner of -1 leaves the owner as it is, so only the group changes.
    return ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid) == 0;
}

Outcome replace_through_temporary(const std::filesystem::path& file, std::string_view content,
                                  std::optional<mode_t> mode, Ownership ownership) {
    const std::filesystem::path target = resolved(file);

    // The rename would replace a file that may not be written; refuse it as a write would.
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists) {
        // Opened without O_TRUNC, so the probe changes nothing; O_NONBLOCK keeps it from waiting
        // on a FIFO without a reader.
        const int probe = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (probe < 0) fail(file, errno);
        ::close(probe);
    } else if (errno != ENOENT) {
        fail(file, errno);
    }

    // A bare name such as config.ini has no parent, hence "."; rename works only within one file
    // system, so the temporary must lie beside the target.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) fail(file, errno);

    // mkostemp creates the file as 0600, and fchmod ignores the umask, so the full mode is worked
    // out here: an st_mode of 0100644 gives 0644.
    const mode_t wanted = mode ? *mode : exists ? (existing.st_mode & 07777) : default_mode();
    int error = 0;
    bool ok = fd_io::write_all(fd, content, error);
    // Owner and group first: a change of them may clear the set-id bits that the mode then sets.
    const bool kept = !ok || !exists || ownership == Ownership::AsGiven || keep_owner_or_group(fd, existing);
    // Nothing has touched the target yet, so the caller can still write it in place.
    if (!kept && ownership == Ownership::KeptOrNothing) {
        ::close(fd);
        ::unlink(temp.c_str());
        return Outcome::NotKept;
    }
    if (ok && ::fchmod(fd, wanted) != 0) {
        ok = false;
        error = errno;
    }
    ok = ok && fd_io::sync_to_disk(fd, error);
    // Only the first error is kept, and the rename waits for a clean close, which can report a
    // late write error.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        fail(file, error);
    }
    return Outcome::Replaced;
}

void overwrite_file(const std::filesystem::path& file, std::string_view content) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) fail(file, errno);
    int error = 0;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = errno;
    } else if (!S_ISREG(info.st_mode)) {
        error = EISDIR;
    } else {
        fd_io::overwrite_all(fd, content, error);
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) fail(file, error);
}

}  // namespace

void replace_file(const std::filesystem::path& file, std::string_view content, std::optional<mode_t> mode) {
    replace_through_temporary(file, content, mode, mode ? Ownership::AsGiven : Ownership::KeptOrFailed);
}

void write_shared_file(const std::filesystem::path& file, std::string_view content) {
    const std::filesystem::path target = resolved(file);
    struct stat existing {};
    const bool regular = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    // A rename moves just one name to the new file; with st_nlink 2 the other name would keep the
    // old content.
    if (regular && (existing.st_nlink > 1 || folder_refuses_new_files(target))) {
        overwrite_file(file, content);
        return;
    }
    if (replace_through_temporary(file, content, std::nullopt, Ownership::KeptOrNothing) == Outcome::NotKept) {
        overwrite_file(file, content);
    }
}

bool folder_refuses_new_files(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path target = file;
    if (std::filesystem::is_symlink(file, ec)) target = std::filesystem::weakly_canonical(file, ec);
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    // The effective ids decide what this process may create, as for the open() that follows.
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0 &&
           (errno == EACCES || errno == EPERM || errno == EROFS);
}

}  // namespace velmora
