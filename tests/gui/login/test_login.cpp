// Sign-in against the stand-in server, driven through the real sign-in screen offscreen.
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "core/config/config_file.h"
#include "gui/app/login_app.h"
#include "gui/login/login_screen.h"
#include "gui/overview/main_screen.h"
#include "gui/navigation/shared_screen_manager.h"
#include "gui/navigation/startup_config.h"
#include "gui/support/offscreen_fixture.h"
#include "support/sample_files.h"
#include "support/standin_server.h"
#include "support/test_util.h"

using namespace velmora;
using namespace velmora::gui;
using velmora::testing::CapturedLines;
using velmora::testing::read_file;
using velmora::testing::write_file;

namespace {

// Starts with no remembered user and size_set False, which lets the first entry into the overview
// apply 1300x820. The success test relies on both.
std::string config_text(const std::string& url) {
    return velmora::testing::config_ini(
        {.url = url,
         .more = "[USER]\nremember = False\nusername =\n\n[WINDOW]\nsize_set = False\nwidth = 1300\nheight = 820\n"});
}

// Finds the label by its object name. Without one the result is empty, so a comparison fails
// instead of reading through a null pointer.
QString snackbar_text(QWidget* window) {
    auto* bar = window->findChild<QLabel*>("snackbar");
    return bar ? bar->text() : QString();
}

}  // namespace

// One server, one directory and one app serve all tests, which Qt Test runs in the order they are
// declared. init() therefore undoes what the previous test left in the files, the server and the
// window.
class LoginTest : public QObject {
    Q_OBJECT
    std::unique_ptr<velmora::testing::StandinServer> server_;
    std::unique_ptr<velmora::testing::TempDir> dir_;
    std::unique_ptr<LoginApp> app_;
    // The app's files have relative names, so the whole process works inside the temporary
    // directory and has to return here at the end.
    std::filesystem::path previous_dir_;
    // The window as the start left it, before any test changed it.
    struct {
        QString current;
        QString title;
        bool maximised = false;
        bool focus_in_user_name = false;
    } at_start_;

    // By "Anmelden", or by Enter in the password field.
    void sign_in(const QString& user, const QString& password, bool remember, bool by_enter = false) {
        // Goes through the widgets as a user would. Callers check the outcome right after this
        // returns, so they rely on the sign-in being finished when the click or key press has been
        // handled.
        app_->login_screen->username_entry()->setText(user);
        app_->login_screen->password_entry()->setText(password);
        app_->login_screen->remember_checkbox()->setChecked(remember);
        if (by_enter) {
            app_->login_screen->password_entry()->setFocus();
            QTest::keyClick(app_->login_screen->password_entry(), Qt::Key_Return);
        } else {
            QTest::mouseClick(app_->login_screen->login_button(), Qt::LeftButton);
        }
    }

private slots:
    void initTestCase() {
        velmora::testing::StandinOptions options;
        // The percent sign is deliberate test data: the success test checks that it is doubled in
        // the INI file and read back as a single one.
        options.user = "de%mo";
        options.password = "geheim";
        server_ = std::make_unique<velmora::testing::StandinServer>(options);
        dir_ = std::make_unique<velmora::testing::TempDir>();
        previous_dir_ = std::filesystem::current_path();
        // Must precede the writes below and load_startup_config(), which would otherwise work in
        // the directory the test was started from.
        std::filesystem::current_path(dir_->path());
        write_file("config.ini", config_text(server_->url()));
        write_file("personen.csv", velmora::testing::kPersonsHeaderLine);
        write_file("qrcodes.csv", velmora::testing::kQrCodesHeaderLine);
        load_startup_config();
        // The limit of 500 ms keeps the time-out row short, and an empty function takes the place
        // of the refresh thread.
        app_ = std::make_unique<LoginApp>(
            LoginApp::Settings{.request_timeout = std::chrono::milliseconds(500), .refresh_thread = [] {}});
        app_->run();
        QVERIFY(QTest::qWaitForWindowExposed(app_->window()));
        // Recorded here because init() switches screens before the first test, which would hide
        // what the start itself had done.
        at_start_ = {shared_sm().current(), app_->window()->windowTitle(), app_->window()->isMaximized(),
                     app_->window()->focusWidget() == app_->login_screen->username_entry()};
    }

