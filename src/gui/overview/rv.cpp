#include "gui/overview/rv.h"

#include <algorithm>

#include <QLineEdit>

#include "core/config/config_file.h"
#include "core/storage/file_error.h"
#include "core/config/module_config.h"
#include "core/storage/heap_trim.h"
#include "core/text/print_line.h"
#include "core/text/text_form.h"
#include "gui/overview/card.h"
#include "gui/overview/edit_entry_popup.h"
#include "gui/overview/record_list_model.h"
#include "gui/overview/row_menu.h"
#include "gui/widgets/card_list.h"
#include "gui/widgets/file_operation.h"
#include "gui/widgets/text_convert.h"

namespace velmora::gui {

RV::RV(QWidget* parent) : QListView(parent) {
    setObjectName("rv");
    // The model gets the table while it is still empty; later loads refill it and only call
    // show_all.
    model_ = new RecordListModel(original_data_, this);
    card_ = new Card(this);
    set_up_card_list(this, model_, card_);

    // Runs before menu_ has a value and before any search field exists, so load_csv_data must not
    // use either.
    load_csv_data();

    for (const auto& column : columns()) {
        auto* field = new QLineEdit;
        field->setObjectName(qs("search_" + column));
        field->setPlaceholderText(qs("Suche " + column + "..."));
        field->setFixedHeight(50);
        // Never narrower than its hint: frame, padding and the field's own margins on both sides.
        field->setMinimumWidth(field->fontMetrics().horizontalAdvance(field->placeholderText()) + 24);
        // Each change filters by all fields again, not just by the one that changed.
        connect(field, &QLineEdit::textChanged, this, [this] { filter_table(); });
        search_inputs_.emplace_back(column, field);
    }

    menu_ = new RowMenu(this);
    connect(menu_, &RowMenu::item_chosen, this, &RV::menu_callback);
}

RV::~RV() {
    // Fields that no layout has taken over are still ours.
    for (auto& [column, field] : search_inputs_) {
        // The QPointer is null once a parent has deleted its field, so no field is deleted twice.
        if (field && field->parent() == nullptr) delete field.data();
    }
}

QLineEdit* RV::search_input(const std::string& column) const {
    for (const auto& [name, field] : search_inputs_) {
        if (name == column) return field;
    }
    return nullptr;
}

void RV::load_csv_data() {
    // Dropped before the read, so that the old and the new records are the only large things
    // held at once; made anew from whichever records the list keeps.
    search_ = RecordSearch();
    PersonTable table;
    const bool loaded = run_file_operation(
        [&] {
            const std::string path = maingpt::read_config(kConfigFile).first;
            table = person_records::load(path);
            if (table.headers.empty()) {
                throw FileError("Die Personendatei " + path + " ist leer: die Kopfzeile fehlt.");
            }
        },
        {[this] { show_retry_dialog([this] { load_csv_data(); }); },
         report_failure(this, kOverviewDialogs, QStringLiteral("Die Personendatei konnte nicht geladen werden."))});
    if (!loaded) {
        index_records();
        return;
    }
    print_line("CSV Headers: " + list_form(table.headers));

    // Keep the selection on the same record (by UUID) across the reload.
    std::optional<std::size_t> reselected;
    if (auto selected = model_->selected(); selected && *selected < original_data_.size()) {
        const auto old = original_data_[*selected];
        if (!old.empty() && !old.front().empty()) {
            for (std::size_t i = 0; i < table.rows.size(); ++i) {
                const auto row = table.rows[i];
                if (!row.empty() && row.front() == old.front()) {
                    reselected = i;
                    break;
                }
            }
        }
    }

    headers_ = std::move(table.headers);
    original_data_ = std::move(table.rows);
    index_records();
    model_->set_selected(std::nullopt);
    update_table();
    model_->set_selected(reselected);
    trim_heap();  // the file's text and the old records
}

void RV::index_records() {
    search_ = RecordSearch(headers_, columns());
    search_.reset(original_data_);
}

void RV::update_table() { model_->show_all(); }

void RV::filter_table() {
    std::vector<std::string> texts;
    texts.reserve(search_inputs_.size());
    for (const auto& [column, field] : search_inputs_) {
        // A deleted field yields an empty text instead of being skipped, so the texts after it
        // keep their column's place.
        texts.push_back(field ? ss(field->text()) : std::string());
    }
    model_->show_records(search_.filter(texts));
}

void RV::save_to_csv(const csv::Row& updated_entry, const csv::Row& shown_entry) {
    run_file_operation(
        [&] {
            person_records::replace_changed_cells(maingpt::read_config(kConfigFile).first, shown_entry, updated_entry);
        },
        {[this, updated_entry, shown_entry] {
             show_retry_dialog([this, updated_entry, shown_entry] { save_to_csv(updated_entry, shown_entry); });
         },
         report_failure(this, kOverviewDialogs, QStringLiteral("Der Datensatz konnte nicht gespeichert werden."))});
}

void RV::menu_callback(const QString& text_item) {
    // The menu closes on every choice, also one with nothing to act on.
    menu_->hide();
    if (text_item != QStringLiteral("Bearbeiten")) return;
    const auto selected = model_->selected();
    // A record that the search hides is not edited: the grey row must be the one opened.
    if (!selected || *selected >= original_data_.size() || model_->row_of(*selected) < 0) return;

    const auto record = original_data_[*selected];
    std::vector<std::string> values;
    // Cell 0 is the UUID and is left out. Short rows are padded: a record of three cells gives
    // cells 1 and 2, then empty strings up to kFieldCount.
    for (std::size_t i = 1; i <= RecordListModel::kFieldCount; ++i) {
        values.emplace_back(i < record.size() ? record[i] : std::string_view());
    }
    auto* popup = new EditEntryPopup(this, values, *selected);
    popup->open();
}

void RV::show_retry_dialog(std::function<void()> operation) {
    show_file_locked_dialog(this, std::move(operation), kOverviewDialogs);
}

void RV::append_record(const csv::Row& record) {
    // Table and index grow together, which keeps their positions equal; the view is not refreshed
    // here.
    original_data_.push_back(record);
    search_.append(record);
}

void RV::replace_record(std::size_t index, const csv::Row& record) {
    // A position past the end is ignored before either the table or the index changes.
    if (index >= original_data_.size()) return;
    original_data_.replace(index, record);
    search_.replace(index, record);
}

}  // namespace velmora::gui
