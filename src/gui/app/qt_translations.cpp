/*
 * Makes German the default locale and installs Qt's matching catalogue; the locale stays German
 * even when the catalogue cannot be loaded.
 */
#include "gui/app/qt_translations.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace velmora::gui {

bool install_qt_translations(QCoreApplication& app) {
    const QLocale german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german);
    auto* translator = new QTranslator(&app);
    // load also tries shorter names, such as qtbase_de after qtbase_de_DE.
    if (!translator->load(german, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace velmora::gui
