#include "core/storage/fd_io.h"

#include <cerrno>

#include <unistd.h>

namespace velmora::fd_io {

bool write_all_at(int fd, std::string_view bytes, off_t offset, int& error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool write_all(int fd, std::string_view bytes, int& error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        if (n == 0) {
            error = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool sync_to_disk(int fd, int& error) {
    while (::fsync(fd) != 0) {
        if (errno == EINTR) continue;
        error = errno;
        return false;
    }
    return true;
}

}  // namespace velmora::fd_io
