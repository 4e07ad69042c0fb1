// The overview screen among the application's screens: entry (refresh thread, reload), the
// search bar, and the double-click hand-over of a record to the detail screen.
#include <atomic>

#include <QLineEdit>
#include <QSignalSpy>
#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include "core/storage/file_lock.h"
#include "core/text/text_form.h"
#include "gui/detail/datensatz_screen.h"
#include "gui/overview/main_screen.h"
#include "gui/overview/record_list_model.h"
#include "gui/overview/row_menu.h"
#include "gui/overview/rv.h"
#include "gui/navigation/shared_screen_manager.h"
#include "gui/navigation/sidebar.h"
#include "gui/statistics/statistik_screen.h"
#include "gui/support/offscreen_fixture.h"

using namespace velmora;
using namespace velmora::gui;
using namespace velmora::gui_testing;

namespace {

// Atomic because the refresh thread may run the counting callable while the tests read the number
// on the GUI thread.
std::atomic<int> thread_runs{0};

// The line a load of the overview prints; the entry test expects it as the last line of both the
// first and a later entry.
const std::string kHeadersLine =
    "CSV Headers: ['UUID', 'Anrede', 'Vorname', 'Nachname', 'Strasse', 'Hausnummer', 'Ort', "
    "'Postleitzahl']";

// Pairs header i with field i, so a row needs at least as many fields as kPersonsHeader; row[i] is
// not range-checked. For persons[1] the third pair is Vorname with Anna.
RecordMapping mapping_of(const csv::Row& row) {
    RecordMapping mapping;
    for (std::size_t i = 0; i < kPersonsHeader.size(); ++i) mapping.emplace_back(kPersonsHeader[i], row[i]);
    return mapping;
}

}  // namespace

// All tests share one folder and one set of screens. The screen left open by one test is still
// open in the next, so a test that needs the overview goes there itself.
class OverviewScreenTest : public QObject {
    Q_OBJECT

private slots:
    // The folder has to come first: WorkDir changes the current directory and writes the
    // config.ini that StatistikScreen reads in its constructor.
    void initTestCase() {
        dir_ = std::make_unique<WorkDir>(sample_persons());
        // The application's order; the first screen added becomes current.
        auto* login = new Screen;
        login->set_name("login_screen");
        // The callable only counts, so the tests can tell how often the refresh work was started
        // without any of it being done.
        main_ = new MainScreen([] { ++thread_runs; });
        auto* statistik = new StatistikScreen;
        statistik->set_name("statistik_screen");
        details_ = new DatensatzScreen(kRefreshLoopIdle);
        details_->set_name("datensatz_screen");
        auto& sm = shared_sm();
        sm.add_widget(login);
        sm.add_widget(main_);
        sm.add_widget(statistik);
        sm.add_widget(details_);
        sm.resize(1200, 700);
        sm.show();
        // Row clicks are later sent to windowHandle(), which needs the native window that showing
        // creates.
        QVERIFY(QTest::qWaitForWindowExposed(&sm));
        // The process's first entry into the overview, whichever test runs first.
        testing::CapturedLines lines;
        go_to("main_screen");
        // Kept for entries_start_the_refresh_thread_once: update_thread_started is static and
        // stays set, so no later entry can print these lines again.
        first_entry_lines_ = lines.lines();
    }

    // Windows go before the folder, so no dialog is still open when its files disappear.
    void cleanupTestCase() {
        close_all_windows();
        dir_.reset();
    }

    // Runs after each test function and each data row, so a test may overwrite the config and the
    // records freely. It neither switches the screen nor reloads the table; the next entry into
    // the overview does that.
    void cleanup() {
        close_all_windows();
        dir_->write_config(WorkDir::default_config());
        dir_->write_persons(sample_persons());
    }

