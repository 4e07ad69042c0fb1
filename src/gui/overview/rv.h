#pragma once
// The overview's record list: the rows of the person records file, one painted row each (no
// widget per row), narrowed by one search field per column, with the row menu "Bearbeiten".
//
//   auto* rv = new RV;                 // loads the person records file
//   layout->addWidget(rv->search_input("Nachname"));
//   rv->load_csv_data();               // at every entry into the overview
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QListView>
#include <QPointer>

#include "core/records/cell_table.h"
#include "core/text/csv.h"
#include "core/records/person_records.h"
#include "core/records/record_search.h"
#include "gui/overview/double_tap.h"

class QLineEdit;

namespace velmora::gui {

class Card;
class RecordListModel;
class RowMenu;

class RV : public QListView {
    Q_OBJECT
public:
    using SearchInputs = std::vector<std::pair<std::string, QPointer<QLineEdit>>>;

    explicit RV(QWidget* parent = nullptr);
    ~RV() override;

    const std::vector<std::string>& columns() const { return person_records::kColumns; }
    // Column name to search field, in column order. The overview places the fields.
    const SearchInputs& search_inputs() const { return search_inputs_; }
    QLineEdit* search_input(const std::string& column) const;
    const csv::Row& headers() const { return headers_; }
    // The records' cells, shared with the view and the search index.
    const CellTable& original_data() const { return original_data_; }
    RecordListModel* record_model() const { return model_; }
    Card* card() const { return card_; }
    RowMenu* menu() const { return menu_; }

    // Reloads the person records file under the lock and shows all records.
    void load_csv_data();
    // Shows all records of original_data, search texts not applied.
    void update_table();
    // Shows the records matching all seven search texts, in file order.
    void filter_table();
    // Rewrites the row of the UUID of `updated_entry` in the file: the cells that the edit changed
    // against `shown_entry` (the record as the form showed it) take their new values, the others
    // keep what the file holds now.
    void save_to_csv(const csv::Row& updated_entry, const csv::Row& shown_entry);
    // The row menu's action; acts on the selected record while it is shown.
    void menu_callback(const QString& text_item);
    // The file-locked dialog; "Erneut versuchen" runs `operation` again.
    void show_retry_dialog(std::function<void()> operation);

    // In-memory changes by the add and edit forms (followed by update_table).
    void append_record(const csv::Row& record);
    void replace_record(std::size_t index, const csv::Row& record);

    // One mouse press at `pos` (viewport coordinates): double-click hand-over, then the right
    // button's menu or the left button's selection.
    void on_touch_down(const QPoint& pos, Qt::MouseButton button, bool is_double_tap);
    // Looks `uuid` up in the file, hands the mapping to the detail screen and switches to it.
    void open_record(const std::string& uuid);
    // Reads the rows until the one of `uuid`, printing each. Throws the core's errors.
    RecordMapping look_up_record(const std::string& uuid) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void handle_press(QMouseEvent* event);
    void index_records();
    void open_menu_at(const QModelIndex& index, const QPoint& pos);

    SearchInputs search_inputs_;
    csv::Row headers_;
    CellTable original_data_;
    RecordSearch search_;
    RecordListModel* model_;
    Card* card_;
    RowMenu* menu_;
    std::optional<std::size_t> menu_caller_;
    DoubleTap double_tap_;
};

}  // namespace velmora::gui
