#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "gui/overview/entry_popup.h"

namespace velmora::gui {

// "Datensatz bearbeiten": shows the stored fields of one record and hands the changed record to
// the record list, which replaces it in memory and writes the fields changed in this form into
// the file. Closes after saving in every case (a held lock is reported by the record list).
class EditEntryPopup : public EntryPopup {
    Q_OBJECT
public:
    EditEntryPopup(RV* rv, std::vector<std::string> card_data, std::size_t index);

    void save_entry() override;

    const std::vector<std::string>& card_data() const { return card_data_; }
    std::size_t index() const { return index_; }
    const std::string& uuid() const { return uuid_; }

private:
    std::vector<std::string> card_data_;
    std::size_t index_;
    std::string uuid_;
};

}  // namespace velmora::gui
