/*
 * Gives out a per-user folder inside a shared one by creating it, checking it through an open
 * descriptor and falling back to a randomly named one when the check fails. The check returns its
 * reason as text, which ends up in the printed notice or the thrown error. Fallbacks are
 * remembered in a process-wide map guarded by one mutex, and are checked again before each reuse.
 */
#include "core/storage/private_folder.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/storage/file_error.h"
#include "core/text/print_line.h"

namespace velmora {
namespace {

// The fresh folders made in place of a refused one, by the path of the refused one.
std::mutex& fresh_mutex() {
    static std::mutex m;
    return m;
}
std::map<std::filesystem::path, std::filesystem::path>& fresh_folders() {
    static std::map<std::filesystem::path, std::filesystem::path> folders;
    return folders;
}

}  // namespace

std::optional<std::string> private_folder_problem(const std::filesystem::path& folder) {
    // Opened without following a link, so what is checked is the folder itself.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Saved first, because the lstat below may overwrite errno; lstat only refines the message
        // for a link or a non-folder.
        const int error = errno;
        struct stat entry {};
        if (::lstat(folder.c_str(), &entry) == 0) {
            if (S_ISLNK(entry.st_mode)) return "er ist ein symbolischer Link";
            if (!S_ISDIR(entry.st_mode)) return "er ist kein Ordner";
        }
        return std::strerror(error);
    }
    struct stat info {};
    const bool known = ::fstat(fd, &info) == 0;
    const int error = errno;
    ::close(fd);
    if (!known) return std::strerror(error);
    if (info.st_uid != ::geteuid()) return "er gehört einem anderen Benutzer";
    // Any group or other bit fails: 0750 & 077 leaves 050, while 0700 leaves 0.
    if ((info.st_mode & 077) != 0) return "andere Benutzer haben darauf Zugriff";
    return std::nullopt;
}

std::filesystem::path private_folder(const std::filesystem::path& base, const std::string& name) {
    const std::filesystem::path wanted = base / name;
    // An existing entry is not touched here; the check decides about it.
    ::mkdir(wanted.c_str(), 0700);
    // The mkdir result needs no look of its own: if nothing was created, the open in the check
    // fails and gives the reason.
    const std::optional<std::string> problem = private_folder_problem(wanted);
    if (!problem) return wanted;

    // Held to the end, so two threads refused the same folder share one fresh folder instead of
    // making two.
    const std::lock_guard lock(fresh_mutex());
    const auto known = fresh_folders().find(wanted);
    if (known != fresh_folders().end() && !private_folder_problem(known->second)) return known->second;

    std::string pattern = (base / (name + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        throw FileError("Der Ordner " + wanted.string() + " ist nicht verwendbar (" + *problem + "), und in " +
                        base.string() + " lässt sich kein anderer anlegen: " + std::strerror(errno));
    }
    const std::filesystem::path fresh = pattern;
    print_line("Der Ordner " + wanted.string() + " wird nicht verwendet (" + *problem + "), stattdessen " +
               fresh.string() + ".");
    fresh_folders()[wanted] = fresh;
    return fresh;
}

}  // namespace velmora
