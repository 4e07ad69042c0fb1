#pragma once
#include "gui/navigation/screen.h"

namespace velmora::gui {

// Screen base that applies [WINDOW] width x height once per run, on the first entry while the
// start-up copy of config.ini says size_set is false, and then stores size_set = True.
class ResizableScreen : public Screen {
    Q_OBJECT
public:
    using Screen::Screen;
    void on_enter() override;
};

}  // namespace velmora::gui
