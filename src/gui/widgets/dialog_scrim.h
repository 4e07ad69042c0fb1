#pragma once
#include <QPointer>
#include <QWidget>

namespace velmora::gui {

// The dimmed backdrop behind an in-window dialog card: it covers the whole main window, takes
// every click and wheel turn meant for what lies beneath, and draws the card's shadow.
class DialogScrim : public QWidget {
    Q_OBJECT
public:
    DialogScrim(QWidget* host, QWidget* card);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QPointer<QWidget> card_;
};

}  // namespace velmora::gui
