// The rewrite journal in a folder that several users share: what one user leaves or plants under
// the journal's name never makes another user's rewrite write elsewhere or undo later work, and
// every path to the file finds the same journal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>

#include "core/records/person_records.h"
#include "core/storage/file_error.h"
#include "core/storage/file_lock.h"
#include "core/storage/rewrite_journal.h"
#include "support/helper_process.h"
#include "support/named_rows.h"
#include "support/other_user.h"
#include "support/test_util.h"

namespace velmora {
namespace {

using ::testing::HasSubstr;
using velmora::testing::CapturedLines;
using velmora::testing::PrintTo;
using velmora::testing::kOtherUser;
using velmora::testing::kSecondUser;
using velmora::testing::read_file;
using velmora::testing::run_as_user;
using velmora::testing::TempDir;
using velmora::testing::write_file;
namespace pr = person_records;
namespace fs = std::filesystem;

const std::string kPersons = "UUID;Anrede;Vorname;Nachname;Strasse;Hausnummer;Ort;Postleitzahl\r\n"
                             "u-anna;Frau;Anna;Müller;Lindenweg;3;Wendmar;12345\r\n"
                             "u-bernd;Herr;Bernd;Schäfer;Ring;1;Wendmar;12345\r\n";
const csv::Row kNewRecord = {"u-neu", "Herr", "Carl", "Neu", "Weg", "7", "Wendmar", "12345"};

void own(const fs::path& path, uid_t uid, mode_t mode) {
    ASSERT_EQ(::lchown(path.c_str(), uid, uid), 0) << path;
    if (!fs::is_symlink(fs::symlink_status(path))) {
        ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
    }
}

// As an editor saves over another user's file in a shared folder: without O_CREAT, which the
// kernel may refuse there (fs.protected_regular).
void overwrite_in_place(const fs::path& file, const std::string& text) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    const bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0) ::close(fd);
    if (!written) throw std::runtime_error("cannot write " + file.string());
}

// A shared folder with the sticky bit, as offices set them up: everyone may add files, only the
// owner of a file may remove it.
fs::path shared_folder(const TempDir& dir, uid_t owner) {
    const fs::path share = dir / "share";
    fs::create_directory(share);
    own(share, owner, 01777);
    velmora::testing::open_for_other_user(share);
    return share;
}

// What another user plants under the journal's name before the victim saves a record.
enum class Plant { LinkToVictimsFile, DanglingLink, OtherUsersFile, Pipe };

struct PlantCase {
    const char* name;
    Plant plant;
};

class PlantedInTheJournalsPlace : public ::testing::TestWithParam<PlantCase> {};

