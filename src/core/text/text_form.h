#pragma once
// The text form of values in printed lines: texts in single quotes, lists in brackets,
// mappings in braces ("['UUID', 'Anrede']", "{'UUID': '...', 'Anrede': 'Herr'}").
//
// Quoting: single quotes, or double quotes when the text holds ' and no "; backslash, the
// quote used, tab, CR and LF are escaped, other control and invisible format characters are
// written as \xNN / \uNNNN; all other characters, umlauts included, stay as they are.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace velmora {

std::string quoted(const std::string& text);
// How far from its start `text` shows in single quotes as it is: no escape, no quote in it.
std::size_t plain_prefix(std::string_view text);
// Whether the two bytes at `at` are a letter from U+00C0 to U+05FF, which shows as it is.
bool is_two_byte_letter(std::string_view text, std::size_t at);
std::string list_form(const std::vector<std::string>& items);
// The same, appended to `out` (for blocks of many lines).
void append_list_form(std::string& out, const std::vector<std::string>& items);
std::string mapping_form(const std::vector<std::pair<std::string, std::string>>& entries);
void append_mapping_form(std::string& out, const std::vector<std::pair<std::string, std::string>>& entries);
// JSON values: objects as mappings, arrays as lists, true/false as True/False, null as None.
// nlohmann::json keeps object members sorted by name; parse into ordered_json to print the
// members in the order they arrived.
std::string json_form(const nlohmann::json& value);
std::string json_form(const nlohmann::ordered_json& value);

}  // namespace velmora
