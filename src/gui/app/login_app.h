#pragma once
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>

#include "core/server/http_client.h"
#include "core/config/module_config.h"

namespace velmora::gui {

class LoginScreen;
class MainScreen;
class StatistikScreen;
class DatensatzScreen;
class SharedScreenManager;
class SettingsDialog;

// The application object: owns the main window, builds the four screens into the shared screen
// manager and carries the sign-in.
class LoginApp : public QObject {
    Q_OBJECT
public:
    struct Settings {
        // The sign-in request's time limit.
        std::chrono::milliseconds request_timeout = kRequestTimeout;
        // What the refresh thread runs; empty: the refresh loop on the working directory's files.
        std::function<void()> refresh_thread{};
    };
    explicit LoginApp(Settings settings);
    ~LoginApp() override;

    // Builds the screens (login_screen current) and returns the root widget.
    SharedScreenManager* build();
    // Prefill and focus of the sign-in fields.
    void on_start();
    // Window maximised (normal size from [WINDOW] or 1280 x 800), build(), title and icon,
    // on_start().
    void run();

    void reload_config();
    void login(const QString& username, const QString& password);
    bool load_remember_status() const;
    void save_token_to_file(const std::string& token);
    // Opens a new "Einstellungen" dialog, built from config.ini as it is now.
    void open_settings_popup();

    QMainWindow* window() const { return window_; }
    const QString title = "Dashboard Velmora";
    const QString icon = "res/img/icon.png";
    SharedScreenManager* sm = nullptr;
    LoginScreen* login_screen = nullptr;
    MainScreen* main_screen = nullptr;
    StatistikScreen* statistik_screen = nullptr;
    DatensatzScreen* datensatz_screen = nullptr;
    // The dialog opened last (null once it has closed and gone).
    QPointer<SettingsDialog> settings_dialog;

    // What reload_config read last.
    std::string api_url;
    Proxies proxies;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Settings settings_;
    QMainWindow* window_ = nullptr;
};

// The running application object (set while one exists).
LoginApp* app();

}  // namespace velmora::gui
