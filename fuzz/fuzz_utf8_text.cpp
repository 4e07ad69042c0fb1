// The UTF-8 decoder and the printed text forms. Properties: the fast validity scan finds the
// same first bad byte as decoding sequence by sequence; text that is UTF-8 prints as UTF-8,
// inside its quotes; a value made single-line holds no line-splitting character.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/config/config_file.h"
#include "core/text/text_form.h"
#include "core/text/utf8.h"
#include "fuzz_check.h"

using namespace velmora;

namespace {

std::size_t first_invalid_slowly(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const std::size_t len = utf8::decode(s, i, cp);
        if (len == 0) return i;
        std::string again;
        utf8::append(again, cp);
        FUZZ_CHECK(again == s.substr(i, len));  // decode and append are each other's inverse
        i += len;
    }
    return std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t bad = utf8::first_invalid(text);
    FUZZ_CHECK(bad == first_invalid_slowly(text));

    const std::string printed = quoted(text);
    FUZZ_CHECK(printed.size() >= 2);
    FUZZ_CHECK(printed.front() == printed.back());
    if (bad == std::string_view::npos) FUZZ_CHECK(utf8::first_invalid(printed) == std::string_view::npos);
    const std::size_t half = text.size() / 2;
    list_form({text.substr(0, half), text.substr(half)});
    mapping_form({{text.substr(0, half), text.substr(half)}});

    const std::string line = single_line(text);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        FUZZ_CHECK(c != '\n' && c != '\r' && c != 0x0b && c != 0x0c && !(c >= 0x1c && c <= 0x1e));
    }
    FUZZ_CHECK(line.find("\xC2\x85") == std::string::npos);
    FUZZ_CHECK(line.find("\xE2\x80\xA8") == std::string::npos);
    FUZZ_CHECK(line.find("\xE2\x80\xA9") == std::string::npos);
    return 0;
}
