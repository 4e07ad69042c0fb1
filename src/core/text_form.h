#pragma once
// The text form of values in printed lines: texts in single quotes, lists in brackets,
// mappings in braces ("['UUID', 'Anrede']", "{'UUID': '...', 'Anrede': 'Herr'}").
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace velmora {

std::string quoted(const std::string& text);
std::string list_form(const std::vector<std::string>& items);
std::string mapping_form(const std::vector<std::pair<std::string, std::string>>& entries);
// JSON values: objects as mappings, arrays as lists, true/false as True/False, null as None.
std::string json_form(const nlohmann::json& value);

}  // namespace velmora
