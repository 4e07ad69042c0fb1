/*
 * Parses config.ini text into ordered sections of key and value pairs, answers typed look-ups on
 * them and writes them back. Reading checks the file's status first, then parse splits the text
 * into lines and fills the sections through section_for_write, the helper that set uses too. Keys
 * are put in lower case both when stored and when looked up, which makes them independent of case,
 * while section names are compared byte for byte. get_bool and get_int build on get, so an absent
 * entry and a malformed value both reach the caller as ConfigError, whereas trouble with the file
 * itself is a FileError.
 */
#include "core/config/config_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/storage/file_error.h"
#include "core/storage/file_replace.h"

namespace velmora {
namespace {

std::string trim(std::string_view text) {
    // The parameter is unsigned char because std::isspace is undefined for negative values, which
    // bytes of UTF-8 text give where char is signed.
    auto is_space = [](unsigned char c) { return std::isspace(c) != 0; };
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && is_space(text[begin])) ++begin;
    while (end > begin && is_space(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    // Works byte by byte: in the default "C" locale only A to Z change, so UTF-8 sequences in a
    // key stay whole.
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
        // Skips the second sign of a pair: "50%%" gives "50%", "%%%" gives "%%", and a single "%"
        // at the end stays.
        if (value[i] == '%' && i + 1 < value.size() && value[i + 1] == '%') ++i;
    }
    return out;
}

// The inverse of unescape_percent. Every sign is doubled, even in a value that already holds a
// pair: "a%%b" is written "a%%%%b" and reads back as "a%%b".
std::string escape_percent(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        out += c;
        if (c == '%') out += '%';
    }
    return out;
}

[[noreturn]] void unreadable(const std::filesystem::path& file, const std::string& why) {
    throw FileError("config.ini kann nicht gelesen werden (" + file.string() + "): " + why + ".");
}

std::string missing_file(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::path where = std::filesystem::absolute(file, ec);
    std::string message = "config.ini wurde nicht gefunden (" + (ec ? file : where).string() + ")";
    // IniFile::read comes here after status(), which follows links, found nothing. A link at this
    // path is therefore one without a target, and the message names that target.
    if (std::filesystem::is_symlink(file, ec)) {
        const std::filesystem::path target = std::filesystem::read_symlink(file, ec);
        if (!ec) message += ": die Verknüpfung zeigt auf " + target.string() + ", doch dort liegt keine Datei";
    }
    return message + ".";
}

// Length of the line-splitting character at `i` of `text` (the ones str.splitlines splits at),
// or 0.
std::size_t line_splitter_at(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || c == '\r' || c == 0x0b || c == 0x0c || (c >= 0x1c && c <= 0x1e)) return 1;
    // substr stops at the end of the text, so a sequence cut short there compares unequal and
    // nothing behind the text is read.
    const std::string_view rest = text.substr(i);
    if (rest.substr(0, 2) == "\xC2\x85") return 2;                                           // U+0085
    if (rest.substr(0, 3) == "\xE2\x80\xA8" || rest.substr(0, 3) == "\xE2\x80\xA9") return 3;  // U+2028/9
    return 0;
}

}  // namespace

std::string single_line(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size();) {
        const std::size_t splitter = line_splitter_at(value, i);
        if (splitter == 0) {
            out += value[i++];
            continue;
        }
        // CR LF is one line break, so one blank.
        const bool crlf = value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n';
        // Moves on by the whole width of the splitter, so no continuation bytes of U+2028 are left
        // behind. "A\r\nB" becomes "A B", but LF followed by CR counts as two breaks and gives two
        // blanks.
        i += crlf ? 2 : splitter;
        out += ' ';
    }
    return out;
}

IniFile IniFile::read(const std::filesystem::path& file) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    // Tested before `ec`, because a missing file may set `ec` as well and has to read as empty
    // instead of throwing.
    if (status.type() == std::filesystem::file_type::not_found) {
        IniFile ini;
        // Kept for require_section, which can then name the absent file. An IniFile from parse
        // leaves this empty.
        ini.missing_file_ = missing_file(file);
        return ini;
    }
    if (ec) unreadable(file, ec.value() == EACCES ? "keine Berechtigung für den Ordner" : ec.message());
    // Opening a folder as a stream can succeed on POSIX systems; without this test it could pass
    // for an empty file.
    if (status.type() == std::filesystem::file_type::directory) unreadable(file, "es ist ein Ordner");
    std::ifstream in(file, std::ios::binary);
    if (!in) unreadable(file, errno == EACCES ? "keine Leseberechtigung" : std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str());
}

