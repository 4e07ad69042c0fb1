#pragma once
// Parsing the server's answers. nlohmann-json parses any nesting, but everything that walks a
// value afterwards (printing it, comparing, copying) recurses once per level, so an answer of
// a few hundred thousand brackets would overflow the stack. No real answer nests deeper than a
// handful of levels: one deeper than kMaxJsonDepth counts as no JSON at all.
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmora::json_answer {

inline constexpr int kMaxJsonDepth = 64;

// The deepest nesting of arrays and objects in `text`, counted outside strings, up to
// `limit` + 1 (the scan stops there).
int nesting_depth(std::string_view text, int limit = kMaxJsonDepth);

// The answer, or a discarded value (is_discarded()) when it is not JSON or nests too deep.
nlohmann::json parse(std::string_view body);
nlohmann::ordered_json parse_ordered(std::string_view body);

}  // namespace velmora::json_answer
