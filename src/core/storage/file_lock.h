#pragma once
// An open file holding the exclusive lock of the operating system (flock on POSIX, LockFileEx
// on Windows), the lock other instances of the program take too. The lock is taken right after
// opening, waiting until it is granted, and released before the file is closed.
//
//   LockedFile file(path, LockedFile::Mode::ReadWrite);   // opens, then locks
//   const std::string text = file.read_all();
//   auto rows = csv::parse(text);
//   file.replace_all(csv::format(rows), text);            // truncate + one write + flush
//
// Nothing is ever truncated before the complete new content is in hand, and not before that
// content is in the rewrite journal on disk (rewrite_journal.h): a rewrite cut short by a crash
// is replayed by whoever takes the lock next, right after taking it. The journal lies beside the
// file that the path resolves to, as the lock belongs to that file whichever path opened it.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/storage/file_error.h"

namespace velmora {

class LockedFile {
public:
    enum class Mode {
        Read,       // must exist
        ReadWrite,  // must exist, opened without truncating
        Append,     // created when missing (0666 less the umask); every write goes to the end
    };

    // Throws FileError when the file cannot be opened or an interrupted rewrite found under the
    // lock cannot be replayed, LockException when the lock call fails.
    LockedFile(const std::filesystem::path& path, Mode mode);
    ~LockedFile();
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    // The whole content from the start of the file.
    std::string read_all();
    // Puts `content` into the journal, then truncates, writes it in one go from the start,
    // flushes it to disk and removes the journal. `previous` is what this lock read: it is put
    // back when the new content cannot be written whole.
    void replace_all(std::string_view content, std::string_view previous);
    // Writes `content` at the end of the file and flushes it to disk; a write that fails half-way
    // is cut off again.
    void append(std::string_view content);

    const std::filesystem::path& path() const { return path_; }
    // The file's own path, every link resolved: where its journal lies.
    const std::filesystem::path& resolved_path() const { return resolved_; }

private:
    void replay_interrupted_rewrite();
    // Truncate, write from the start, flush; false with `error` set when the write failed.
    bool overwrite(std::string_view content, int& error);

    std::filesystem::path path_;
    std::filesystem::path resolved_;
    Mode mode_;
    int fd_ = -1;
    bool writable_ = false;
};

namespace file_lock::testing {
// Makes the next `count` lock calls of this process fail with LockException.
void fail_next_locks(int count = 1);

// Points of a rewrite at which a test can stop the process, to see what a crash there leaves.
enum class RewriteStep { JournalOnDisk, Emptied, Written, OnDisk, Completed };
// Called at each step of every rewrite of this process; nullptr for none.
void set_rewrite_hook(void (*hook)(RewriteStep));
}  // namespace file_lock::testing

}  // namespace velmora
