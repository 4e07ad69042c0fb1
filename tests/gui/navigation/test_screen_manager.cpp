// The shared screen manager: one instance, entry after the slide, no switch to the current screen.
#include <QtTest>

#include "gui/navigation/shared_screen_manager.h"
#include "gui/support/offscreen_fixture.h"

using namespace velmora::gui;

namespace {
class CountingScreen : public Screen {
public:
    explicit CountingScreen(const QString& name) { set_name(name); }
    void on_enter() override {
        ++entries;
        sliding_at_entry = shared_sm().is_sliding();
        busy_at_entry = QApplication::overrideCursor() != nullptr &&
                        QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        others_hidden_at_entry = true;
        for (int i = 0; i < shared_sm().count(); ++i) {
            QWidget* page = shared_sm().widget(i);
            if (page != this && page->isVisible()) others_hidden_at_entry = false;
        }
        pos_at_entry = pos();
        painted_in_place_at_entry = painted_in_place;
    }
    void paintEvent(QPaintEvent*) override {
        if (pos() == QPoint(0, 0)) painted_in_place = true;
    }
    bool painted_in_place = false;
    bool painted_in_place_at_entry = false;
    int entries = 0;
    bool sliding_at_entry = true;
    bool busy_at_entry = false;
    bool others_hidden_at_entry = false;
    QPoint pos_at_entry{-1, -1};
};
}  // namespace

class ScreenManagerTest : public QObject {
    Q_OBJECT
    CountingScreen* first_ = nullptr;
    CountingScreen* second_ = nullptr;
    // Right after the first screen was added.
    QString current_after_first_add_;
    int first_entries_after_add_ = -1;

    // Shows `name` without a slide, then forgets what the screens counted.
    void show_at_once(const QString& name) {
        QVERIFY(velmora::gui_testing::switch_at_once(name));
        for (CountingScreen* screen : {first_, second_}) {
            screen->entries = 0;
            screen->painted_in_place = false;
        }
    }

private slots:
    void initTestCase() {
        first_ = new CountingScreen("first");
        second_ = new CountingScreen("second");
        shared_sm().add_widget(first_);
        current_after_first_add_ = shared_sm().current();
        first_entries_after_add_ = first_->entries;
        shared_sm().add_widget(second_);
        shared_sm().resize(400, 300);
        shared_sm().show();
        QVERIFY(QTest::qWaitForWindowExposed(&shared_sm()));
    }

    // Every screen lives in the one manager; nothing has built a second one.
    void one_instance() {
        int managers = 0;
        for (QWidget* widget : QApplication::allWidgets()) {
            if (qobject_cast<SharedScreenManager*>(widget) != nullptr) ++managers;
        }
        QCOMPARE(managers, 1);
        QCOMPARE(first_->parentWidget(), static_cast<QWidget*>(&shared_sm()));
        QCOMPARE(shared_sm().objectName(), QString("shared_sm"));
    }

    // Each test starts on the first screen, with the left slide.
    void init() {
        shared_sm().transition() = SharedScreenManager::Transition{};
        show_at_once("first");
    }

    void first_screen_is_current_and_entered_at_once() {
        QCOMPARE(current_after_first_add_, QString("first"));
        QCOMPARE(first_entries_after_add_, 1);
    }

    void switch_slides_then_enters() {
        QElapsedTimer timer;
        timer.start();
        shared_sm().set_current("second");
        second_->painted_in_place = false;
        QCOMPARE(shared_sm().current(), QString("second"));  // current at once, entered later
        QCOMPARE(second_->entries, 0);
        QVERIFY(shared_sm().is_sliding());
        QTRY_COMPARE(second_->entries, 1);
        QVERIFY(timer.elapsed() >= 350);
        QVERIFY(!second_->sliding_at_entry);
        QCOMPARE(second_->pos(), QPoint(0, 0));
        // The slide has finished when the entry starts (no half slide frozen on screen while it
        // waits), and the cursor is busy until the entry has ended.
        QCOMPARE(second_->pos_at_entry, QPoint(0, 0));
        QVERIFY(second_->others_hidden_at_entry);
        QVERIFY(second_->painted_in_place_at_entry);
        QVERIFY(second_->busy_at_entry);
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void switching_to_the_current_screen_does_nothing() {
        show_at_once("second");
        shared_sm().set_current("second");
        QVERIFY(!shared_sm().is_sliding());
        QTest::qWait(50);
        QCOMPARE(second_->entries, 0);
    }

    // A screen deleted with its owner (a second application object in one process, say) is no
    // longer found and cannot be switched to.
    void deleted_screen_is_forgotten() {
        auto* third = new CountingScreen("third");
        shared_sm().add_widget(third);
        QCOMPARE(shared_sm().get_screen("third"), third);
        delete third;
        QVERIFY(!shared_sm().has_screen("third"));
        shared_sm().set_current("third");
        QCOMPARE(shared_sm().current(), QString("first"));
        QCOMPARE(shared_sm().get_screen("second"), second_);
    }

    void right_slide_and_unknown_name() {
        show_at_once("second");
        shared_sm().transition().direction = SharedScreenManager::Direction::Right;
        shared_sm().set_current("first");
        QTest::qWait(100);
        QVERIFY(first_->x() < 0);  // comes in from the left
        QTRY_COMPARE(first_->entries, 1);
        shared_sm().transition().direction = SharedScreenManager::Direction::Left;
        shared_sm().set_current("nowhere");
        QCOMPARE(shared_sm().current(), QString("first"));
        QVERIFY(!shared_sm().has_screen("nowhere"));
        QCOMPARE(shared_sm().get_screen("second"), second_);
    }
};

QTEST_MAIN(ScreenManagerTest)
#include "test_screen_manager.moc"
