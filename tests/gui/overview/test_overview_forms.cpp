// The add and edit forms against the real person records file with its real lock.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "core/text/csv.h"
#include "core/storage/file_lock.h"
#include "core/records/person_records.h"
#include "gui/overview/add_entry_popup.h"
#include "gui/overview/edit_entry_popup.h"
#include "gui/overview/record_list_model.h"
#include "gui/overview/rv.h"
#include "gui/support/offscreen_fixture.h"

using namespace velmora;
using namespace velmora::gui;
using namespace velmora::gui_testing;

namespace {

// A complete record in file order, UUID first, that is not among the samples. It plays the row
// another program appends while a form is open.
const csv::Row kStranger = {"7cd5938b-f0c8-43f5-9b1c-94a5718b8b08", "Frau", "Greta", "Fremd",
                            "Außenweg", "9", "Anderswo", "99999"};

// A dialog without the label gives an empty string, so the comparison in the test fails instead of
// a null pointer being used.
QString dialog_text(QWidget* dialog) {
    auto* label = dialog->findChild<QLabel*>("dialog_text");
    return label ? label->text() : QString();
}

// Goes by position: texts[0] lands in the first input, Anrede, since the UUID has no input. A
// shorter list leaves the remaining fields as they are; a longer one would run past the inputs.
void fill(EntryPopup* popup, const QStringList& texts) {
    for (int i = 0; i < texts.size(); ++i) popup->text_inputs()[i].second->setText(texts[i]);
}

void press_save(EntryPopup* popup) { QTest::mouseClick(popup->save_button(), Qt::LeftButton); }

bool is_uuid4(const std::string& text) {
    // The fixed 4 is the version digit and [89ab] the variant digit of a random UUID. Capital
    // letters don't match. Being static, the pattern is built once.
    static const QRegularExpression form(
        "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    return form.match(QString::fromStdString(text)).hasMatch();
}

}  // namespace

// Each test types into a form, presses save and then compares three places: the bytes of the
// person file, the records held by the RV, and the windows still open. The work directory serves
// the whole class, while the file's content and the RV are renewed for each test.
class OverviewFormsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { dir_ = std::make_unique<WorkDir>(sample_persons()); }
    void cleanupTestCase() { dir_.reset(); }

    void init() {
        // Must come before the RV is made: the tests expect it to hold these records without a
        // further load call.
        dir_->write_persons(sample_persons());
        rv_ = new RV;
        rv_->resize(900, 500);
        rv_->show();
        QVERIFY(QTest::qWaitForWindowExposed(rv_));
    }

    void cleanup() {
        // The forms are built on rv_, so the windows are closed before it is deleted.
        close_all_windows();
        delete rv_;
        rv_ = nullptr;
    }

    void add_form_layout() {
        auto* popup = open_add_form();
        QCOMPARE(popup->windowTitle(), QString("Neuen Datensatz hinzufügen"));
        // The fields from top to bottom, each whole inside the form and tall enough for a line.
        QWidget* content = popup->findChild<QWidget*>("form_content");
        QVERIFY(content != nullptr);
        QStringList texts, hints;
        // Lets the first field start at row 0, as the check below asks for a top greater than
        // this.
        int previous_bottom = -1;
        for (const auto& [column, field] : popup->text_inputs()) {
            texts << field->text();
            hints << field->placeholderText();
            // Position within the form's content, whatever widgets lie between the two.
            const QRect rect(field->mapTo(content, QPoint()), field->size());
            QVERIFY2(content->rect().contains(rect), qPrintable(field->placeholderText()));
            // A field has to start below the last pixel row of the one before, so neither an
            // overlap nor a second column passes.
            QVERIFY(rect.top() > previous_bottom);
            previous_bottom = rect.bottom();
            QVERIFY(field->height() >= field->fontMetrics().height() + 8);
        }
        // Ort and Postleitzahl come prefilled; the other five start empty.
        QCOMPARE(texts, QStringList({"", "", "", "", "", "Wendmar", "12345"}));
        QCOMPARE(hints.first(), QString("Geben Sie Anrede ein"));
        QCOMPARE(hints.last(), QString("Geben Sie Postleitzahl ein"));
        QVERIFY(find_button(popup, "Abbrechen") != nullptr);
    }