TEST_P(PlantedInTheJournalsPlace, RewriteRefusesAndTouchesNothing) {
    TempDir dir;
    // The colleague who set up the share plants; the victim owns the data file and a private file.
    const fs::path share = shared_folder(dir, kSecondUser);
    const fs::path file = share / "personen.csv";
    write_file(file, kPersons);
    own(file, kOtherUser, 0664);
    const fs::path home = dir / "victim";
    fs::create_directory(home);
    own(home, kOtherUser, 0700);
    const fs::path victims_file = home / "notizen.txt";
    write_file(victims_file, "nur für mich\n");
    own(victims_file, kOtherUser, 0600);
    const fs::path not_there = home / "neu.txt";
    const fs::path journal = rewrite_journal::path_for(file);

    const int planted = run_as_user(kSecondUser, [&] {
        switch (GetParam().plant) {
        case Plant::LinkToVictimsFile: fs::create_symlink(victims_file, journal); break;
        case Plant::DanglingLink: fs::create_symlink(not_there, journal); break;
        case Plant::OtherUsersFile:
            write_file(journal, "etwas anderes\n");
            ::chmod(journal.c_str(), 0666);
            break;
        case Plant::Pipe: return ::mkfifo(journal.c_str(), 0666) == 0 ? 0 : 1;  // a reader would wait forever
        }
        return 0;
    });
    ASSERT_EQ(planted, 0);

    const int saved = run_as_user(kOtherUser, [&] {
        try {
            pr::update_fields(file, "u-anna", {{"Ort", "Altdorf"}});
        } catch (const FileError& e) {
            const std::string message = e.what();
            return message.find(journal.string()) != std::string::npos &&
                           message.find("nicht neu geschrieben") != std::string::npos
                       ? 0
                       : 2;
        }
        return 1;
    });
    EXPECT_EQ(saved, 0) << "1: the rewrite went on, 2: the message does not name the journal";
    EXPECT_EQ(read_file(file), kPersons);
    EXPECT_EQ(read_file(victims_file), "nur für mich\n");
    struct stat info {};
    ASSERT_EQ(::stat(victims_file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_FALSE(fs::exists(not_there));
    if (GetParam().plant == Plant::OtherUsersFile) {
        EXPECT_EQ(read_file(journal), "etwas anderes\n");
    } else if (GetParam().plant == Plant::Pipe) {
        EXPECT_TRUE(fs::is_fifo(fs::symlink_status(journal)));
    } else {
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(journal)));
    }
    // Reading and appending go on; the data file still names no journal of its own.
    const int read = run_as_user(kOtherUser, [&] { return pr::load(file).rows.size() == 2 ? 0 : 1; });
    EXPECT_EQ(read, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlantedInTheJournalsPlace,
                         ::testing::Values(PlantCase{"LinkToVictimsFile", Plant::LinkToVictimsFile},
                                           PlantCase{"DanglingLink", Plant::DanglingLink},
                                           PlantCase{"OtherUsersFile", Plant::OtherUsersFile},
                                           PlantCase{"Pipe", Plant::Pipe}),
                         velmora::testing::row_name);

file_lock::testing::RewriteStep kill_at;

// User X's program dies during a rewrite, at `step`, in a real process of that user.
void rewrite_and_die(uid_t uid, const fs::path& file, file_lock::testing::RewriteStep step) {
    kill_at = step;
    const int status = run_as_user(uid, [&] {
        file_lock::testing::set_rewrite_hook([](file_lock::testing::RewriteStep reached) {
            if (reached == kill_at) ::raise(SIGKILL);
        });
        pr::update_fields(file, "u-bernd", {{"Hausnummer", "2"}});
        return 3;
    });
    ASSERT_EQ(status, -1) << "the rewrite did not reach its step";
}

// What the colleague does after X's crash, without any rewrite: X's journal stays meanwhile.
enum class LaterWork { Append, EditByHand };

struct StickyCase {
    const char* name;
    file_lock::testing::RewriteStep step;
    LaterWork work;
};

// The persons file of user X in a shared folder with the sticky bit, writable by everyone.
fs::path file_of_x_in_shared_folder(const TempDir& dir) {
    const fs::path file = shared_folder(dir, 0) / "personen.csv";
    write_file(file, kPersons);
    own(file, kOtherUser, 0666);
    return file;
}

class JournalNobodyElseMayRemove : public ::testing::TestWithParam<StickyCase> {};

TEST_P(JournalNobodyElseMayRemove, CompletedRewriteIsNeverReplayedOverLaterWork) {
    TempDir dir;
    const fs::path file = file_of_x_in_shared_folder(dir);
    const fs::path journal = rewrite_journal::path_for(file);

    rewrite_and_die(kOtherUser, file, GetParam().step);
    ASSERT_TRUE(fs::exists(journal));
    const std::string completed = read_file(file);
    ASSERT_THAT(completed, HasSubstr("Ring;2;Wendmar"));

    // The colleague cannot remove X's journal, and works on.
    const int worked = run_as_user(kSecondUser, [&] {
        if (GetParam().work == LaterWork::Append) {
            pr::append(file, kNewRecord);
        } else {
            pr::load(file);  // takes the lock and meets the journal first
            std::string text = read_file(file);
            text.replace(text.find("Lindenweg"), 9, "Birkenweg");
            overwrite_in_place(file, text);
        }
        // Every later operation, by anyone but X, meets the journal again.
        for (int i = 0; i < 3; ++i) pr::load(file);
        return 0;
    });
    ASSERT_EQ(worked, 0);
    EXPECT_TRUE(fs::exists(journal));
    const std::string after = read_file(file);
    EXPECT_THAT(after, HasSubstr("Ring;2;Wendmar"));
    if (GetParam().work == LaterWork::Append) {
        EXPECT_THAT(after, HasSubstr("u-neu;Herr;Carl"));
    } else {
        EXPECT_THAT(after, HasSubstr("Birkenweg"));
    }

    // X's next operation removes it; nothing changes in the file.
    const int cleared = run_as_user(kOtherUser, [&] { return pr::load(file).rows.size() >= 2 ? 0 : 1; });
    EXPECT_EQ(cleared, 0);
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_EQ(read_file(file), after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JournalNobodyElseMayRemove,
    ::testing::Values(StickyCase{"DiedBeforeMarkThenAppend", file_lock::testing::RewriteStep::OnDisk, LaterWork::Append},
                      StickyCase{"DiedAfterMarkThenAppend", file_lock::testing::RewriteStep::Completed, LaterWork::Append},
                      StickyCase{"DiedAfterMarkThenEditByHand", file_lock::testing::RewriteStep::Completed,
                                 LaterWork::EditByHand}),
    velmora::testing::row_name);

TEST(JournalNobodyElseMayRemove, CutRewriteIsStillCompleted) {
    TempDir dir;
    const fs::path file = file_of_x_in_shared_folder(dir);

    rewrite_and_die(kOtherUser, file, file_lock::testing::RewriteStep::Emptied);
    ASSERT_EQ(read_file(file), "");
    const int read = run_as_user(kSecondUser, [&] {
        CapturedLines lines;
        const auto record = pr::find_record(file, "u-bernd");
        bool said = false;
        for (const std::string& line : lines.lines()) said = said || line.find("wiederhergestellt") != std::string::npos;
        return record.size() == 8 && record.at(5).second == "2" && said ? 0 : 1;
    });
    EXPECT_EQ(read, 0);
    EXPECT_THAT(read_file(file), HasSubstr("Ring;2;Wendmar"));
}

TEST(JournalNobodyElseMayRemove, RewriteOfTheColleagueIsRefusedWhileItStays) {
    TempDir dir;
    const fs::path file = file_of_x_in_shared_folder(dir);
    rewrite_and_die(kOtherUser, file, file_lock::testing::RewriteStep::OnDisk);
    const std::string completed = read_file(file);
    const std::string left = read_file(rewrite_journal::path_for(file));

    const int refused = run_as_user(kSecondUser, [&] {
        try {
            pr::update_fields(file, "u-anna", {{"Ort", "Altdorf"}});
        } catch (const FileError& e) {
            return std::string(e.what()).find(rewrite_journal::path_for(file).string()) != std::string::npos ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(read_file(file), completed);
    EXPECT_EQ(read_file(rewrite_journal::path_for(file)), left);
}

// The data file reached through a link: the journal of a crash lies beside the real file, where
// its own path finds it.
TEST(LinkedPath, JournalLiesBesideTheFileTheLinkLeadsTo) {
    TempDir dir;
    fs::create_directory(dir / "real");
    fs::create_directory(dir / "elsewhere");
    const fs::path file = dir / "real" / "personen.csv";
    const fs::path link = dir / "elsewhere" / "personen.csv";
    write_file(file, kPersons + "edit-me;Herr;Bernd;Öztürk;Ring;0;Wendmar;12345\r\n");
    fs::create_symlink("../real/personen.csv", link);

    const pid_t pid = velmora::testing::spawn_helper("rewrite_crasher", {"persons", link.string(), "emptied"});
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the helper did not die at its step";
    EXPECT_TRUE(fs::exists(rewrite_journal::path_for(file)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(rewrite_journal::path_for(link))));

    // A user of the real path finds every row.
    CapturedLines lines;
    const auto table = pr::load(file);
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(pr::find_record(file, "edit-me").at(5).second, "2");
    EXPECT_FALSE(fs::exists(rewrite_journal::path_for(file)));
    ASSERT_FALSE(lines.lines().empty());
    EXPECT_THAT(lines.lines().front(), HasSubstr("wiederhergestellt"));
}

}  // namespace
}  // namespace velmora
