/*
 * Puts the four screens into one main window and carries a sign-in from the form to the main
 * screen. run() shows the window, build() creates the screens and connects the form's signals, and
 * on_start() fills the form. The screen pointers are null until build() has run, so on_start() and
 * login() depend on it. A sign-in rereads the configuration, sends the request and stores the
 * answer before it changes screens. Failures on that path end in a snackbar, with the sign-in
 * screen still current.
 */
#include "gui/app/login_app.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

#include <utility>

#include "core/storage/file_error.h"
#include "core/text/print_line.h"
#include "core/server/sign_in.h"
#include "core/text/text_form.h"
#include "core/config/app_files.h"
#include "core/config/token_file.h"
#include "core/refresh/refresh_loop.h"
#include "gui/detail/datensatz_screen.h"
#include "gui/login/login_screen.h"
#include "gui/login/settings_dialog.h"
#include "gui/overview/main_screen.h"
#include "gui/navigation/shared_screen_manager.h"
#include "gui/widgets/snackbar.h"
#include "gui/widgets/text_convert.h"
#include "gui/navigation/window_size.h"
#include "gui/statistics/statistik_screen.h"
#include "gui/widgets/theme.h"

namespace velmora::gui {
namespace {
// Set by the constructor and cleared by the destructor, so app() returns null outside that span.
// With two objects alive, the one constructed last is returned.
LoginApp* running_app = nullptr;
}

LoginApp* app() { return running_app; }

// An empty refresh_thread is replaced before build() hands it to MainScreen, so the screen gets a
// function it can call. The window has no parent; the destructor deletes it.
LoginApp::LoginApp(Settings settings) : settings_(std::move(settings)) {
    if (!settings_.refresh_thread) {
        settings_.refresh_thread = [] {
            service::update_qrcodes(service::LoopSettings{.files = working_directory_files()});
        };
    }
    running_app = this;
    window_ = new QMainWindow();
    // A close just hides the window. If it were deleted on close, window_ would dangle and the
    // destructor would delete it a second time.
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    // Escape ends the application, as closing the window does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window_);
    // Active while this window is the active one, so Escape pressed in a separate dialog window
    // does not close the application.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, window_, &QWidget::close);
}

LoginApp::~LoginApp() {
    // The test keeps a newer object registered when an older one is destroyed after it.
    if (running_app == this) running_app = nullptr;
    // The manager lives for the whole process; the screens go with the application object.
    if (sm != nullptr) sm->setParent(nullptr);
    // Without a build() these four are null, which delete accepts. The manager has left the window
    // by now, so deleting window_ does not take it along as a child.
    delete login_screen;
    delete main_screen;
    delete statistik_screen;
    delete datensatz_screen;
    delete window_;
}

// Call it once per object: a second call would overwrite the screen pointers, and the destructor
// would no longer reach the first set. The names given here are the keys for set_current, as in
// login() and in DatensatzScreen::go_back, so a renamed screen needs its callers changed too.
SharedScreenManager* LoginApp::build() {
    apply_theme(*qApp);
    sm = &shared_sm();

    // Reads config.ini. An exception from it passes through run() to run_application and ends the
    // start with status 1.
    login_screen = new LoginScreen(load_remember_status());
    login_screen->set_name("login_screen");
    connect(login_screen, &LoginScreen::login_requested, this, &LoginApp::login);
    connect(login_screen, &LoginScreen::settings_requested, this, &LoginApp::open_settings_popup);
    // The manager must be in the window before the first screen is entered, so that the
    // entry handler reaches the window.
    window_->setCentralWidget(sm);
    sm->add_widget(login_screen);

    main_screen = new MainScreen(settings_.refresh_thread);
    main_screen->set_name("main_screen");
    sm->add_widget(main_screen);

    statistik_screen = new StatistikScreen();
    statistik_screen->set_name("statistik_screen");
    sm->add_widget(statistik_screen);

    // is_updating is handed over by reference to the atomic, so the screen can see whether a
    // regular refresh is running when the user asks for a manual one.
    datensatz_screen = new DatensatzScreen(service::is_updating);
    datensatz_screen->set_name("datensatz_screen");
    sm->add_widget(datensatz_screen);

    // Chosen after the four screens have been added, so a switch by name finds its target from the
    // first sign-in on.
    sm->set_current("login_screen");
    return sm;
}

// Needs the screens from build(). With a remembered name such as "anna" the name field is filled
// and the cursor waits in the password field; without one it waits in the name field.
void LoginApp::on_start() {
    print_line("Verfügbare IDs in root: {}");
    const QString username = login_screen->load_username();
    if (!username.isEmpty()) {
        login_screen->username_entry()->setText(username);
        login_screen->remember_checkbox()->setChecked(load_remember_status());
        login_screen->password_entry()->setFocus();
    } else {
        login_screen->username_entry()->setFocus();
    }
}

// The order matters: normal size and position first, then maximised, then the event filter, then
// the screens. The filter is in place before the screens raise the window's minimum size.
void LoginApp::run() {
    // Leaving the maximised state gives this size; without it the window would shrink to what
    // its first content asked for.
    window_->resize(normal_window_size());
    if (QScreen* screen = window_->screen()) {
        const QRect area = screen->availableGeometry();
        // Centres the normal size in the area that task bars leave free. For 1280 x 800 in an area
        // of 1920 x 1040 at the origin, the centre is (959, 519) and the window goes to (319,
        // 119). Without a screen the position is left to the platform.
        window_->move(area.center() - QPoint(window_->width() / 2, window_->height() / 2));
    }
    // Maximised before the screens are built, as the start-up order has it.
    window_->showMaximized();
    window_->installEventFilter(this);
    build();
    // After build: entering the sign-in screen there set a title of its own.
    window_->setWindowTitle(title);
    // The path is relative, so it is resolved against the working directory; a missing file gives
    // an empty icon and no error.
    window_->setWindowIcon(QIcon(icon));
    on_start();
}

// The normal size was chosen before the screens set the window's minimum size; a window that
// leaves the maximised state never stays below it (a window manager would see to that itself).
bool LoginApp::eventFilter(QObject* watched, QEvent* event) {
    // Acts on resizes in the normal state. A maximised, full-screen or minimised window has its
    // size set by the system and is left alone.
    if (watched == window_ && event->type() == QEvent::Resize &&
        (window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) == 0) {
        // expandedTo takes the larger value of each dimension: 1280 x 800 with a minimum of 1340 x
        // 700 becomes 1340 x 800. A window that is large enough compares equal, which also ends
        // the chain after the corrected resize.
        const QSize wanted = window_->size().expandedTo(window_->minimumSize());
        if (wanted != window_->size()) {
            // Postponed to the next turn of the event loop, so the window is not resized from
            // within its own resize event. The state is tested again because the window may have
            // been maximised meanwhile, and window_ as the context object drops the call if the
            // window is destroyed first.
            QTimer::singleShot(0, window_, [window = window_, wanted] {
                if (window->windowState() == Qt::WindowNoState) window->resize(wanted);
            });
        }
    }
    // The base class returns false, so the window still gets the event.
    return QObject::eventFilter(watched, event);
}

// Both members are assigned after the read has succeeded; when read_config throws, the previous
// address and proxies stay. The callers in this class catch ConfigError and FileError.
void LoginApp::reload_config() {
    const auto config = velmora::main::read_config(kConfigFile);
    api_url = config.url;
    proxies = config.proxies;
}

// Runs from the form's login_requested signal. The settings are read again on each attempt, so a
// config.ini edited by hand takes effect without a restart.
void LoginApp::login(const QString& username, const QString& password) {
    try {
        reload_config();
    } catch (const ConfigError& e) {
        show_snackbar(window_, qs(std::string("Einstellung fehlt: ") + e.what()));
        return;
    } catch (const FileError& e) {
        show_snackbar(window_, qs(e.what()));
        return;
    }
    // The handler waits here for the outcome, with request_timeout as the limit given to the
    // request.
    const SignInOutcome outcome = sign_in(api_url, proxies, ss(username), ss(password), settings_.request_timeout);
    // Each failure prints its details to the console, shows the user a short text and returns;
    // Success alone breaks out. A new Kind needs a case that returns, or it would run on into the
    // storing steps below as if the sign-in had succeeded.
    switch (outcome.kind) {
        case SignInOutcome::Kind::Refused:
            print_line("Error: Received status code " + std::to_string(outcome.status));
            print_line(outcome.body);
            show_snackbar(window_, "Anmeldung fehlgeschlagen. Bitte überprüfen Sie Ihre Anmeldedaten.");
            return;
        case SignInOutcome::Kind::NotJson:
            print_line("Failed to decode JSON from response.");
            print_line(outcome.body);
            show_snackbar(window_, "Ein Fehler ist aufgetreten. Bitte versuchen Sie es erneut.");
            return;
        case SignInOutcome::Kind::NoToken:
            print_line("Antwort des Servers enthält kein Token.");
            show_snackbar(window_, "Ein Fehler ist aufgetreten. Bitte versuchen Sie es erneut.");
            return;
        case SignInOutcome::Kind::Timeout:
            print_line("Netzwerk-Timeout aufgetreten");
            show_snackbar(window_, "Netzwerk-Timeout. Bitte überprüfen Sie Ihre Internetverbindung.");
            return;
        case SignInOutcome::Kind::TooLarge:
            print_line("Antwort zu groß: " + outcome.error);
            // The limit is written out in this text, so it has to be changed together with the
            // limit on the response size.
            show_snackbar(window_, "Die Antwort des Servers ist zu groß (mehr als 1 MiB). Bitte versuchen Sie es später erneut.");
            return;
        case SignInOutcome::Kind::NoConnection:
            print_line("Netzwerkfehler: " + outcome.error);
            show_snackbar(window_,
                          "Keine Verbindung zum Server. Bitte überprüfen Sie die Einstellungen und Ihre "
                          "Internetverbindung.");
            return;
        case SignInOutcome::Kind::Success:
            break;
    }
    // The main screen is entered after every step in this block has succeeded. An exception from
    // the token file, config.ini or the remembered name leaves the user on the sign-in screen with
    // the reason.
    try {
        save_token_to_file(outcome.token);
        print_line(json_form(outcome.answer_without_token));
        // The three values go into one update of the file. The detail screen reads firstname and
        // lastname back from there for its certificates.
        update_config(kConfigFile, [&](IniFile& ini) {
            ini.set("USER", "firstname", outcome.firstname);
            ini.set("USER", "lastname", outcome.lastname);
            ini.set("USER", "telephone", outcome.telephone);
        });
        login_screen->remember_username(login_screen->remember_checkbox(), username);
    } catch (const std::exception& e) {
        show_snackbar(window_, qs(std::string("Anmeldedaten konnten nicht gespeichert werden: ") + e.what()));
        return;
    }
    sm->set_current("main_screen");
}

// A missing key counts as "not remembered", so get_bool is asked only about a key that exists. The
// file is read on every call, with nothing cached.
bool LoginApp::load_remember_status() const {
    const IniFile ini = IniFile::read(kConfigFile);
    if (!ini.find("USER", "remember")) return false;
    return ini.get_bool("USER", "remember");
}

void LoginApp::save_token_to_file(const std::string& token) { write_token_file(token, kTokenFile); }

void LoginApp::open_settings_popup() {
    try {
        // The window is the dialog's parent. If the constructor throws, the assignment does not
        // happen and settings_dialog keeps its former value.
        settings_dialog = new SettingsDialog(window_);
    } catch (const FileError& e) {
        // config.ini became unreadable (a folder, say) since the start.
        show_snackbar(window_, qs(e.what()));
        return;
    }
    // The next sign-in already goes to the saved address and proxies.
    connect(settings_dialog, &SettingsDialog::saved, this, [this] {
        // Caught inside the slot: an exception leaving it would reach Application::notify, which
        // ends the event loop with status 1.
        try {
            reload_config();
        } catch (const ConfigError& e) {
            show_snackbar(window_, qs(std::string("Einstellung fehlt: ") + e.what()));
        } catch (const FileError& e) {
            show_snackbar(window_, qs(e.what()));
        }
    });
    // open() returns at once; what the user saves arrives later through the signal connected
    // above.
    settings_dialog->open();
}

}  // namespace velmora::gui
