#include "gui/widgets/snackbar.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>

namespace velmora::gui {
namespace {

// Keeps the bar at the bottom edge of its window while the window changes size.
class SnackbarLabel : public QLabel {
public:
    explicit SnackbarLabel(QWidget* window) : QLabel(window) {
        setObjectName("snackbar");
        setWordWrap(true);
        setMargin(14);
        setStyleSheet("QLabel#snackbar { background: #323232; color: white; font-size: 15px; }");
        window->installEventFilter(this);
    }
    void place() {
        QWidget* w = parentWidget();
        const int height = heightForWidth(w->width());
        setGeometry(0, w->height() - height, w->width(), height);
        raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) place();
        return QLabel::eventFilter(watched, event);
    }
};

}  // namespace

void show_snackbar(QWidget* window, const QString& text) {
    if (window == nullptr) return;
    // One bar at a time: a new message replaces the one shown.
    for (QLabel* old : window->findChildren<QLabel*>("snackbar", Qt::FindDirectChildrenOnly)) {
        old->setObjectName(QString());
        old->hide();
        old->deleteLater();
    }
    auto* bar = new SnackbarLabel(window);
    bar->setText(text);
    bar->place();
    bar->show();
    QTimer::singleShot(3000, bar, &QObject::deleteLater);
}

}  // namespace velmora::gui
