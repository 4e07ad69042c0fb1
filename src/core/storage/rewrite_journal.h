#pragma once
// The journal that makes an in-place rewrite of a shared file recoverable. The rewrite stays in
// place (other instances hold their lock on the open file, a rename would slip past it), so a
// crash or power loss between emptying the file and the end of the write would cut it short.
// Before the file is emptied, its complete new content goes to "<file>.rewrite" with a first
// line holding its length and checksum, flushed to disk; once the in-place write is on disk the
// journal is marked completed and removed, all under the file's lock. "<file>" is the path with
// every link resolved, so that every path to the file finds the same journal.
//
// Whoever takes the lock next and finds a journal replays it when its length and checksum hold
// and the file is not already past it (the writer died after emptying, or at least after the
// journal was complete), or removes it when they do not hold (the writer died while writing the
// journal: the file is intact). A completed journal is never replayed: the mark turns "rewrite"
// into "rewrote" in the first line, one byte written in place, so readers that know no mark take
// it for a journal that does not hold and leave the file alone too.
//
// The journal is always a new regular file made by the rewrite itself (no link followed, no
// existing file reused); anything else under its name is left alone and the rewrite refused.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::rewrite_journal {

std::filesystem::path path_for(const std::filesystem::path& file);

// First line of a journal for `content`, with its line end.
std::string header_for(std::string_view content);
// The same journal once marked completed.
std::string completed_header_for(std::string_view content);

// The content of a journal that is exactly header_for(content) + content; nothing otherwise
// (cut short, changed, completed or not ours).
std::optional<std::string_view> content_of(std::string_view journal);
// True for exactly completed_header_for(content) + content.
bool is_completed(std::string_view journal);
// True when `bytes` could be the start of a journal that its writer did not finish (possibly
// empty); false for a file that no writer of journals made.
bool could_be_cut_journal(std::string_view bytes);

// A journal this process made and still holds open.
class Written {
public:
    Written(int fd, std::filesystem::path journal) : fd_(fd), journal_(std::move(journal)) {}
    Written(Written&& other) noexcept : fd_(other.fd_), journal_(std::move(other.journal_)) { other.fd_ = -1; }
    Written& operator=(Written&&) = delete;
    Written(const Written&) = delete;
    Written& operator=(const Written&) = delete;
    ~Written();

    // The file holds the content now: no reader may replay the journal, should it stay.
    void mark_completed();
    // Removes the journal and flushes the folder, so it cannot reappear after a power loss and
    // be replayed over later writes. Throws FileError when it stays.
    void remove();

private:
    int fd_ = -1;
    std::filesystem::path journal_;
};

// Writes the journal of `file` as a new file and flushes it and its folder to disk. `mode` is
// the file's own, so whoever may read the file may read the journal too. Returns nothing (and
// writes nothing) when the folder takes no new file for lack of permission. Throws FileError
// when anything lies under the journal's name already (the rewrite must not go on then), and on
// other failures, a journal begun then is removed again.
std::optional<Written> write(const std::filesystem::path& file, std::string_view content, unsigned mode);

// Removes the journal of `file` and flushes the folder. Throws FileError when the journal stays.
void remove(const std::filesystem::path& file);

// What lies under the journal's name of `file`: its bytes when it is a regular file (read
// without following a link), or `regular` false for a link or anything else, unread.
struct Found {
    bool regular = true;
    std::string bytes;
};
// Nothing when there is none. Throws FileError when a regular one cannot be read.
std::optional<Found> read(const std::filesystem::path& file);

}  // namespace velmora::rewrite_journal