    // Every test starts signed out, on the sign-in screen of a shown window.
    void init() {
        std::filesystem::remove("token.txt");
        // A successful sign-in stores the user and size_set in this file, so each test gets a
        // fresh copy.
        write_file("config.ini", config_text(server_->url()));
        server_->clear_faults();
        // Needed after a test that closes the window.
        if (!app_->window()->isVisible()) {
            app_->window()->showMaximized();
            QVERIFY(QTest::qWaitForWindowExposed(app_->window()));
        }
        QVERIFY(velmora::gui_testing::switch_at_once("login_screen"));
    }

    void cleanupTestCase() {
        // The app goes first, while its directory is still the current one; the directory itself
        // is removed later, when the test object is destroyed.
        app_.reset();
        std::filesystem::current_path(previous_dir_);
    }

    void start_shows_the_sign_in_screen() {
        QCOMPARE(at_start_.current, QString("login_screen"));
        QCOMPARE(at_start_.title, QString("Dashboard Velmora"));
        QVERIFY(at_start_.maximised);
        QVERIFY(at_start_.focus_in_user_name);
        QCOMPARE(app_->login_screen->password_entry()->echoMode(), QLineEdit::Password);
    }

    // Each row gives the password typed, a fault for the server as JSON or nothing, the lines that
    // must be printed and the message shown. Wrong status codes lead to the "refused" text,
    // unusable answers to the general error.
    void failures_write_nothing_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("snackbar");
        const QString refused = "Anmeldung fehlgeschlagen. Bitte überprüfen Sie Ihre Anmeldedaten.";
        const QString error = "Ein Fehler ist aufgetreten. Bitte versuchen Sie es erneut.";
        QTest::newRow("wrong password") << "falsch" << "" << QStringList{"Error: Received status code 400"}
                                        << refused;
        QTest::newRow("empty password") << "" << "" << QStringList{"Error: Received status code 400"} << refused;
        // The password is right here, yet a 201 is treated as a refusal just like a 400.
        QTest::newRow("status 201") << "geheim" << R"({"status": 201})"
                                    << QStringList{"Error: Received status code 201"} << refused;
        QTest::newRow("not json") << "geheim" << R"({"body": "<html>kaputt</html>"})"
                                  << QStringList{"Failed to decode JSON from response.", "<html>kaputt</html>"}
                                  << error;
        // No printed line is expected, so the loop over `lines` checks nothing and the message
        // carries the row.
        QTest::newRow("json without jwt") << "geheim" << R"({"json": {"user": {}}})" << QStringList{} << error;
        // The answer comes after 3000 ms, far beyond the 500 ms limit set in initTestCase.
        QTest::newRow("time limit") << "geheim" << R"({"delay_ms": 3000})"
                                    << QStringList{"Netzwerk-Timeout aufgetreten"}
                                    << "Netzwerk-Timeout. Bitte überprüfen Sie Ihre Internetverbindung.";
    }

    void failures_write_nothing() {
        QFETCH(QString, password);
        QFETCH(QString, fault);
        QFETCH(QStringList, lines);
        QFETCH(QString, snackbar);
        server_->clear_faults();
        if (!fault.isEmpty()) {
            auto rule = nlohmann::json::parse(fault.toStdString());
            // Added here so that each fault hits the sign-in request without repeating the path in
            // the table.
            rule["match"] = "/api/auth/local";
            server_->add_fault(rule);
        }
        const std::string config_before = read_file("config.ini");
        CapturedLines printed;
        // Signs in with "remember" ticked, so a user name stored despite the failure would show up
        // in the comparison of config.ini.
        sign_in("de%mo", password, true);
        for (const QString& line : lines) QVERIFY2(printed.contains(line.toStdString()), qPrintable(line));
        QCOMPARE(snackbar_text(app_->window()), snackbar);
        QVERIFY(!std::filesystem::exists("token.txt"));
        QCOMPARE(read_file("config.ini"), config_before);
        QCOMPARE(shared_sm().current(), QString("login_screen"));
        // Matters in the rows that send the right password: it must not turn up in the output even
        // when the request fails.
        for (const auto& line : printed.lines()) QVERIFY(line.find("geheim") == std::string::npos);
        server_->clear_faults();
    }

    void unreachable_server_and_missing_key_are_shown() {
        const std::string good = read_file("config.ini");
        // The app is not restarted, so the new address takes effect only because the sign-in reads
        // the file again.
        write_file("config.ini", config_text("http://127.0.0.1:1"));
        sign_in("de%mo", "geheim", false);
        QVERIFY(snackbar_text(app_->window()).startsWith("Keine Verbindung zum Server"));
        // Leaves out the server's address altogether, which must be reported as a missing setting
        // and not as a network error.
        write_file("config.ini", "[USER]\nremember = False\n");
        sign_in("de%mo", "geheim", false);
        QVERIFY(snackbar_text(app_->window()).startsWith("Einstellung fehlt"));
        QVERIFY(!std::filesystem::exists("token.txt"));
        QCOMPARE(shared_sm().current(), QString("login_screen"));
        write_file("config.ini", good);
    }

    void success_stores_token_and_user_then_enters_overview() {
        CapturedLines printed;
        sign_in("de%mo", "geheim", true, true);
        QCOMPARE(read_file("token.txt"), server_->token());
        struct stat st {};
        QCOMPARE(::stat("token.txt", &st), 0);
        // The mask keeps the permission bits: the owner may read and write the token, and nobody
        // else may do either.
        QCOMPARE(int(st.st_mode & 0777), 0600);
        // The user data is printed with its keys in alphabetical order; the loop below makes sure
        // that neither token nor password is printed with it.
        QVERIFY(printed.contains("{'user': {'email': 'de%mo@velmora.example', 'firstname': 'Erika', 'id': 1, "
                                 "'lastname': 'Mustermann', 'telephone': '0123 456789', 'username': 'de%mo'}}"));
        for (const auto& line : printed.lines()) {
            QVERIFY(line.find(server_->token()) == std::string::npos);
            QVERIFY(line.find("geheim") == std::string::npos);
        }
        QCOMPARE(shared_sm().current(), QString("main_screen"));
        // The screen is already current at this point, but its entry message may come later, so it
        // is waited for.
        QTRY_VERIFY(printed.contains("Entering MainScreen"));

        // The first entry applies the configured size once and stores size_set with the user keys.
        QCOMPARE(app_->window()->size(), QSize(1300, 820));
        const IniFile ini = IniFile::read("config.ini");
        QCOMPARE(ini.get("WINDOW", "size_set"), std::string("True"));
        QCOMPARE(ini.get("USER", "firstname"), std::string("Erika"));
        QCOMPARE(ini.get("USER", "lastname"), std::string("Mustermann"));
        QCOMPARE(ini.get("USER", "telephone"), std::string("0123 456789"));
        QCOMPARE(ini.get("USER", "remember"), std::string("True"));
        QCOMPARE(ini.get("USER", "username"), std::string("de%mo"));
        // ini.get() returns the name with one percent sign, so the doubling has to be checked in
        // the raw text.
        QVERIFY(read_file("config.ini").find("username = de%%mo") != std::string::npos);

        // Later entries leave the window size alone.
        app_->window()->resize(1350, 850);
        // Leaves the overview and comes back, waiting for each slide to end. The size of 1350x850
        // differs from the configured 1300x820, so applying the setting a second time would be
        // noticed.
        shared_sm().set_current("statistik_screen");
        QTRY_COMPARE(shared_sm().is_sliding(), false);
        shared_sm().set_current("main_screen");
        QTRY_COMPARE(shared_sm().is_sliding(), false);
        QCOMPARE(app_->window()->size(), QSize(1350, 850));
    }

    void escape_closes_the_window() {
        QVERIFY(app_->window()->isVisible());
        QTest::keyClick(app_->window(), Qt::Key_Escape);
        // Closing may need further events, hence the repeated check. The window stays hidden
        // afterwards, and init() would show it again for a test placed after this one.
        QTRY_VERIFY(!app_->window()->isVisible());
    }
};

QTEST_MAIN(LoginTest)
#include "test_login.moc"
