#pragma once
#include <QSize>

namespace velmora::gui {

// The size the main window takes when it leaves the maximised state: [WINDOW] width x height of
// the start-up copy of config.ini when both are whole numbers from 1 to 100,000, else 1280 x 800.
QSize normal_window_size();

inline constexpr QSize kDefaultWindowSize{1280, 800};

}  // namespace velmora::gui
