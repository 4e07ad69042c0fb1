// token.txt: owner only, replaced whole, read trimmed; and where its folder is closed to the user
// or its path cannot be checked. The tests run as root, who passes every permission check, so
// those parts run as user nobody.
#include "core/config/token_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "core/storage/file_error.h"
#include "support/other_user.h"
#include "support/test_util.h"

namespace velmora {
namespace {

using velmora::testing::open_for_other_user;
using velmora::testing::read_file;
using velmora::testing::run_as_other_user;
using velmora::testing::TempDir;
using velmora::testing::write_file;

constexpr uid_t kNobody = 65534;

TEST(TokenFile, IsOwnerOnlyWholeAndReadTrimmed) {
    TempDir dir;
    const auto file = dir / "token.txt";
    EXPECT_FALSE(read_token_file(file).has_value());
    write_token_file("first-token-that-is-longer", file);
    write_token_file("abc.def", file);
    EXPECT_EQ(read_file(file), "abc.def");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    write_file(file, "  tok \n");
    EXPECT_EQ(read_token_file(file), "tok");
    write_file(file, " \n");
    EXPECT_EQ(read_token_file(file), "");
}

class ClosedFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(folder);
        write_file(file, "old-token");
        ::chmod(folder.c_str(), 0755);  // root's: nobody may not add files here
        open_for_other_user(folder);
    }

    TempDir dir;
    std::filesystem::path folder = dir / "arbeitsordner";
    std::filesystem::path file = folder / "token.txt";
};

TEST_F(ClosedFolder, OwnFileIsWrittenInPlaceAndMadePrivate) {
    ::chown(file.c_str(), kNobody, kNobody);
    ::chmod(file.c_str(), 0644);
    const int status = run_as_other_user([&] {
        write_token_file("new.token", file);
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(file), "new.token");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_uid, kNobody);  // the same file, not a new one
}

TEST_F(ClosedFolder, ShorterTokenLeavesNothingOfTheLongerOne) {
    ::chown(file.c_str(), kNobody, kNobody);
    write_file(file, "a-much-longer-old-token");
    EXPECT_EQ(run_as_other_user([&] {
                  write_token_file("kurz", file);
                  return 0;
              }),
              0);
    EXPECT_EQ(read_file(file), "kurz");
}

TEST_F(ClosedFolder, SomeoneElsesFileOthersCouldReadIsRefusedUntouched) {
    ::chmod(file.c_str(), 0666);  // root's, writable by all: nobody could not make it private
    const int status = run_as_other_user([&] {
        try {
            write_token_file("secret.token", file);
        } catch (const FileError& e) {
            return std::string(e.what()).find("secret") == std::string::npos ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(file), "old-token");
}

TEST(TokenRead, PathThatCannotBeCheckedIsAnErrorNotAMissingFile) {
    TempDir dir;
    const auto folder = dir / "verschlossen";
    std::filesystem::create_directory(folder);
    write_file(folder / "token.txt", "tok");
    open_for_other_user(dir.path());
    ::chmod(folder.c_str(), 0700);  // nobody cannot look inside
    const int status = run_as_other_user([&] {
        try {
            return read_token_file(folder / "token.txt").has_value() ? 1 : 2;
        } catch (const FileError& e) {
            return std::string(e.what()).find("geprüft") != std::string::npos ? 0 : 3;
        }
    });
    EXPECT_EQ(status, 0);
}

TEST(TokenRead, MissingFileIsNoValue) {
    TempDir dir;
    EXPECT_FALSE(read_token_file(dir / "token.txt").has_value());
}

}  // namespace
}  // namespace velmora
