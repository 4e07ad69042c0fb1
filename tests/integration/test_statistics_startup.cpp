// The statistics screen reads the QR codes file at start-up under its lock: while another
// process holds the lock, the start-up waits, and goes on with the file's figures once the
// lock is free. Checked with the real program and a real second process.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "support/sample_files.h"
#include "support/test_util.h"

extern char** environ;

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

const std::string kConfig =
    testing::config_ini({.more = "[USER]\nremember = False\nusername =\n\n[WINDOW]\nsize_set = True\n"});

const char* kMonthsLine =
    "[('Januar', 0), ('Februar', 0), ('M\u00e4rz', 2), ('April', 0), ('Mai', 0), ('Juni', 0), ('Juli', 0), "
    "('August', 0), ('September', 0), ('Oktober', 0), ('November', 0), ('Dezember', 1)]";

// A child process whose standard input is a pipe we hold and whose standard output is a file.
struct Child {
    pid_t pid = -1;
    int input = -1;

    void stop() {
        if (input >= 0) ::close(input);
        input = -1;
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
    ~Child() { stop(); }
};

void spawn(Child& child, const std::string& program, const std::vector<std::string>& args, const fs::path& dir,
           const fs::path& out) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int rc = posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[0]);
    child.input = pipe_fds[1];
    ASSERT_EQ(rc, 0);
}

bool wait_for_text(const fs::path& file, const std::string& text, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (fs::exists(file) && read_file(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(StatisticsStartup, WaitsWhileAnotherProcessHoldsTheLock) {
    TempDir dir;
    fs::create_directory_symlink(fs::path(VELMORA_SOURCE_DIR) / "res", dir / "res");
    write_file(dir / "config.ini", kConfig);
    write_file(dir / "personen.csv", testing::kPersonsHeaderLine);
    write_file(dir / "qrcodes.csv",
               "UUID;Owner;CreatedAt;UseDate;Status\r\n"
               "a;o;2023-01-01T00:00:00.0Z;2023-03-05T10:00:00.000Z;verwendet\r\n"
               "b;o;2024-01-01T00:00:00.0Z;2024-03-20T10:00:00.000Z;g\u00fcltig\r\n"
               "c;o;2024-01-01T00:00:00.0Z;2024-12-31T23:30:00.5Z;verwendet\r\n"
               "d;o;2024-01-01T00:00:00.0Z;kein Aktualisierungsdatum;g\u00fcltig\r\n");

    Child holder;
    spawn(holder, std::string(VELMORA_HELPERS_DIR) + "/lock_holder", {"qrcodes.csv"}, dir.path(),
          dir / "holder.txt");
    ASSERT_TRUE(wait_for_text(dir / "holder.txt", "locked", std::chrono::seconds(10)));

    Child app;
    spawn(app, VELMORA_APP_BINARY, {}, dir.path(), dir / "app.txt");
    // The overview, built just before the statistics screen, has read its file ...
    ASSERT_TRUE(wait_for_text(dir / "app.txt", "CSV Headers:", std::chrono::seconds(20))) << read_file(dir / "app.txt");
    // ... and the start-up stands at the statistics' lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(::waitpid(app.pid, nullptr, WNOHANG), 0) << "the program ended while it should wait";
    EXPECT_EQ(read_file(dir / "app.txt").find("('Januar'"), std::string::npos);

    holder.stop();  // its standard input ends: it releases the lock and exits
    EXPECT_TRUE(wait_for_text(dir / "app.txt", kMonthsLine, std::chrono::seconds(20))) << read_file(dir / "app.txt");
    EXPECT_TRUE(wait_for_text(dir / "app.txt", "Verf\u00fcgbare IDs in root", std::chrono::seconds(20)));
    EXPECT_EQ(::waitpid(app.pid, nullptr, WNOHANG), 0) << "the program should be running";
}

}  // namespace
}  // namespace velmora
