#include "core/server/url_segment.h"

namespace velmora {
namespace {

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

void append_encoded(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 0x0F];
}

}  // namespace

std::string path_segment(std::string_view text) {
    std::string out;
    if (text == "." || text == "..") {
        for (const char c : text) append_encoded(out, static_cast<unsigned char>(c));
        return out;
    }
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (unreserved(byte)) out += c;
        else append_encoded(out, byte);
    }
    return out;
}

}  // namespace velmora
