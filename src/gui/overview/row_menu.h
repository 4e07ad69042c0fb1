#pragma once
#include <QMenu>
#include <QString>

namespace velmora::gui {

// The record list's row menu with its one entry "Bearbeiten". Choosing the entry emits
// item_chosen and leaves closing to the receiver, so the menu can stay open when the choice
// has nothing to act on.
class RowMenu : public QMenu {
    Q_OBJECT
public:
    explicit RowMenu(QWidget* parent = nullptr);

    QAction* edit_action() const { return edit_action_; }

signals:
    void item_chosen(const QString& text);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAction* edit_action_;
};

}  // namespace velmora::gui
