// The QR code list offscreen: the rows of one owner with each field shown once, the painted
// symbol decoding to its code, ticks that belong to the code, the file-locked dialog, and the
// detail screen's creation and manual refresh against the stand-in server.
#include <QAbstractItemModelTester>
#include <QDialog>
#include <QLabel>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "core/storage/file_lock.h"
#include "core/refresh/refresh_loop.h"
#include "core/text/uuid.h"
#include "gui/detail/datensatz_screen.h"
#include "gui/detail/qr_card.h"
#include "gui/detail/qr_code_list_model.h"
#include "gui/detail/qr_recycle_view.h"
#include "gui/widgets/message_dialog.h"
#include "gui/widgets/round_icon_button.h"
#include "gui/support/offscreen_fixture.h"
#include "support/pdf_tools.h"
#include "support/standin_server.h"
#include "support/test_util.h"

using namespace velmora;
using namespace velmora::gui;
using namespace velmora::gui_testing;

namespace {

// Two owners, so that rows of another person can be mixed in with those of the person being
// listed.
const std::string kAnna = "1c7f3d2b-9a72-4d9f-8b68-3eaf1f1d2b02";
const std::string kJuergen = "0b6e2c1a-8f61-4c8e-9a57-2d9e0f0c1a01";

// Numbers codes so that a failed comparison shows which one it was: code_n(7) ends in
// 000000000007. The text is 36 characters long and fits the buffer with its terminator.
std::string code_n(int n) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "a1b2c3d4-0000-4000-8000-%012d", n);
    return buffer;
}

// The default date has a three-digit fraction, a form the list can convert into its date and time
// text.
csv::Row code_row(const std::string& code, const std::string& owner,
                  const std::string& created = "2024-03-01T09:15:42.123Z") {
    return {code, owner, created, "kein Aktualisierungsdatum", "gültig"};
}

// Replaces the whole file. The header is written even for an empty list of rows, which gives a
// valid file without codes.
void write_codes(const WorkDir& dir, const std::vector<csv::Row>& rows) {
    std::vector<csv::Row> all{kQrCodesHeader};
    all.insert(all.end(), rows.begin(), rows.end());
    testing::write_file(dir.qrcodes_path(), csv::format(all));
}

// Index 0 of the result is the code and the shown fields follow, so [1] is the creation date and
// [2] the update date.
QStringList shown(const QRRecycleView& rv, int row) {
    const QModelIndex index = rv.qr_model()->index(row);
    return QStringList{index.data(QrCodeListModel::CodeRole).toString()} +
           index.data(QrCodeListModel::ShownFieldsRole).toStringList();
}

// Goes through a file because the decoder reads one. Anything but exactly one symbol gives an
// empty string, so a missing or doubled symbol fails the caller's comparison.
QString decode_png(const QImage& image, const std::filesystem::path& file) {
    image.save(QString::fromStdString(file.string()));
    const std::vector<std::string> codes = testing::qr_codes_in_image(file);
    return codes.size() == 1 ? QString::fromStdString(codes.front()) : QString();
}

QList<QWidget*> visible_windows(const QString& name) {
    QList<QWidget*> found;
    // Dialogs are cards inside the main window.
    for (QWidget* w : QApplication::allWidgets()) {
        // allWidgets() also lists hidden widgets and comes in no particular order, so callers must
        // not read an age or a stacking order into the result.
        if (qobject_cast<QDialog*>(w) != nullptr && w->isVisible() && w->objectName() == name) found << w;
    }
    return found;
}

// The visible dialogs of that name from the bottom of the stack to its top: a card opened later
// is raised above its host's earlier children.
QList<QWidget*> stacked_windows(const QString& name) {
    QList<QWidget*> found = visible_windows(name);
    // Raising a widget moves it to the end of its parent's child list, so a higher index means
    // closer to the top. The indexes can be compared just among dialogs with the same parent, and
    // each dialog needs a parent.
    const auto depth = [](QWidget* w) { return w->parentWidget()->children().indexOf(w); };
    std::sort(found.begin(), found.end(), [&](QWidget* a, QWidget* b) { return depth(a) < depth(b); });
    return found;
}

