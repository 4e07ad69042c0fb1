/*
 * Runs the GUI process from start to exit status. run_application does the process-wide set-up,
 * creates the QApplication, checks the settings and then hands over to LoginApp and the event
 * loop. A failure during start-up lands in its catch block and becomes status 1. A failure inside
 * an event handler is caught in Application::notify, which ends the loop, so both routes reach the
 * same last steps.
 */
#include "gui/app/application.h"

#include <iostream>

#include "core/config/config_file.h"
#include "core/server/http_client.h"
#include "core/storage/heap_trim.h"
#include "core/config/module_config.h"
#include "core/refresh/refresh_loop.h"
#include "gui/detail/certificate_fonts.h"
#include "gui/app/login_app.h"
#include "gui/app/qt_translations.h"
#include "gui/navigation/shared_screen_manager.h"
#include "gui/navigation/startup_config.h"

namespace velmora::gui {
namespace {

// Start-up needs these; a missing one stops it before any window is shown.
void check_required_settings() {
    // The results of these calls are dropped; they are made for the exceptions they throw, which
    // run_application prints before it returns 1.
    const IniFile ini = IniFile::read(kConfigFile);
    service::read_config(kConfigFile);
    ini.require_section("USER");
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        std::cerr << "Unbehandelter Fehler: " << e.what() << std::endl;
    } catch (...) {
        std::cerr << "Unbehandelter Fehler." << std::endl;
    }
    // This is QCoreApplication::exit, not the C function: exec() returns 1 to run_application,
    // which still destroys LoginApp and waits for a rewrite.
    exit(1);
    return false;
}

int run_application(int argc, char** argv) {
    map_large_blocks_apart();
    http_global_init();
    Application qt_app(argc, argv);
    install_qt_translations(qt_app);
    int status = 0;
    try {
        // The screen manager is a widget, and a widget can be constructed only once a QApplication
        // exists.
        shared_sm();
        load_startup_config();
        register_certificate_fonts();
        check_required_settings();
        // Declared inside the try block, so the windows are gone before the wait below and before
        // qt_app is destroyed.
        LoginApp login_app(LoginApp::Settings{});
        login_app.run();
        status = qt_app.exec();
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        status = 1;
    }
    // Let a rewrite of the QR codes file that has begun finish before the process ends.
    service::wait_for_rewrite();
    return status;
}

}  // namespace velmora::gui
