#include "gui/overview/edit_entry_popup.h"

#include <QLineEdit>

#include "gui/overview/rv.h"
#include "gui/widgets/text_convert.h"

namespace velmora::gui {

EditEntryPopup::EditEntryPopup(RV* rv, std::vector<std::string> card_data, std::size_t index)
    : EntryPopup(rv, QStringLiteral("Datensatz bearbeiten"), 420),
      card_data_(std::move(card_data)),
      index_(index) {
    setObjectName("edit_entry_popup");
    const auto& records = rv->original_data();
    // An index past the end or an empty row leaves uuid_ empty.
    if (index_ < records.size() && !records[index_].empty()) uuid_ = std::string(records[index_].front());
    for (std::size_t i = 0; i < text_inputs_.size() && i < card_data_.size(); ++i) {
        text_inputs_[i].second->setText(qs(card_data_[i]));
    }
}

void EditEntryPopup::save_entry() {
    if (rv_) {
        csv::Row updated_entry{uuid_};
        for (auto& text : field_texts()) updated_entry.push_back(std::move(text));
        rv_->replace_record(index_, updated_entry);
        rv_->update_table();
        csv::Row shown_entry{uuid_};
        shown_entry.insert(shown_entry.end(), card_data_.begin(), card_data_.end());
        rv_->save_to_csv(updated_entry, shown_entry);
    }
    close();
}

}  // namespace velmora::gui
