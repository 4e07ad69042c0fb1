// Scroll bars and tooltips in the application's look: a handle that stands out from its track,
// and the dark tooltip instead of the platform's yellow box. Read from the drawn pixels.
#include <QtTest>
#include <QtWidgets>

#include "gui/widgets/theme.h"

using namespace velmora::gui;

namespace {

double luminance(QColor c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(QColor a, QColor b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString name(QColor c) { return c.name(); }

}  // namespace

class ScrollBarTooltipLookTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { apply_theme(*qApp); }

    void scroll_bar_handle_stands_out_from_its_track() {
        QListWidget list;
        for (int i = 0; i < 200; ++i) list.addItem(QString("Zeile %1").arg(i));
        list.resize(300, 240);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QScrollBar* bar = list.verticalScrollBar();
        QVERIFY(bar->isVisible());
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
        QVERIFY(handle.isValid());
        const QImage image = bar->grab().toImage();
        const QColor on_handle = image.pixelColor(handle.center());
        const QColor on_track = image.pixelColor(bar->width() / 2, bar->height() - 4);  // the handle is at the top
        QVERIFY2(contrast(on_handle, on_track) >= 2.0, qPrintable(name(on_handle) + " on " + name(on_track)));
        // Narrow enough to leave the list its room, wide enough to take hold of.
        QVERIFY(bar->width() >= 8 && bar->width() <= 16);
    }

    void tooltip_is_dark_with_light_text() {
        QWidget anchor;
        anchor.resize(200, 100);
        anchor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&anchor));
        QToolTip::showText(anchor.mapToGlobal(QPoint(20, 20)), "Neuen Datensatz hinzufügen", &anchor);
        QWidget* tip = nullptr;
        QTRY_VERIFY((tip = [] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->inherits("QTipLabel") && w->isVisible()) return w;
            }
            return static_cast<QWidget*>(nullptr);
        }()) != nullptr);
        const QImage image = tip->grab().toImage();
        const QColor background = image.pixelColor(image.width() - 3, image.height() / 2);
        QVERIFY2(luminance(background) < 0.2, qPrintable(name(background)));
        // Some pixel of the text is light against it.
        double brightest = 0;
        for (int x = 0; x < image.width(); ++x) brightest = std::max(brightest, luminance(image.pixelColor(x, image.height() / 2)));
        QVERIFY(brightest > 0.6);
        QToolTip::hideText();
    }
};

QTEST_MAIN(ScrollBarTooltipLookTest)
#include "test_scroll_bar_tooltip_look.moc"
