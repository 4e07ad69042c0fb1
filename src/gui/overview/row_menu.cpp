#include "gui/overview/row_menu.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace velmora::gui {

RowMenu::RowMenu(QWidget* parent) : QMenu(parent) {
    setObjectName("row_menu");
    setMinimumWidth(4 * 56);
    setStyleSheet(QStringLiteral("QMenu::item { min-height: 56px; padding: 0px 16px; }"));
    edit_action_ = addAction(QStringLiteral("Bearbeiten"));
    // A trigger from code (not through the menu's own closing path).
    connect(edit_action_, &QAction::triggered, this, [this] { emit item_chosen(edit_action_->text()); });
}

void RowMenu::mouseReleaseEvent(QMouseEvent* event) {
    QAction* action = actionAt(event->position().toPoint());
    if (action != nullptr && action->isEnabled() && event->button() == Qt::LeftButton) {
        event->accept();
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
