#pragma once
// A code found used by the server: the time stamp and status its answer gave.
#include <string>
#include <unordered_map>

namespace velmora::qr_codes {

// The status of a code that has not been used.
inline constexpr const char* kValidStatus = "g\u00fcltig";

struct UsedState {
    std::string use_date;  // the server's updatedAt
    std::string status;    // the server's Status, as received
};
using UsedStates = std::unordered_map<std::string, UsedState>;  // by code UUID

}  // namespace velmora::qr_codes
