#include "core/print_line.h"

#include <cstdio>
#include <mutex>

namespace velmora {
namespace {
std::mutex& sink_mutex() {
    static std::mutex m;
    return m;
}
LineSink& current_sink() {
    static LineSink sink;
    return sink;
}
}  // namespace

void print_line(std::string_view line) {
    std::lock_guard lock(sink_mutex());
    if (auto& sink = current_sink()) {
        // The mutex is still held and is not recursive, so a sink must not print or set a sink
        // itself.
        sink(std::string(line));
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

LineSink set_line_sink(LineSink sink) {
    std::lock_guard lock(sink_mutex());
    LineSink previous = std::move(current_sink());
    current_sink() = std::move(sink);
    return previous;
}

}  // namespace velmora
