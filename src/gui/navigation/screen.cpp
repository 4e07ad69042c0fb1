#include "gui/navigation/screen.h"

#include <QEvent>
#include <QLayout>

namespace velmora::gui {

Screen::Screen(QWidget* parent) : QWidget(parent) {
    // The configured window size wins over what a screen's content would like to be; its
    // minimum size still holds.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

bool Screen::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Polish) update_minimum_size();
    return handled;
}

void Screen::set_minimum_floor(QSize floor) {
    minimum_floor_ = floor;
    update_minimum_size();
}

void Screen::update_minimum_size() {
    QSize minimum = minimum_floor_;
    if (layout() != nullptr) minimum = minimum.expandedTo(layout()->totalMinimumSize());
    if (minimum != minimumSize()) setMinimumSize(minimum);
}

}  // namespace velmora::gui
