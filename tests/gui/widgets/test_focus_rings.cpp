// Every button, tick box and list shows where the keyboard focus is: the widget looks different
// with the focus, and the difference lies on its edge (a ring), not in a changed text.
#include <QtTest>
#include <QtWidgets>

#include "gui/widgets/theme.h"

using namespace velmora::gui;

namespace {

// Pixels that differ between the two pictures, counted in the outer band of `band` pixels.
int changed_edge_pixels(const QImage& before, const QImage& after, int band) {
    int changed = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            const bool edge = x < band || y < band || x >= before.width() - band || y >= before.height() - band;
            if (edge && before.pixel(x, y) != after.pixel(x, y)) ++changed;
        }
    }
    return changed;
}

}  // namespace

class FocusRingsTest : public QObject {
    Q_OBJECT
    QWidget* window_ = nullptr;
    QLineEdit* elsewhere_ = nullptr;

private slots:
    void initTestCase() { apply_theme(*qApp); }

    void init() {
        window_ = new QWidget;
        auto* layout = new QVBoxLayout(window_);
        elsewhere_ = new QLineEdit(window_);
        layout->addWidget(elsewhere_);
        window_->resize(500, 400);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_));
    }

    void cleanup() {
        delete window_;
        window_ = nullptr;
    }

    void focus_shows_as_a_ring_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("band");  // where the ring lies, from the widget's edge
        QTest::newRow("raised_button") << "raised" << 3;
        QTest::newRow("flat_button") << "flat" << 3;
        QTest::newRow("tool_button") << "tool" << 3;
        QTest::newRow("tick_box_without_caption") << "tick" << 12;
        QTest::newRow("list") << "list" << 3;
    }

    void focus_shows_as_a_ring() {
        QFETCH(QString, kind);
        QFETCH(int, band);
        QWidget* widget = nullptr;
        if (kind == "raised" || kind == "flat") {
            auto* button = new QPushButton("Speichern", window_);
            button->setFlat(kind == "flat");
            widget = button;
        } else if (kind == "tool") {
            auto* button = new QToolButton(window_);
            button->setIcon(QIcon(QString(VELMORA_SOURCE_DIR) + "/res/icons/cog-box.svg"));
            button->setIconSize(QSize(32, 32));
            widget = button;
        } else if (kind == "tick") {
            auto* box = new QCheckBox(window_);
            box->setFixedSize(40, 40);
            box->setStyleSheet("QCheckBox { padding-left: 9px; }");
            widget = box;
        } else {
            auto* list = new QListWidget(window_);
            list->addItems({"Januar", "Februar"});
            list->setFixedSize(200, 80);
            widget = list;
        }
        widget->setFocusPolicy(Qt::StrongFocus);
        window_->layout()->addWidget(widget);
        elsewhere_->setFocus();
        QTRY_VERIFY(elsewhere_->hasFocus());
        QTest::qWait(20);
        const QImage without = widget->grab().toImage();
        widget->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(widget->hasFocus());
        const QImage with = widget->grab().toImage();
        QCOMPARE(with.size(), without.size());  // the ring takes no room of its own
        QVERIFY2(changed_edge_pixels(without, with, band) > 20,
                 qPrintable(QString::number(changed_edge_pixels(without, with, band))));
    }
};

QTEST_MAIN(FocusRingsTest)
#include "test_focus_rings.moc"
