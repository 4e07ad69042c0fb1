#pragma once
// Diagnostic lines on standard output, one per call, flushed at once. Both threads print, so
// lines are written whole under a mutex. Tests may redirect them to a sink of their own.
#include <functional>
#include <string>
#include <string_view>

namespace velmora {

void print_line(std::string_view line);
// A block of lines, each ended by "\n", in one write flushed once at its end; a sink still
// receives the lines one by one.
void print_block(std::string_view lines);

using LineSink = std::function<void(const std::string&)>;
// Replaces where lines go (an empty sink restores standard output); returns the previous sink.
LineSink set_line_sink(LineSink sink);

}  // namespace velmora
