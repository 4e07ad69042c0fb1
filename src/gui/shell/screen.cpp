#include "gui/shell/screen.h"

namespace velmora::gui {

Screen::Screen(QWidget* parent) : QWidget(parent) {
    // The configured window size wins over what a screen's content would like to be.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

}  // namespace velmora::gui
