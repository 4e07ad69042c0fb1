#pragma once
class QFileDialog;

namespace velmora::gui {

// Qt's own file dialog writes the dates and sizes of its files in the system's locale; this
// makes it use the application's default locale (German) like the rest of the program.
// The dialog owns what this adds.
void use_default_locale_for_file_details(QFileDialog& dialog);

}  // namespace velmora::gui
