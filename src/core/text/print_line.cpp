#include "core/text/print_line.h"

#include <cstdio>

namespace velmora {
namespace {

// Written out once this much is pending: large enough for few writes, small enough to stay in
// the cache.
constexpr std::size_t kWriteAt = 32 * 1024;

// Everything below is guarded by print_mutex(). Recursive: a line printed by the thread that
// holds a block goes out in its place instead of waiting for itself.
std::recursive_mutex& print_mutex() {
    static std::recursive_mutex m;
    return m;
}
LineSink& current_sink() {
    static LineSink sink;
    return sink;
}
// Ended lines not written yet, then the line being written (from line_start on). With a sink
// it holds only the line being written.
struct Pending {
    std::string text;
    std::size_t line_start = 0;
};
Pending& pending() {
    static Pending p;
    return p;
}

// Writes the ended lines; a line being written stays.
void write_pending() {
    Pending& p = pending();
    if (p.line_start == 0) return;
    std::fwrite(p.text.data(), 1, p.line_start, stdout);
    std::fflush(stdout);
    p.text.erase(0, p.line_start);
    p.line_start = 0;
    if (p.text.capacity() > 4 * kWriteAt) p.text.shrink_to_fit();  // after one very long line
}

void end_pending_line() {
    Pending& p = pending();
    if (auto& sink = current_sink()) {
        sink(p.text);
        p.text.clear();
        return;
    }
    p.text += '\n';
    p.line_start = p.text.size();
    if (p.line_start >= kWriteAt) write_pending();
}

}  // namespace

void print_line(std::string_view line) {
    std::lock_guard lock(print_mutex());
    pending().text.append(line);
    end_pending_line();
    write_pending();
}

void print_block(std::string_view lines) {
    PrintedBlock block;
    block.add_lines(lines);
}

PrintedBlock::PrintedBlock() : lock_(print_mutex()) {}

PrintedBlock::~PrintedBlock() {
    if (pending().text.size() > pending().line_start) end_pending_line();
    write_pending();
}

std::string& PrintedBlock::line() { return pending().text; }

void PrintedBlock::end_line() { end_pending_line(); }

void PrintedBlock::add_line(std::string_view text) {
    line().append(text);
    end_line();
}

void PrintedBlock::add_lines(std::string_view lines) {
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        add_line(lines.substr(0, end));
        if (end == std::string_view::npos) break;
        lines.remove_prefix(end + 1);
    }
}

LineSink set_line_sink(LineSink sink) {
    std::lock_guard lock(print_mutex());
    write_pending();
    LineSink previous = std::move(current_sink());
    current_sink() = std::move(sink);
    return previous;
}

}  // namespace velmora
