#include "gui/widgets/dialog_scrim.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

namespace velmora::gui {

DialogScrim::DialogScrim(QWidget* host, QWidget* card) : QWidget(host), card_(card) {
    setObjectName("dialog_scrim");
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoMousePropagation);
}

void DialogScrim::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 82));
    if (!card_ || !card_->isVisible()) return;
    // A soft shadow below the card: rings of falling darkness, a little lower than the card.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF card = QRectF(card_->geometry()).translated(0, 4);
    for (int ring = 12; ring >= 1; --ring) {
        painter.setBrush(QColor(0, 0, 0, 7));
        painter.drawRoundedRect(card.adjusted(-ring, -ring, ring, ring), 12 + ring, 12 + ring);
    }
}

void DialogScrim::mousePressEvent(QMouseEvent* event) { event->accept(); }
void DialogScrim::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void DialogScrim::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void DialogScrim::wheelEvent(QWheelEvent* event) { event->accept(); }

}  // namespace velmora::gui
