// The statistics screen: its table of months and total, built once from the QR codes file that
// config.ini names, and what it shows when that file cannot be read.
#include <QLabel>
#include <QTableWidget>
#include <QHeaderView>
#include <QTest>

#include <memory>

#include "core/config/config_file.h"
#include "core/storage/file_lock.h"
#include "gui/navigation/shared_screen_manager.h"
#include "gui/navigation/sidebar.h"
#include "gui/statistics/statistik_screen.h"
#include "gui/support/offscreen_fixture.h"

using namespace velmora;
using namespace velmora::gui;
using namespace velmora::gui_testing;

namespace {

// Thirteen labels for twelve months: the last row is the sum, not a month.
const QStringList kMonths = {"Januar", "Februar", "März",    "April",    "Mai",      "Juni",     "Juli",
                             "August", "September", "Oktober", "November", "Dezember", "Insgesamt"};

// Only the use date and the status vary. UUID and owner are the same in all rows, so the expected
// figures also show that rows with equal UUIDs are counted one by one.
std::string qr_row(const std::string& use_date, const std::string& status = "verwendet") {
    return "u;o;2023-01-01T00:00:00.0Z;" + use_date + ";" + status + "\r\n";
}

// Needs an item in every cell, since item() returns null for a cell that was never filled.
QStringList column(QTableWidget* table, int col) {
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row) texts << table->item(row, col)->text();
    return texts;
}

// Empty as long as there is no snackbar, so it can be polled before one appears.
QString snackbar_text(QWidget* window) {
    auto* bar = window->findChild<QLabel*>("snackbar");
    return bar ? bar->text() : QString();
}

}  // namespace

class StatistikScreenTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WorkDir> dir_;

