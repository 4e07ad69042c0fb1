/*
 * Replaces Fusion's focus marking with a ring from draw_focus_ring, which custom-painted widgets
 * can also call directly. The style handles a check box at its indicator and other focus frames at
 * the rectangle Qt passes in.
 */
#include "gui/widgets/focus_ring_style.h"

#include <QCheckBox>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include "gui/widgets/theme.h"

namespace velmora::gui {

void draw_focus_ring(QPainter* painter, const QRectF& rect) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor(kPrimaryColour), 2));
    painter->setBrush(Qt::NoBrush);
    // The pen is centred on the path, so moving the path in by 1 px keeps the whole 2 px stroke
    // inside rect.
    painter->drawRoundedRect(rect.adjusted(1, 1, -1, -1), 4, 4);
    painter->restore();
}

FocusRingStyle::FocusRingStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

void FocusRingStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                   QPainter* painter, const QWidget* widget) const {
    if (element == PE_FrameFocusRect) {
        // A tick box gets its ring around the box below, not around its caption.
        if (qobject_cast<const QCheckBox*>(widget) == nullptr) {
            draw_focus_ring(painter, option->rect);
        }
        // Returning here for check boxes too keeps Fusion's own focus frame from being drawn.
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element == PE_IndicatorCheckBox && (option->state & State_HasFocus) != 0) {
        // Growing by 3 px puts the stroke 1 to 3 px outside the indicator, leaving a 1 px gap.
        draw_focus_ring(painter, QRectF(option->rect).adjusted(-3, -3, 3, 3));
    }
}

}  // namespace velmora::gui
