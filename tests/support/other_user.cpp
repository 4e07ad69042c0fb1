/*
 * Forks, gives up root in the child, runs the body there and hands its result back as the exit
 * status, so only values from 0 to 255 survive. When the tests do not run as root, the body keeps
 * the current user.
 */
#include "support/other_user.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

namespace velmora::testing {

int run_as_other_user(const std::function<int()>& body) { return run_as_user(kOtherUser, body); }

int run_as_user(uid_t uid, const std::function<int()>& body) { return run_as(TestUser{uid, uid, {}}, body); }

int run_as(const TestUser& user, const std::function<int()>& body) {
    // Output still buffered at the fork would otherwise be printed by both processes.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        int status = 125;
        if (::geteuid() == 0) {
            // The user goes last: without root the other two calls would be refused.
            if (::setgroups(user.groups.size(), user.groups.data()) != 0 || ::setgid(user.gid) != 0 ||
                ::setuid(user.uid) != 0) {
                ::_exit(126);
            }
        }
        try {
            status = body();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "run_as_other_user: %s\n", e.what());
            status = 124;
        }
        std::fflush(nullptr);
        ::_exit(status);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void open_for_other_user(const std::filesystem::path& folder) {
    const std::filesystem::path top = std::filesystem::temp_directory_path();
    for (std::filesystem::path p = folder; !p.empty() && p != top && p != p.root_path(); p = p.parent_path()) {
        struct stat info {};
        // Adds rights and removes none: 0700 becomes 0711.
        if (::stat(p.c_str(), &info) == 0) ::chmod(p.c_str(), (info.st_mode & 07777) | 0711);
    }
}

}  // namespace velmora::testing
