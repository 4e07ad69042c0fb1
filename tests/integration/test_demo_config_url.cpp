// scripts/demo-config-url: the demo keeps its config.ini across runs and only [API] url follows
// the stand-in server's port.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/config/config_file.h"
#include "support/test_util.h"
#include "support/named_rows.h"

namespace velmora {
namespace {

using velmora::testing::PrintTo;

using testing::read_file;
using testing::TempDir;
using testing::write_file;

// The port differs from the 39999 in kWritten, so a script that changed nothing would fail the
// comparison with `after`.
constexpr const char* kUrl = "http://127.0.0.1:40123";
const std::string kBom = "\xEF\xBB\xBF";

// Runs the script through the shell, as a caller on the command line would. The single quotes keep
// a path with spaces in one argument, so neither argument may hold a single quote itself.
int set_url(const std::filesystem::path& config, const std::string& url) {
    const std::string command = std::string("'") + VELMORA_SOURCE_DIR + "/scripts/demo-config-url' '" +
                                config.string() + "' '" + url + "'";
    const int status = std::system(command.c_str());
    // std::system hands back a wait status, not an exit code, hence the macros. A run ended by a
    // signal gives -1, which no real exit code (0 to 255) can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct UrlCase {
    const char* name;
    std::string before;
    std::string after;
};

class DemoConfigUrl : public ::testing::TestWithParam<UrlCase> {};

// The whole file is compared, so a lost comment, blank line or foreign section fails as surely as
// a wrong url.
TEST_P(DemoConfigUrl, ChangesOnlyTheUrl) {
    TempDir dir;
    const auto config = dir / "config.ini";
    write_file(config, GetParam().before);
    ASSERT_EQ(set_url(config, kUrl), 0);
    EXPECT_EQ(read_file(config), GetParam().after);
    // A file that starts with the byte order mark is judged by its bytes alone; the others are
    // also read back through IniFile, the application's own reader.
    if (GetParam().after.rfind(kBom, 0) != 0) {
        EXPECT_EQ(IniFile::read(config).get("API", "url"), kUrl);
    }
}

// As the application leaves it after a sign-in with "Benutzername merken" ticked.
const std::string kWritten =
    "[API]\nurl = http://127.0.0.1:39999\n\n[PROXY]\nhttp = \nhttps = \n\n"
    "[DATABASE]\npath_database = personen.csv\npath_qrcodes = qrcodes.csv\n\n"
    "[USER]\nremember = True\nusername = demo\nfirstname = Erika\n\n"
    "[WINDOW]\nsize_set = True\nwidth = 1280\nheight = 800\n\n";

// Takes the text by value, so kWritten itself stays as it is. `old_line` must occur in the text:
// otherwise find gives npos and replace throws std::out_of_range.
std::string with_url(std::string text, const std::string& old_line) {
    return text.replace(text.find(old_line), old_line.size(), std::string("url = ") + kUrl);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DemoConfigUrl,
    ::testing::Values(
        UrlCase{"RememberedUserAndWindowSizeSurvive", kWritten, with_url(kWritten, "url = http://127.0.0.1:39999")},
        UrlCase{"UpperCaseKeyAndColon", "[API]\n  URL : http://alt\n[USER]\n",
                std::string("[API]\nurl = ") + kUrl + "\n[USER]\n"},
        UrlCase{"SeveralUrlKeysBecomeOne", "[API]\nurl = a\nurl = b\n", std::string("[API]\nurl = ") + kUrl + "\n"},
        UrlCase{"CommentsAndOtherSectionsKept",
                "# Kommentar\n[DATABASE]\nurl = bleibt\n[API]\n; url = alt\nurl=alt\n",
                std::string("# Kommentar\n[DATABASE]\nurl = bleibt\n[API]\n; url = alt\nurl = ") + kUrl + "\n"},
        UrlCase{"KeyMissingInApi", "[API]\n\n[PROXY]\nhttp =\n",
                std::string("[API]\n\nurl = ") + kUrl + "\n[PROXY]\nhttp =\n"},
        UrlCase{"ApiSectionMissing", "[USER]\nremember = True\n",
                std::string("[USER]\nremember = True\n\n[API]\nurl = ") + kUrl + "\n"},
        UrlCase{"LowerCaseSectionIsNotApi", "[api]\nurl = alt\n",
                std::string("[api]\nurl = alt\n\n[API]\nurl = ") + kUrl + "\n"},
        UrlCase{"ByteOrderMarkKept", kBom + "[API]\nurl = alt\n", kBom + "[API]\nurl = " + kUrl + "\n"},
        UrlCase{"CrLfLinesKeepTheirEnds", "[USER]\r\nremember = True\r\n[API]\r\nurl = alt\r\n",
                std::string("[USER]\r\nremember = True\r\n[API]\r\nurl = ") + kUrl + "\r\n"}),
    velmora::testing::row_name);

TEST(DemoConfigUrlUnchanged, SameUrlLeavesTheFileAlone) {
    TempDir dir;
    const auto config = dir / "config.ini";
    // Already holds kUrl, so the script is asked for a change that has nothing to change.
    const std::string text = with_url(kWritten, "url = http://127.0.0.1:39999");
    write_file(config, text);
    struct stat before {};
    ASSERT_EQ(::stat(config.c_str(), &before), 0);
    ASSERT_EQ(set_url(config, kUrl), 0);
    struct stat after {};
    ASSERT_EQ(::stat(config.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // not replaced by a rewritten copy
    EXPECT_EQ(read_file(config), text);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no temp left
}

}  // namespace
}  // namespace velmora
