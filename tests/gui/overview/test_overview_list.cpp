// The record list on its own: loading, the search, the painted columns, the selection and the
// row menu, and what a load does when the file or the configuration is not usable.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include "core/storage/file_lock.h"
#include "core/records/person_records.h"
#include "gui/overview/card.h"
#include "gui/overview/edit_entry_popup.h"
#include "gui/overview/record_list_model.h"
#include "gui/overview/row_menu.h"
#include "gui/overview/rv.h"
#include "gui/support/offscreen_fixture.h"

using namespace velmora;
using namespace velmora::gui;
using namespace velmora::gui_testing;

namespace {

// Reads what the view shows, in view order. Cells come without the UUID, so 1 is Vorname; value()
// gives an empty string for a record with no cells, where an index access would fail.
QStringList shown_first_names(const RV& rv) {
    QStringList names;
    const auto* model = rv.record_model();
    for (int row = 0; row < model->rowCount(); ++row) {
        names << model->index(row).data(RecordListModel::CellsRole).toStringList().value(1);
    }
    return names;
}

// View rows whose record is painted as selected.
QList<int> selected_rows(const RV& rv) {
    // These are positions in the filtered list. Record 3 may well show up here as row 1.
    QList<int> rows;
    const auto* model = rv.record_model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row).data(RecordListModel::SelectedRole).toBool()) rows << row;
    }
    return rows;
}

// visualRect() is in viewport coordinates, which is why the clicks are sent to the viewport and
// not to the RV itself.
QPoint row_center(const RV& rv, int row) {
    return rv.visualRect(rv.record_model()->index(row)).center();
}

void click_row(RV& rv, int row, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(rv.viewport(), button, {}, row_center(rv, row));
}

// Clicks the entry where it is drawn, so the menu has to be visible first; the tests wait for that
// before they call this.
void choose_bearbeiten(RV& rv) {
    RowMenu* menu = rv.menu();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->edit_action()).center());
}

}  // namespace

