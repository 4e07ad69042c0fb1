#pragma once
// The journal that makes an in-place rewrite of a shared file recoverable. The rewrite stays in
// place (other instances hold their lock on the open file, a rename would slip past it), so a
// crash or power loss between emptying the file and the end of the write would cut it short.
// Before the file is emptied, its complete new content goes to "<file>.rewrite" with a first
// line holding its length and checksum, flushed to disk; once the in-place write is on disk the
// journal is removed again, all under the file's lock.
//
// Whoever takes the lock next and finds a journal replays it when its length and checksum hold
// (the writer died after emptying, or at least after the journal was complete) or removes it
// when they do not (the writer died while writing the journal: the file is intact).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::rewrite_journal {

std::filesystem::path path_for(const std::filesystem::path& file);

// First line of a journal for `content`, with its line end.
std::string header_for(std::string_view content);

// The content a journal holds when its first line, length and checksum hold; nothing for a
// journal cut short or not ours.
std::optional<std::string_view> content_of(std::string_view journal);

// Writes the journal of `file` and flushes it and its folder to disk. `mode` is the file's own,
// so whoever may read the file may read the journal too. Returns false (and writes nothing)
// when the folder takes no new file for lack of permission; throws FileError on other failures,
// a journal begun then is removed again.
bool write(const std::filesystem::path& file, std::string_view content, unsigned mode);

// Removes the journal of `file` and flushes the folder, so it cannot reappear after a power
// loss and be replayed over later writes. Throws FileError when the journal stays.
void remove(const std::filesystem::path& file);

// The whole journal of `file`, or nothing when there is none. Throws FileError when one exists
// but cannot be read.
std::optional<std::string> read(const std::filesystem::path& file);

}  // namespace velmora::rewrite_journal
