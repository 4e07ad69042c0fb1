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
//
// run_as takes the user to become: two such users sharing a group give the cases where a file's
// group, not its owner, lets the other user write.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace velmora::testing {

// Two ordinary users, for cases where one user meets another's files.
constexpr uid_t kOtherUser = 65534;
constexpr uid_t kSecondUser = 65533;

int run_as_other_user(const std::function<int()>& body);
// The same as the ordinary user `uid` (user and group).
int run_as_user(uid_t uid, const std::function<int()>& body);

// A user by number (it needs no entry in the user database): its own group and any further ones.
struct TestUser {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};
int run_as(const TestUser& user, const std::function<int()>& body);

// Makes `folder` and its parents up to the temporary directory searchable by everyone.
void open_for_other_user(const std::filesystem::path& folder);

}  // namespace velmora::testing
