#pragma once
// Starts one of the small executables of tests/helper_programs as a child process.
//
//   const pid_t pid = velmora::testing::spawn_helper("records_worker", {"append", file, "0", "10"});
#include <sys/types.h>

#include <string>
#include <vector>

namespace velmora::testing {

// The child's pid, or -1 when it could not be started.
pid_t spawn_helper(const std::string& name, const std::vector<std::string>& args);

}  // namespace velmora::testing
