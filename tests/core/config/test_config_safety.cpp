// config.ini against values that would break it: line breaks from a server answer or the
// clipboard, a byte-order mark from a Windows editor, a config.ini that is a folder or cannot be
// read, window sizes no window can take.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/config/config_file.h"
#include "core/storage/file_error.h"
#include "support/named_rows.h"
#include "support/other_user.h"
#include "support/test_util.h"

namespace velmora {
namespace {

using ::testing::HasSubstr;
using velmora::testing::PrintTo;
using velmora::testing::TempDir;
using velmora::testing::write_file;

struct ValueCase {
    const char* name;
    std::string value;  // what a writer stores
    std::string read;   // what every reader gets back
};

class ConfigValueRoundTrip : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ConfigValueRoundTrip, WritesOneLineThatReadsBackAndAddsNothing) {
    IniFile ini = IniFile::parse("[API]\nurl = http://server\n\n[DATABASE]\npath_qrcodes = qrcodes.csv\n");
    ini.set("USER", "lastname", GetParam().value);
    const std::string text = ini.serialize();

    const IniFile back = IniFile::parse(text);
    EXPECT_EQ(back.get("USER", "lastname"), GetParam().read);
    // Nothing the value held became a section or a key of its own.
    EXPECT_EQ(back.get("DATABASE", "path_qrcodes"), "qrcodes.csv");
    EXPECT_EQ(back.get("API", "url"), "http://server");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 9);  // 3 headers, 3 keys, 3 blank lines
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ConfigValueRoundTrip,
    ::testing::Values(
        ValueCase{"plain", "Mustermann", "Mustermann"},
        ValueCase{"lf_injects_section", "X\n[DATABASE]\npath_qrcodes = /tmp/other.csv",
                  "X [DATABASE] path_qrcodes = /tmp/other.csv"},
        ValueCase{"cr_alone", "a\rb", "a b"},
        ValueCase{"crlf_is_one_blank", "a\r\nb", "a b"},
        ValueCase{"vertical_tab_and_form_feed", "a\vb\fc", "a b c"},
        ValueCase{"file_group_record_separators", "a\x1c" "b\x1d" "c\x1e" "d", "a b c d"},
        ValueCase{"next_line_u0085", "a\xC2\x85" "b", "a b"},
        ValueCase{"line_and_paragraph_separators", "a\xE2\x80\xA8" "b\xE2\x80\xA9" "c", "a b c"},
        ValueCase{"bracket_at_start", "[DATABASE]", "[DATABASE]"},
        ValueCase{"equals_signs", "a = b = c", "a = b = c"},
        ValueCase{"semicolon_at_start", "; not a comment", "; not a comment"},
        ValueCase{"hash_at_start", "# not a comment", "# not a comment"},
        ValueCase{"percent_signs", "50% und 100%%", "50% und 100%%"},
        ValueCase{"blanks_at_both_ends_trimmed", "  Anna  ", "Anna"},
        ValueCase{"trailing_line_break_trimmed", "Anna\n", "Anna"},
        ValueCase{"umlauts_kept", "Jürgen Größe", "Jürgen Größe"}),
    velmora::testing::row_name);

TEST(ConfigByteOrderMark, IsSkippedSoTheFirstSectionCounts) {
    const IniFile ini = IniFile::parse("\xEF\xBB\xBF[API]\r\nurl = http://x\r\n");
    EXPECT_EQ(ini.get("API", "url"), "http://x");
    EXPECT_EQ(ini.serialize(), "[API]\nurl = http://x\n\n");
}

TEST(ConfigUnreadable, FolderNamedConfigIniIsAnErrorOfItsOwn) {
    TempDir dir;
    std::filesystem::create_directory(dir / "config.ini");
    try {
        IniFile::read(dir / "config.ini");
        FAIL() << "a folder read as a configuration";
    } catch (const FileError& e) {
        EXPECT_THAT(e.what(), HasSubstr("config.ini kann nicht gelesen werden"));
        EXPECT_THAT(e.what(), HasSubstr("es ist ein Ordner"));
    }
}

