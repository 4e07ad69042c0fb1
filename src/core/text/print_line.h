#pragma once
// Diagnostic lines on standard output, one per call, flushed at once. Both threads print, so
// lines are written whole under one lock. Tests may redirect them to a sink of their own.
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace velmora {

void print_line(std::string_view line);
// A block of lines, each ended by "\n", written whole (see PrintedBlock); a sink receives the
// lines one by one.
void print_block(std::string_view lines);

// Lines printed as one block while it lives: it holds the print lock from construction to
// destruction, so no other thread's line lands inside it. The lines pass through a buffer of a
// few tens of KB, written at line ends, so a block of every row of a large file never exists
// whole in memory. Lines the same thread prints between the block's lines go out in their place.
// Take it after any file lock is released: a thread that prints while holding a file lock
// would otherwise wait for it.
//
//   PrintedBlock block;
//   for (...) { append_list_form(block.line(), row); block.end_line(); }
class PrintedBlock {
public:
    PrintedBlock();
    ~PrintedBlock();
    PrintedBlock(const PrintedBlock&) = delete;
    PrintedBlock& operator=(const PrintedBlock&) = delete;

    // The text of the line being written, to append to; end_line() ends it.
    std::string& line();
    void end_line();
    void add_line(std::string_view text);
    // Lines each ended by "\n" (an unended last line is ended).
    void add_lines(std::string_view lines);

private:
    std::unique_lock<std::recursive_mutex> lock_;
};

using LineSink = std::function<void(const std::string&)>;
// Replaces where lines go (an empty sink restores standard output); returns the previous sink.
LineSink set_line_sink(LineSink sink);

}  // namespace velmora
