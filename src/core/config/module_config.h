#pragma once
// The per-module readers of config.ini. Each reads the file anew at every call and returns its
// own fixed set of values; a missing section or key throws ConfigError.
#include <filesystem>
#include <string>
#include <utility>

#include "core/config/config_file.h"
#include "core/server/proxies.h"

namespace velmora {

namespace main {
struct Config {
    std::string url;
    Proxies proxies;
};
Config read_config(const std::filesystem::path& file);
}  // namespace main

namespace maingpt {
// (path_database, path_qrcodes)
std::pair<std::string, std::string> read_config(const std::filesystem::path& file);
}  // namespace maingpt

namespace service {
struct Config {
    std::string url;
    Proxies proxies;
    std::string path_database;
    std::string path_qrcodes;
};
Config read_config(const std::filesystem::path& file);
}  // namespace service

namespace statistik {
// The same four values as the refresh loop's; only path_qrcodes is used by the statistics.
using Config = service::Config;
Config read_config(const std::filesystem::path& file);
}  // namespace statistik

namespace datensatz {
// The refresh loop's four values, then the signed-in user's.
struct Config : service::Config {
    // Empty when [USER] lacks the key; the section itself must be there.
    std::string firstname;
    std::string lastname;
    std::string telephone;
};
Config read_config(const std::filesystem::path& file);
}  // namespace datensatz

}  // namespace velmora
