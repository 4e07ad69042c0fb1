#pragma once
#include <string>

namespace velmora {
// A random version-4 UUID: 36 characters, lower case, with hyphens.
std::string new_uuid();
}  // namespace velmora
