#include <gtest/gtest.h>

#include "support/test_util.h"
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/config/config_file.h"

#include "support/named_rows.h"

using namespace velmora;

namespace {

using velmora::testing::PrintTo;

struct ReadCase {
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    const char* expected;  // nullptr: not found
};

class ConfigRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ConfigRead, FindsValueByTheReadingRules) {
    const auto& c = GetParam();
    auto value = IniFile::parse(c.text).find(c.section, c.key);
    if (c.expected == nullptr) {
        EXPECT_FALSE(value.has_value()) << *value;
    } else {
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ConfigRead,
    ::testing::Values(
        ReadCase{"equals", "[API]\nurl = http://x\n", "API", "url", "http://x"},
        ReadCase{"colon", "[API]\nurl: http://x\n", "API", "url", "http://x"},
        ReadCase{"first_separator_wins", "[API]\nurl = http://h:8080/a=b\n", "API", "url", "http://h:8080/a=b"},
        ReadCase{"key_case_ignored", "[API]\nURL = http://x\n", "API", "url", "http://x"},
        ReadCase{"section_case_exact", "[api]\nurl = http://x\n", "API", "url", nullptr},
        ReadCase{"value_trimmed", "[USER]\nusername =   anna  \n", "USER", "username", "anna"},
        ReadCase{"empty_value", "[PROXY]\nhttp =\n", "PROXY", "http", ""},
        ReadCase{"hash_comment", "[API]\n# url = a\nurl = b\n", "API", "url", "b"},
        ReadCase{"semicolon_comment", "[API]\n  ; url = a\n", "API", "url", nullptr},
        ReadCase{"double_percent", "[X]\nv = 50%%\n", "X", "v", "50%"},
        ReadCase{"single_percent", "[X]\nv = 50%\n", "X", "v", "50%"},
        ReadCase{"triple_percent", "[X]\nv = a%%%b\n", "X", "v", "a%%b"},
        ReadCase{"crlf_lines", "[API]\r\nurl = http://x\r\n", "API", "url", "http://x"},
        ReadCase{"blank_lines", "\n\n[API]\n\nurl = y\n\n", "API", "url", "y"},
        ReadCase{"other_section", "[A]\nk = 1\n[B]\nk = 2\n", "B", "k", "2"}),
    velmora::testing::row_name);

TEST(ConfigValues, TruthValuesAndWholeNumbers) {
    for (const char* t : {"1", "yes", "true", "on", "YES", "On", "True"}) EXPECT_TRUE(parse_truth_value(t)) << t;
    for (const char* f : {"0", "no", "false", "off", "NO", "False"}) EXPECT_FALSE(parse_truth_value(f)) << f;
    for (const char* bad : {"", "wahr", "2", "truee"}) EXPECT_THROW(parse_truth_value(bad), ConfigError) << bad;
    EXPECT_EQ(parse_whole_number("900"), 900);
    for (const char* bad : {"", "9x", "1.5", "abc"}) EXPECT_THROW(parse_whole_number(bad), ConfigError) << bad;
}

TEST(ConfigValues, MissingSectionOrKeyIsAnErrorAtLookUpOnly) {
    const IniFile empty = IniFile::read("/nonexistent/dir/config.ini");
    EXPECT_FALSE(empty.has_section("API"));
    EXPECT_THROW(empty.get("API", "url"), ConfigError);
    const IniFile ini = IniFile::parse("[USER]\nremember = maybe\n");
    EXPECT_THROW(ini.get("USER", "username"), ConfigError);
    EXPECT_THROW(ini.get_bool("USER", "remember"), ConfigError);
}

TEST(ConfigWrite, KeepsOrderAddsLastLowersKeysDoublesPercent) {
    IniFile ini = IniFile::parse(
        "# comment\n[API]\nURL = http://a\n\n[USER]\nremember: yes\nusername = 50%%\n[WINDOW]\nsize_set=False\n");
    ini.set("USER", "firstname", "Erika");
    ini.set("USER", "remember", "True");
    ini.set("NEW", "k", "v%");
    EXPECT_EQ(ini.serialize(),
              "[API]\nurl = http://a\n\n"
              "[USER]\nremember = True\nusername = 50%%\nfirstname = Erika\n\n"
              "[WINDOW]\nsize_set = False\n\n"
              "[NEW]\nk = v%%\n\n");
}

TEST(ConfigWrite, RoundTripKeepsValues) {
    IniFile ini;
    ini.set("PROXY", "http", "http://user:p%ss@proxy:3128");
    ini.set("PROXY", "https", "");
    const IniFile back = IniFile::parse(ini.serialize());
    EXPECT_EQ(back.get("PROXY", "http"), "http://user:p%ss@proxy:3128");
    EXPECT_EQ(back.get("PROXY", "https"), "");
}

class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("velmora_cfg_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path dir_;
};

TEST_F(ConfigFileTest, UpdateRereadsTheFileBeforeWriting) {
    const auto file = dir_ / "config.ini";
    std::ofstream(file) << "[USER]\nusername = a\n[WINDOW]\nsize_set = False\n";
    IniFile stale = IniFile::read(file);
    std::ofstream(file) << "[USER]\nusername = b\n[WINDOW]\nsize_set = False\n";  // another writer
    update_config(file, [](IniFile& ini) { ini.set("WINDOW", "size_set", "True"); });
    EXPECT_EQ(read(file), "[USER]\nusername = b\n\n[WINDOW]\nsize_set = True\n\n");
    EXPECT_EQ(stale.get("USER", "username"), "a");
}

// The sign-in and the window size write config.ini too: whole through a file beside it, and in
// place where the folder takes no new file (an office share where only the file is writable).
TEST_F(ConfigFileTest, WriteReplacesTheFileWholeOrInPlaceWhereTheFolderIsClosed) {
    const auto file = dir_ / "config.ini";
    std::ofstream(file) << "[USER]\nusername = a\n";
    update_config(file, [](IniFile& ini) { ini.set("USER", "username", "b"); });
    EXPECT_EQ(read(file), "[USER]\nusername = b\n\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);  // no file left over

    ::chmod(file.c_str(), 0666);
    ::chmod(dir_.c_str(), 0555);
    {
        velmora::testing::AsOrdinaryUser ordinary;
        update_config(file, [](IniFile& ini) { ini.set("USER", "username", "c"); });
    }
    ::chmod(dir_.c_str(), 0755);
    EXPECT_EQ(read(file), "[USER]\nusername = c\n\n");
}

}  // namespace
