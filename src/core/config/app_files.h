#pragma once
// The two files the program keeps beside itself: its settings and the token of the last sign-in.
// Operations that read them anew at each call take this; the GUI hands in where they are.
#include <filesystem>

#include "core/config/config_file.h"
#include "core/config/token_file.h"

namespace velmora {

struct AppFiles {
    std::filesystem::path config;  // config.ini
    std::filesystem::path token;   // token.txt
};

// Where the application keeps them: in its working directory.
inline AppFiles working_directory_files() { return {kConfigFile, kTokenFile}; }

}  // namespace velmora
