// Start-up stops with exit status 1 and a description on standard error when something it
// needs is missing; checked by running the real binary in a scratch working directory.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/helper_process.h"
#include "support/named_rows.h"
#include "support/sample_files.h"

// Each case builds its own scratch folder with fonts, a config and two data files, takes away or
// spoils one thing in it, and runs the program there with both output streams sent to files. The
// row of the case decides what is spoiled: a piece of the config text, a font file, or the config
// file itself. The child's exit status and its captured error text then go through two independent
// checks.
extern char** environ;

namespace fs = std::filesystem;

namespace {

using velmora::testing::PrintTo;

const std::string kGoodConfig = velmora::testing::config_ini(
    {.more = "[USER]\nremember = False\nusername =\n\n[WINDOW]\nsize_set = True\n"});

// A row spoils the setup through from/to, drop_font or config_folder. The name also becomes part
// of the scratch folder's path, so it has to be usable as a file name.
struct StartCase {
    const char* name;
    std::string from;        // text of the good config to replace ...
    std::string to;          // ... by this
    const char* drop_font;   // or a font file to leave out
    const char* expected;    // part of the message on standard error
    bool config_folder = false;  // config.ini is a folder instead
};

// Changes the first match only. Text without a match comes back unchanged, so `from` has to match
// what config_ini writes to the letter, line ends included, or the case would run with the good
// config.
std::string replace(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class StartupErrors : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartupErrors, EndWithStatusOneAndSayWhy) {
    const auto& c = GetParam();
    // Process id and case name keep test processes running side by side out of each other's
    // folders.
    const fs::path dir = fs::temp_directory_path() / ("velmora_start_" + std::to_string(getpid()) + "_" + c.name);
    fs::remove_all(dir);
    fs::create_directories(dir / "res/fonts/Expletus_Sans");
    for (const char* face : {"Regular", "Bold", "Italic", "BoldItalic"}) {
        const std::string file = std::string("ExpletusSans-") + face + ".ttf";
        if (c.drop_font != nullptr && file == c.drop_font) continue;
        fs::copy_file(fs::path(VELMORA_SOURCE_DIR) / "res/fonts/Expletus_Sans" / file,
                      dir / "res/fonts/Expletus_Sans" / file);
    }
    if (c.config_folder) {
        fs::create_directory(dir / "config.ini");
    } else {
        // The temporary stream closes at the end of the statement, so the content is on file
        // before the program starts.
        std::ofstream(dir / "config.ini") << replace(kGoodConfig, c.from, c.to);
    }
    std::ofstream(dir / "personen.csv") << velmora::testing::kPersonsHeaderLine;
    std::ofstream(dir / "qrcodes.csv") << velmora::testing::kQrCodesHeaderLine;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = (dir / "stdout.txt").string();
    const std::string err = (dir / "stderr.txt").string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child changes folder before it executes the program, so a relative VELMORA_APP_BINARY
    // would be looked up in the scratch folder.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    char* argv[] = {const_cast<char*>(VELMORA_APP_BINARY), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, VELMORA_APP_BINARY, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // -1: it did not stop at start-up, or died of a signal.
    EXPECT_EQ(velmora::testing::wait_for_exit(pid, std::chrono::seconds(20)), 1);
    // The whole error text goes into the failure message because the folder is removed right
    // after, even when a check has failed.
    EXPECT_NE(slurp(err).find(c.expected), std::string::npos) << slurp(err);
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupErrors,
    ::testing::Values(
        StartCase{"no_user_section", "[USER]\nremember = False\nusername =\n", "", nullptr, "[USER]"},
        StartCase{"remember_no_truth_value", "remember = False", "remember = vielleicht", nullptr, "vielleicht"},
        StartCase{"no_api_url", "url = http://127.0.0.1:9", "", nullptr, "url"},
        StartCase{"no_https_proxy", "https = \n", "", nullptr, "https"},
        StartCase{"no_database_path", "path_database = personen.csv\n", "", nullptr, "path_database"},
        StartCase{"no_qrcodes_path", "path_qrcodes = qrcodes.csv\n", "", nullptr, "path_qrcodes"},
        StartCase{"missing_font", "", "", "ExpletusSans-BoldItalic.ttf", "ExpletusSans-BoldItalic.ttf"},
        StartCase{"config_is_a_folder", "", "", nullptr, "config.ini kann nicht gelesen werden", true}),
    velmora::testing::row_name);

}  // namespace
