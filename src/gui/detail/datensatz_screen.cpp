#include "gui/detail/datensatz_screen.h"

namespace velmora::gui {

DatensatzScreen::DatensatzScreen(QWidget* parent) : ResizableScreen(parent) {}

void DatensatzScreen::update_details(const RecordMapping& record) { record_ = record; }

}  // namespace velmora::gui