    // The first entry of the process starts the thread, later ones do not.
    void entries_start_the_refresh_thread_once() {
        // The headers line comes last, which pins the order on entry: the thread is started first,
        // then the records are loaded.
        QCOMPARE(first_entry_lines_, (std::vector<std::string>{"Entering MainScreen", "Starte Thread...",
                                                               "True", "Thread gestartet.", kHeadersLine}));
        // Waits, because the new thread gets to the callable in its own time.
        QTRY_COMPARE(thread_runs.load(), 1);
        QVERIFY(MainScreen::update_thread_started);

        testing::CapturedLines lines;
        // The overview has to be left first: go_to does nothing for the current screen, and only
        // an entry reloads.
        go_to("statistik_screen");
        main_->rv()->search_input("Vorname")->setText("anna");
        auto persons = sample_persons();
        // Four records remain, which tells the outcomes apart: a stale table would have 5 rows,
        // one filtered by "anna" at most 1, a full reload has 4.
        persons.pop_back();
        dir_->write_persons(persons);
        // Drops whatever the switch and the search text printed, leaving only the lines of the
        // entry.
        lines.clear();
        go_to("main_screen");
        QCOMPARE(lines.lines(),
                 (std::vector<std::string>{"Entering MainScreen",
                                           "Update-Thread läuft bereits, kein Neustart erforderlich.",
                                           kHeadersLine}));
        // The reload shows every record of the file although a search text is still there.
        QCOMPARE(main_->rv()->record_model()->rowCount(), 4);
        QCOMPARE(main_->rv()->search_input("Vorname")->text(), QString("anna"));
        // The screen is shared, so the text would otherwise carry over into the next tests.
        main_->rv()->search_input("Vorname")->clear();
        QCOMPARE(thread_runs.load(), 1);
    }

    void search_bar_holds_fields_then_add_button() {
        go_to("main_screen");
        QCOMPARE(main_->search_bar()->height(), MainScreen::search_bar_height());
        int previous_right = -1;
        QStringList hints;
        for (const auto& [column, field] : main_->rv()->search_inputs()) {
            // geometry() is relative to the parent, so the containment check below only means
            // something if the bar itself is the parent.
            QCOMPARE(field->parentWidget(), main_->search_bar());
            QVERIFY(main_->search_bar()->rect().contains(field->geometry()));
            // right() is the last pixel inside the field, so fields may touch but not overlap: one
            // ending at 99 may be followed by one at 100. Starting from -1 lets the first field
            // sit at 0.
            QVERIFY(field->x() > previous_right);
            previous_right = field->geometry().right();
            hints << field->placeholderText();
        }
        // Seven hints for eight columns: the UUID has no search field. The order is that of the
        // file's header.
        QCOMPARE(hints, QStringList({"Suche Anrede...", "Suche Vorname...", "Suche Nachname...",
                                     "Suche Strasse...", "Suche Hausnummer...", "Suche Ort...",
                                     "Suche Postleitzahl..."}));
        QToolButton* add = main_->add_button();
        // mapTo gives the position in the bar's coordinates even if the button sits in a nested
        // container, where its own x() would not compare with the fields.
        QVERIFY(add->mapTo(main_->search_bar(), QPoint(0, 0)).x() > previous_right);
        QVERIFY(main_->search_bar()->rect().contains(QRect(add->mapTo(main_->search_bar(), QPoint()), add->size())));
        QVERIFY(add->iconSize().width() <= add->width() && add->iconSize().height() <= add->height());
        QVERIFY(!add->icon().isNull());
        QVERIFY(main_->sidebar()->x() < main_->rv()->x());

        // Each press opens a new form with the defaults.
        QTest::mouseClick(add, Qt::LeftButton);
        QWidget* first = wait_for_window("add_entry_popup");
        QVERIFY(first != nullptr);
        // Changes a default, so that a form reused or remembered would show up as "Anderswo" in
        // the second one.
        first->findChild<QLineEdit*>("field_Ort")->setText("Anderswo");
        QVERIFY(click_button(first, "Abbrechen"));
        // The first form must be gone before the next press, or wait_for_window could return it
        // again.
        QTRY_VERIFY(find_window("add_entry_popup") == nullptr);
        QTest::mouseClick(add, Qt::LeftButton);
        QWidget* second = wait_for_window("add_entry_popup");
        QVERIFY(second != nullptr);
        QCOMPARE(second->findChild<QLineEdit*>("field_Ort")->text(), QString("Wendmar"));
    }

