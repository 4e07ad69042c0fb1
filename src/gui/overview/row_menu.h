#pragma once
#include <QMenu>
#include <QPixmap>
#include <QString>

namespace velmora::gui {

// The record list's row menu with its one entry "Bearbeiten", in the look of a Material menu: a
// white card with rounded corners and a soft shadow, a light highlight under the pointer.
// Choosing the entry emits item_chosen; the receiver closes the menu, also when the choice has
// nothing to act on.
class RowMenu : public QMenu {
    Q_OBJECT
public:
    // Room around the card for its shadow, mostly below it.
    static constexpr QMargins kShadowMargins{6, 2, 6, 10};

    explicit RowMenu(QWidget* parent = nullptr);

    QAction* edit_action() const { return edit_action_; }

signals:
    void item_chosen(const QString& text);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QAction* edit_action_;
    // What lies under the menu in the main window: the shadow falls on it without needing a
    // compositing window manager.
    QPixmap backdrop_;
};

}  // namespace velmora::gui
