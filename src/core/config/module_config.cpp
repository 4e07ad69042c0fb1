/*
 * Fills each module's struct from a config.ini read once per call, so the values of one result
 * come from the same reading. The helpers take the IniFile already read and use get, which throws
 * for an absent entry; service, statistik and datensatz share read_service_values.
 */
#include "core/config/module_config.h"

namespace velmora {
namespace {
Proxies read_proxies(const IniFile& ini) { return Proxies{ini.get("PROXY", "http"), ini.get("PROXY", "https")}; }

service::Config read_service_values(const IniFile& ini) {
    service::Config config;
    config.url = ini.get("API", "url");
    config.proxies = read_proxies(ini);
    config.path_database = ini.get("DATABASE", "path_database");
    config.path_qrcodes = ini.get("DATABASE", "path_qrcodes");
    return config;
}
}  // namespace

main::Config main::read_config(const std::filesystem::path& file) {
    const IniFile ini = IniFile::read(file);
    Config config;
    config.url = ini.get("API", "url");
    config.proxies = read_proxies(ini);
    return config;
}

std::pair<std::string, std::string> maingpt::read_config(const std::filesystem::path& file) {
    const IniFile ini = IniFile::read(file);
    std::string path_database = ini.get("DATABASE", "path_database");
    return {path_database, ini.get("DATABASE", "path_qrcodes")};
}

service::Config service::read_config(const std::filesystem::path& file) {
    return read_service_values(IniFile::read(file));
}

statistik::Config statistik::read_config(const std::filesystem::path& file) { return service::read_config(file); }

datensatz::Config datensatz::read_config(const std::filesystem::path& file) {
    const IniFile ini = IniFile::read(file);
    Config config;
    // Assigns only the inherited part; the user's fields are filled below.
    static_cast<service::Config&>(config) = read_service_values(ini);
    // find gives no value for a missing section just as for a missing key, so without this check
    // an absent [USER] would pass as three empty fields.
    ini.require_section("USER");
    config.firstname = ini.find("USER", "firstname").value_or("");
    config.lastname = ini.find("USER", "lastname").value_or("");
    config.telephone = ini.find("USER", "telephone").value_or("");
    return config;
}

}  // namespace velmora
