#pragma once
#include <QProxyStyle>

namespace velmora::gui {

// The teal ring (2 px, rounded) just inside `rect`, for what paints its own focus.
void draw_focus_ring(QPainter* painter, const QRectF& rect);

// Fusion with a focus ring that can be seen: a teal ring (2 px, rounded) wherever the style
// marks the focus (list rows, tick boxes), also around a tick box without a caption.
class FocusRingStyle : public QProxyStyle {
    Q_OBJECT
public:
    FocusRingStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace velmora::gui
