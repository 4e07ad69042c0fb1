#pragma once
// config.ini: read and written by the office's own rules (no library implements them).
// Reading: section names exact, key names without case, "=" or ":", comments ("#", ";") and
// blank lines skipped, "%%" stands for "%", a missing file reads as empty, a leading byte-order
// mark (Windows editors write one) is skipped.
// Writing: always a whole-file rewrite of a fresh read; order kept, new sections and keys
// last, "key = value" lines, a blank line after each section, "%" written as "%%". A line break
// cannot be read back inside a value, so CR, LF and every other character that splits lines are
// written as a blank: a value from a server or the clipboard cannot add sections or keys.
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

// A missing section or key, or a value of the wrong form; the message says which.
class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IniFile {
public:
    // A file that does not exist (or a link to none) reads as an empty configuration, whose
    // look-ups name the missing file. One that exists but cannot be read (a folder, no
    // permission) throws FileError naming the reason.
    static IniFile read(const std::filesystem::path& file);
    static IniFile parse(std::string_view text);

    std::string serialize() const;
    // Replaces the file whole through a temporary file beside it; in place where that would not
    // keep the file the same for its other users (write_shared_file). Throws FileError when it
    // cannot.
    void write(const std::filesystem::path& file) const;

    bool has_section(const std::string& section) const;
    // Throws ConfigError for a missing section; the message names a missing file instead.
    void require_section(const std::string& section) const;
    std::optional<std::string> find(const std::string& section, const std::string& key) const;
    // Throws ConfigError for a missing section or key.
    std::string get(const std::string& section, const std::string& key) const;
    bool get_bool(const std::string& section, const std::string& key) const;
    long long get_int(const std::string& section, const std::string& key) const;
    // A whole number outside min..max counts as no whole number either.
    long long get_int(const std::string& section, const std::string& key, long long min, long long max) const;
    // Creates the section (at the end) and the key (last in its section) when missing.
    void set(const std::string& section, const std::string& key, const std::string& value);

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;  // keys in lower case
    };
    const Section* find_section(const std::string& name) const;
    Section& section_for_write(const std::string& name);

    std::vector<Section> sections_;
    std::string missing_file_;  // why every look-up fails: the file read was not there
};

// "1", "yes", "true", "on" / "0", "no", "false", "off", without regard to case.
bool parse_truth_value(std::string_view text);
// Decimal whole number; anything else throws ConfigError.
long long parse_whole_number(std::string_view text);

// Re-reads `file`, lets `change` set its own keys, and rewrites the whole file.
void update_config(const std::filesystem::path& file, const std::function<void(IniFile&)>& change);

// The text a value is written as: every line-splitting character becomes a blank.
std::string single_line(std::string_view value);

inline const std::filesystem::path kConfigFile = "config.ini";

// [WINDOW] width and height are read from 1 to this.
inline constexpr long long kMaxWindowSide = 100000;

}  // namespace velmora
