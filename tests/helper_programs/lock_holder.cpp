// A second process that holds the exclusive lock on a file, as another user's instance of the
// program does while it reads or rewrites it.
//
//   lock_holder <file>    locks, prints "locked", holds the lock until its standard input ends
#include <cstdio>
#include <exception>

#include "core/storage/file_lock.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lock_holder <file>\n");
        return 2;
    }
    try {
        velmora::LockedFile locked(argv[1], velmora::LockedFile::Mode::Read);
        std::printf("locked\n");
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lock_holder: %s\n", e.what());
        return 1;
    }
    return 0;
}
