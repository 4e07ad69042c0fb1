#pragma once
#include "core/config/config_file.h"

namespace velmora::gui {

// config.ini as read once at start-up; used for the [WINDOW] keys only (ResizableScreen and the
// window's normal size).
IniFile& startup_config();
void load_startup_config();

}  // namespace velmora::gui
