#pragma once
// Whole writes and flushes on a POSIX file descriptor, going on after short writes and EINTR.
// Both report failure as false with errno's value in `error`, so callers can undo first and
// throw their own message afterwards.
#include <sys/types.h>

#include <string_view>

namespace velmora::fd_io {

// Writes all of `bytes` starting at `offset`.
bool write_all_at(int fd, std::string_view bytes, off_t offset, int& error);
// Writes all of `bytes` at the descriptor's current position.
bool write_all(int fd, std::string_view bytes, int& error);
// fsync.
bool sync_to_disk(int fd, int& error);
// Makes `bytes` the whole content of the file, in place: room for the new length is taken first
// where the file system can (a full disk then stops it before a byte changes), then the bytes are
// written from the start, the rest is cut off and all is flushed to disk.
bool overwrite_all(int fd, std::string_view bytes, int& error);

}  // namespace velmora::fd_io
