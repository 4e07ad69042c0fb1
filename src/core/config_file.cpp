/*
 * Holds config.ini as ordered sections of key and value pairs, with typed look-ups and a rewrite
 * of the whole file. parse and set both create sections through section_for_write and store keys
 * in lower case, which find relies on when it lowers the wanted key. get turns an absent section
 * or key into a ConfigError, and get_bool and get_int add the section, key and value to the
 * message when the text has the wrong form. update_config ties these together as read, change,
 * write.
 */
#include "core/config_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/file_lock.h"

namespace velmora {
namespace {

std::string trim(std::string_view text) {
    // Taking unsigned char keeps std::isspace defined for bytes above 0x7F, which are negative
    // where char is signed.
    auto is_space = [](unsigned char c) { return std::isspace(c) != 0; };
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && is_space(text[begin])) ++begin;
    while (end > begin && is_space(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    // Goes by single bytes, so under the default "C" locale letters outside A to Z, such as
    // umlauts, keep their case.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// "%%" stands for one "%"; any other "%" stands for itself.
std::string unescape_percent(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        out += value[i];
        // Steps over the partner of a pair, so "100%%" gives "100%" while "5% x" stays as it is.
        if (value[i] == '%' && i + 1 < value.size() && value[i + 1] == '%') ++i;
    }
    return out;
}

// Undone by unescape_percent: "100%" becomes "100%%" and reads back as "100%".
std::string escape_percent(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        out += c;
        if (c == '%') out += '%';
    }
    return out;
}

}  // namespace

IniFile IniFile::read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return IniFile{};
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str());
}

IniFile IniFile::parse(std::string_view text) {
    IniFile ini;
    // Null until the first section header, so key lines before it are dropped. It is renewed at
    // every header, because adding a section may move the elements it points to.
    Section* current = nullptr;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        // The last line may lack a line end; it then runs to the end of the text, and `pos` passes
        // the size and stops the loop.
        if (end == std::string_view::npos) end = text.size();
        std::string line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line.front() == '[') {
            size_t close = line.find(']');
            if (close != std::string::npos) {
                // Takes what stands between "[" and the first "]", blanks included. A repeated
                // header returns the existing section, so its keys are merged into that one.
                current = &ini.section_for_write(line.substr(1, close - 1));
                continue;
            }
        }
        // Splits at whichever separator comes first: "http: a=b" gives the key "http" and the
        // value "a=b".
        size_t sep = line.find_first_of("=:");
        if (current == nullptr || sep == std::string::npos) continue;  // nothing to attach it to
        std::string key = lower_ascii(trim(std::string_view(line).substr(0, sep)));
        std::string value = unescape_percent(trim(std::string_view(line).substr(sep + 1)));
        auto it = std::find_if(current->entries.begin(), current->entries.end(),
                               [&](const auto& e) { return e.first == key; });
        // A later duplicate replaces the value but keeps the earlier place, which is also the
        // order serialize writes.
        if (it != current->entries.end()) {
            it->second = value;
        } else {
            current->entries.emplace_back(key, value);
        }
    }
    return ini;
}

std::string IniFile::serialize() const {
    std::string out;
    for (const auto& section : sections_) {
        out += "[" + section.name + "]\n";
        for (const auto& [key, value] : section.entries) out += key + " = " + escape_percent(value) + "\n";
        out += "\n";
    }
    return out;
}

void IniFile::write(const std::filesystem::path& file) const {
    // Built before the file is opened, because opening with trunc empties it.
    const std::string content = serialize();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        throw FileError("config.ini kann nicht geschrieben werden (" + file.string() +
                        "): " + std::strerror(errno));
    }
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // write may only fill the stream's buffer. The flush brings an error such as a full disk to
    // light before the check below; the destructor would report nothing.
    out.flush();
    if (!out) throw FileError("config.ini konnte nicht vollständig geschrieben werden (" + file.string() + ")");
}

// The pointer is good only until a section is added. Names are compared exactly, so "api" does not
// find [API].
const IniFile::Section* IniFile::find_section(const std::string& name) const {
    for (const auto& section : sections_)
        if (section.name == name) return &section;
    return nullptr;
}

