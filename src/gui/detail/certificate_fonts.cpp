/*
 * Loads the certificate typefaces into Qt's font database, which needs the application object to
 * exist first.
 */
#include "gui/detail/certificate_fonts.h"

#include <QFontDatabase>
#include <QString>
#include <stdexcept>

namespace velmora::gui {

// The paths are relative, so they are looked up from the process's working directory.
const std::vector<std::string>& certificate_font_files() {
    static const std::vector<std::string> files = {
        "res/fonts/Expletus_Sans/ExpletusSans-Regular.ttf",
        "res/fonts/Expletus_Sans/ExpletusSans-Bold.ttf",
        "res/fonts/Expletus_Sans/ExpletusSans-Italic.ttf",
        "res/fonts/Expletus_Sans/ExpletusSans-BoldItalic.ttf",
    };
    return files;
}

void register_certificate_fonts() {
    for (const auto& file : certificate_font_files()) {
        // Qt returns -1 for a file it can't load; the first such file ends the loop.
        if (QFontDatabase::addApplicationFont(QString::fromStdString(file)) < 0) {
            throw std::runtime_error("Schriftdatei fehlt oder ist unlesbar: " + file);
        }
    }
}

}  // namespace velmora::gui
