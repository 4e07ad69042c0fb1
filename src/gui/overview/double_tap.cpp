/*
 * Pairs button presses into double clicks by measuring each press against the last unpaired one.
 */
#include "gui/overview/double_tap.h"

#include <cmath>

namespace velmora::gui {

bool DoubleTap::press(unsigned long timestamp_ms, QPointF window_pos, int button, QSizeF window_size) {
    if (last_ && last_->button == button && timestamp_ms >= last_->timestamp_ms &&
        timestamp_ms - last_->timestamp_ms <= kMaxIntervalMs && window_size.width() > 0 &&
        window_size.height() > 0) {
        // In a window of 1000 by 500, moving 10 right and 5 down gives 0.01 each way, about 0.014
        // in all, which still counts.
        const double dx = (window_pos.x() - last_->pos.x()) / window_size.width();
        const double dy = (window_pos.y() - last_->pos.y()) / window_size.height();
        if (std::hypot(dx, dy) <= kMaxDistance) {
            last_.reset();
            return true;
        }
    }
    last_ = Press{timestamp_ms, window_pos, button};
    return false;
}

}  // namespace velmora::gui
