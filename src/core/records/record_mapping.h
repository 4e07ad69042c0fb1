#pragma once
#include <string>
#include <utility>
#include <vector>

namespace velmora {

// Header name to text, in header order; empty when a record was not found.
using RecordMapping = std::vector<std::pair<std::string, std::string>>;

}  // namespace velmora
