#pragma once
#include "core/text/csv.h"
#include "gui/overview/entry_popup.h"

namespace velmora::gui {

// "Neuen Datensatz hinzufügen": checks that no field is empty, gives the person a new UUID and
// appends the record to the person records file under the lock. A held lock leaves the form
// open with its texts and offers a retry, which validates again and makes a new UUID.
class AddEntryPopup : public EntryPopup {
    Q_OBJECT
public:
    explicit AddEntryPopup(RV* rv);

    // True when every field holds more than white space; else the alert names the first
    // empty field in column order.
    bool validate_fields();
    void show_alert_dialog(const QString& message);
    void save_entry() override;
    void show_retry_dialog();
    void retry_save_entry();

    // The record of the latest attempt to save (UUID first); empty before one.
    const csv::Row& last_entry() const { return last_entry_; }

private:
    csv::Row last_entry_;
};

}  // namespace velmora::gui
