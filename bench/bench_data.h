#pragma once
// Shared pieces of the benchmarks: random UUID texts and standard output sent to /dev/null.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "core/text/print_line.h"

namespace velmora::bench {

inline std::string random_uuid(std::mt19937_64& rng) {
    static const char* hex = "0123456789abcdef";
    std::string s(36, '-');
    for (int i = 0; i < 36; ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) continue;
        s[static_cast<std::size_t>(i)] = hex[rng() % 16];
    }
    return s;
}

// While alive, printed lines go to standard output and standard output to /dev/null.
class StdoutToNull {
public:
    StdoutToNull() : previous_(set_line_sink({})) {
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        const int null_fd = open("/dev/null", O_WRONLY);
        dup2(null_fd, STDOUT_FILENO);
        close(null_fd);
    }
    ~StdoutToNull() {
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
        set_line_sink(previous_);
    }
    StdoutToNull(const StdoutToNull&) = delete;
    StdoutToNull& operator=(const StdoutToNull&) = delete;

private:
    LineSink previous_;
    int saved_ = -1;
};

}  // namespace velmora::bench