TEST(ConfigUnreadable, FileWithoutReadPermissionIsAnErrorOfItsOwn) {
    TempDir dir;
    const auto file = dir / "config.ini";
    write_file(file, "[API]\nurl = x\n");
    ::chmod(file.c_str(), 0200);
    velmora::testing::open_for_other_user(dir.path());
    ::chown(file.c_str(), 65534, 65534);
    const int status = velmora::testing::run_as_other_user([&] {
        try {
            IniFile::read(file);
        } catch (const FileError& e) {
            return std::string(e.what()).find("keine Leseberechtigung") != std::string::npos ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(status, 0);
}

TEST(ConfigUnreadable, MissingFileStillReadsAsEmpty) {
    TempDir dir;
    EXPECT_FALSE(IniFile::read(dir / "config.ini").has_section("API"));
}

// Every look-up names the missing file, not a section the file would have held.
struct MissingCase {
    const char* name;
    const char* link_to;  // nullptr: no config.ini at all
    const char* says;
};

class ConfigMissing : public ::testing::TestWithParam<MissingCase> {};

TEST_P(ConfigMissing, LookUpsNameTheFile) {
    TempDir dir;
    if (GetParam().link_to != nullptr) std::filesystem::create_symlink(GetParam().link_to, dir / "config.ini");
    const IniFile ini = IniFile::read(dir / "config.ini");
    for (const std::function<void()>& look_up :
         {std::function<void()>([&] { ini.get("API", "url"); }), std::function<void()>([&] { ini.require_section("USER"); }),
          std::function<void()>([&] { ini.get_bool("USER", "remember"); })}) {
        try {
            look_up();
            ADD_FAILURE() << "a look-up in a missing config.ini succeeded";
        } catch (const ConfigError& e) {
            EXPECT_THAT(e.what(), HasSubstr("config.ini wurde nicht gefunden (" + (dir / "config.ini").string() + ")"));
            EXPECT_THAT(e.what(), HasSubstr(GetParam().says));
            EXPECT_THAT(e.what(), ::testing::Not(HasSubstr("Abschnitt")));
        }
    }
    EXPECT_EQ(ini.find("USER", "remember"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigMissing,
                         ::testing::Values(MissingCase{"NoFile", nullptr, ")."},
                                           MissingCase{"DanglingLink", "geteilt/config.ini",
                                                       ": die Verknüpfung zeigt auf geteilt/config.ini, doch dort "
                                                       "liegt keine Datei."}),
                         velmora::testing::row_name);

struct SideCase {
    const char* name;
    const char* text;
    bool whole;
};

class WindowSide : public ::testing::TestWithParam<SideCase> {};

TEST_P(WindowSide, OutsideOneToOneHundredThousandIsNoWholeNumber) {
    const IniFile ini = IniFile::parse(std::string("[WINDOW]\nwidth = ") + GetParam().text + "\n");
    if (GetParam().whole) {
        EXPECT_EQ(ini.get_int("WINDOW", "width", 1, kMaxWindowSide), std::stoll(GetParam().text));
    } else {
        try {
            ini.get_int("WINDOW", "width", 1, kMaxWindowSide);
            FAIL() << GetParam().text;
        } catch (const ConfigError& e) {
            EXPECT_THAT(e.what(), HasSubstr("keine ganze Zahl"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sides, WindowSide,
                         ::testing::Values(SideCase{"one", "1", true}, SideCase{"largest", "100000", true},
                                           SideCase{"zero", "0", false}, SideCase{"negative", "-640", false},
                                           SideCase{"past_largest", "100001", false},
                                           SideCase{"past_int", "4294967936", false},
                                           SideCase{"past_long_long", "99999999999999999999", false}),
                         velmora::testing::row_name);

}  // namespace
}  // namespace velmora