    void double_click_opens_record_in_detail_screen() {
        go_to("main_screen");
        testing::CapturedLines lines;
        double_click_row(1);
        QTRY_COMPARE(shared_sm().current(), QString("datensatz_screen"));
        const auto persons = sample_persons();
        QCOMPARE(details_->details_dict(), mapping_of(persons[1]));
        // The detail screen's QR code list prints its load in between; those lines are its own.
        std::vector<std::string> hand_over;
        for (const std::string& line : lines.lines()) {
            // No prefix is the start of another, so a line is taken at most once and the printed
            // order is kept.
            for (const char* prefix : {"Doppelklick", "Current Row: ", "Datensatz: ", "Aktueller Bildschirm"}) {
                if (line.rfind(prefix, 0) == 0) hand_over.push_back(line);
            }
        }
        // The look-up prints each row it passes and stops at the match: for row 1 these are
        // persons[0] and persons[1], and persons[2] does not appear.
        QCOMPARE(hand_over,
                 (std::vector<std::string>{
                     "Doppelklick erkannt, öffne DatensatzScreen.",
                     "Current Row: " + mapping_form(mapping_of(persons[0])),
                     "Current Row: " + mapping_form(mapping_of(persons[1])),
                     "Datensatz: " + mapping_form(mapping_of(persons[1])),
                     "Aktueller Bildschirm vor dem Wechsel: main_screen",
                     "Aktueller Bildschirm nach dem Wechsel: datensatz_screen"}));
        // The second press selects the row as well.
        QCOMPARE(main_->rv()->record_model()->selected(), std::optional<std::size_t>(1));
        // The new screen is current before it is entered, so a spy set up only now still catches
        // the signal.
        QSignalSpy entered(&shared_sm(), &SharedScreenManager::entered);
        QTRY_COMPARE(entered.count(), 1);
        QCOMPARE(entered.at(0).at(0).toString(), QString("datensatz_screen"));
    }

    // The record is removed after the table was loaded, so row 2 is still there to be clicked. The
    // look-up reads the file anew, finds no such UUID and hands over an empty mapping; the detail
    // screen opens all the same.
    void double_click_on_vanished_record_opens_empty_mapping() {
        go_to("main_screen");
        auto persons = sample_persons();
        persons.erase(persons.begin() + 2);
        dir_->write_persons(persons);
        testing::CapturedLines lines;
        double_click_row(2);
        QTRY_COMPARE(shared_sm().current(), QString("datensatz_screen"));
        QCOMPARE(details_->details_dict(), RecordMapping{});
        QVERIFY(lines.contains("Datensatz: {}"));
    }

    void look_up_lock_failure_then_retry_opens_record() {
        go_to("main_screen");
        // Armed after go_to, so that the failure hits the look-up and not the reload on entry.
        // Only one lock fails, which lets the retry succeed.
        file_lock::testing::fail_next_locks(1);
        double_click_row(3);
        QWidget* locked = wait_for_window("file_locked_dialog");
        QVERIFY(locked != nullptr);
        QCOMPARE(shared_sm().current(), QString("main_screen"));
        // A failed look-up must not even have begun the switch.
        QVERIFY(!shared_sm().is_sliding());

        testing::CapturedLines lines;
        QVERIFY(click_button(locked, "Erneut versuchen"));
        QTRY_COMPARE(shared_sm().current(), QString("datensatz_screen"));
        QCOMPARE(details_->details_dict(), mapping_of(sample_persons()[3]));
        QVERIFY(lines.contains("Aktueller Bildschirm nach dem Wechsel: datensatz_screen"));
    }

    void look_up_of_missing_file_stays_on_overview() {
        go_to("main_screen");
        // Changed after the table was loaded, so there is a row to click while the look-up finds a
        // path without a file. Unlike a missing record, a missing file gives an error dialog and
        // no switch.
        dir_->write_config(QString::fromStdString(WorkDir::default_config())
                               .replace("path_database = personen.csv", "path_database = weg.csv")
                               .toStdString());
        double_click_row(0);
        QVERIFY(wait_for_window("error_dialog") != nullptr);
        QCOMPARE(shared_sm().current(), QString("main_screen"));
    }

    // Two clicks further apart than the double-click time: selected twice, nothing opened.
    // Our own rule, not the desktop's: here the desktop would take presses a second apart.
    void double_click_is_two_presses_within_250_ms_and_2_percent_data() {
        QTest::addColumn<int>("interval_ms");
        QTest::addColumn<double>("dx_share");  // of the window's width
        QTest::addColumn<bool>("second_right");
        QTest::addColumn<bool>("opens");
        QTest::newRow("quick_same_place") << 120 << 0.0 << false << true;
        // The limit itself still counts as a double click.
        QTest::newRow("at_250_ms") << 250 << 0.0 << false << true;
        QTest::newRow("300_ms_is_too_slow") << 300 << 0.0 << false << false;
        QTest::newRow("600_ms_is_too_slow") << 600 << 0.0 << false << false;
        // With the window 1200 wide, 2 percent is 24 pixels: this row moves 18 and opens, the next
        // moves 36 and does not.
        QTest::newRow("1_5_percent_away") << 100 << 0.015 << false << true;
        QTest::newRow("3_percent_away") << 100 << 0.03 << false << false;
        QTest::newRow("other_button") << 100 << 0.0 << true << false;
    }