// Two ways of counting meet in these tests: view rows, which change with the search, and record
// indexes, which follow the order in the file. Clicks and painting use the first, selected() and
// the edit form the second. Each test gets a new RV with no selection and no search text.
class OverviewListTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { dir_ = std::make_unique<WorkDir>(sample_persons()); }
    void cleanupTestCase() { dir_.reset(); }

    void init() {
        // Some tests swap the configuration, so it is restored here together with the records,
        // before the RV loads them.
        dir_->write_config(WorkDir::default_config());
        dir_->write_persons(sample_persons());
        rv_ = new RV;
        rv_->resize(900, 400);
        rv_->show();
        QVERIFY(QTest::qWaitForWindowExposed(rv_));
    }

    void cleanup() {
        close_all_windows();
        delete rv_;
        rv_ = nullptr;
    }

    void loads_all_records_in_file_order() {
        QCOMPARE(rv_->headers(), kPersonsHeader);
        QCOMPARE(rv_->original_data().to_rows(), sample_persons());
        QCOMPARE(shown_first_names(*rv_),
                 QStringList({"Jürgen", "Anna", "Özlem", "Lukas", "Kim"}));
        // Eight headers but seven inputs, as the UUID has no search field.
        QCOMPARE(rv_->search_inputs().size(), std::size_t{7});
        QCOMPARE(rv_->search_input("Nachname")->placeholderText(), QString("Suche Nachname..."));
        QCOMPARE(rv_->sizeHintForRow(0), Card::kRowHeight);
    }

    void model_passes_item_model_tester() {
        // The tester listens to the model's signals and fails the test when rows are announced
        // wrongly. The steps below therefore run through a selection, a filter, an append, a full
        // refresh and a reload.
        QAbstractItemModelTester tester(rv_->record_model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        click_row(*rv_, 1);
        rv_->search_input("Ort")->setText("östhafen");
        click_row(*rv_, 1);
        rv_->search_input("Ort")->clear();
        // Goes into the list only, not into the file; the reload at the end drops it again, which
        // is why five rows remain.
        rv_->append_record({"5ab3716f-dea6-41d3-8fac-72e35f516f06", "Herr", "Neu", "Nachzügler",
                            "Gasse", "1", "Wendmar", "12345"});
        rv_->update_table();
        rv_->load_csv_data();
        QCOMPARE(rv_->record_model()->rowCount(), 5);
    }

    void search_data() {
        QTest::addColumn<QStringList>("column_texts");  // column, text, column, text, ...
        QTest::addColumn<QStringList>("expected");
        const QStringList all{"Jürgen", "Anna", "Özlem", "Lukas", "Kim"};
        QTest::newRow("all_empty") << QStringList{} << all;
        // The text may stand anywhere in the cell: inside Vogelmüller for Lukas, at the end of
        // Ahrens-Müll for Kim.
        QTest::newRow("start_middle_end") << QStringList{"Nachname", "mül"}
                                          << QStringList{"Jürgen", "Lukas", "Kim"};
        QTest::newRow("upper_case_umlaut") << QStringList{"Nachname", "MÜLL"}
                                           << QStringList{"Jürgen", "Lukas", "Kim"};
        // Case is ignored for umlauts too, whichever form is typed, so this row and the next
        // expect the same records.
        QTest::newRow("capital_umlaut_typed") << QStringList{"Ort", "Ö"} << QStringList{"Anna", "Kim"};
        QTest::newRow("small_umlaut_typed") << QStringList{"Ort", "ö"} << QStringList{"Anna", "Kim"};
        // The texts of several fields must all match, and FRAU finds Frau.
        QTest::newRow("two_fields_and") << QStringList{"Ort", "wendmar", "Anrede", "FRAU"}
                                        << QStringList{"Özlem"};
        // A blank is a search text like any other. It finds the streets that contain one, such as
        // "Weg 1, Hinterhaus", and does not count as an empty field.
        QTest::newRow("single_blank") << QStringList{"Strasse", " "} << QStringList{"Anna", "Özlem"};
        QTest::newRow("blank_not_trimmed") << QStringList{"Vorname", " anna"} << QStringList{};
        QTest::newRow("comma_inside_cell") << QStringList{"Strasse", "1, h"} << QStringList{"Özlem"};
        QTest::newRow("no_match") << QStringList{"Vorname", "zzz"} << QStringList{};
        // Names the same field twice: the first text narrows the list, the second empties the
        // field and must bring all rows back.
        QTest::newRow("cleared_again") << QStringList{"Vorname", "a", "Vorname", ""} << all;
    }

    void search() {
        QFETCH(QStringList, column_texts);
        QFETCH(QStringList, expected);
        // Takes the list in pairs and types them in order; each setText() runs the search again,
        // so the last state is what counts.
        for (int i = 0; i + 1 < column_texts.size(); i += 2) {
            rv_->search_input(column_texts[i].toStdString())->setText(column_texts[i + 1]);
        }
        QCOMPARE(shown_first_names(*rv_), expected);
    }

    void update_table_shows_all_despite_search_texts() {
        rv_->search_input("Vorname")->setText("anna");
        QCOMPARE(shown_first_names(*rv_), QStringList{"Anna"});
        // The reload shows all five rows although "anna" is still in its field.
        rv_->load_csv_data();
        QCOMPARE(rv_->record_model()->rowCount(), 5);
        // "ö" alone would find Anna and Kim. Only Anna is left because the older text counts
        // again.
        rv_->search_input("Ort")->setText("ö");  // one more keystroke: all texts apply again
        QCOMPARE(shown_first_names(*rv_), QStringList{"Anna"});
    }

    // A cell holding a comma is painted in its own column, not split over two.
    void comma_in_cell_stays_in_one_column() {
        const QModelIndex index = rv_->record_model()->index(2);
        const QStringList cells = index.data(RecordListModel::CellsRole).toStringList();
        QCOMPARE(cells, QStringList({"Frau", "Özlem", "Kaya", "Weg 1, Hinterhaus", "7", "Wendmar",
                                     "12345"}));
        // The UUID is not among the cells, but it can still be read from the index.
        QCOMPARE(Card::get_selected_data_uuid(index), QString("2d804e3c-ab83-4ea0-9c79-4fb02f2e3c03"));

        // 800 px less two margins of 10 and six gaps of 10 leave 720 for seven columns, about
        // 102.9 each. So widths may differ by one pixel.
        const QList<QRect> rects = Card::column_rects(QRect(0, 0, 800, 50));
        QCOMPARE(rects.size(), 7);
        QCOMPARE(rects.first().left(), 10);
        // QRect::right() is the last column inside: 800 - 10 - 1 = 789.
        QCOMPARE(rects.last().right(), 789);
        for (int i = 0; i < rects.size(); ++i) {
            QCOMPARE(rects[i].top(), 10);
            QCOMPARE(rects[i].height(), 30);
            QVERIFY(qAbs(rects[i].width() - rects[0].width()) <= 1);
            // The 1 is taken off because right() still belongs to the column before.
            if (i > 0) QCOMPARE(rects[i].left() - rects[i - 1].right() - 1, 10);
        }
    }

    void left_click_moves_selection() {
        click_row(*rv_, 0);
        click_row(*rv_, 1);
        QCOMPARE(selected_rows(*rv_), QList<int>{1});
        // A second click on the selected row must not switch it off.
        click_row(*rv_, 1);
        QCOMPARE(selected_rows(*rv_), QList<int>{1});
        // Below the last row: nothing changes.
        QTest::mouseClick(rv_->viewport(), Qt::LeftButton, {}, QPoint(50, 390));
        QCOMPARE(rv_->record_model()->selected(), std::optional<std::size_t>(1));
    }

    // The grey row is always the selected record, wherever the search puts it.
    void selection_belongs_to_record_across_filtering() {
        click_row(*rv_, 3);  // Lukas
        QCOMPARE(rv_->record_model()->selected(), std::optional<std::size_t>(3));
        rv_->search_input("Nachname")->setText("mül");  // Jürgen, Lukas, Kim
        QCOMPARE(selected_rows(*rv_), QList<int>{1});
        // The selected record is filtered out. No row may turn grey in its place, yet the
        // selection itself is kept.
        rv_->search_input("Nachname")->setText("schmidt");  // Lukas hidden
        QCOMPARE(selected_rows(*rv_), QList<int>{});

        // "Bearbeiten" does not edit a record the search hides; the menu closes all the same.
        click_row(*rv_, 0, Qt::RightButton);
        QTRY_VERIFY(rv_->menu()->isVisible());
        choose_bearbeiten(*rv_);
        // Gives a form opened with a delay the chance to appear before its absence is checked.
        QCoreApplication::processEvents();
        QVERIFY(find_window("edit_entry_popup") == nullptr);
        QVERIFY(!rv_->menu()->isVisible());
        QCOMPARE(rv_->record_model()->selected(), std::optional<std::size_t>(3));

        rv_->search_input("Nachname")->clear();
        QCOMPARE(selected_rows(*rv_), QList<int>{3});
    }

    void selection_follows_record_across_reload() {
        click_row(*rv_, 2);  // Özlem
        auto persons = sample_persons();
        // Drops the record before Özlem, who moves from index 2 to 1. A selection kept by number
        // would now be on Lukas.
        persons.erase(persons.begin());
        dir_->write_persons(persons);
        rv_->load_csv_data();
        QCOMPARE(rv_->record_model()->selected(), std::optional<std::size_t>(1));
        QCOMPARE(selected_rows(*rv_), QList<int>{1});
    }

    void right_click_opens_menu_and_keeps_selection() {
        // Starts before the left click, so the count of three also shows that selecting a row
        // prints nothing.
        testing::CapturedLines lines;
        click_row(*rv_, 0);
        click_row(*rv_, 2, Qt::RightButton);
        QTRY_VERIFY(rv_->menu()->isVisible());
        QCOMPARE(rv_->record_model()->selected(), std::optional<std::size_t>(0));
        const auto printed = lines.lines();
        QCOMPARE(printed.size(), std::size_t{3});
        QCOMPARE(printed[0], std::string("Rechtsklick erkannt, öffne Menü."));
        // The address differs from run to run, so only the text before it is compared.
        QVERIFY(printed[1].starts_with("self.rv ist <RV object at 0x"));
        QVERIFY(printed[2].starts_with("self.rv.menu ist <RowMenu object at 0x"));
        // Next to the row: the card's top edge at the row's bottom (the shadow's margin above it).
        const QRect row = rv_->visualRect(rv_->record_model()->index(2));
        // The menu widget is larger than its card by the shadow margins. Its own top edge
        // therefore lies above the row's bottom by the height of the upper margin.
        QCOMPARE(rv_->menu()->pos().y() + RowMenu::kShadowMargins.top(),
                 rv_->viewport()->mapToGlobal(row.bottomLeft()).y());
        QCOMPARE(rv_->menu()->actions().size(), 1);
        QCOMPARE(rv_->menu()->edit_action()->text(), QString("Bearbeiten"));
    }

    // A cell cut short shows its full text as a tooltip; a cell shown whole shows none.
    void cut_cell_shows_full_text_as_tooltip() {
        const QString street = "Hauptstraße zwischen dem alten Markt und der neuen Brücke am Fluss";
        auto persons = sample_persons();
        // Strasse is index 4 in the record but 3 among the painted cells, which lack the UUID.
        persons[0][4] = street.toStdString();
        dir_->write_persons(persons);
        rv_->load_csv_data();
        const QRect row = rv_->visualRect(rv_->record_model()->index(0));
        const QList<QRect> cells = Card::column_rects(row);

        // Sends the tooltip event directly, so no waiting for the pointer to rest is needed. The
        // old tooltip has to be gone first, since it hides with a delay and would otherwise be
        // taken for the answer at the new position.
        auto tooltip_at = [&](QPoint pos) {
            QToolTip::hideText();
            (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000);
            QHelpEvent event(QEvent::ToolTip, pos, rv_->viewport()->mapToGlobal(pos));
            QApplication::sendEvent(rv_->viewport(), &event);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QCOMPARE(tooltip_at(cells[3].center()), street);     // Strasse, cut
        QCOMPARE(tooltip_at(cells[1].center()), QString());  // Vorname "Jürgen", whole
    }

    // The menu is a card with a shadow on what lies beneath, and it lights up the entry under
    // the pointer.
    void menu_has_card_shadow_and_hover_highlight() {
        click_row(*rv_, 1, Qt::RightButton);
        RowMenu* menu = rv_->menu();
        QTRY_VERIFY(menu->isVisible());
        const QRect entry = menu->actionGeometry(menu->edit_action());
        // Without the margins only the card is left, and the entry must lie on it, not on the
        // shadow.
        QVERIFY(menu->rect().marginsRemoved(RowMenu::kShadowMargins).contains(entry));
        QImage plain = menu->grab().toImage();
        // Two pixels below the first row under the card, where white would mean that no shadow is
        // drawn.
        const QColor below_card = plain.pixelColor(menu->width() / 2, menu->height() - RowMenu::kShadowMargins.bottom() + 2);
        const QColor in_card = plain.pixelColor(entry.center().x(), entry.top() + 3);
        QVERIFY(below_card.lightness() < 250);  // shadow beneath the card
        QCOMPARE(in_card, QColor(Qt::white));

        // The same pixel of the entry is sampled before and after the pointer moves there, so the
        // hover is what makes the difference: from pure white to a light grey between 200 and 250.
        QTest::mouseMove(menu, entry.center());
        QTRY_COMPARE(menu->activeAction(), menu->edit_action());
        const QColor hovered = menu->grab().toImage().pixelColor(entry.center().x(), entry.top() + 3);
        QVERIFY(hovered.lightness() < 250);
        QVERIFY(hovered.lightness() > 200);
    }

    // A choice that does nothing still closes the menu.
    void bearbeiten_without_selection_closes_menu() {
        // A right click doesn't select, and the RV is new, so there is no record to edit.
        click_row(*rv_, 1, Qt::RightButton);
        QTRY_VERIFY(rv_->menu()->isVisible());
        choose_bearbeiten(*rv_);
        QCoreApplication::processEvents();
        QVERIFY(!rv_->menu()->isVisible());
        QVERIFY(find_window("edit_entry_popup") == nullptr);
    }

    // Right click on another row than the selected one: the form is for the selected record.
    void bearbeiten_opens_selected_record_while_filtered() {
        rv_->search_input("Ort")->setText("Östhafen");  // Anna, Kim
        click_row(*rv_, 1);                              // Kim, record 4
        // Opens the menu on Anna while Kim stays selected; the form must follow the selection, not
        // the row under the pointer.
        click_row(*rv_, 0, Qt::RightButton);             // Anna
        QTRY_VERIFY(rv_->menu()->isVisible());
        choose_bearbeiten(*rv_);
        auto* popup = qobject_cast<EditEntryPopup*>(wait_for_window("edit_entry_popup"));
        QVERIFY(popup != nullptr);
        QVERIFY(!rv_->menu()->isVisible());
        // The index in the file, 4, and not Kim's view row, which is 1.
        QCOMPARE(popup->index(), std::size_t{4});
        QCOMPARE(popup->uuid(), sample_persons()[4][0]);
        QCOMPARE(popup->text_input("Vorname")->text(), QString("Kim"));
        QCOMPARE(popup->text_input("Nachname")->text(), QString("Ahrens-Müll"));
    }

    void header_only_and_blank_line() {
        // No records means a file with just the header, which loads as an empty list and not as an
        // error.
        dir_->write_persons({});
        rv_->load_csv_data();
        QCOMPARE(rv_->record_model()->rowCount(), 0);

        // The empty row between header and record is kept as a record without cells, so two rows
        // are expected.
        testing::write_file(dir_->persons_path(),
                            csv::format({kPersonsHeader, {}, sample_persons()[0]}));
        rv_->load_csv_data();
        QCOMPARE(rv_->record_model()->rowCount(), 2);
        QCOMPARE(rv_->record_model()->index(0).data(RecordListModel::CellsRole).toStringList(),
                 QStringList{});
        // The search has to cope with a record that has no Vorname cell; it simply doesn't match.
        rv_->search_input("Vorname")->setText("j");
        QCOMPARE(shown_first_names(*rv_), QStringList{"Jürgen"});
    }

    void load_failure_keeps_rows_data() {
        // Null and empty differ for `persons`: null leaves the sample file alone, while "" makes
        // the file empty, as the last row needs.
        QTest::addColumn<QString>("config");        // empty: the default
        QTest::addColumn<QByteArray>("persons");    // null: the sample file
        QTest::addColumn<QString>("dialog");
        QTest::newRow("missing_file")
            << QString::fromStdString(WorkDir::default_config())
                   .replace("path_database = personen.csv", "path_database = fehlt.csv")
            << QByteArray() << "error_dialog";
        // The line break is removed as well, so the whole line with the key disappears.
        QTest::newRow("missing_key")
            << QString::fromStdString(WorkDir::default_config())
                   .replace("path_database = personen.csv\n", "")
            << QByteArray() << "error_dialog";
        QTest::newRow("empty_file") << QString() << QByteArray("") << "error_dialog";
    }

    void load_failure_keeps_rows() {
        QFETCH(QString, config);
        QFETCH(QByteArray, persons);
        QFETCH(QString, dialog);
        if (!config.isEmpty()) dir_->write_config(config.toStdString());
        if (!persons.isNull()) testing::write_file(dir_->persons_path(), persons.toStdString());
        testing::CapturedLines lines;
        rv_->load_csv_data();
        QVERIFY(wait_for_window(dialog) != nullptr);
        // A failed load must leave the list as it was, not empty it.
        QCOMPARE(rv_->original_data().to_rows(), sample_persons());
        QCOMPARE(rv_->record_model()->rowCount(), 5);
        rv_->search_input("Nachname")->setText("mül");  // the search still knows the rows kept
        QCOMPARE(rv_->record_model()->rowCount(), 3);
        // The header line belongs to a successful load, so it must be absent here.
        QVERIFY(!lines.contains("CSV Headers: ['UUID', 'Anrede', 'Vorname', 'Nachname', 'Strasse', "
                                "'Hausnummer', 'Ort', 'Postleitzahl']"));
    }

    void load_lock_failure_offers_retry() {
        testing::CapturedLines lines;
        // Set after init() has loaded the list, so it is the load below that fails.
        file_lock::testing::fail_next_locks(1);
        rv_->load_csv_data();
        QWidget* dialog = wait_for_window("file_locked_dialog");
        QVERIFY(dialog != nullptr);
        QCOMPARE(rv_->record_model()->rowCount(), 5);
        // Nothing is printed for the failed attempt; the header line checked at the end comes from
        // the retry alone.
        QVERIFY(lines.lines().empty());

        // The file grows between the failure and the retry. Six rows afterwards show that the
        // retry reads the file again. The one planned lock failure is used up by now, so this
        // append goes through.
        person_records::append(dir_->persons_path(), {"6bc4827a-efb7-42e4-8a0b-83f4607a7a07", "Herr",
                                                      "Später", "Dazu", "Weg", "2", "Ort", "1"});
        QVERIFY(click_button(dialog, "Erneut versuchen"));
        QTRY_VERIFY(find_window("file_locked_dialog") == nullptr);
        QCOMPARE(rv_->record_model()->rowCount(), 6);
        QCOMPARE(lines.lines(), std::vector<std::string>{
                                    "CSV Headers: ['UUID', 'Anrede', 'Vorname', 'Nachname', "
                                    "'Strasse', 'Hausnummer', 'Ort', 'Postleitzahl']"});
    }

    void load_lock_failure_cancel() {
        file_lock::testing::fail_next_locks(1);
        rv_->load_csv_data();
        QWidget* dialog = wait_for_window("file_locked_dialog");
        QVERIFY(click_button(dialog, "Abbrechen"));
        QTRY_VERIFY(find_window("file_locked_dialog") == nullptr);
        // Giving up leaves the rows from before the failed load.
        QCOMPARE(rv_->record_model()->rowCount(), 5);
    }

private:
    // One directory for all tests; init() resets its files rather than creating it anew.
    std::unique_ptr<WorkDir> dir_;
    RV* rv_ = nullptr;
};

// Supplies main() with a QApplication, which the widgets need; the .moc include completes the
// Q_OBJECT class above.
QTEST_MAIN(OverviewListTest)
#include "test_overview_list.moc"
