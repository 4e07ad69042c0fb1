/*
 * Launches a helper by its path under VELMORA_HELPERS_DIR, which also becomes argv[0], with the
 * caller's environment. It does not wait, so reaping the returned pid is left to the caller.
 */
#include "support/helper_process.h"

#include <spawn.h>

extern char** environ;

namespace velmora::testing {

pid_t spawn_helper(const std::string& name, const std::vector<std::string>& args) {
    const std::string program = std::string(VELMORA_HELPERS_DIR) + "/" + name;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

}  // namespace velmora::testing