    void double_click_is_two_presses_within_250_ms_and_2_percent() {
        QFETCH(int, interval_ms);
        QFETCH(double, dx_share);
        QFETCH(bool, second_right);
        QFETCH(bool, opens);
        go_to("main_screen");
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(1000);
        RV* rv = main_->rv();
        QWidget* viewport = rv->viewport();
        // Starting 100 pixels left of the centre leaves room for the largest shift of 36 pixels.
        // The height stays the same, so both presses hit row 1 and only their distance matters.
        const QPoint first = rv->visualRect(rv->record_model()->index(1)).center() - QPoint(100, 0);
        const QPoint second = first + QPoint(qRound(dx_share * rv->window()->width()), 0);
        // Static, so it keeps growing over the data rows; a first press can never pair with the
        // last press of the row before.
        static unsigned long clock = 100000000;
        clock += 100000;  // far from every earlier press
        // Sends events straight to the viewport with a chosen timestamp, so the intervals are
        // exact and nothing has to wait. Qt makes no double-click event on this path, so the list
        // has to recognise the pair from the two presses.
        auto send = [&](QEvent::Type type, QPoint pos, Qt::MouseButton button, unsigned long at) {
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
            QMouseEvent event(type, pos, viewport->mapTo(viewport->window(), pos), viewport->mapToGlobal(pos),
                              button, held, Qt::NoModifier);
            event.setTimestamp(at);
            QApplication::sendEvent(viewport, &event);
        };
        send(QEvent::MouseButtonPress, first, Qt::LeftButton, clock);
        send(QEvent::MouseButtonRelease, first, Qt::LeftButton, clock + 40);
        const Qt::MouseButton button = second_right ? Qt::RightButton : Qt::LeftButton;
        // The interval runs from press to press; the first release, at 40 ms, does not count.
        send(QEvent::MouseButtonPress, second, button, clock + interval_ms);
        send(QEvent::MouseButtonRelease, second, button, clock + interval_ms + 40);
        // Clears any menu or dialog a press left open. The result needs no waiting, as sendEvent
        // returns only after the press is handled.
        close_all_windows();
        QCOMPARE(shared_sm().current(), opens ? QString("datensatz_screen") : QString("main_screen"));
        // A negative value makes Qt use the platform's interval again.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(-1);
    }

    void separate_clicks_open_nothing() {
        go_to("main_screen");
        testing::CapturedLines lines;
        // Both clicks hit the same spot, so only the time between them keeps them from being a
        // pair.
        click_row(4);
        click_row(4);
        QCOMPARE(main_->rv()->record_model()->selected(), std::optional<std::size_t>(4));
        QCOMPARE(shared_sm().current(), QString("main_screen"));
        // Not even the message that a double click was recognised may appear.
        QVERIFY(lines.lines().empty());
    }

private:
    // Returns once the screen is entered and its slide is over. If it is already current nothing
    // is entered, so its data is not reloaded either.
    void go_to(const QString& name) {
        auto& sm = shared_sm();
        QTRY_VERIFY(!sm.is_sliding());
        if (sm.current() == name) return;
        // Set up before the switch, so the signal counts even if it comes at once.
        QSignalSpy entered(&sm, &SharedScreenManager::entered);
        sm.set_current(name);
        QTRY_COMPARE(entered.count(), 1);
        QVERIFY(!sm.is_sliding());
    }

    // visualRect is in viewport coordinates, while events sent to the window handle need those of
    // the window. The row has to be in view, as nothing scrolls here.
    QPoint window_pos_of_row(int row) {
        RV* rv = main_->rv();
        const QPoint center = rv->visualRect(rv->record_model()->index(row)).center();
        return rv->viewport()->mapTo(rv->window(), center);
    }

    // Through the window system path: press, release, press arrive as press, release,
    // double-click.
    void double_click_row(int row, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseDClick(main_->window()->windowHandle(), button, {}, window_pos_of_row(row));
    }

    void click_row(int row) {
        QTest::mouseClick(main_->window()->windowHandle(), Qt::LeftButton, {}, window_pos_of_row(row));
    }

    std::unique_ptr<WorkDir> dir_;
    std::vector<std::string> first_entry_lines_;
    // Set once in initTestCase and handed to shared_sm(); this class never deletes it.
    MainScreen* main_ = nullptr;
    DatensatzScreen* details_ = nullptr;
};

QTEST_MAIN(OverviewScreenTest)
#include "test_overview_screen.moc"
