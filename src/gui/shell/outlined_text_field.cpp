#include "gui/shell/outlined_text_field.h"

#include <limits>

namespace velmora::gui {

OutlinedTextField::OutlinedTextField(const QString& hint, QWidget* parent)
    : QLineEdit(parent), hint_(hint) {
    setPlaceholderText(hint);
    // QLineEdit cuts text at 32767 characters by default; cells of the files may be longer.
    setMaxLength(std::numeric_limits<int>::max());
}

}  // namespace velmora::gui
