#pragma once
// A text as one segment of a URL path, so that whatever a cell holds stays inside that segment.
#include <string>
#include <string_view>

namespace velmora {

// Letters, digits and "-._~" as they are, every other byte as %XX (upper-case hex); "." and ".."
// are encoded whole, as clients and servers would otherwise take them as steps up the path.
// A UUID comes back unchanged.
std::string path_segment(std::string_view text);

}  // namespace velmora
