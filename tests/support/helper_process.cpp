/*
 * Starts a helper executable and polls for its end, with -1 as the shared failure value: a failed
 * spawn passes through the wait unchanged, so run_helper can chain the two without a check.
 */
#include "support/helper_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace velmora::testing {

pid_t spawn_helper(const std::string& name, const std::vector<std::string>& args) {
    const std::string program = std::string(VELMORA_HELPERS_DIR) + "/" + name;
    // The pointers refer to `program` and `args` themselves, which both outlive the spawn call.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

int wait_for_exit(pid_t pid, std::chrono::milliseconds limit) {
    // waitpid takes -1 as "any child" and would collect the status of an unrelated one.
    if (pid <= 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            // The killed child has been waited for by now, so no zombie stays behind.
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int run_helper(const std::string& name, const std::vector<std::string>& args, std::chrono::milliseconds limit) {
    return wait_for_exit(spawn_helper(name, args), limit);
}

}  // namespace velmora::testing
