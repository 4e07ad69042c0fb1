#pragma once
// The proxy of each scheme; an empty value means a direct connection.
#include <string>

namespace velmora {

struct Proxies {
    std::string http;
    std::string https;
};

}  // namespace velmora
