// "Benutzername merken" across two runs: the first run signs in, a second application object
// starts anew in the same working directory and reports the prefill and focus.
#include <QtTest>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/config/config_file.h"
#include "gui/app/login_app.h"
#include "gui/login/login_screen.h"
#include "gui/overview/main_screen.h"
#include "gui/navigation/shared_screen_manager.h"
#include "gui/navigation/startup_config.h"
#include "support/sample_files.h"
#include "support/standin_server.h"
#include "support/test_util.h"

using namespace velmora;
using namespace velmora::gui;
using velmora::testing::read_file;
using velmora::testing::write_file;

namespace {

void write_working_dir(const std::string& url, const std::string& user_section) {
    write_file("config.ini",
               velmora::testing::config_ini({.url = url, .more = user_section + "\n[WINDOW]\nsize_set = True\n"}));
    write_file("personen.csv", velmora::testing::kPersonsHeaderLine);
    write_file("qrcodes.csv", velmora::testing::kQrCodesHeaderLine);
}

// A run of the application: start, then report "<user name field>|<focused field>|<box ticked>";
// with a user given, sign in after the report and wait until the overview is entered.
QString run_application(const std::optional<std::pair<std::string, std::string>>& user = std::nullopt,
                        bool tick = false) {
    load_startup_config();
    LoginApp app({.refresh_thread = [] {}});
    app.run();
    QWidget* focus = app.window()->focusWidget();
    QString report = app.login_screen->username_entry()->text() + "|" +
                     (focus ? focus->objectName() : QString("-")) + "|" +
                     (app.login_screen->remember_checkbox()->isChecked() ? "1" : "0");
    if (user) {
        app.login_screen->username_entry()->setText(QString::fromStdString(user->first));
        app.login_screen->password_entry()->setText(QString::fromStdString(user->second));
        app.login_screen->remember_checkbox()->setChecked(tick);
        app.login(QString::fromStdString(user->first), QString::fromStdString(user->second));
        if (shared_sm().current() != "main_screen") report = "not signed in";
        if (!QTest::qWaitFor([] { return !shared_sm().is_sliding(); }, 5000)) report = "still sliding";
    }
    return report;
}

}  // namespace

class RememberTest : public QObject {
    Q_OBJECT
private slots:
    void prefill_in_a_later_run_data() {
        QTest::addColumn<QString>("user_section");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<bool>("sign_in");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ticked: name prefilled, focus in password")
            << "[USER]\nremember = False\n" << true << true << "demo|password_entry|1";
        QTest::newRow("unticked: empty name with focus")
            << "[USER]\nremember = True\nusername = demo\n" << false << true << "|username_entry|0";
        QTest::newRow("remember yes but no name") << "[USER]\nremember = yes\nusername =\n" << false << false
                                                  << "|username_entry|1";
        QTest::newRow("remember OFF with a name") << "[USER]\nremember = OFF\nusername = anna\n" << false << false
                                                  << "|username_entry|0";
        QTest::newRow("name read without blanks at its ends")
            << "[USER]\nremember = on\nusername =   anna  \n" << false << false << "anna|password_entry|1";
    }

    void prefill_in_a_later_run() {
        QFETCH(QString, user_section);
        QFETCH(bool, tick);
        QFETCH(bool, sign_in);
        QFETCH(QString, expected);
        velmora::testing::StandinServer server;
        velmora::testing::TempDir dir;
        const auto previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        write_working_dir(server.url(), user_section.toStdString());
        if (sign_in) {
            QVERIFY(run_application(std::pair{server.user(), server.password()}, tick) != "not signed in");
            QCOMPARE(IniFile::read("config.ini").get("USER", "remember"), std::string(tick ? "True" : "False"));
        }
        QCOMPARE(run_application(), expected);
        std::filesystem::current_path(previous);
    }
};

QTEST_MAIN(RememberTest)

#include "test_login_remember.moc"
