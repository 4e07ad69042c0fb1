/*
 * Draws an SVG icon in a single colour and builds a pill-shaped button around it; the constructor
 * gets its white icon from the same tinting function that is open to other callers.
 */
#include "gui/widgets/round_icon_button.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace velmora::gui {

QIcon tinted_icon(const QString& icon_name, const QColor& colour, int size) {
    const QIcon source(QStringLiteral("res/icons/") + icon_name + QStringLiteral(".svg"));
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap = source.pixmap(QSize(size, size), ratio);
        // Without a readable icon file there is no pixmap to paint on; the icon returned is then
        // empty.
        if (pixmap.isNull()) continue;
        QPainter painter(&pixmap);
        // SourceIn keeps the transparency of the drawn shape and takes the colour from the fill,
        // so the colours inside the SVG do not matter.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRect(QPoint(0, 0), pixmap.size()), colour);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

RoundIconButton::RoundIconButton(const QString& icon_name, const QString& text, QWidget* parent)
    : QPushButton(text, parent), icon_name_(icon_name) {
    setIcon(tinted_icon(icon_name, Qt::white));
    setIconSize(QSize(20, 20));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral(
        "QPushButton { background: #009688; color: white; border: none; border-radius: 20px;"
        "  padding: 0 20px 0 14px; font-weight: bold; }"
        "QPushButton:hover { background: #00a396; }"
        "QPushButton:pressed { background: #00796b; }"
        "QPushButton:focus { border: 2px solid #004d40; }"));
}

}  // namespace velmora::gui
