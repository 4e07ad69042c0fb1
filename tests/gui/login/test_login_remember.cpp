// "Benutzername merken" across two runs: the first run signs in, a second process of this test
// starts the application anew in the same working directory and reports the prefill and focus.
#include <QtTest>

#include <memory>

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

// The second run: start, then report "<user name field>|<focused field>|<box ticked>".
int second_run(int argc, char** argv) {
    QApplication qt(argc, argv);
    load_startup_config();
    LoginApp app({.refresh_thread = [] {}});
    app.run();
    QWidget* focus = app.window()->focusWidget();
    const QString report = app.login_screen->username_entry()->text() + "|" +
                           (focus ? focus->objectName() : QString("-")) + "|" +
                           (app.login_screen->remember_checkbox()->isChecked() ? "1" : "0");
    std::fprintf(stdout, "REPORT %s\n", report.toUtf8().constData());
    return 0;
}

QString run_again() {
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(), {"--second-run"});
    if (!process.waitForFinished(20000)) return "timeout";
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n'))
        if (line.startsWith("REPORT ")) return line.mid(7);
    return "no report: " + QString::fromUtf8(process.readAllStandardError());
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
            // The first run happens in a child process as well: a process signs in only once.
            QProcess first;
            first.start(QCoreApplication::applicationFilePath(),
                        {"--first-run", QString::fromStdString(server.user()),
                         QString::fromStdString(server.password()), tick ? "1" : "0"});
            QVERIFY(first.waitForFinished(20000));
            QCOMPARE(first.exitCode(), 0);
            QCOMPARE(IniFile::read("config.ini").get("USER", "remember"), std::string(tick ? "True" : "False"));
        }
        QCOMPARE(run_again(), expected);
        std::filesystem::current_path(previous);
    }
};

namespace {
int first_run(int argc, char** argv) {
    QApplication qt(argc, argv);
    load_startup_config();
    LoginApp app({.refresh_thread = [] {}});
    app.run();
    app.login_screen->username_entry()->setText(argv[2]);
    app.login_screen->password_entry()->setText(argv[3]);
    app.login_screen->remember_checkbox()->setChecked(std::string(argv[4]) == "1");
    app.login(argv[2], argv[3]);
    return shared_sm().current() == "main_screen" ? 0 : 2;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--second-run") return second_run(argc, argv);
    if (argc > 4 && std::string(argv[1]) == "--first-run") return first_run(argc, argv);
    QApplication qt(argc, argv);
    RememberTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_login_remember.moc"
