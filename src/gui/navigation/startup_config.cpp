#include "gui/navigation/startup_config.h"

namespace velmora::gui {

IniFile& startup_config() {
    static IniFile config;
    return config;
}

void load_startup_config() { startup_config() = IniFile::read(kConfigFile); }

}  // namespace velmora::gui
