#include "gui/navigation/resizable_screen.h"

#include <QScreen>

#include "core/storage/file_error.h"
#include "core/text/print_line.h"
#include "gui/widgets/snackbar.h"
#include "gui/navigation/startup_config.h"
#include "gui/widgets/text_convert.h"

namespace velmora::gui {

void ResizableScreen::on_enter() {
    Screen::on_enter();
    IniFile& config = startup_config();
    long long width = 0;
    long long height = 0;
    try {
        if (config.get_bool("WINDOW", "size_set")) return;
        width = config.get_int("WINDOW", "width", 1, kMaxWindowSide);
        height = config.get_int("WINDOW", "height", 1, kMaxWindowSide);
    } catch (const ConfigError& e) {
        print_line(std::string("Fenstergröße nicht angewendet: ") + e.what());
        show_snackbar(window(), qs(std::string("Fenstergröße nicht angewendet: ") + e.what()));
        return;
    }
    QWidget* win = window();
    if (win->isMaximized() || win->isFullScreen()) win->showNormal();
    win->resize(static_cast<int>(width), static_cast<int>(height));
    // Leaving the maximised state would keep the window's old corner; centre it instead.
    if (QScreen* screen = win->screen()) {
        const QRect area = screen->availableGeometry();
        win->move(area.center() - QPoint(win->frameGeometry().width() / 2, win->frameGeometry().height() / 2));
    }
    config.set("WINDOW", "size_set", "True");
    try {
        update_config(kConfigFile, [](IniFile& ini) { ini.set("WINDOW", "size_set", "True"); });
    } catch (const std::exception& e) {
        show_snackbar(window(), qs(std::string("Fenstergröße konnte nicht gespeichert werden: ") + e.what()));
    }
}

}  // namespace velmora::gui
