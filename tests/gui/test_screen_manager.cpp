// The shared screen manager: one instance, entry after the slide, no switch to the current screen.
#include <QtTest>

#include "gui/shell/shared_screen_manager.h"

using namespace velmora::gui;

namespace {
class CountingScreen : public Screen {
public:
    explicit CountingScreen(const QString& name) { set_name(name); }
    void on_enter() override {
        ++entries;
        sliding_at_entry = shared_sm().is_sliding();
    }
    int entries = 0;
    bool sliding_at_entry = true;
};
}  // namespace

class ScreenManagerTest : public QObject {
    Q_OBJECT
    CountingScreen* first_ = nullptr;
    CountingScreen* second_ = nullptr;

private slots:
    void initTestCase() {
        first_ = new CountingScreen("first");
        second_ = new CountingScreen("second");
        shared_sm().add_widget(first_);
        shared_sm().add_widget(second_);
        shared_sm().resize(400, 300);
        shared_sm().show();
        QVERIFY(QTest::qWaitForWindowExposed(&shared_sm()));
    }

    void one_instance() { QCOMPARE(&SharedScreenManager::instance(), &shared_sm()); }

    void first_screen_is_current_and_entered_at_once() {
        QCOMPARE(shared_sm().current(), QString("first"));
        QCOMPARE(first_->entries, 1);
        QCOMPARE(second_->entries, 0);
    }

    void switch_slides_then_enters() {
        QElapsedTimer timer;
        timer.start();
        shared_sm().set_current("second");
        QCOMPARE(shared_sm().current(), QString("second"));  // current at once, entered later
        QCOMPARE(second_->entries, 0);
        QVERIFY(shared_sm().is_sliding());
        QTRY_COMPARE(second_->entries, 1);
        QVERIFY(timer.elapsed() >= 350);
        QVERIFY(!second_->sliding_at_entry);
        QCOMPARE(second_->pos(), QPoint(0, 0));
    }

    void switching_to_the_current_screen_does_nothing() {
        shared_sm().set_current("second");
        QVERIFY(!shared_sm().is_sliding());
        QTest::qWait(50);
        QCOMPARE(second_->entries, 1);
    }

    void right_slide_and_unknown_name() {
        shared_sm().transition().direction = SharedScreenManager::Direction::Right;
        shared_sm().set_current("first");
        QTest::qWait(100);
        QVERIFY(first_->x() < 0);  // comes in from the left
        QTRY_COMPARE(first_->entries, 2);
        shared_sm().transition().direction = SharedScreenManager::Direction::Left;
        shared_sm().set_current("nowhere");
        QCOMPARE(shared_sm().current(), QString("first"));
        QVERIFY(!shared_sm().has_screen("nowhere"));
        QCOMPARE(shared_sm().get_screen("second"), second_);
    }
};

QTEST_MAIN(ScreenManagerTest)
#include "test_screen_manager.moc"
