// The detail screen offscreen: the field grid in both modes, the record save with real files and
// locks (another process holding the lock, a failed lock request, a vanished record), the
// button bar, and the way back to the overview.
#include <QGridLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "core/storage/file_lock.h"
#include "core/records/person_records.h"
#include "gui/detail/datensatz_screen.h"
#include "gui/detail/qr_code_list_model.h"
#include "gui/detail/qr_recycle_view.h"
#include "gui/widgets/outlined_text_field.h"
#include "gui/widgets/round_icon_button.h"
#include "gui/navigation/shared_screen_manager.h"
#include "gui/support/offscreen_fixture.h"
#include "support/test_util.h"

using namespace velmora;
using namespace velmora::gui;
using namespace velmora::gui_testing;

namespace {

// Pairs each name in kPersonsHeader with the cell at the same index, giving the form
// update_details() takes. The row needs at least as many cells as the header, since the index is
// not checked; further cells are ignored.
RecordMapping mapping_of(const csv::Row& person) {
    RecordMapping mapping;
    for (std::size_t i = 0; i < kPersonsHeader.size(); ++i) mapping.emplace_back(kPersonsHeader[i], person[i]);
    return mapping;
}

// The grid's cells as texts, row by row: label text, then the value label's or the field's text.
QStringList grid_texts(const DatensatzScreen& screen) {
    QStringList texts;
    // QGridLayout does not lower its row count when items are removed, and it reports at least one
    // row even when empty. The walk therefore meets cells without an item, which are skipped, so a
    // cleared grid gives an empty list.
    QGridLayout* layout = screen.grid_layout();
    for (int row = 0; row < layout->rowCount(); ++row) {
        for (int col = 0; col < 2; ++col) {
            QLayoutItem* item = layout->itemAtPosition(row, col);
            if (item == nullptr) continue;
            QWidget* w = item->widget();
            // Brackets mark an edit field and angle brackets a button, so a value shown as a label
            // and the same value in a field compare as different. A cell that holds no widget
            // matches none of the casts and adds nothing.
            if (auto* label = qobject_cast<QLabel*>(w)) texts << label->text();
            else if (auto* field = qobject_cast<QLineEdit*>(w)) texts << "[" + field->text() + "]";
            else if (auto* button = qobject_cast<QPushButton*>(w)) texts << "<" + button->text() + ">";
        }
    }
    return texts;
}

// Gives the first edit field of that name, or nullptr if there is none. The tests use the result
// without a check, so they switch to edit mode first.
OutlinedTextField* field(const DatensatzScreen& screen, const std::string& name) {
    for (const auto& [n, f] : screen.edit_fields()) {
        if (n == name) return f;
    }
    return nullptr;
}

// The data rows of the person records file, read without the lock.
std::vector<csv::Row> data_rows(const WorkDir& dir) {
    // The first row is the header and is dropped, so index n here is the record
    // sample_persons()[n] as long as no rows were removed or moved. The file needs at least the
    // header row, because erasing from an empty vector is undefined.
    std::vector<csv::Row> rows = csv::parse(dir.persons_bytes());
    rows.erase(rows.begin());
    return rows;
}

}  // namespace

