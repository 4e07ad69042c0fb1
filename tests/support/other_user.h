#pragma once
// Runs a piece of a test as another user, so that file permissions apply although the tests run
// as root here (root passes every permission check).
//
//   const int status = velmora::testing::run_as_other_user([&] { return can_write(file) ? 0 : 1; });
//
// The body runs in a forked child that has dropped to the user "nobody" (65534) when it was
// root; its result is the child's exit status (-1 when the child did not exit normally).
// Paths it uses must be reachable for that user: TempDir folders are made searchable with
// open_for_other_user.
#include <filesystem>
#include <functional>

namespace velmora::testing {

int run_as_other_user(const std::function<int()>& body);

// Makes `folder` and its parents up to the temporary directory searchable by everyone.
void open_for_other_user(const std::filesystem::path& folder);

}  // namespace velmora::testing
