#pragma once
// The two failures of every file operation, apart from the file lock itself so that code which
// only reports them needs no lock.
#include <stdexcept>

namespace velmora {

// A failed lock call (not a busy file: the call waits while another process holds the lock).
class LockException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file could not be opened, read or written; the message names the path.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace velmora