private slots:
    // A new folder for each test and data row. Its QR codes file holds only the header until the
    // test writes its own.
    void init() { dir_ = std::make_unique<WorkDir>(); }
    void cleanup() { dir_.reset(); }

    void shows_thirteen_rows_and_prints_the_twelve_months() {
        // The month is counted over all years and whatever the status: March 2023 and March 2024,
        // one "gültig", make 2. The last evening of January stays in January. The text without a
        // date counts nowhere, nor does the July date, which has no fraction of a second. That
        // leaves 3 of 5 rows.
        velmora::testing::write_file(
            dir_->qrcodes_path(),
            "UUID;Owner;CreatedAt;UseDate;Status\r\n" + qr_row("2023-03-05T10:00:00.000Z") +
                qr_row("2024-03-20T10:00:00.000Z", "gültig") + qr_row("2024-01-31T23:30:00.000Z") +
                qr_row("kein Aktualisierungsdatum", "gültig") + qr_row("2024-07-01T10:00:00Z"));
        // Has to exist before the screen, which prints the months in its constructor.
        velmora::testing::CapturedLines printed;
        StatistikScreen screen;
        QCOMPARE(printed.lines().size(), size_t(1));
        // The printed list ends with December; the total appears only in the table.
        QCOMPARE(printed.lines().front(),
                 std::string("[('Januar', 1), ('Februar', 0), ('März', 2), ('April', 0), ('Mai', 0), ('Juni', 0), "
                             "('Juli', 0), ('August', 0), ('September', 0), ('Oktober', 0), ('November', 0), "
                             "('Dezember', 0)]"));

        QTableWidget* table = screen.data_table();
        QCOMPARE(table->rowCount(), 13);
        QCOMPARE(table->columnCount(), 2);
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QString("Monat"));
        QCOMPARE(table->horizontalHeaderItem(1)->text(), QString("Verwendet"));
        QCOMPARE(column(table, 0), kMonths);
        QCOMPARE(column(table, 1), QStringList({"1", "0", "2", "0", "0", "0", "0", "0", "0", "0", "0", "0", "3"}));
        QCOMPARE(screen.gesamt_qrcodes(), 3LL);
        QVERIFY(screen.load_problem().isEmpty());

        // The sidebar at the left, the table filling the rest; no paging: every row fits or scrolls.
        screen.resize(1000, 800);
        screen.show();
        // The positions below are settled only once the window is shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        auto* sidebar = screen.findChild<Sidebar*>();
        QVERIFY(sidebar != nullptr);
        QCOMPARE(sidebar->geometry().left(), 0);
        QCOMPARE(table->geometry().left(), Sidebar::kWidth);
        // right() is the last pixel inside, so at a width of 1000 the table ends at 999.
        QCOMPARE(table->geometry().right(), screen.width() - 1);
        // Row 12 is the total; its lower edge lies inside the viewport, so at this height nothing
        // needs scrolling.
        QVERIFY(table->rowViewportPosition(12) + table->rowHeight(12) <= table->viewport()->height());
        QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    // Figures are those of the file at construction: later changes and entries change nothing.
    void figures_stay_those_read_at_construction() {
        velmora::testing::write_file(dir_->qrcodes_path(),
                                     "UUID;Owner;CreatedAt;UseDate;Status\r\n" + qr_row("2024-05-05T10:00:00.0Z"));
        auto screen = std::make_unique<StatistikScreen>();
        // The added June row would raise the total to 2 if an entry read the file again.
        velmora::testing::write_file(dir_->qrcodes_path(), "UUID;Owner;CreatedAt;UseDate;Status\r\n" +
                                                               qr_row("2024-05-05T10:00:00.0Z") +
                                                               qr_row("2024-06-05T10:00:00.0Z"));
        // Two rounds, so that neither the first entry nor a later one reloads.
        for (int round = 0; round < 2; ++round) {
            screen->on_enter();
            QCOMPARE(column(screen->data_table(), 1).last(), QString("1"));
        }
    }

    void unreadable_file_shows_zeros_and_says_why_data() {
        QTest::addColumn<bool>("lock_fails");
        QTest::newRow("lock call fails") << true;
        QTest::newRow("file is a folder") << false;
    }

    void unreadable_file_shows_zeros_and_says_why() {
        QFETCH(bool, lock_fails);
        // The file holds one used code that would count as 1, so the zeros below come from the
        // failure and not from an empty file.
        velmora::testing::write_file(dir_->qrcodes_path(),
                                     "UUID;Owner;CreatedAt;UseDate;Status\r\n" + qr_row("2024-05-05T10:00:00.0Z"));
        if (lock_fails) {
            // Armed just before the screen is built, so that the lock its constructor takes is the
            // one that fails.
            file_lock::testing::fail_next_locks(1);
        } else {
            // A folder of the same name exists but cannot be read as a file, which keeps this case
            // apart from a missing file.
            std::filesystem::remove(dir_->qrcodes_path());
            std::filesystem::create_directory(dir_->qrcodes_path());
        }
        velmora::testing::CapturedLines printed;
        StatistikScreen screen;
        QCOMPARE(column(screen.data_table(), 1), QStringList(13, "0"));
        QVERIFY(!screen.load_problem().isEmpty());
        // This message belongs to the missing file alone; here the reason is in load_problem().
        QVERIFY(!printed.contains("qrcodes.csv not found."));
        // The snackbar may come only after the constructor, once events are processed, so this
        // waits for it.
        QTRY_VERIFY(snackbar_text(&screen).startsWith("Die Statistik zeigt 0"));
        QVERIFY(snackbar_text(&screen).contains(screen.load_problem()));
    }

    void missing_file_prints_and_shows_zeros() {
        std::filesystem::remove(dir_->qrcodes_path());
        velmora::testing::CapturedLines printed;
        StatistikScreen screen;
        QVERIFY(printed.contains("qrcodes.csv not found."));
        QCOMPARE(column(screen.data_table(), 1), QStringList(13, "0"));
        // A missing file is no load problem: it is reported in the output and the figures are
        // plain zeros.
        QVERIFY(screen.load_problem().isEmpty());
        // Reading must not create the file either.
        QVERIFY(!std::filesystem::exists(dir_->qrcodes_path()));
    }

    // Each value is a full line of the default configuration with its line end, so that cutting it
    // leaves no blank remains.
    void missing_setting_is_not_caught_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("path_qrcodes") << "path_qrcodes = qrcodes.csv\n";
        QTest::newRow("path_database") << "path_database = personen.csv\n";
        QTest::newRow("api url") << "url = http://127.0.0.1:9\n";
        QTest::newRow("https proxy") << "https = \n";
    }

    void missing_setting_is_not_caught() {
        QFETCH(QString, line);
        std::string config = WorkDir::default_config();
        // The text must match the default configuration exactly: if find fails, erase throws
        // std::out_of_range. The lines are plain ASCII, so the QString's length equals the number
        // of bytes.
        config.erase(config.find(line.toStdString()), line.size());
        dir_->write_config(config);
        // The constructor reads the configuration itself, as WorkDir had already loaded the
        // complete one. It insists on the database path, address and proxy too, not just on the
        // path of the QR codes, and lets the ConfigError through.
        QVERIFY_THROWS_EXCEPTION(ConfigError, StatistikScreen());
    }
};

QTEST_MAIN(StatistikScreenTest)
#include "test_statistik_screen.moc"