// The view paints its cards instead of creating a widget per row, so the click goes to the
// viewport at the place the card layout gives for the tick. The row has to be scrolled into view,
// or the point lies outside the viewport.
void click_tick(QRRecycleView& rv, int row) {
    const QRect rect = rv.visualRect(rv.qr_model()->index(row));
    const auto parts = QRCard::layout(rect, true);
    QTest::mouseClick(rv.viewport(), Qt::LeftButton, {}, parts.tick.center());
}

}  // namespace

class QrCodeListTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        dir_ = std::make_unique<WorkDir>(sample_persons());
        server_ = std::make_unique<testing::StandinServer>();
    }
    void cleanupTestCase() {
        server_.reset();
        dir_.reset();
    }

    void init() {
        std::string config = WorkDir::default_config();
        config.replace(config.find("http://127.0.0.1:9"), 18, server_->url());
        dir_->write_config(config);
        // Written for each case because some of them delete the token file to make a request
        // impossible.
        testing::write_file(dir_->path() / "token.txt", server_->token());
        write_codes(*dir_, {});
        // Faults and recorded requests are cleared so that a case may demand an empty request
        // list; the codes are not.
        server_->clear_faults();
        server_->clear_requests();
        // The screen watches this flag itself, not its value at this moment: a case can set it
        // later and the screen follows.
        screen_ = new DatensatzScreen(loop_running_);
        screen_->resize(1400, 700);
        screen_->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen_));
    }

    void cleanup() {
        close_all_windows();
        file_lock::testing::fail_next_locks(0);
        loop_running_ = false;
        delete screen_;
        screen_ = nullptr;
    }

    void lists_only_the_owners_rows_each_field_once() {
        // The dates differ in their fraction: one digit, none, seven digits and six. One to six
        // digits can be converted; the other two forms cannot. Jürgen's row, a row with a sixth
        // cell and a row with an empty code complete the set.
        write_codes(*dir_, {code_row(code_n(1), kAnna, "2024-03-02T10:00:00.5Z"),
                            code_row(code_n(2), kJuergen),
                            {code_n(3), kAnna, "2024-03-03T11:00:00Z", "kein Aktualisierungsdatum", "gültig",
                             "Notiz, mit Komma"},
                            code_row(code_n(4), kAnna, "2024-03-04T08:00:00.1234567Z"),
                            code_row(code_n(5), kAnna, "2024-12-31T23:59:59.999999Z"),
                            code_row("", kAnna)});
        QRRecycleView rv(std::nullopt);
        QCOMPARE(rv.qr_model()->rowCount(), 0);  // no owner, no rows
        // Attached before the first load, so it checks the model's signals and indexes during each
        // change that follows and reports a breach as a test failure.
        QAbstractItemModelTester tester(rv.qr_model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

        testing::CapturedLines lines;
        rv.set_owner_uuid(kAnna);
        rv.load_qr_data();
        // Six rows less Jürgen's. The row without a code still counts.
        QCOMPARE(rv.qr_model()->rowCount(), 5);
        const QString c1 = QString::fromStdString(code_n(1));
        // The owner is not among the shown fields, and the half second of 10:00:00.5 is dropped.
        QCOMPARE(shown(rv, 0), (QStringList{c1, "Datum: 2024-03-02 Uhrzeit: 10:00:00", "kein Aktualisierungsdatum", "gültig"}));
        QCOMPARE(shown(rv, 1), (QStringList{QString::fromStdString(code_n(3)), "2024-03-03T11:00:00Z",
                                            "kein Aktualisierungsdatum", "gültig", "Notiz, mit Komma"}));
        // Seven fraction digits are one too many to convert, so the raw text is shown instead of a
        // guess or a blank.
        QCOMPARE(shown(rv, 2)[1], QString("2024-03-04T08:00:00.1234567Z"));
        // The fraction is cut off, not rounded: 23:59:59.999999 stays on 31 December and does not
        // become midnight of the new year.
        QCOMPARE(shown(rv, 3)[1], QString("Datum: 2024-12-31 Uhrzeit: 23:59:59"));
        QCOMPARE(shown(rv, 4)[0], QString());
        QCOMPARE(rv.get_uuid(0), std::optional<std::string>(code_n(1)));
        // An empty code reads as no code at all, not as an empty string, so callers have one case
        // to test for.
        QCOMPARE(rv.get_uuid(4), std::nullopt);

        QVERIFY(lines.contains("Update Table"));
        // The line joins the row's cells with ", ". As the last row's code is empty, the text
        // begins with the separator, and the date appears as stored, not converted.
        QVERIFY(lines.contains("Letztes Element in data: {'text': ', " + kAnna +
                               ", 2024-03-01T09:15:42.123Z, kein Aktualisierungsdatum, gültig'}"));
        QVERIFY(lines.contains("Konnte 2024-03-03T11:00:00Z nicht in ein datetime-Objekt umwandeln. "
                               "Überprüfen Sie das Format."));
        QVERIFY(lines.contains("Konnte 2024-03-04T08:00:00.1234567Z nicht in ein datetime-Objekt umwandeln. "
                               "Überprüfen Sie das Format."));
        QVERIFY(lines.contains("Ungültiger QR-Code-Wert: "));
        QVERIFY(lines.contains("Anzahl der Kinder in QRCard: 7"));  // the six-field row
        QVERIFY(lines.contains("Anzahl der Kinder in QRCard: 5"));  // the empty code: no symbol

        // A person without codes gives an empty list.
        rv.set_owner_uuid(sample_persons()[3][0]);
        rv.load_qr_data();
        QCOMPARE(rv.qr_model()->rowCount(), 0);
    }

    void painted_symbol_is_sharp_and_decodes_to_the_code() {
        write_codes(*dir_, {code_row(code_n(7), kAnna)});
        screen_->update_details({{"UUID", kAnna}, {"Vorname", "Anna"}});
        QRRecycleView* rv = screen_->qr_rv();
        // visualRect() is in viewport coordinates, the same ones the grabbed image has, so the
        // symbol can be cut out directly. This relies on one image pixel per logical pixel.
        const QRect row = rv->visualRect(rv->qr_model()->index(0));
        QCOMPARE(row.height(), QRCard::kRowHeight);
        const QImage image = rv->viewport()->grab().toImage();
        const QRect symbol = QRCard::layout(row, true).symbol;
        const QImage cut = image.copy(symbol).convertToFormat(QImage::Format_Grayscale8);
        // Only black and white: no smoothing between modules.
        for (int y = 0; y < cut.height(); ++y) {
            for (int x = 0; x < cut.width(); ++x) {
                // The cut holds just the symbol, so text and tick cannot disturb the check. An
                // edge smoothed to grey, say 128, would fail it.
                const int v = qGray(cut.pixel(x, y));
                QVERIFY2(v == 0 || v == 255, qPrintable(QString("%1,%2 = %3").arg(x).arg(y).arg(v)));
            }
        }
        testing::TempDir tmp;
        QCOMPARE(decode_png(cut, tmp / "symbol.png"), QString::fromStdString(code_n(7)));
        QCOMPARE(rv->card()->cached_symbols(), 1);
        // Grabbing paints the row again. The count staying at 1 shows that a repaint does not add
        // another symbol to the cache for the same code.
        rv->viewport()->grab();
        QCOMPARE(rv->card()->cached_symbols(), 1);
    }

    void ticks_belong_to_the_code_across_scrolling_and_reloads() {
        std::vector<csv::Row> rows;
        // Enough rows to exceed the viewport, so that row 0 can really be scrolled out of sight;
        // the intersection check below confirms that it was.
        for (int i = 0; i < 30; ++i) rows.push_back(code_row(code_n(i), kAnna));
        write_codes(*dir_, rows);
        screen_->update_details({{"UUID", kAnna}});
        QRRecycleView* rv = screen_->qr_rv();
        click_tick(*rv, 0);
        click_tick(*rv, 2);
        click_tick(*rv, 2);  // ticked and unticked again
        click_tick(*rv, 1);
        QVERIFY(rv->is_selected(0));
        QVERIFY(!rv->is_selected(2));

        rv->verticalScrollBar()->setValue(rv->verticalScrollBar()->maximum());
        QTest::qWait(20);
        QVERIFY(!rv->viewport()->rect().intersects(rv->visualRect(rv->qr_model()->index(0))));
        rv->scrollToBottom();
        rv->verticalScrollBar()->setValue(0);
        QVERIFY(rv->is_selected(0));

        std::vector<QrCodeRow> ticked = rv->ticked_codes();
        QCOMPARE(ticked.size(), std::size_t{2});
        QCOMPARE(ticked[0].uuid, std::optional<std::string>(code_n(0)));
        // A ticked code carries its complete row as stored, with the owner and the unconverted
        // date, not the texts shown on the card.
        QCOMPARE(ticked[1].fields, code_row(code_n(1), kAnna));

        // A reload that still lists code 1 but no longer code 0 (and in another order).
        rows.erase(rows.begin());
        // After the erase the rows hold codes 1 to 29 at indexes 0 to 28. The swap puts code 6
        // first and code 1 at index 5, where its tick must turn up.
        std::swap(rows[0], rows[5]);
        write_codes(*dir_, rows);
        rv->load_qr_data();
        ticked = rv->ticked_codes();
        // Codes 0 and 1 were ticked. The tick of code 0 goes with its row, and nothing is ticked
        // in its place, although another code now stands in row 0.
        QCOMPARE(ticked.size(), std::size_t{1});
        QCOMPARE(ticked[0].uuid, std::optional<std::string>(code_n(1)));
        QVERIFY(rv->is_selected(5));

        // Opening a person starts with none ticked.
        screen_->update_details({{"UUID", kAnna}});
        // The same person is opened again here, so it is update_details() that clears the ticks;
        // load_qr_data() alone kept them above.
        QVERIFY(rv->ticked_codes().empty());
    }

    void lock_failure_opens_retry_dialogs_that_stack() {
        write_codes(*dir_, {code_row(code_n(1), kAnna)});
        QRRecycleView* rv = screen_->qr_rv();
        rv->set_owner_uuid(kAnna);
        // Each call arms one failure, which the next load uses up. It is armed again before the
        // first retry but not before the last, which is why that one gets its lock.
        file_lock::testing::fail_next_locks(1);
        rv->load_qr_data();
        QCOMPARE(rv->qr_model()->rowCount(), 0);  // as it was
        QWidget* first = wait_for_window("detail_file_locked_dialog");
        QVERIFY(first != nullptr);

        // Retry while still locked: a second dialog above the first.
        file_lock::testing::fail_next_locks(1);
        QVERIFY(click_button(first, "Erneut versuchen"));
        QTRY_COMPARE(visible_windows("detail_file_locked_dialog").size(), 2);
        // The two dialogs come in no fixed order, so the new one is whichever end of the list is
        // not the first dialog.
        QWidget* second = visible_windows("detail_file_locked_dialog").last() == first
                              ? visible_windows("detail_file_locked_dialog").first()
                              : visible_windows("detail_file_locked_dialog").last();
        QVERIFY(click_button(second, "Abbrechen"));
        QTRY_COMPARE(visible_windows("detail_file_locked_dialog").size(), 1);
        QVERIFY(first->isVisible());
        // A retry that goes through reloads the list; its dialog stays.
        QVERIFY(click_button(first, "Erneut versuchen"));
        QCOMPARE(rv->qr_model()->rowCount(), 1);
        QVERIFY(first->isVisible());
    }

    void retry_dialog_refuses_a_name_the_list_has_no_operation_of() {
        QRRecycleView* rv = screen_->qr_rv();
        // The operation to retry is passed by name and checked when the dialog is requested. A
        // misspelt name therefore throws at once, before a dialog appears, and not when somebody
        // presses retry.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, rv->show_retry_dialog("load_qr_dat"));
        QVERIFY(visible_windows("detail_file_locked_dialog").isEmpty());
        MessageDialog* dialog = rv->show_retry_dialog("load_qr_data");
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->objectName(), QString("detail_file_locked_dialog"));
    }

    void failed_load_for_another_person_shows_none_of_the_previous_codes() {
        write_codes(*dir_, {code_row(code_n(1), kAnna), code_row(code_n(2), kJuergen)});
        screen_->update_details({{"UUID", kAnna}});
        QCOMPARE(screen_->qr_rv()->qr_model()->rowCount(), 1);
        // The failure hits the load that belongs to the change of person. Keeping the list as it
        // was, as for a reload of the same owner, would show Anna's code under Jürgen's name, so
        // it has to be emptied.
        file_lock::testing::fail_next_locks(1);
        screen_->update_details({{"UUID", kJuergen}});
        QWidget* dialog = wait_for_window("detail_file_locked_dialog");
        QVERIFY(dialog != nullptr);
        QCOMPARE(screen_->qr_rv()->qr_model()->rowCount(), 0);
        // The retry loads for the owner now set, so Jürgen's code 2 appears and not the code shown
        // before the failure.
        QVERIFY(click_button(dialog, "Erneut versuchen"));
        QCOMPARE(shown(*screen_->qr_rv(), 0)[0], QString::fromStdString(code_n(2)));
    }

    void unreadable_file_leaves_the_list_as_it_was() {
        write_codes(*dir_, {code_row(code_n(1), kAnna)});
        screen_->update_details({{"UUID", kAnna}});
        QCOMPARE(screen_->qr_rv()->qr_model()->rowCount(), 1);
        // A byte-order mark is read past; a quote left open refuses the whole file.
        testing::write_file(dir_->qrcodes_path(), "\xEF\xBB\xBF" + csv::format({kQrCodesHeader, code_row(code_n(2), kAnna)}));
        screen_->qr_rv()->load_qr_data();
        QCOMPARE(shown(*screen_->qr_rv(), 0)[0], QString::fromStdString(code_n(2)));
        // The last row opens a quote that is not closed. Code 3 must not appear, and code 2 from
        // the previous load stays listed next to the error dialog.
        testing::write_file(dir_->qrcodes_path(), csv::format({kQrCodesHeader}) + code_n(3) + ";" + kAnna + ";\"offen\r\n");
        screen_->qr_rv()->load_qr_data();
        QVERIFY(wait_for_window("detail_error_dialog") != nullptr);
        QCOMPARE(shown(*screen_->qr_rv(), 0)[0], QString::fromStdString(code_n(2)));
        std::filesystem::remove(dir_->qrcodes_path());
        // A missing file is treated the same way: the list keeps its one row and is not emptied.
        screen_->qr_rv()->load_qr_data();
        QCOMPARE(screen_->qr_rv()->qr_model()->rowCount(), 1);
    }

    void creation_appends_and_reloads_the_list() {
        screen_->update_details({{"UUID", kAnna}, {"Vorname", "Anna"}});
        // The server keeps the codes of earlier cases, so the count is compared with this value
        // instead of a fixed number.
        const std::size_t before = server_->codes().size();  // one server for all cases
        QTest::mouseClick(screen_->create_qr_button(), Qt::LeftButton);
        // Checked right after the click without waiting, so request, append and reload have to be
        // finished when the click returns.
        QCOMPARE(screen_->qr_rv()->qr_model()->rowCount(), 1);
        const std::string code = server_->codes().back()["QRCode"];
        QCOMPARE(screen_->qr_rv()->get_uuid(0), std::optional<std::string>(code));

        // A lock failure, found before the request: the dialog, no row and no code on the server,
        // but the list is reloaded all the same and shows the row someone else appended meanwhile.
        const std::string by_someone_else = csv::format_row(code_row(code_n(7), kAnna));
        testing::write_file(dir_->qrcodes_path(), testing::read_file(dir_->qrcodes_path()) + by_someone_else);
        // One failure is enough for the creation's own lock. The reload that follows gets its lock
        // again, which is how the appended row can show up.
        file_lock::testing::fail_next_locks(1);
        screen_->create_qr_code();
        QVERIFY(wait_for_window("detail_file_locked_dialog") != nullptr);
        // The one extra code is from the first creation; the attempt without a lock asked the
        // server for nothing.
        QCOMPARE(server_->codes().size(), before + 1);
        QCOMPARE(code_rows(), std::size_t{2});
        QCOMPARE(screen_->qr_rv()->qr_model()->rowCount(), 2);
        QCOMPARE(screen_->qr_rv()->get_uuid(1), std::optional<std::string>(code_n(7)));

        // A request that fails: the error dialog, nothing written.
        close_all_windows();
        std::filesystem::remove(dir_->path() / "token.txt");
        screen_->create_qr_code();
        QVERIFY(wait_for_window("detail_error_dialog") != nullptr);
        QCOMPARE(code_rows(), std::size_t{2});
    }

    void manual_refresh_stacks_one_dialog_per_failed_code() {
        // A new id cannot collide with a code the server still holds from another case.
        const std::string used = new_uuid();
        server_->add_code(used, "verwendet", "", "2024-05-01T08:00:00.100Z");
        // The server knows just the used code; codes 1 to 3 get a 404. Code 3 belongs to Jürgen
        // while Anna is on screen, so the three dialogs also show that a manual refresh covers the
        // whole file, not just the listed person.
        write_codes(*dir_, {code_row(code_n(1), kAnna), code_row(used, kAnna), code_row(code_n(2), kAnna),
                            code_row(code_n(3), kJuergen)});
        screen_->update_details({{"UUID", kAnna}});
        testing::CapturedLines lines;
        QTest::mouseClick(screen_->refresh_qr_button(), Qt::LeftButton);

        QTRY_COMPARE(visible_windows("lookup_failure_dialog").size(), 3);
        const auto dialogs = stacked_windows("lookup_failure_dialog");
        QCOMPARE(dialogs.size(), 3);
        // Stack positions can be compared just among children of one parent, so this backs the
        // order checked next.
        QCOMPARE(dialogs[0]->parentWidget(), dialogs[2]->parentWidget());
        // In row order: the last failed code's dialog lies on top.
        QStringList texts;
        for (QWidget* dialog : dialogs) texts << dialog->findChild<QLabel*>("dialog_text")->text();
        // Dialog 0 at the bottom belongs to code 1, dialog 2 on top to code 3, with the successful
        // code between them leaving no gap.
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(texts[i].startsWith(QString::fromStdString("Fehler beim Abrufen der aktualisierten Daten für " +
                                                                code_n(i + 1) + ": 404 Client Error")),
                     qPrintable(texts[i]));
        }
        QVERIFY(lines.contains("Manuelle Aktualisierung abgeschlossen."));
        // Row 1 is the used code, and entry 2 is its update date, which was "kein
        // Aktualisierungsdatum" before. The three failed lookups did not keep this result from
        // being saved and listed.
        QCOMPARE(shown(*screen_->qr_rv(), 1)[2], QString("Datum: 2024-05-01 Uhrzeit: 08:00:00"));
        // Each "OK" closes its own dialog only.
        QVERIFY(click_button(dialogs[1], "OK"));
        QTRY_COMPARE(visible_windows("lookup_failure_dialog").size(), 2);
        QVERIFY(dialogs[0]->isVisible() && dialogs[2]->isVisible());
    }

    void manual_refresh_skips_while_the_loop_runs_and_reports_a_missing_token() {
        write_codes(*dir_, {code_row(code_n(1), kAnna)});
        screen_->update_details({{"UUID", kAnna}});
        // Code 2 is added after the list was loaded, so it can appear just through a reload. The
        // count going from 1 to 2 proves that the reload happens although the refresh itself is
        // skipped.
        write_codes(*dir_, {code_row(code_n(1), kAnna), code_row(code_n(2), kAnna)});
        loop_running_ = true;
        testing::CapturedLines lines;
        screen_->refresh_qr_status();
        QCOMPARE(lines.lines().front(), std::string("Regelmäßiges Update läuft, manuelle Aktualisierung übersprungen."));
        QVERIFY(server_->requests().empty());
        QCOMPARE(screen_->qr_rv()->qr_model()->rowCount(), 2);  // reloaded all the same

        loop_running_ = false;
        std::filesystem::remove(dir_->path() / "token.txt");
        // Taken before the refresh without a token, which must end in one dialog for the whole
        // run, send no request and leave the file as it is.
        const std::string before = testing::read_file(dir_->qrcodes_path());
        screen_->refresh_qr_status();
        QWidget* dialog = wait_for_window("refresh_failure_dialog");
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->windowTitle(), QString("Fehler"));
        QCOMPARE(testing::read_file(dir_->qrcodes_path()), before);
        QVERIFY(server_->requests().empty());
    }

private:
    // Counts the rows in the file without the header, whoever owns them. The file needs its header
    // row, which write_codes() provides, as the subtraction is unsigned.
    std::size_t code_rows() const {
        return csv::parse(testing::read_file(dir_->qrcodes_path())).size() - 1;
    }

    std::unique_ptr<WorkDir> dir_;
    // Atomic, as the screen's constructor takes it, and handed to each new screen. It has to
    // outlive the screen, which holds because cleanup() deletes the screen first; cleanup() also
    // sets it back to false.
    std::atomic<bool> loop_running_{false};
    std::unique_ptr<testing::StandinServer> server_;
    // Valid from init() to cleanup(); each case gets its own.
    DatensatzScreen* screen_ = nullptr;
};

// Supplies main() with the application object the widgets need. The generated code included after
// it belongs to the test class defined above.
QTEST_MAIN(QrCodeListTest)
#include "test_qr_code_list.moc"
