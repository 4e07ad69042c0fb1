#include "gui/overview/add_entry_popup.h"

#include <QLineEdit>

#include "core/config/module_config.h"
#include "core/records/person_records.h"
#include "core/text/uuid.h"
#include "gui/overview/rv.h"
#include "gui/widgets/file_operation.h"
#include "gui/widgets/text_convert.h"

namespace velmora::gui {

AddEntryPopup::AddEntryPopup(RV* rv)
    : EntryPopup(rv, QStringLiteral("Neuen Datensatz hinzufügen"), 470) {
    setObjectName("add_entry_popup");
    text_input("Ort")->setText(QStringLiteral("Wendmar"));
    text_input("Postleitzahl")->setText(QStringLiteral("12345"));
}

bool AddEntryPopup::validate_fields() {
    // Stops at the first blank field, so one alert appears at a time. Text of spaces only counts
    // as blank.
    for (const auto& [column, field] : text_inputs_) {
        if (field->text().trimmed().isEmpty()) {
            show_alert_dialog(qs("Bitte füllen Sie das Feld '" + column + "' aus."));
            return false;
        }
    }
    return true;
}

void AddEntryPopup::show_alert_dialog(const QString& message) {
    // The qualified name is needed: inside the class the plain one finds this member, not the free
    // function.
    velmora::gui::show_alert_dialog(this, message);
}

void AddEntryPopup::save_entry() {
    if (!rv_ || !validate_fields()) return;

    csv::Row new_entry{new_uuid()};
    for (auto& text : field_texts()) new_entry.push_back(std::move(text));
    last_entry_ = new_entry;

    const bool appended = run_file_operation(
        [&] { person_records::append(maingpt::read_config(kConfigFile).first, new_entry); },
        {[this] { show_retry_dialog(); },
         report_failure(this, kOverviewDialogs, QStringLiteral("Der Datensatz konnte nicht hinzugefügt werden."))});
    if (!appended) return;
    rv_->append_record(new_entry);
    rv_->update_table();
    close();
}

void AddEntryPopup::show_retry_dialog() {
    show_file_locked_dialog(this, [this] { retry_save_entry(); }, kOverviewDialogs);
}

// The file-locked dialog has closed itself before this runs.
void AddEntryPopup::retry_save_entry() { save_entry(); }

}  // namespace velmora::gui
