// config.ini in an office folder that several users share: each writer (the settings dialog, the
// sign-in) leaves the file usable by the others. Where the folder takes no new file, where the
// new file could keep neither owner nor group, and where the file has a second hard link, it is
// written in place; where only the group can be kept, the replacement keeps it. The writers run
// as ordinary users in child processes, so permissions apply although the tests run as root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/config/config_file.h"
#include "core/config/connection_settings.h"
#include "support/named_rows.h"
#include "support/other_user.h"
#include "support/test_util.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::TestUser;

constexpr gid_t kOffice = 61000;
const TestUser kRoot{0, 0, {}};
const TestUser kErika{61001, 61001, {kOffice}};
const TestUser kJonas{61002, 61002, {kOffice}};
const TestUser kJonasOutsideTheOffice{61002, 61002, {}};

const std::string kConfig =
    "[API]\nurl = http://alt:1\n\n[PROXY]\nhttp = \nhttps = \n\n"
    "[DATABASE]\npath_database = personen.csv\npath_qrcodes = qrcodes.csv\n\n[USER]\nremember = False\n\n";

struct Writer {
    const char* name;
    std::function<void(const fs::path&)> write;
    // The key the write set, and the value it set it to.
    const char* section;
    const char* key;
    const char* value;
};
using testing::PrintTo;

const Writer kWriters[] = {
    {"SettingsDialog",
     [](const fs::path& file) {
         settings::save(file, {"http://neu:2", "", "", "personen.csv", "qrcodes.csv"});
     },
     "API", "url", "http://neu:2"},
    {"SignIn",
     [](const fs::path& file) { update_config(file, [](IniFile& ini) { ini.set("USER", "lastname", "Kaya"); }); },
     "USER", "lastname", "Kaya"},
};

struct Case {
    const char* name;
    mode_t folder_mode;
    gid_t folder_group;
    uid_t file_owner;
    gid_t file_group;
    mode_t file_mode;
    bool second_link;
    TestUser writer;
    bool in_place;  // the same file afterwards: same inode, owner and group
    gid_t group_after;
};

const Case kCases[] = {
    // Only the file is writable: the folder is root's.
    {"FolderTakesNoNewFile", 0755, 0, kErika.uid, kErika.gid, 0644, false, kErika, true, kErika.gid},
    // Jonas may not give the file to Erika, but keeps the office group on it.
    {"GroupKeptWhereOwnerIsNot", 0775, kOffice, kErika.uid, kOffice, 0664, false, kJonas, false, kOffice},
    // Jonas is not in the office group: a new file would be his alone.
    {"NeitherOwnerNorGroupCanBeKept", 0777, 0, kErika.uid, kOffice, 0666, false, kJonasOutsideTheOffice, true,
     kOffice},
    // The second name of the file must not keep the old content.
    {"SecondHardLink", 0755, 0, kErika.uid, kOffice, 0664, true, kRoot, true, kOffice},
    {"OwnerKept", 0755, 0, kErika.uid, kOffice, 0664, false, kRoot, false, kOffice},
};

class SharedConfigWrite : public ::testing::TestWithParam<std::tuple<Case, Writer>> {
protected:
    void SetUp() override {
        fs::create_directory(folder);
        testing::open_for_other_user(folder);
        testing::write_file(file, kConfig);
    }

    testing::TempDir dir;
    fs::path folder = dir / "buero";
    fs::path file = folder / "config.ini";
};

TEST_P(SharedConfigWrite, LeavesTheFileUsableForTheOtherUsers) {
    const auto& [c, writer] = GetParam();
    const fs::path link = folder / "config-kopie.ini";
    if (c.second_link) fs::create_hard_link(file, link);
    ASSERT_EQ(::chown(file.c_str(), c.file_owner, c.file_group), 0);
    ASSERT_EQ(::chmod(file.c_str(), c.file_mode), 0);
    ASSERT_EQ(::chown(folder.c_str(), 0, c.folder_group), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folder_mode), 0);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    EXPECT_EQ(testing::run_as(c.writer, [&] {
                  writer.write(file);
                  return 0;
              }),
              0);

    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(IniFile::read(file).get(writer.section, writer.key), writer.value);
    EXPECT_EQ(IniFile::read(file).get("DATABASE", "path_qrcodes"), "qrcodes.csv");
    EXPECT_EQ(after.st_gid, c.group_after);
    EXPECT_EQ(after.st_mode & 07777, c.file_mode);
    if (c.in_place) {
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, c.file_owner);
    }
    if (c.second_link) {
        EXPECT_EQ(testing::read_file(link), testing::read_file(file));
    }
    EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator())),
              c.second_link ? 2u : 1u)
        << "no temporary file is left behind";
    // The owner of the file before can still change it.
    EXPECT_EQ(testing::run_as(kErika, [&] {
                  update_config(file, [](IniFile& ini) { ini.set("USER", "firstname", "Erika"); });
                  return 0;
              }),
              0);
    EXPECT_EQ(IniFile::read(file).get("USER", "firstname"), "Erika");
    ::chmod(folder.c_str(), 0755);
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedConfigWrite, ::testing::Combine(::testing::ValuesIn(kCases),
                                                                      ::testing::ValuesIn(kWriters)),
                         velmora::testing::row_name);

}  // namespace
}  // namespace velmora
