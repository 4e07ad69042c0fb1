/*
 * Draws a menu as a rounded card with a shadow and reports a choice by signal. showEvent captures
 * the part of the main window under the menu, paintEvent puts shadow and card on that picture and
 * lets QMenu draw the entries on top. The mouse and key handlers bypass QMenu for a choice, so the
 * menu stays open until the receiver closes it.
 */
#include "gui/overview/row_menu.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace velmora::gui {
namespace {
constexpr int kCornerRadius = 4;
}

RowMenu::RowMenu(QWidget* parent) : QMenu(parent) {
    setObjectName("row_menu");
    // The card is at least 4 * 56 = 224 wide; with the side margins of 6 each the menu is 236.
    setMinimumWidth(4 * 56 + kShadowMargins.left() + kShadowMargins.right());
    setContentsMargins(kShadowMargins);
    setStyleSheet(QStringLiteral(
        "QMenu { background: transparent; border: none; padding: 4px 0px; }"
        "QMenu::item { min-height: 56px; padding: 0px 16px; color: #212121; background: transparent; }"
        "QMenu::item:selected { background: rgba(0, 0, 0, 20); }"
        "QMenu::item:pressed { background: rgba(0, 0, 0, 36); }"));
    edit_action_ = addAction(QStringLiteral("Bearbeiten"));
    // A trigger from code (not through the menu's own closing path).
    connect(edit_action_, &QAction::triggered, this, [this] { emit item_chosen(edit_action_->text()); });
}

void RowMenu::showEvent(QShowEvent* event) {
    QMenu::showEvent(event);
    // Drops the picture from the last showing; without a parent window it stays null and
    // paintEvent fills a plain background.
    backdrop_ = QPixmap();
    QWidget* host = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (host == nullptr) return;
    const QRect in_host(host->mapFromGlobal(pos()), size());
    backdrop_ = QPixmap(size());
    // Covers the parts of the menu that reach beyond the main window, where there is nothing to
    // grab.
    backdrop_.fill(host->palette().color(QPalette::Window));
    QPainter painter(&backdrop_);
    const QRect visible = in_host.intersected(host->rect());
    if (!visible.isEmpty()) {
        // For a menu starting 20 left of the window, in_host begins at -20 and visible at 0, so
        // the picture is drawn at x = 20.
        painter.drawPixmap(visible.topLeft() - in_host.topLeft(), host->grab(visible));
    }
}

void RowMenu::paintEvent(QPaintEvent* event) {
    {
        // The inner block ends this painter before QMenu paints, as a widget can have only one
        // active painter.
        QPainter painter(this);
        if (!backdrop_.isNull()) painter.drawPixmap(0, 0, backdrop_);
        else painter.fillRect(rect(), palette().color(QPalette::Window));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF card = QRectF(rect()).marginsRemoved(QMarginsF(kShadowMargins));
        const QRectF shadow = card.translated(0, 2);
        // The faint rings overlap, so the shadow is darkest at the card and fades outwards.
        for (int ring = 6; ring >= 1; --ring) {
            painter.setBrush(QColor(0, 0, 0, 10));
            painter.drawRoundedRect(shadow.adjusted(-ring, -ring / 2.0, ring, ring), kCornerRadius + ring,
                                    kCornerRadius + ring);
        }
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(card, kCornerRadius, kCornerRadius);
    }
    QMenu::paintEvent(event);
}

void RowMenu::mouseReleaseEvent(QMouseEvent* event) {
    QAction* action = actionAt(event->position().toPoint());
    if (action != nullptr && action->isEnabled() && event->button() == Qt::LeftButton) {
        event->accept();
        // Skipping QMenu here also keeps triggered from firing, which would emit item_chosen a
        // second time.
        emit item_chosen(action->text());
        return;
    }
    QMenu::mouseReleaseEvent(event);
}

void RowMenu::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        activeAction() != nullptr && activeAction()->isEnabled()) {
        event->accept();
        emit item_chosen(activeAction()->text());
        return;
    }
    QMenu::keyPressEvent(event);
}

}  // namespace velmora::gui
