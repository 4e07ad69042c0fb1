#pragma once
// The five connection and storage settings of config.ini that the settings dialog shows and
// stores: [API] url, [PROXY] http and https, [DATABASE] path_database and path_qrcodes.
#include <array>
#include <filesystem>
#include <string>

#include "core/config/config_file.h"

namespace velmora::settings {

struct Key {
    const char* section;
    const char* key;
};

// In the order in which the dialog shows them and saving sets them.
inline constexpr std::array<Key, 5> kKeys = {{{"API", "url"},
                                              {"PROXY", "http"},
                                              {"PROXY", "https"},
                                              {"DATABASE", "path_database"},
                                              {"DATABASE", "path_qrcodes"}}};

using Values = std::array<std::string, kKeys.size()>;

// The stored values; a key the file does not hold gives the empty text.
Values stored_values(const IniFile& config);

// Reads `file` anew, sets the five keys to `values` as given (nothing trimmed; a missing section
// is created at the end), keeps every other section and key as the file holds it now, and
// writes the file as every writer of config.ini does (IniFile::write). Throws FileError; the file
// then keeps its former content.
void save(const std::filesystem::path& file, const Values& values);

}  // namespace velmora::settings
