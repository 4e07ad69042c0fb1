// The navigation sidebar: its look (background, entries, shadow) and the screen switches.
#include <cmath>

#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "gui/detail/datensatz_screen.h"
#include "gui/overview/main_screen.h"
#include "gui/navigation/shared_screen_manager.h"
#include "gui/navigation/sidebar.h"
#include "gui/statistics/statistik_screen.h"
#include "gui/support/offscreen_fixture.h"

using namespace velmora;
using namespace velmora::gui;
using namespace velmora::gui_testing;

namespace {

// The base colour the pixel checks compare against; shaded() derives the shadow tones from it.
const QColor kTeal(0x00, 0x96, 0x88);

// Teal under black at `alpha`.
QColor shaded(double alpha) {
    // Black drawn over a colour at `alpha` leaves (1 - alpha) of each channel. At 0.2 the green
    // 150 becomes 120.
    return QColor::fromRgbF(float(kTeal.redF() * (1 - alpha)), float(kTeal.greenF() * (1 - alpha)),
                            float(kTeal.blueF() * (1 - alpha)));
}

// Allows two steps per channel for rounding in painting and blending. The shadow tones in look()
// lie about ten steps apart in green, so they can't be mistaken for one another.
bool near(QColor a, QColor b) {
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 &&
           qAbs(a.blue() - b.blue()) <= 2;
}

}  // namespace

