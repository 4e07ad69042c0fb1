#pragma once
#include "core/person_records.h"
#include "gui/shell/resizable_screen.h"

namespace velmora::gui {

// The detail screen of one person. Until its content is built it only keeps the record mapping
// handed over by the overview.
class DatensatzScreen : public ResizableScreen {
    Q_OBJECT
public:
    explicit DatensatzScreen(QWidget* parent = nullptr);

    // An empty mapping stands for a record that was not found.
    void update_details(const RecordMapping& record);
    const RecordMapping& record() const { return record_; }

private:
    RecordMapping record_;
};

}  // namespace velmora::gui
