#pragma once
#include <optional>

#include <QPointF>
#include <QSizeF>

namespace velmora::gui {

// Tells the second press of a double click from a single press, whatever the desktop's own
// double-click setting: two presses of the same button at most 250 ms apart, the second within
// 2 % of the window's size of the first (the distance measured in window widths and heights).
// A pair is used up: a third press starts a new one.
class DoubleTap {
public:
    static constexpr unsigned long kMaxIntervalMs = 250;
    static constexpr double kMaxDistance = 0.02;

    // True when this press completes a double click. `timestamp_ms` is the event's time stamp,
    // `window_pos` the press in window coordinates.
    bool press(unsigned long timestamp_ms, QPointF window_pos, int button, QSizeF window_size);
    void reset() { last_.reset(); }

private:
    struct Press {
        unsigned long timestamp_ms;
        QPointF pos;
        int button;
    };
    std::optional<Press> last_;
};

}  // namespace velmora::gui
