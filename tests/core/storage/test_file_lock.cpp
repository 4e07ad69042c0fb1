/*
 * Checks that an open LockedFile holds an exclusive claim on its file, and that a rewrite or
 * append that fails half-way leaves the bytes that were there before. The fixture gives each test
 * a fresh folder and a path in which no file exists yet, so a test that needs content writes it
 * first. Failures are provoked in two ways: a counter that makes the next locks fail, and a
 * process-wide file size limit that makes writes fail. Both outlive a statement, so they are
 * undone by TearDown and by a destructor.
 */
#include "core/storage/file_lock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "support/helper_process.h"
#include "support/test_util.h"

namespace velmora {
namespace {

using ::testing::HasSubstr;
using velmora::testing::read_file;
using velmora::testing::TempDir;
using velmora::testing::write_file;

// A closed write end also makes poll return 1, so true means "a byte or end of file". The waiting
// test therefore checks the child's exit status as well.
bool readable_within(int fd, std::chrono::milliseconds limit) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(limit.count())) == 1;
}

class LockedFileTest : public ::testing::Test {
protected:
    // The counter is global to the process. Without the reset, a test that stops early would hand
    // its unused failures to the next one.
    void TearDown() override { file_lock::testing::fail_next_locks(0); }
    TempDir dir;
    std::filesystem::path file = dir / "personen.csv";
};

TEST_F(LockedFileTest, SecondProcessWaitsUntilTheLockIsReleased) {
    write_file(file, "UUID\r\n");
    // Held by pointer so that the lock can be given up in the middle of the test, not at the end
    // of the scope.
    auto holder = std::make_unique<LockedFile>(file, LockedFile::Mode::ReadWrite);

    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(pipe_fds[0]);
        // The child must leave through _exit: returning would run the rest of the test and the
        // destructors of objects copied from the parent, among them the TempDir. Status 2 means an
        // exception, 3 a failed pipe write.
        try {
            LockedFile mine(file, LockedFile::Mode::Append);
            const char granted = 'L';
            // Sent after the constructor has returned, so the byte arriving in the parent proves
            // that the lock was granted.
            if (::write(pipe_fds[1], &granted, 1) != 1) ::_exit(3);
            mine.append("nachher\r\n");
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    ::close(pipe_fds[1]);

    EXPECT_FALSE(readable_within(pipe_fds[0], std::chrono::milliseconds(300)))
        << "the other process got the lock while it was held";
    holder->replace_all("UUID\r\nvorher\r\n", holder->read_all());
    holder.reset();  // unlock, close

    EXPECT_TRUE(readable_within(pipe_fds[0], std::chrono::milliseconds(10000)));
    EXPECT_EQ(testing::wait_for_exit(pid, std::chrono::seconds(10)), 0);
    ::close(pipe_fds[0]);
    // "nachher" after "vorher" shows that the append went to the end as it was once the lock was
    // granted. An end taken before the wait would lie at byte 6, inside the rewritten content.
    EXPECT_EQ(read_file(file), "UUID\r\nvorher\r\nnachher\r\n");
}

TEST_F(LockedFileTest, FailedLockThrowsAndCountsDown) {
    write_file(file, "UUID\r\n");
    // Two failures are used up by the Read and the ReadWrite attempt below; the third lock has to
    // succeed.
    file_lock::testing::fail_next_locks(2);
    EXPECT_THROW(LockedFile(file, LockedFile::Mode::Read), LockException);
    try {
        LockedFile f(file, LockedFile::Mode::ReadWrite);
        FAIL() << "second lock did not fail";
    } catch (const LockException& e) {
        EXPECT_THAT(e.what(), HasSubstr("konnte nicht gesperrt werden"));
        EXPECT_THAT(e.what(), HasSubstr(file.string()));
    }
    LockedFile third(file, LockedFile::Mode::Read);
    EXPECT_EQ(third.read_all(), "UUID\r\n");
}

TEST_F(LockedFileTest, MissingFileIsAFileErrorNamingThePath) {
    // Append is not in the list because it creates a missing file.
    for (auto mode : {LockedFile::Mode::Read, LockedFile::Mode::ReadWrite}) {
        try {
            LockedFile f(file, mode);
            FAIL() << "opened a missing file";
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()), "Datei nicht gefunden: " + file.string());
        }
    }
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(LockedFileTest, AppendCreatesMissingFileWithUmaskApplied) {
    // A fixed mask makes the result independent of the caller's environment: a request for 0666
    // becomes 0666 & ~022 = 0644.
    const mode_t old_mask = ::umask(022);
    {
        LockedFile f(file, LockedFile::Mode::Append);
        f.append("a\r\n");
        f.append("b\r\n");
    }
    ::umask(old_mask);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(read_file(file), "a\r\nb\r\n");
}

TEST_F(LockedFileTest, ReplaceAllTruncatesAndAppendGoesToTheEnd) {
    write_file(file, "eine lange alte Zeile\r\nnoch eine\r\n");
    LockedFile f(file, LockedFile::Mode::ReadWrite);
    EXPECT_EQ(f.read_all(), "eine lange alte Zeile\r\nnoch eine\r\n");
    f.replace_all("kurz\r\n", "eine lange alte Zeile\r\nnoch eine\r\n");
    EXPECT_EQ(f.read_all(), "kurz\r\n");
    f.append("mehr\r\n");  // at the end, also without O_APPEND
    EXPECT_EQ(read_file(file), "kurz\r\nmehr\r\n");
}

// Lets writes past `bytes` fail with EFBIG (instead of a signal) while alive.
class FileSizeLimit {
public:
    // The signal is ignored before the limit drops, since SIGXFSZ would otherwise end the process.
    // Lowering the soft limit alone lets the destructor raise it again without privileges.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit old_{};
    sighandler_t old_handler_{};
};

TEST_F(LockedFileTest, FailedRewritePutsThePreviousContentBack) {
    write_file(file, "UUID;Ort\r\nx;Wendmar\r\n");
    LockedFile f(file, LockedFile::Mode::ReadWrite);
    {
        // The old content has 21 bytes and fits under 30, so it can be put back while the limit
        // still applies; the 100 new bytes do not fit.
        FileSizeLimit limit(30);
        EXPECT_THROW(f.replace_all(std::string(100, 'n'), f.read_all()), FileError);
    }
    EXPECT_EQ(read_file(file), "UUID;Ort\r\nx;Wendmar\r\n");
}

TEST_F(LockedFileTest, FailedAppendIsCutOffAgain) {
    write_file(file, "UUID\r\n");
    LockedFile f(file, LockedFile::Mode::Append);
    {
        // The file already has 6 bytes, so 6 of the record's 25 can be written before the limit
        // stops it. Those are what must be cut off again.
        FileSizeLimit limit(12);
        EXPECT_THROW(f.append("ein zu langer Datensatz\r\n"), FileError);
    }
    EXPECT_EQ(read_file(file), "UUID\r\n");
}

}  // namespace
}  // namespace velmora
