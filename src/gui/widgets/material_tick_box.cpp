/*
 * Paints the tick box from proportions of its side, then adds the shared focus ring outside it.
 * The box is expected to be square, because its width alone sets the stroke, the corners and the
 * check.
 */
#include "gui/widgets/material_tick_box.h"

#include <QPainter>
#include <QPainterPath>

#include "gui/widgets/focus_ring_style.h"
#include "gui/widgets/theme.h"

namespace velmora::gui {

void paint_material_tick_box(QPainter* painter, const QRect& box, bool ticked, bool focused) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor teal(kPrimaryColour);
    // The proportions of the Material icon: corners 1/9 and strokes 1/9 of the side.
    const qreal side = box.width();
    // An 18 px box gets a 2 px stroke and 2 px corners.
    const qreal stroke = side / 9.0;
    const qreal radius = side / 9.0;
    const QRectF square(box);
    if (ticked) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(teal);
        painter->drawRoundedRect(square, radius, radius);
        QPainterPath check;
        // Both arms run at 45 degrees: 0.19 of the side right and down, then 0.40 right and up. At
        // 18 px the points are about (3.8, 9), (7.2, 12.4) and (14.4, 5.2).
        check.moveTo(square.left() + 0.21 * side, square.top() + 0.50 * side);
        check.lineTo(square.left() + 0.40 * side, square.top() + 0.69 * side);
        check.lineTo(square.left() + 0.80 * side, square.top() + 0.29 * side);
        painter->setPen(QPen(Qt::white, stroke, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(check);
    } else {
        // The outline lies inside the square, so both states cover the same pixels.
        painter->setPen(QPen(teal, stroke));
        painter->setBrush(Qt::white);
        // Half the stroke falls outside the path. At 18 px the inset is 1, and the path radius
        // drops from 2 to 1 so that the outer corner still has radius 2.
        const qreal inset = stroke / 2;
        painter->drawRoundedRect(square.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    }
    painter->restore();
    if (focused) draw_focus_ring(painter, QRectF(box).adjusted(-3, -3, 3, 3));
}

}  // namespace velmora::gui