    void add_alert_names_first_empty_field_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("column");
        QTest::newRow("fresh_form") << QStringList{"", "", "", "", "", "Wendmar", "12345"} << "Anrede";
        // Three blanks count as empty here, although blanks around a text are kept when it is
        // saved.
        QTest::newRow("blanks_only") << QStringList{"   ", "Eva", "Berg", "Weg", "1", "Ort", "1"}
                                     << "Anrede";
        // Two fields are empty at once, Anrede and Ort; the alert names the one that comes first
        // in the form.
        QTest::newRow("ort_cleared_anrede_empty")
            << QStringList{"", "Eva", "Berg", "Weg", "1", "", "12345"} << "Anrede";
        // Six good fields come first, so the check has to go through to the last one. A tab counts
        // as blank like a space.
        QTest::newRow("last_field") << QStringList{"Frau", "Eva", "Berg", "Weg", "1", "Ort", "\t "}
                                    << "Postleitzahl";
    }

    void add_alert_names_first_empty_field() {
        QFETCH(QStringList, texts);
        QFETCH(QString, column);
        const std::string before = dir_->persons_bytes();
        auto* popup = open_add_form();
        fill(popup, texts);
        press_save(popup);
        QWidget* alert = wait_for_window("alert_dialog");
        QVERIFY(alert != nullptr);
        QCOMPARE(alert->windowTitle(), QString("Fehlende Daten"));
        QCOMPARE(dialog_text(alert), "Bitte füllen Sie das Feld '" + column + "' aus.");
        // A refused form must not touch the file at all, so the raw bytes are compared, not the
        // parsed rows.
        QCOMPARE(dir_->persons_bytes(), before);

        // A click beside the alert does not close it; OK does (Escape presses it); the form
        // keeps its texts.
        QTest::mouseClick(alert->parentWidget(), Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(alert->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(find_window("alert_dialog") == nullptr);
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->text_inputs()[0].second->text(), texts[0]);
        // The list in memory has not taken the rejected entry either.
        QCOMPARE(rv_->original_data().to_rows(), sample_persons());
    }

    void add_appends_exactly_one_row() {
        const std::string before = dir_->persons_bytes();
        auto* popup = open_add_form();
        // Blanks at the ends, a semicolon and double quotes have to come back unchanged from the
        // file.
        fill(popup, {"Frau", " Eva ", "Berg;Tal", "Weg \"A\"", "1", "Wendmar", "12345"});
        press_save(popup);
        QTRY_VERIFY(find_window("add_entry_popup") == nullptr);

        const std::string after = dir_->persons_bytes();
        // The old content must still be there byte for byte, so the save may only add at the end.
        // What follows it is then parsed alone and has no header row.
        QVERIFY(after.starts_with(before));
        const auto added = csv::parse(after.substr(before.size()));
        QCOMPARE(added.size(), std::size_t{1});
        QCOMPARE(added[0].size(), std::size_t{8});
        QVERIFY(is_uuid4(added[0][0]));
        // Skips cell 0, the generated UUID, which has been checked for its form only. One UUID and
        // seven texts make the eight cells.
        QCOMPARE(csv::Row(added[0].begin() + 1, added[0].end()),
                 csv::Row({"Frau", " Eva ", "Berg;Tal", "Weg \"A\"", "1", "Wendmar", "12345"}));
        QCOMPARE(rv_->original_data().back().to_row(), added[0]);
        // Five samples and the new record; the new one therefore sits in row 5.
        QCOMPARE(rv_->record_model()->rowCount(), 6);
        QCOMPARE(rv_->record_model()->index(5).data(RecordListModel::UuidRole).toString(),
                 QString::fromStdString(added[0][0]));

        // A second form starts from the defaults and gives another UUID.
        auto* second = open_add_form();
        QCOMPARE(second->text_input("Vorname")->text(), QString());
        fill(second, {"Herr", "Bo", "Lind", "Weg", "2", "Wendmar", "12345"});
        press_save(second);
        QTRY_VERIFY(find_window("add_entry_popup") == nullptr);
        const auto rows = csv::parse(dir_->persons_bytes());
        // Header, five samples and two additions. The first added record is rows[6], the second
        // rows[7].
        QCOMPARE(rows.size(), std::size_t{8});
        QVERIFY(rows[7][0] != rows[6][0]);
    }

    void add_lock_failure_keeps_form_and_retry_writes_once() {
        const std::string before = dir_->persons_bytes();
        auto* popup = open_add_form();
        fill(popup, {"Herr", "Tom", "Riegel", "Sperrweg", "4", "Wendmar", "12345"});
        // Makes just one lock attempt fail: the save right below uses it up, and the retry then
        // gets the lock.
        file_lock::testing::fail_next_locks(1);
        press_save(popup);
        QWidget* locked = wait_for_window("file_locked_dialog");
        QVERIFY(locked != nullptr);
        QCOMPARE(locked->windowTitle(), QString("Datei gesperrt"));
        QCOMPARE(dialog_text(locked), QString("Die Datei wird gerade von einem anderen Benutzer "
                                              "verwendet. Bitte versuchen Sie es später erneut."));
        QCOMPARE(dir_->persons_bytes(), before);
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->text_input("Nachname")->text(), QString("Riegel"));
        // The record joins the list only once it is in the file, so there are still five.
        QCOMPARE(rv_->original_data().size(), std::size_t{5});
        // Read before the retry, which builds the entry anew and with it another UUID.
        const std::string failed_uuid = popup->last_entry().at(0);

        QVERIFY(click_button(locked, "Erneut versuchen"));
        QTRY_VERIFY(find_window("add_entry_popup") == nullptr);
        QVERIFY(find_window("file_locked_dialog") == nullptr);
        // Exactly one row was added over both attempts, so the failed one left nothing behind.
        const auto added = csv::parse(dir_->persons_bytes().substr(before.size()));
        QCOMPARE(added.size(), std::size_t{1});
        QCOMPARE(added[0][3], std::string("Riegel"));
        QVERIFY(is_uuid4(added[0][0]));
        QVERIFY(added[0][0] != failed_uuid);
    }

    void add_other_failure_keeps_form() {
        // Changed only after init() has loaded the list, so the load works and the save is what
        // fails: it is pointed at a path inside a folder fehlt.
        dir_->write_config(QString::fromStdString(WorkDir::default_config())
                               .replace("path_database = personen.csv",
                                        "path_database = fehlt/personen.csv")
                               .toStdString());
        auto* popup = open_add_form();
        fill(popup, {"Herr", "Tom", "Riegel", "Sperrweg", "4", "Wendmar", "12345"});
        press_save(popup);
        QVERIFY(wait_for_window("error_dialog") != nullptr);
        QVERIFY(popup->isVisible());
        QCOMPARE(rv_->original_data().size(), std::size_t{5});
        // init() rewrites the person file but not the configuration, so it is put back here for
        // the tests that follow.
        dir_->write_config(WorkDir::default_config());
    }

    void cancel_writes_nothing() {
        const std::string before = dir_->persons_bytes();
        auto* add = open_add_form();
        fill(add, {"Herr", "Tom", "Riegel", "Sperrweg", "4", "Wendmar", "12345"});
        QVERIFY(click_button(add, "Abbrechen"));
        QTRY_VERIFY(find_window("add_entry_popup") == nullptr);
        auto* edit = open_edit_form(1);
        // The text is changed before the cancel, so an edit taken over too early would show up in
        // the file or in the list.
        edit->text_input("Vorname")->setText("Geändert");
        QVERIFY(click_button(edit, "Abbrechen"));
        QTRY_VERIFY(find_window("edit_entry_popup") == nullptr);
        QCOMPARE(dir_->persons_bytes(), before);
        QCOMPARE(rv_->original_data().to_rows(), sample_persons());
    }

    // Filtered list, a record appended by someone else meanwhile, an emptied field.
    void edit_changes_only_its_record() {
        rv_->search_input("Nachname")->setText("müll");  // Jürgen, Lukas, Kim
        // Takes the record's index in the file, not its row in the filtered view. Here the two
        // differ, 3 against 1, so a mix-up would edit another record.
        rv_->record_model()->set_selected(3);  // Lukas, view row 1
        rv_->menu_callback("Bearbeiten");
        auto* popup = qobject_cast<EditEntryPopup*>(wait_for_window("edit_entry_popup"));
        QVERIFY(popup != nullptr);
        QCOMPARE(popup->windowTitle(), QString("Datensatz bearbeiten"));
        QCOMPARE(popup->findChild<QWidget*>("form_content")->size(), QSize(400, 420));
        QCOMPARE(popup->text_input("Vorname")->text(), QString("Lukas"));

        // Goes straight to the file while the form is open; the RV doesn't learn of it.
        person_records::append(dir_->persons_path(), kStranger);
        popup->text_input("Vorname")->setText("Lukas Maria");
        // The edit form accepts an empty field, whereas the add form would answer with an alert.
        popup->text_input("Hausnummer")->clear();
        press_save(popup);
        QTRY_VERIFY(find_window("edit_entry_popup") == nullptr);

        auto expected = sample_persons();
        // The right side is built in full before the assignment, so reading the old UUID from the
        // same row is fine.
        expected[3] = {expected[3][0], "Herr", "Lukas Maria", "Vogelmüller", "Lindenallee", "",
                       "Nordbruch", "34567"};
        // The list shows the edit but not the stranger's row, as saving doesn't reload the file
        // into it.
        QCOMPARE(rv_->original_data().to_rows(), expected);
        QCOMPARE(rv_->record_model()->rowCount(), 5);
        // Builds the file as it must look now: header, five samples with the edit, then the
        // stranger. Writing the list in memory back as a whole would lose that last row.
        expected.push_back(kStranger);
        expected.insert(expected.begin(), kPersonsHeader);
        QCOMPARE(dir_->persons_bytes(), csv::format(expected));
    }

    // A colleague's program changes the record while the form is open: the fields the user left
    // alone keep the colleague's values, a field both changed takes the saved value.
    void edit_keeps_what_a_colleague_changed_meanwhile() {
        auto* popup = open_edit_form(1);
        QVERIFY(popup != nullptr);
        const std::string uuid = sample_persons()[1][0];
        // Nachname is changed only by the colleague, Ort by both sides and Vorname only in the
        // form, which covers the three ways a field can come out.
        QVERIFY(dir_->colleague_sets(uuid, {{"Nachname", "Neuname"}, {"Ort", "Altdorf"}}));
        popup->text_input("Vorname")->setText("Geändert");
        popup->text_input("Ort")->setText("Neustadt");
        press_save(popup);
        QTRY_VERIFY(find_window("edit_entry_popup") == nullptr);

        csv::Row expected = sample_persons()[1];
        expected[2] = "Geändert";
        expected[3] = "Neuname";
        expected[6] = "Neustadt";
        // Row 0 is the header, so record 1 is row 2.
        QCOMPARE(csv::parse(dir_->persons_bytes())[2], expected);
    }

    void edit_lock_failure_closes_form_and_retry_saves() {
        const std::string before = dir_->persons_bytes();
        auto* popup = open_edit_form(0);
        popup->text_input("Ort")->setText("Neustadt");
        file_lock::testing::fail_next_locks(1);
        press_save(popup);
        QWidget* locked = wait_for_window("file_locked_dialog");
        QVERIFY(locked != nullptr);
        // Unlike the add form, the edit form closes although the save failed; the locked dialog
        // stays and carries the retry.
        QTRY_VERIFY(find_window("edit_entry_popup") == nullptr);
        QCOMPARE(dir_->persons_bytes(), before);
        // The list already shows the new Ort while the file still has the old one. Index 6 is Ort,
        // counted with the UUID at 0.
        QCOMPARE(std::string(rv_->original_data()[0][6]), std::string("Neustadt"));

        QVERIFY(click_button(locked, "Erneut versuchen"));
        QTRY_VERIFY(find_window("file_locked_dialog") == nullptr);
        const auto rows = csv::parse(dir_->persons_bytes());
        QCOMPARE(rows[1][6], std::string("Neustadt"));
        // Header and five records: the retry replaced the row and did not append one.
        QCOMPARE(rows.size(), std::size_t{6});
    }

    // Cells a line edit could cut or change: past QLineEdit's default 32,767 characters, with
    // line breaks, tabs, blanks at the ends, separators and combining marks.
    void edit_without_change_keeps_every_byte() {
        auto persons = sample_persons();
        const std::string long_cell(40000, 'x');
        // The literal is split before "c" because c is a hex digit and would otherwise be read as
        // part of the escape. The accent in "Cafe" is a separate combining mark, so composing it
        // on the way would change the bytes.
        persons[2] = {persons[2][0], " Frau ", long_cell + "ä", "Zeile 1\r\nZeile 2\nZeile 3\r",
                      "a\tb\xE2\x80\xA8" "c", "  ", "Cafe\xCC\x81 \xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x94\xA7", ""};
        dir_->write_persons(persons);
        // init() loaded the plain samples, so the new content has to be read explicitly.
        rv_->load_csv_data();
        const std::string before = dir_->persons_bytes();

        auto* popup = open_edit_form(2);
        QVERIFY(popup != nullptr);
        // 40,000 letters and one umlaut: the field took the whole cell and was not cut at the
        // default limit.
        QCOMPARE(popup->text_input("Vorname")->text().size(), qsizetype(40001));
        press_save(popup);
        QTRY_VERIFY(find_window("edit_entry_popup") == nullptr);
        // The form is saved without typing, so a cell that the line edit altered must not be taken
        // for a change by the user.
        QCOMPARE(dir_->persons_bytes(), before);
        QCOMPARE(rv_->original_data().to_rows(), persons);
    }

    void edit_of_vanished_record_leaves_file_unchanged() {
        auto* popup = open_edit_form(2);
        auto persons = sample_persons();
        // Another record now stands at position 2. A save that went by position would overwrite
        // it; with its own record gone, the form must write nothing.
        persons.erase(persons.begin() + 2);
        dir_->write_persons(persons);
        const std::string before = dir_->persons_bytes();
        press_save(popup);
        QTRY_VERIFY(find_window("edit_entry_popup") == nullptr);
        QCOMPARE(dir_->persons_bytes(), before);
    }

private:
    // Returns the window found by name rather than `popup`, so a form that never appears gives
    // null instead of a hidden widget.
    AddEntryPopup* open_add_form() {
        auto* popup = new AddEntryPopup(rv_);
        popup->open();
        return qobject_cast<AddEntryPopup*>(wait_for_window("add_entry_popup"));
    }

    // `index` counts records, not view rows. The form is opened through the menu's callback, the
    // path the user's choice takes, so the search must not be hiding the record.
    EditEntryPopup* open_edit_form(std::size_t index) {
        rv_->record_model()->set_selected(index);
        rv_->menu_callback("Bearbeiten");
        return qobject_cast<EditEntryPopup*>(wait_for_window("edit_entry_popup"));
    }

    // Lives from initTestCase() to cleanupTestCase() and so outlasts the RV of every single test.
    std::unique_ptr<WorkDir> dir_;
    RV* rv_ = nullptr;
};

// Supplies main() with a QApplication; the .moc include has to follow the class it belongs to.
QTEST_MAIN(OverviewFormsTest)
#include "test_overview_forms.moc"
