#pragma once
// Child processes of the tests: one of the small executables of tests/helper_programs, and
// waiting for a child with a time limit.
//
//   const pid_t pid = velmora::testing::spawn_helper("records_worker", {"append", file, "0", "10"});
//   EXPECT_EQ(velmora::testing::wait_for_exit(pid, std::chrono::seconds(10)), 0);
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace velmora::testing {

// The child's pid, or -1 when it could not be started.
pid_t spawn_helper(const std::string& name, const std::vector<std::string>& args);

// Waits at most `limit` for `pid` to end and kills it (SIGKILL) when it is still running then.
// Its exit status; -1 when it was killed or ended through a signal.
int wait_for_exit(pid_t pid, std::chrono::milliseconds limit);

// spawn_helper, then wait_for_exit; -1 as well when it could not be started.
int run_helper(const std::string& name, const std::vector<std::string>& args, std::chrono::milliseconds limit);

}  // namespace velmora::testing
