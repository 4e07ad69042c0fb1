#pragma once
#include "gui/shell/resizable_screen.h"

namespace velmora::gui {

class Sidebar;

// The statistics screen; for now the sidebar and an empty page.
class StatistikScreen : public ResizableScreen {
    Q_OBJECT
public:
    explicit StatistikScreen(QWidget* parent = nullptr);
};

}  // namespace velmora::gui