IniFile IniFile::parse(std::string_view text) {
    // Has to go before the lines are split: with the mark in front, a "[" on the first line would
    // not be its first character and the section would be lost.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    IniFile ini;
    // Points into sections_, whose elements may move when a section is added. It is set anew from
    // every section_for_write call below, so it does not outlive such a move.
    Section* current = nullptr;
    size_t pos = 0;
    // A last line without a line end is taken too: `end` becomes the text size and `pos` then
    // passes it, which ends the loop.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        // trim also removes the CR that a CR LF line end leaves here.
        std::string line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line.front() == '[') {
            size_t close = line.find(']');
            if (close != std::string::npos) {
                // The name is kept untrimmed and the rest of the line is ignored: "[ API ] x"
                // opens the section " API ". A name seen before continues its earlier section. A
                // line without "]" falls through and is tried as a key line.
                current = &ini.section_for_write(line.substr(1, close - 1));
                continue;
            }
        }
        size_t sep = line.find_first_of("=:");
        if (current == nullptr || sep == std::string::npos) continue;  // nothing to attach it to
        std::string key = lower_ascii(trim(std::string_view(line).substr(0, sep)));
        std::string value = unescape_percent(trim(std::string_view(line).substr(sep + 1)));
        auto it = std::find_if(current->entries.begin(), current->entries.end(),
                               [&](const auto& e) { return e.first == key; });
        // For a repeated key the last value wins, at the position of the first.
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
        out += "[" + single_line(section.name) + "]\n";
        for (const auto& [key, value] : section.entries) {
            // The value "50%\n[API]" is written as "50%% [API]": it stays on one line and reads
            // back as "50% [API]".
            out += single_line(key) + " = " + escape_percent(single_line(value)) + "\n";
        }
        out += "\n";
    }
    return out;
}

void IniFile::write(const std::filesystem::path& file) const { write_shared_file(file, serialize()); }

const IniFile::Section* IniFile::find_section(const std::string& name) const {
    for (const auto& section : sections_)
        if (section.name == name) return &section;
    return nullptr;
}

// The reference holds until another section is added, since push_back may move the elements.
IniFile::Section& IniFile::section_for_write(const std::string& name) {
    for (auto& section : sections_)
        if (section.name == name) return section;
    sections_.push_back(Section{name, {}});
    return sections_.back();
}

bool IniFile::has_section(const std::string& section) const { return find_section(section) != nullptr; }

void IniFile::require_section(const std::string& section) const {
    if (has_section(section)) return;
    // Reached only when the section is absent, so a section that set has added to a configuration
    // from a missing file is found normally.
    if (!missing_file_.empty()) throw ConfigError(missing_file_);
    throw ConfigError("config.ini: Abschnitt [" + section + "] fehlt.");
}

// Does not tell a missing section from a missing key; callers that need the difference call
// require_section first, as get does. A key with nothing after the separator gives an empty
// string, not nullopt.
std::optional<std::string> IniFile::find(const std::string& section, const std::string& key) const {
    const Section* s = find_section(section);
    if (s == nullptr) return std::nullopt;
    const std::string wanted = lower_ascii(key);
    for (const auto& [k, v] : s->entries)
        if (k == wanted) return v;
    return std::nullopt;
}

std::string IniFile::get(const std::string& section, const std::string& key) const {
    require_section(section);
    auto value = find(section, key);
    if (!value) throw ConfigError("config.ini: Schlüssel '" + key + "' fehlt im Abschnitt [" + section + "].");
    return *value;
}

bool IniFile::get_bool(const std::string& section, const std::string& key) const {
    // Outside the try block, so the messages for a missing section or key pass through unchanged
    // and only the parse error is reworded.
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

long long IniFile::get_int(const std::string& section, const std::string& key, long long min,
                           long long max) const {
    const long long value = get_int(section, key);
    if (value < min || value > max) {
        // Fetches the text again to quote it as it stands in the file, for example "+007" and not
        // 7. Both bounds are allowed values.
        throw ConfigError("config.ini: [" + section + "] " + key + " = '" + get(section, key) +
                          "' ist keine ganze Zahl von " + std::to_string(min) + " bis " + std::to_string(max) + ".");
    }
    return value;
}

// Stores the value as given. Line breaks and "%" are dealt with in serialize, so find returns the
// raw text until the file has been written and read again.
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


// Does not trim: " true" throws. Values that come from parse have been trimmed already.
bool parse_truth_value(std::string_view text) {
    const std::string value = lower_ascii(text);
    if (value == "1" || value == "yes" || value == "true" || value == "on") return true;
    if (value == "0" || value == "no" || value == "false" || value == "off") return false;
    throw ConfigError("'" + std::string(text) + "' ist kein Wahrheitswert.");
}

long long parse_whole_number(std::string_view text) {
    std::string value = trim(text);
    // One sign may lead, and at least one digit must follow, so "" and "-" are refused. The digit
    // test is needed because std::stoll alone would take "12abc" as 12.
    size_t digits_from = (!value.empty() && (value[0] == '-' || value[0] == '+')) ? 1 : 0;
    if (value.size() == digits_from ||
        !std::all_of(value.begin() + static_cast<long>(digits_from), value.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; })) {
        throw ConfigError("'" + std::string(text) + "' ist keine ganze Zahl.");
    }
    // Only the size can still fail here: a row of digits beyond the range of long long becomes a
    // ConfigError too.
    try {
        return std::stoll(value);
    } catch (const std::out_of_range&) {
        throw ConfigError("'" + std::string(text) + "' ist als Zahl zu groß.");
    }
}

// When reading or `change` throws, the write is not reached and the file stays as it was.
void update_config(const std::filesystem::path& file, const std::function<void(IniFile&)>& change) {
    IniFile ini = IniFile::read(file);
    change(ini);
    ini.write(file);
}

}  // namespace velmora