// The slots run in the order they are declared and share one screen manager, so a test has to
// leave main_screen current for the next one. Clicks go to a real sidebar button, and the result
// is read back from the manager through is_sliding(), entered and current().
class SidebarTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        dir_ = std::make_unique<WorkDir>(sample_persons());
        auto* login = new Screen;
        login->set_name("login_screen");
        // Gets no set_name() here, unlike the other three, yet go_to() below finds it as
        // "main_screen".
        main_ = new MainScreen([] {});
        statistik_ = new StatistikScreen;
        statistik_->set_name("statistik_screen");
        auto* details = new DatensatzScreen(kRefreshLoopIdle);
        details->set_name("datensatz_screen");
        auto& sm = shared_sm();
        sm.add_widget(login);
        sm.add_widget(main_);
        sm.add_widget(statistik_);
        sm.add_widget(details);
        sm.resize(1000, 600);
        sm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sm));
        // Ends the setup on a known screen, which the tests below take for granted.
        go_to("main_screen");
    }

    void cleanupTestCase() { dir_.reset(); }

    void look_data() {
        QTest::addColumn<int>("height");
        QTest::newRow("screen_height") << 0;
        QTest::newRow("resized_small") << 300;
        QTest::newRow("resized_tall") << 900;
    }

    void look() {
        QFETCH(int, height);
        Sidebar* sidebar = main_->sidebar();
        // Height 0 stands for the height the screen's layout gave; the other rows force one, so
        // the background must also fill a sidebar that is shorter or taller.
        if (height > 0) sidebar->resize(Sidebar::kWidth, height);
        QCOMPARE(sidebar->width(), 72);
        const QImage image = sidebar->grab().toImage();
        const int w = image.width();
        // y 70 crosses the first caption.
        for (int y : {2, 70, image.height() - 2}) {
            QVERIFY(near(image.pixelColor(w - 4, y), kTeal));
            // The shadow takes the last three pixel columns and fades outward: alpha 0.2, then
            // 0.133, then 0.067, which gives green values of about 120, 130 and 140 against the
            // plain 150.
            QVERIFY(near(image.pixelColor(w - 3, y), shaded(0.2)));
            QVERIFY(near(image.pixelColor(w - 2, y), shaded(0.2 * 2 / 3)));
            QVERIFY(near(image.pixelColor(w - 1, y), shaded(0.2 / 3)));
            QVERIFY(near(image.pixelColor(0, y), kTeal));
        }
    }

    // Button over caption, entry under entry from the top, each part whole inside the sidebar.
    void entries_sit_at_the_top_in_order() {
        Sidebar* sidebar = main_->sidebar();
        QToolButton* home = sidebar->button("Übersicht");
        QToolButton* chart = sidebar->button("Statistik");
        QVERIFY(home != nullptr && chart != nullptr);
        auto* home_caption = sidebar->findChild<QLabel*>("caption_home");
        QVERIFY(home_caption != nullptr);
        QCOMPARE(home_caption->text(), QString("Übersicht"));
        // Maps into the sidebar's coordinates, so rectangles of widgets with different parents can
        // be compared.
        const auto in_sidebar = [&](QWidget* w) { return QRect(w->mapTo(sidebar, QPoint(0, 0)), w->size()); };
        const QRect home_rect = in_sidebar(home), caption_rect = in_sidebar(home_caption), chart_rect = in_sidebar(chart);
        // QRect::bottom() is the last row inside the rectangle, so this lets button and caption
        // share one pixel row but no more.
        QVERIFY(home_rect.bottom() < caption_rect.top() + 1);
        QVERIFY(caption_rect.bottom() < chart_rect.top());
        QVERIFY(chart_rect.bottom() < sidebar->height() / 2);  // at the top, not spread over the height
        for (QLabel* caption : sidebar->findChildren<QLabel*>()) {
            if (!caption->objectName().startsWith("caption_")) continue;
            QVERIFY2(sidebar->rect().contains(in_sidebar(caption)), qPrintable(caption->objectName()));
            // The text's width must fit the label's content area, or the caption would be cut.
            QVERIFY2(caption->fontMetrics().horizontalAdvance(caption->text()) <= caption->contentsRect().width(),
                     qPrintable(caption->text()));
        }
        // The whole icon square lies inside the round button, inside its 2 px focus ring.
        for (QToolButton* button : {home, chart}) {
            QVERIFY(sidebar->rect().contains(in_sidebar(button)));
            // A square of side s has a diagonal of s * 1.414, and that must fit the button's
            // diameter less 2 px on both sides. A 24 px icon needs about 34 + 4 = 38 px.
            QVERIFY(button->iconSize().width() * std::sqrt(2.0) <= button->width() - 2 * 2);
            QVERIFY(!button->icon().isNull());
        }
    }

    void switches_between_overview_and_statistics() {
        testing::CapturedLines lines;
        QSignalSpy entered(&shared_sm(), &SharedScreenManager::entered);
        QTest::mouseClick(main_->sidebar()->button("Statistik"), Qt::LeftButton);
        // mouseClick delivers its events before it returns, so the slide must be running by now,
        // while `entered` comes later and is waited for.
        QVERIFY(shared_sm().is_sliding());
        QTRY_COMPARE(entered.count(), 1);
        QCOMPARE(shared_sm().current(), QString("statistik_screen"));

        // The statistics screen has a sidebar of its own; the way back has to be clicked there.
        Sidebar* other = statistik_->findChild<Sidebar*>();
        QVERIFY(other != nullptr && other != main_->sidebar());
        QTest::mouseClick(other->button("Übersicht"), Qt::LeftButton);
        // The spy keeps counting from the first switch, hence 2.
        QTRY_COMPARE(entered.count(), 2);
        QCOMPARE(shared_sm().current(), QString("main_screen"));
        QVERIFY(lines.contains("Entering MainScreen"));
    }

    void same_screen_does_nothing() {
        QSignalSpy entered(&shared_sm(), &SharedScreenManager::entered);
        QTest::mouseClick(main_->sidebar()->button("Übersicht"), Qt::LeftButton);
        QVERIFY(!shared_sm().is_sliding());
        // Lets queued work run first, so a switch that was merely postponed would still be
        // counted.
        QCoreApplication::processEvents();
        QCOMPARE(entered.count(), 0);
        QCOMPARE(shared_sm().current(), QString("main_screen"));
    }

    void unknown_screen_prints_one_line() {
        testing::CapturedLines lines;
        main_->sidebar()->change_screen("archiv_screen");
        // Compares the whole captured output, so a second line would fail too.
        QCOMPARE(lines.lines(), std::vector<std::string>{"Screen archiv_screen nicht gefunden."});
        QVERIFY(!shared_sm().is_sliding());
        QCOMPARE(shared_sm().current(), QString("main_screen"));
    }

private:
    void go_to(const QString& name) {
        auto& sm = shared_sm();
        if (sm.current() == name) return;
        // Created before set_current(), so a signal sent from inside that call is counted as well.
        QSignalSpy entered(&sm, &SharedScreenManager::entered);
        sm.set_current(name);
        QTRY_COMPARE(entered.count(), 1);
    }

    std::unique_ptr<WorkDir> dir_;
    // Handed to the screen manager in initTestCase() and not deleted here.
    MainScreen* main_ = nullptr;
    StatistikScreen* statistik_ = nullptr;
};

// Supplies main() with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(SidebarTest)
#include "test_sidebar.moc"
