/*
 * Parses JSON only after a linear scan has shown that its nesting stays within kMaxJsonDepth. Text
 * nested too deeply and malformed text both come back as a discarded value instead of an
 * exception, so callers have one failure to test for. The scan builds no values.
 */
#include "core/text/json_answer.h"

namespace velmora::json_answer {

int nesting_depth(std::string_view text, int limit) {
    int depth = 0;
    int deepest = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Brackets inside strings do not count: {"a":"[["} has depth 1.
        if (in_string) {
            if (c == '\\') {
                ++i;  // the escaped character cannot end the string
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) {
                deepest = depth;
                // The answer is settled once the limit is passed: with limit 2, "[[[[" stops at
                // the third bracket and returns 3.
                if (deepest > limit) break;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

nlohmann::json parse(std::string_view body) {
    if (nesting_depth(body) > kMaxJsonDepth) return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(body, nullptr, false);
}

nlohmann::ordered_json parse_ordered(std::string_view body) {
    if (nesting_depth(body) > kMaxJsonDepth) {
        return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    }
    return nlohmann::ordered_json::parse(body, nullptr, false);
}

}  // namespace velmora::json_answer
