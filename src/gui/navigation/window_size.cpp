#include "gui/navigation/window_size.h"

#include "gui/navigation/startup_config.h"

namespace velmora::gui {

QSize normal_window_size() {
    try {
        const IniFile& config = startup_config();
        const long long width = config.get_int("WINDOW", "width");
        const long long height = config.get_int("WINDOW", "height");
        constexpr long long kMax = 100000;
        if (width >= 1 && width <= kMax && height >= 1 && height <= kMax) {
            return {static_cast<int>(width), static_cast<int>(height)};
        }
    } catch (const ConfigError&) {
        // Missing or not a number: the default.
    }
    return kDefaultWindowSize;
}

}  // namespace velmora::gui
