#include "core/storage/fd_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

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

bool overwrite_all(int fd, std::string_view bytes, int& error) {
    const auto length = static_cast<off_t>(bytes.size());
    if (length > 0) {
        const int reserved = ::posix_fallocate(fd, 0, length);
        // Some file systems (network shares among them) cannot reserve; the write goes on there.
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) {
            error = reserved;
            return false;
        }
    }
    if (!write_all_at(fd, bytes, 0, error)) return false;
    while (::ftruncate(fd, length) != 0) {
        if (errno == EINTR) continue;
        error = errno;
        return false;
    }
    return sync_to_disk(fd, error);
}

}  // namespace velmora::fd_io
