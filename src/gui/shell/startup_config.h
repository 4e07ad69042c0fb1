#pragma once
#include "core/config_file.h"

namespace velmora::gui {

// config.ini as read once at start-up; only ResizableScreen uses it, for the [WINDOW] keys.
IniFile& startup_config();
void load_startup_config();

}  // namespace velmora::gui