// Appends an unknown section at the end, which keeps the order of the existing ones in the written
// file.
IniFile::Section& IniFile::section_for_write(const std::string& name) {
    for (auto& section : sections_)
        if (section.name == name) return section;
    sections_.push_back(Section{name, {}});
    return sections_.back();
}

bool IniFile::has_section(const std::string& section) const { return find_section(section) != nullptr; }

// Never throws for an absent entry: a missing section and a missing key both give nullopt, and an
// empty value gives an empty string.
std::optional<std::string> IniFile::find(const std::string& section, const std::string& key) const {
    const Section* s = find_section(section);
    if (s == nullptr) return std::nullopt;
    const std::string wanted = lower_ascii(key);
    for (const auto& [k, v] : s->entries)
        if (k == wanted) return v;
    return std::nullopt;
}

std::string IniFile::get(const std::string& section, const std::string& key) const {
    // Asked first because find alone cannot tell which of the two is missing.
    if (!has_section(section)) throw ConfigError("config.ini: Abschnitt [" + section + "] fehlt.");
    auto value = find(section, key);
    if (!value) throw ConfigError("config.ini: Schlüssel '" + key + "' fehlt im Abschnitt [" + section + "].");
    return *value;
}

bool IniFile::get_bool(const std::string& section, const std::string& key) const {
    // Kept out of the try block so that get's own messages for absent entries are not replaced by
    // the one for a wrong value.
    const std::string value = get(section, key);
    try {
        return parse_truth_value(value);
    } catch (const ConfigError&) {
        throw ConfigError("config.ini: [" + section + "] " + key + " = '" + value +
                          "' ist kein Wahrheitswert (erlaubt: True/False, yes/no, on/off, 1/0).");
    }
}

long long IniFile::get_int(const std::string& section, const std::string& key) const {
    const std::string value = get(section, key);
    try {
        return parse_whole_number(value);
    } catch (const ConfigError&) {
        throw ConfigError("config.ini: [" + section + "] " + key + " = '" + value + "' ist keine ganze Zahl.");
    }
}

// An existing key keeps its place and only its value changes; a new one goes last in its section,
// in lower case whatever the caller passed.
void IniFile::set(const std::string& section, const std::string& key, const std::string& value) {
    Section& s = section_for_write(section);
    const std::string wanted = lower_ascii(key);
    for (auto& [k, v] : s.entries) {
        if (k == wanted) {
            v = value;
            return;
        }
    }
    s.entries.emplace_back(wanted, value);
}

// Lets a section exist without keys: it is written as its header and a blank line. One that is
// already there stays unchanged.
void IniFile::ensure_section(const std::string& section) { section_for_write(section); }

// The whole text has to match, so surrounding blanks or a number such as "2" throw.
bool parse_truth_value(std::string_view text) {
    const std::string value = lower_ascii(text);
    if (value == "1" || value == "yes" || value == "true" || value == "on") return true;
    if (value == "0" || value == "no" || value == "false" || value == "off") return false;
    throw ConfigError("'" + std::string(text) + "' ist kein Wahrheitswert.");
}

long long parse_whole_number(std::string_view text) {
    std::string value = trim(text);
    // Skips one leading sign for the digit test: " -12 " gives -12, while "+", "--1" and "1.5" are
    // refused.
    size_t digits_from = (!value.empty() && (value[0] == '-' || value[0] == '+')) ? 1 : 0;
    if (value.size() == digits_from ||
        !std::all_of(value.begin() + static_cast<long>(digits_from), value.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; })) {
        throw ConfigError("'" + std::string(text) + "' ist keine ganze Zahl.");
    }
    // The text is known to be a sign and digits by now, so std::stoll can fail only by range,
    // which is reported as ConfigError as well.
    try {
        return std::stoll(value);
    } catch (const std::out_of_range&) {
        throw ConfigError("'" + std::string(text) + "' ist als Zahl zu groß.");
    }
}

// `change` works on the configuration in memory; if it throws, the file has not been opened for
// writing.
void update_config(const std::filesystem::path& file, const std::function<void(IniFile&)>& change) {
    IniFile ini = IniFile::read(file);
    change(ini);
    ini.write(file);
}

}  // namespace velmora
