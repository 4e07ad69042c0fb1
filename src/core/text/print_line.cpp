#include "core/text/print_line.h"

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
        sink(std::string(line));
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void print_block(std::string_view lines) {
    std::lock_guard lock(sink_mutex());
    if (auto& sink = current_sink()) {
        while (!lines.empty()) {
            const std::size_t end = lines.find('\n');
            sink(std::string(lines.substr(0, end)));
            if (end == std::string_view::npos) break;
            lines.remove_prefix(end + 1);
        }
        return;
    }
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    if (!lines.empty() && lines.back() != '\n') std::fputc('\n', stdout);
    std::fflush(stdout);
}

LineSink set_line_sink(LineSink sink) {
    std::lock_guard lock(sink_mutex());
    LineSink previous = std::move(current_sink());
    current_sink() = std::move(sink);
    return previous;
}

}  // namespace velmora