// Runs each case against a newly built screen that already shows the third sample person, so index
// 2 in the sample data and in data_rows() is the record on screen. The working directory is shared
// by the whole class; init() puts its config and person records back before each case and each
// data row, and cleanup() takes the screen down even after a failed check. Cases drive the screen
// by its buttons or by direct calls, then compare the grid, the printed lines and the bytes of the
// file.
class DetailScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { dir_ = std::make_unique<WorkDir>(sample_persons()); }
    void cleanupTestCase() { dir_.reset(); }

    void init() {
        // Both files are written anew because cases replace or remove them: one data row of the
        // save failures swaps the config, and another deletes the persons file.
        dir_->write_config(WorkDir::default_config());
        dir_->write_persons(sample_persons());
        screen_ = new DatensatzScreen(kRefreshLoopIdle);
        screen_->resize(1400, 800);
        screen_->show();
        // The geometry checks need a window that has really been laid out. If it is not exposed in
        // time, the case fails here instead of later on meaningless sizes.
        QVERIFY(QTest::qWaitForWindowExposed(screen_));
        screen_->update_details(mapping_of(sample_persons()[2]));
    }

    void cleanup() {
        close_all_windows();
        // The count of lock requests to fail lives outside the screen, so a case that stopped
        // before using it up would make the next case's lock fail.
        file_lock::testing::fail_next_locks(0);
        delete screen_;
        screen_ = nullptr;
    }

    void constructed_screen_keeps_its_name_and_button_bar() {
        // A second screen that was never given a record shows the state after construction, which
        // screen_ has already left because init() loaded a person into it.
        DatensatzScreen other(kRefreshLoopIdle);
        QCOMPARE(other.name(), QString("datensatz_screen"));
        QCOMPARE(other.get_selected_owner_uuid(), std::nullopt);
        QCOMPARE(other.qr_rv()->qr_model()->rowCount(), 0);
        QCOMPARE(screen_->back_button()->text(), QString("zur Übersicht"));
        QCOMPARE(screen_->edit_data_button()->icon_name(), QString("pencil"));
        const QList<RoundIconButton*> order = {screen_->back_button(), screen_->edit_data_button(),
                                               screen_->generate_pdf_button(), screen_->create_qr_button(),
                                               screen_->refresh_qr_button()};
        const QStringList texts = {"zur Übersicht", "Datensatz bearbeiten", "PDF erstellen", "QR-Code erstellen",
                                   "QR-Code aktualisieren"};
        // Left to right without overlap, each whole inside the screen with its text not cut off.
        for (int i = 0; i < order.size(); ++i) {
            QCOMPARE(order[i]->text(), texts[i]);
            const QRect rect(order[i]->mapTo(screen_, QPoint()), order[i]->size());
            QVERIFY2(screen_->rect().contains(rect), qPrintable(texts[i]));
            QVERIFY2(order[i]->sizeHint().width() <= order[i]->width(), qPrintable(texts[i]));
            if (i > 0) {
                // The mapped point lies one past the previous button's last column, so with whole
                // pixels the check means left >= end. For a button at 20 with width 100 the end is
                // 120: a neighbour starting at 120 passes, one at 119 overlaps and fails.
                QVERIFY(rect.left() > order[i - 1]->mapTo(screen_, QPoint(order[i - 1]->width(), 0)).x() - 1);
            }
        }
        // The left group starts at the left edge and the right group ends at the right edge,
        // with the same padding on both sides and at the top.
        const QPoint back_start = screen_->back_button()->mapTo(screen_, QPoint());
        // The point at x = width() lies just past the button's right edge, so the screen's width
        // minus this x is the padding on the right. If the left group starts at 10 on a 1400 wide
        // screen, this has to be 1390.
        const QPoint refresh_end = screen_->refresh_qr_button()->mapTo(screen_, QPoint(screen_->refresh_qr_button()->width(), 0));
        QCOMPARE(screen_->width() - refresh_end.x(), back_start.x());
        QCOMPARE(refresh_end.y(), back_start.y());
        // The grid takes 0.4 parts beside the list's 1 part.
        const double share = double(screen_->details_grid()->width()) /
                             (screen_->details_grid()->width() + screen_->qr_rv()->width());
        // 0.4 / 1.4 is about 0.286. The range around it leaves room for rounding and for the
        // widgets' own margins, while a stretch of 0.5 (about 0.333) would fall outside.
        QVERIFY2(share > 0.27 && share < 0.30, qPrintable(QString::number(share)));
    }

    void grid_shows_seven_fields_in_both_modes() {
        const csv::Row p = sample_persons()[2];
        const QStringList display = {"Anrede:", p[1].c_str(), "Vorname:", "Özlem", "Nachname:", "Kaya",
                                     "Strasse:", "Weg 1, Hinterhaus", "Hausnummer:", "7", "Ort:", "Wendmar",
                                     "Postleitzahl:", "12345"};
        QCOMPARE(grid_texts(*screen_), display);
        // The UUID has no row in the grid; it is kept as the owner whose codes the list shows.
        QCOMPARE(screen_->get_selected_owner_uuid(), std::optional<std::string>(p[0]));

        testing::CapturedLines lines;
        QTest::mouseClick(screen_->edit_data_button(), Qt::LeftButton);
        QStringList edit;
        // Display texts come in pairs of label and value. As + binds tighter than <<, each pass
        // adds two entries: "Ort:" and "Wendmar" become "Ort:" and "[Wendmar]".
        for (int i = 0; i < display.size(); i += 2) edit << display[i] << "[" + display[i + 1] + "]";
        edit << "<Abbrechen>" << "<Speichern>";
        QCOMPARE(grid_texts(*screen_), edit);
        QVERIFY(screen_->in_edit_mode());
        QCOMPARE(field(*screen_, "Ort")->hint(), QString("Ort"));
        // A framed field keeps the height its text needs.
        QTRY_VERIFY(field(*screen_, "Ort")->height() >= 36);

        // A second press drops what was typed; "Abbrechen" shows the values from before.
        field(*screen_, "Ort")->setText("Anderswo");
        QTest::mouseClick(screen_->edit_data_button(), Qt::LeftButton);
        // The field is looked up again after each press instead of being kept in a variable, so
        // the check holds whether the grid reuses its field widgets or builds new ones.
        QCOMPARE(field(*screen_, "Ort")->text(), QString("Wendmar"));
        field(*screen_, "Ort")->setText("Anderswo");
        QVERIFY(click_button(screen_, "Abbrechen"));
        QCOMPARE(grid_texts(*screen_), display);
        // Builds the file as init() wrote it, header first and then the sample rows, to show that
        // editing and cancelling left its bytes alone.
        QCOMPARE(dir_->persons_bytes(), csv::format([] {
                     std::vector<csv::Row> rows{kPersonsHeader};
                     for (const auto& person : sample_persons()) rows.push_back(person);
                     return rows;
                 }()));
        // The whole list is compared, so an extra line fails too. The second press prints the same
        // line as the first, although the screen was already in edit mode.
        QCOMPARE(lines.lines(), (std::vector<std::string>{"Datensatz bearbeiten wurde gedrückt",
                                                          "Datensatz bearbeiten wurde gedrückt",
                                                          "Bearbeitung abgebrochen."}));
    }

    void save_changes_only_the_edited_fields_and_keeps_others_rows() {
        // Another process appends a record after the screen was opened.
        QProcess worker;
        worker.start(QString(VELMORA_HELPERS_DIR) + "/records_worker",
                     {"append", QString::fromStdString(dir_->persons_path().string()), "x", "1"});
        QVERIFY(worker.waitForFinished(10000));
        QCOMPARE(worker.exitCode(), 0);
        // Taken after the worker has ended, so the expected bytes include its record. Taken
        // earlier, the comparison below would demand that the save drop that record.
        const std::string before = dir_->persons_bytes();

        screen_->edit_data();
        // Capturing starts after edit_data(), which leaves just the save's own lines to compare.
        testing::CapturedLines lines;
        // The quote and the semicolon both have a meaning in the file, where semicolons separate
        // the cells. The value must come back unchanged through writing and parsing.
        field(*screen_, "Ort")->setText("Neu \"Dorf\"; Süd");
        field(*screen_, "Vorname")->setText("Özlem Ayşe");
        QVERIFY(click_button(screen_, "Speichern"));

        QVERIFY(!screen_->in_edit_mode());
        QVERIFY(grid_texts(*screen_).contains("Neu \"Dorf\"; Süd"));
        QCOMPARE(lines.lines(), (std::vector<std::string>{"Details gespeichern...", "Details erfolgreich gespeichert."}));
        const std::vector<csv::Row> file_rows = data_rows(*dir_);
        QCOMPARE(file_rows.size(), std::size_t{6});
        csv::Row expected = sample_persons()[2];
        expected[2] = "Özlem Ayşe";
        expected[6] = "Neu \"Dorf\"; Süd";
        QCOMPARE(file_rows[2], expected);
        // Everything else byte for byte, the appended record included.
        std::vector<csv::Row> rows = csv::parse(before);
        // Here the header still counts, so the record at index 2 of the data rows sits at index 3.
        rows[3] = expected;
        QCOMPARE(dir_->persons_bytes(), csv::format(rows));
        // Index 6 is Ort because the UUID counts as 0: Anrede 1, Vorname 2, Nachname 3, Strasse 4,
        // Hausnummer 5.
        QCOMPARE(screen_->details_dict()[6].second, std::string("Neu \"Dorf\"; Süd"));
    }

    // A colleague's program changes the record between opening and saving: the fields the user
    // left alone keep the colleague's values, a field both changed takes the saved value.
    void save_keeps_what_a_colleague_changed_meanwhile() {
        const std::string uuid = sample_persons()[2][0];
        // This change comes after init() loaded the screen but before edit mode, the next one
        // after edit mode began. Both must survive the save wherever the user typed nothing.
        QVERIFY(dir_->colleague_sets(uuid, {{"Nachname", "Kaya-Demir"}}));
        screen_->edit_data();
        QVERIFY(dir_->colleague_sets(uuid, {{"Ort", "Altdorf"}, {"Postleitzahl", "54321"}}));
        field(*screen_, "Vorname")->setText("Özlem Ayşe");
        field(*screen_, "Ort")->setText("Neustadt");
        QVERIFY(click_button(screen_, "Speichern"));

        QVERIFY(!screen_->in_edit_mode());
        csv::Row expected = sample_persons()[2];
        expected[2] = "Özlem Ayşe";
        expected[3] = "Kaya-Demir";
        expected[6] = "Neustadt";
        // The user left Postleitzahl alone, so the colleague's 54321 stays. Ort was changed by
        // both, and the typed "Neustadt" replaces "Altdorf".
        expected[7] = "54321";
        QCOMPARE(data_rows(*dir_)[2], expected);
    }

    void save_waits_for_another_process_holding_the_lock() {
        // The shell takes the first argument after the command text as $0 and the second as $1,
        // here the helper's path and the file to lock. sleep writes nothing; when it exits after
        // 0.4 seconds the pipe closes, and the helper sees the end of its input.
        QProcess holder;
        // The holder lets go when its standard input ends, here after a short while.
        holder.start("/bin/sh", {"-c", "sleep 0.4 | exec \"$0\" \"$1\"", QString(VELMORA_HELPERS_DIR) + "/lock_holder",
                                 QString::fromStdString(dir_->persons_path().string())});
        // The helper prints "locked" once it holds the lock. Without waiting for that line, the
        // save could reach the file first and the case would show nothing about waiting.
        QVERIFY(holder.waitForReadyRead(5000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));
        screen_->edit_data();
        field(*screen_, "Hausnummer")->setText("8");
        // The file is read afterwards without returning to the event loop, so the save has to be
        // complete when this call returns.
        screen_->save_details();
        // The save could only go through once the holder had let go.
        QVERIFY(holder.waitForFinished(5000));
        QCOMPARE(data_rows(*dir_)[2][5], std::string("8"));
        QVERIFY(!screen_->in_edit_mode());
    }

    void lock_failure_keeps_entries_then_a_later_save_goes_through() {
        const std::string before = dir_->persons_bytes();
        screen_->edit_data();
        field(*screen_, "Ort")->setText("Anderswo");
        // Just the next lock request fails. The second save further down therefore gets its lock
        // without a reset in between.
        file_lock::testing::fail_next_locks(1);
        testing::CapturedLines lines;
        screen_->save_details();
        QWidget* dialog = wait_for_window("detail_file_locked_dialog");
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->windowTitle(), QString("Datei gesperrt"));
        QVERIFY(find_button(dialog, "Erneut versuchen") != nullptr);
        QVERIFY(screen_->in_edit_mode());
        QCOMPARE(field(*screen_, "Ort")->text(), QString("Anderswo"));
        // The screen's own copy of the record takes the typed value even though the save failed,
        // so for now it is ahead of the file.
        QCOMPARE(screen_->details_dict()[6].second, std::string("Anderswo"));
        QCOMPARE(dir_->persons_bytes(), before);
        QVERIFY(!lines.contains("Details erfolgreich gespeichert."));

        // The dialog and the edit grid each have an "Abbrechen" button. Searching from the dialog
        // closes just the dialog and leaves edit mode on, which the "Speichern" press after it
        // needs.
        QVERIFY(click_button(dialog, "Abbrechen"));
        QVERIFY(click_button(screen_, "Speichern"));
        QVERIFY(!screen_->in_edit_mode());
        QCOMPARE(data_rows(*dir_)[2][6], std::string("Anderswo"));
    }

    void other_save_failures_show_an_error_and_keep_edit_mode_data() {
        QTest::addColumn<QString>("persons_file");  // or "missing", "empty", "config"
        QTest::newRow("file_missing") << QString("missing");
        QTest::newRow("no_header_row") << QString("empty");
        // Header and row agree at seven cells here; Ort is missing from both. In the short row
        // below, the header is complete but the cells end after Vorname, so index 6 lies past the
        // row's end.
        QTest::newRow("field_gone_from_header")
            << QString("UUID;Anrede;Vorname;Nachname;Strasse;Hausnummer;Postleitzahl\r\n"
                       "2d804e3c-ab83-4ea0-9c79-4fb02f2e3c03;Frau;Özlem;Kaya;Weg;7;12345\r\n");
        QTest::newRow("short_row")
            << QString("UUID;Anrede;Vorname;Nachname;Strasse;Hausnummer;Ort;Postleitzahl\r\n"
                       "2d804e3c-ab83-4ea0-9c79-4fb02f2e3c03;Frau;Özlem\r\n");
        QTest::newRow("config_without_database") << QString("config");
    }
    void other_save_failures_show_an_error_and_keep_edit_mode() {
        QFETCH(QString, persons_file);
        // Three words pick a special setup; any other value is the literal content of the persons
        // file. The "config" row leaves that file intact and takes away the config section
        // instead.
        if (persons_file == "missing") {
            std::filesystem::remove(dir_->persons_path());
        } else if (persons_file == "empty") {
            testing::write_file(dir_->persons_path(), "");
        } else if (persons_file == "config") {
            dir_->write_config("[API]\nurl = x\n[PROXY]\nhttp = \nhttps = \n[USER]\n");
        } else {
            testing::write_file(dir_->persons_path(), persons_file.toStdString());
        }
        // Remembered so the checks at the end can tell the cases apart: a file that was gone must
        // not be created by the save, and one that was there must keep its bytes.
        const bool exists = std::filesystem::exists(dir_->persons_path());
        const std::string before = exists ? dir_->persons_bytes() : std::string();
        screen_->edit_data();
        // Vorname exists in both damaged files, so this edit could be written on its own. The
        // unchanged bytes at the end show that a save with one impossible field writes none of
        // them.
        field(*screen_, "Vorname")->setText("Neu");
        // Ort is what the header or the row lacks: only edited fields are written.
        field(*screen_, "Ort")->setText("Neu");
        screen_->save_details();
        QWidget* dialog = wait_for_window("detail_error_dialog");
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->windowTitle(), QString("Fehler"));
        QVERIFY(screen_->in_edit_mode());
        QCOMPARE(field(*screen_, "Vorname")->text(), QString("Neu"));
        QCOMPARE(std::filesystem::exists(dir_->persons_path()), exists);
        if (exists) QCOMPARE(dir_->persons_bytes(), before);
    }

    void save_of_a_vanished_record_changes_no_row() {
        auto persons = sample_persons();
        // Index 2 is the record the screen already shows, so the save looks for a UUID the file no
        // longer has. That counts as a success with nothing to change, not as an error.
        persons.erase(persons.begin() + 2);
        dir_->write_persons(persons);
        const std::string before = dir_->persons_bytes();
        screen_->edit_data();
        field(*screen_, "Ort")->setText("Anderswo");
        testing::CapturedLines lines;
        screen_->save_details();
        QVERIFY(lines.contains("Details erfolgreich gespeichert."));
        QCOMPARE(dir_->persons_bytes(), before);
    }

    void empty_mapping_shows_nothing_and_edit_only_the_buttons() {
        // init() had loaded a person, so this also shows that an empty mapping clears the old
        // owner, in the screen and in the code list.
        screen_->update_details({});
        QCOMPARE(grid_texts(*screen_), QStringList{});
        QCOMPARE(screen_->get_selected_owner_uuid(), std::nullopt);
        QCOMPARE(screen_->qr_rv()->owner_uuid(), std::nullopt);
        screen_->edit_data();
        QCOMPARE(grid_texts(*screen_), (QStringList{"<Abbrechen>", "<Speichern>"}));
        const std::string before = dir_->persons_bytes();
        screen_->save_details();
        QCOMPARE(dir_->persons_bytes(), before);
    }

    void many_fields_scroll_instead_of_growing_the_window() {
        // The UUID entry gets no edit field: 31 entries give 30 fields.
        RecordMapping wide{{"UUID", sample_persons()[2][0]}};
        for (int i = 0; i < 30; ++i) wide.emplace_back("Feld" + std::to_string(i), "Wert " + std::to_string(i));
        screen_->update_details(wide);
        screen_->edit_data();
        QCOMPARE(screen_->edit_fields().size(), std::size_t{30});
        // Layout updates are posted events. Delivering them now makes the sizes read below reflect
        // the 30 new rows.
        QCoreApplication::sendPostedEvents();
        // With fields at least 36 pixels high, 30 rows would need 1080 pixels or more, so staying
        // under 700 means the grid scrolls. minimumSize() is checked as well because a top-level
        // widget's layout can raise it.
        QVERIFY2(screen_->minimumSizeHint().height() < 700, qPrintable(QString::number(screen_->minimumSizeHint().height())));
        QVERIFY2(screen_->minimumSize().height() < 700, qPrintable(QString::number(screen_->minimumSize().height())));
    }

    void go_back_slides_right_then_every_switch_left() {
        auto& sm = shared_sm();
        auto* main = new Screen;
        main->set_name("main_screen");
        sm.add_widget(main);
        // The fixture's screen stays without a parent and is deleted by cleanup(); the manager
        // gets a detail screen of its own.
        screen_->setParent(nullptr);
        auto* details = new DatensatzScreen(kRefreshLoopIdle);
        sm.add_widget(details);
        sm.resize(1000, 700);
        sm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sm));
        // With no duration the first switch is over at once. The 400 ms set afterwards keep the
        // next slide running long enough to read positions in the middle of it.
        sm.transition().duration_ms = 0;
        sm.set_current("datensatz_screen");
        sm.transition().duration_ms = 400;
        testing::CapturedLines lines;
        details->go_back();
        // The overview comes in from the left.
        QVERIFY(main->x() < 0);
        // The direction is already Left again while the overview still slides in from the left, so
        // go_back() turns it for its own switch alone. The next switch shows this: the detail
        // screen enters from the right, at a positive x.
        QCOMPARE(sm.transition().direction, SharedScreenManager::Direction::Left);
        QTRY_COMPARE(sm.current(), QString("main_screen"));
        QTRY_VERIFY(!sm.is_sliding());
        sm.set_current("datensatz_screen");
        QVERIFY(details->x() > 0);
        QTRY_VERIFY(lines.contains("Entering DatensatzScreen"));
        // The manager is shared and outlives this case, so it is hidden again here.
        sm.hide();
    }

private:
    std::unique_ptr<WorkDir> dir_;
    // Owned by the fixture: created in init(), deleted in cleanup(), and null in between.
    DatensatzScreen* screen_ = nullptr;
};

// The test class is defined in this source file, so its generated meta-object code has to be
// included here; without it the Q_OBJECT class would not link.
QTEST_MAIN(DetailScreenTest)
#include "test_detail_screen.moc"
