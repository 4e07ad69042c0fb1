#pragma once
#include <QCoreApplication>

namespace velmora::gui {

// Qt's own texts (file dialog, context menus, standard buttons) in German, and German as the
// default locale for the dates and sizes Qt shows. The translator lives as long as `app`.
// Returns false when Qt's German catalogue is not installed; the texts then stay English.
bool install_qt_translations(QCoreApplication& app);

}  // namespace velmora::gui
