/*
 * Moves the settings listed in kKeys between an IniFile and a plain array, where a value's index
 * is the index of its key in that table.
 */
#include "core/config/connection_settings.h"

#include <fstream>
#include <system_error>

#include "core/storage/file_error.h"

namespace velmora::settings {

Values stored_values(const IniFile& config) {
    Values values;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        values[i] = config.find(kKeys[i].section, kKeys[i].key).value_or("");
    }
    return values;
}

void save(const std::filesystem::path& file, const Values& values) {
    // A file that is there but reads as empty would lose every other key.
    std::error_code ec;
    // A file that does not exist passes this test and reads as an empty configuration below, to
    // which the sections are then added.
    if (std::filesystem::exists(file, ec) && !std::ifstream(file, std::ios::binary)) {
        throw FileError(file.filename().string() + " kann nicht gelesen werden (" + file.string() +
                        "); gespeichert wird nichts.");
    }
    IniFile config = IniFile::read(file);
    for (std::size_t i = 0; i < kKeys.size(); ++i) config.set(kKeys[i].section, kKeys[i].key, values[i]);
    config.write(file);
}

}  // namespace velmora::settings
