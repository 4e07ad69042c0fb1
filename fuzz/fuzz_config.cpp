// config.ini: reading any text, writing it back, and a value of any bytes written and read
// again. Properties: what is written holds one line per section header and per key and nothing
// else (no value can add a section or a key); a value reads back as written, less blanks at its
// ends and with its line-splitting characters as blanks; the other keys stay.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/config/config_file.h"
#include "fuzz_check.h"

using namespace velmora;

namespace {

std::string trimmed(std::string_view text) {
    auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && space(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && space(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return std::string(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // Any text as a file: written back, it is lines of the three kinds only.
    const std::string once = IniFile::parse(text).serialize();
    std::size_t headers = 0, blanks = 0;
    std::size_t begin = 0;
    while (begin < once.size()) {
        const std::size_t end = once.find('\n', begin);
        FUZZ_CHECK(end != std::string::npos);  // every line ends
        const std::string_view line(once.data() + begin, end - begin);
        FUZZ_CHECK(line.find('\r') == std::string_view::npos);
        if (line.empty()) {
            ++blanks;
        } else if (line.front() == '[' && line.back() == ']') {
            ++headers;
        } else {
            FUZZ_CHECK(line.find(" = ") != std::string_view::npos);
        }
        begin = end + 1;
    }
    FUZZ_CHECK(headers == blanks);

    // The same bytes as one value among others.
    IniFile ini = IniFile::parse("[API]\nurl = http://server\n\n[DATABASE]\npath_qrcodes = qrcodes.csv\n");
    ini.set("USER", "lastname", std::string(text));
    const std::string written = ini.serialize();
    const IniFile back = IniFile::parse(written);
    FUZZ_CHECK(back.get("USER", "lastname") == trimmed(single_line(text)));
    FUZZ_CHECK(back.get("DATABASE", "path_qrcodes") == "qrcodes.csv");
    FUZZ_CHECK(back.get("API", "url") == "http://server");
    FUZZ_CHECK(std::count(written.begin(), written.end(), '\n') == 9);
    return 0;
}
