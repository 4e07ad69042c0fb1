// The settings dialog "Einstellungen" behind the cog button of the sign-in screen, driven
// through the real application object offscreen, with the stand-in server for the sign-in.
#include <QtTest>
#include <sys/stat.h>

#include <memory>

#include "core/config/config_file.h"
#include "core/config/module_config.h"
#include "gui/app/login_app.h"
#include "gui/login/login_screen.h"
#include "gui/login/settings_dialog.h"
#include "gui/overview/main_screen.h"
#include "gui/widgets/outlined_text_field.h"
#include "gui/navigation/shared_screen_manager.h"
#include "gui/navigation/startup_config.h"
#include "gui/support/offscreen_fixture.h"
#include "support/sample_files.h"
#include "support/standin_server.h"
#include "support/test_util.h"

using namespace velmora;
using namespace velmora::gui;
using velmora::gui_testing::click_button;
using velmora::testing::read_file;
using velmora::testing::write_file;

namespace {

// Every section as the program itself writes it, so an unchanged save gives the same bytes.
std::string config_text(const std::string& url) {
    return velmora::testing::config_ini(
        {.url = url,
         .more = "[USER]\nremember = False\nusername = \n\n[WINDOW]\nsize_set = True\nwidth = 1200\nheight = 800\n\n"});
}

QString snackbar_text(QWidget* window) {
    auto* bar = window->findChild<QLabel*>("snackbar");
    return bar ? bar->text() : QString();
}

QStringList texts(SettingsDialog* dialog) {
    return {dialog->api_url_field->text(), dialog->http_proxy_field->text(), dialog->https_proxy_field->text(),
            dialog->path_database_field->text(), dialog->path_qrcodes_field->text()};
}

}  // namespace

class SettingsDialogTest : public QObject {
    Q_OBJECT
    std::unique_ptr<velmora::testing::StandinServer> server_;
    std::unique_ptr<velmora::testing::TempDir> dir_;
    std::unique_ptr<LoginApp> app_;
    std::filesystem::path previous_dir_;

    // Presses the cog button and returns the dialog it opened.
    SettingsDialog* open_dialog() {
        auto* cog = app_->login_screen->findChild<QToolButton*>("settings_button");
        if (cog == nullptr) return nullptr;
        QTest::mouseClick(cog, Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return app_->settings_dialog && app_->settings_dialog->isVisible(); }, 3000)) {
            return nullptr;
        }
        return app_->settings_dialog;
    }

    static void set_text(OutlinedTextField* field, const QString& text) {
        field->selectAll();
        field->del();
        bool ascii = true;
        for (QChar c : text) ascii = ascii && c.unicode() < 0x80;
        // QTest types only ASCII; other text goes in as an input method would put it.
        if (ascii) QTest::keyClicks(field, text);
        else field->insert(text);
    }

    void wait_closed(SettingsDialog* dialog) { QTRY_VERIFY(dialog == nullptr || !dialog->isVisible()); }

private slots:
    void initTestCase() {
        server_ = std::make_unique<velmora::testing::StandinServer>();
        dir_ = std::make_unique<velmora::testing::TempDir>();
        previous_dir_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_->path());
        std::filesystem::create_directory_symlink(std::filesystem::path(VELMORA_SOURCE_DIR) / "res", "res");
        write_file("config.ini", config_text("http://127.0.0.1:1"));
        write_file("personen.csv", velmora::testing::kPersonsHeaderLine);
        write_file("qrcodes.csv", velmora::testing::kQrCodesHeaderLine);
        load_startup_config();
        app_ = std::make_unique<LoginApp>(
            LoginApp::Settings{.request_timeout = std::chrono::milliseconds(2000), .refresh_thread = [] {}});
        app_->run();
        QVERIFY(QTest::qWaitForWindowExposed(app_->window()));
    }

    void cleanupTestCase() {
        app_.reset();
        std::filesystem::current_path(previous_dir_);
    }

    // Each test starts signed out on the sign-in screen.
    void cleanup() {
        velmora::gui_testing::close_all_windows();
        write_file("config.ini", config_text("http://127.0.0.1:1"));
        std::filesystem::remove("token.txt");
        QVERIFY(velmora::gui_testing::switch_at_once("login_screen"));
    }

    void shows_the_stored_values_in_five_fields() {
        write_file("config.ini", "[API]\nurl = http://a:1\n\n[PROXY]\nhttp = http://p:2\nhttps = http://p:3\n\n"
                                 "[DATABASE]\npath_database = d.csv\npath_qrcodes = q.csv\n\n[USER]\n");
        SettingsDialog* dialog = open_dialog();
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->objectName(), QString("settings_dialog"));
        QCOMPARE(dialog->findChild<QLabel*>("dialog_title")->text(), QString("Einstellungen"));
        QCOMPARE(texts(dialog), QStringList({"http://a:1", "http://p:2", "http://p:3", "d.csv", "q.csv"}));
        const QList<OutlinedTextField*> fields = {dialog->api_url_field, dialog->http_proxy_field,
                                                  dialog->https_proxy_field, dialog->path_database_field,
                                                  dialog->path_qrcodes_field};
        const QStringList hints = {"API URL", "HTTP Proxy", "HTTPS Proxy", "Datenbank Pfad (csv)",
                                   "QRCodes Pfad (csv)"};
        for (int i = 0; i < fields.size(); ++i) {
            QCOMPARE(fields[i]->hint(), hints[i]);
            QCOMPARE(fields[i]->height(), 40);
            if (i > 0) QVERIFY(fields[i]->y() > fields[i - 1]->y());
        }
        QCOMPARE(dialog->width(), 450);
        QVERIFY(velmora::gui_testing::find_button(dialog, "Abbrechen") != nullptr);
        QVERIFY(velmora::gui_testing::find_button(dialog, "Speichern") != nullptr);

        // Tab moves the focus from field to field, in order, and types no tab.
        fields[0]->setFocus();
        for (int i = 1; i < fields.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), fields[i]);
        }
        QVERIFY(!fields[0]->text().contains('\t'));
    }

    void cancel_stores_nothing_and_the_next_opening_starts_again() {
        const std::string before = read_file("config.ini");
        SettingsDialog* dialog = open_dialog();
        QVERIFY(dialog != nullptr);
        set_text(dialog->api_url_field, "http://getippt:9");
        set_text(dialog->path_qrcodes_field, "anders.csv");
        QVERIFY(click_button(dialog, "Abbrechen"));
        wait_closed(dialog);
        QCOMPARE(read_file("config.ini"), before);

        SettingsDialog* again = open_dialog();
        QVERIFY(again != nullptr);
        QCOMPARE(again->api_url_field->text(), QString("http://127.0.0.1:1"));
        QCOMPARE(again->path_qrcodes_field->text(), QString("qrcodes.csv"));
        // Escape is "Abbrechen" too.
        set_text(again->http_proxy_field, "http://getippt:8");
        QTest::keyClick(again->http_proxy_field, Qt::Key_Escape);
        wait_closed(again);
        QCOMPARE(read_file("config.ini"), before);
    }

    void unchanged_save_writes_the_same_file() {
        const std::string before = read_file("config.ini");
        SettingsDialog* dialog = open_dialog();
        QVERIFY(dialog != nullptr);
        QVERIFY(click_button(dialog, "Speichern"));
        wait_closed(dialog);
        QCOMPARE(read_file("config.ini"), before);
    }

    void texts_are_stored_as_typed_and_read_back_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::string>("stored_line");
        QTest::addColumn<QString>("shown_again");
        QTest::newRow("blanks at both ends") << 0 << "  http://127.0.0.1:2/  " << std::string("url =   http://127.0.0.1:2/  \n")
                                             << "http://127.0.0.1:2/";
        QTest::newRow("percent sign") << 1 << "http://user:50%@proxy:3128" << std::string("http = http://user:50%%@proxy:3128\n")
                                      << "http://user:50%@proxy:3128";
        QTest::newRow("emptied field") << 3 << "" << std::string("path_database = \n") << "";
        QTest::newRow("umlauts") << 4 << "Ablage/Prüfungen.csv" << std::string("path_qrcodes = Ablage/Prüfungen.csv\n")
                                 << "Ablage/Prüfungen.csv";
    }

    void texts_are_stored_as_typed_and_read_back() {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(std::string, stored_line);
        QFETCH(QString, shown_again);
        SettingsDialog* dialog = open_dialog();
        QVERIFY(dialog != nullptr);
        OutlinedTextField* fields[] = {dialog->api_url_field, dialog->http_proxy_field, dialog->https_proxy_field,
                                       dialog->path_database_field, dialog->path_qrcodes_field};
        set_text(fields[field], typed);
        QVERIFY(click_button(dialog, "Speichern"));
        wait_closed(dialog);
        QVERIFY2(read_file("config.ini").find(stored_line) != std::string::npos, read_file("config.ini").c_str());

        SettingsDialog* again = open_dialog();
        QVERIFY(again != nullptr);
        QCOMPARE(texts(again)[field], shown_again);
        click_button(again, "Abbrechen");
    }

    void keys_changed_while_open_survive_and_missing_ones_are_written() {
        // [PROXY] and path_qrcodes gone from the file: their fields start empty.
        write_file("config.ini", "[API]\nurl = http://127.0.0.1:1\n\n[DATABASE]\npath_database = personen.csv\n\n"
                                 "[USER]\nremember = False\n\n[WINDOW]\nsize_set = False\n");
        SettingsDialog* dialog = open_dialog();
        QVERIFY(dialog != nullptr);
        QCOMPARE(texts(dialog), QStringList({"http://127.0.0.1:1", "", "", "personen.csv", ""}));
        set_text(dialog->path_qrcodes_field, "qrcodes.csv");
        // Another writer changes [USER] and [WINDOW] while the dialog is open.
        write_file("config.ini", "[API]\nurl = http://127.0.0.1:1\n\n[DATABASE]\npath_database = personen.csv\n\n"
                                 "[USER]\nremember = True\nusername = erika\n\n[WINDOW]\nsize_set = True\n");
        QVERIFY(click_button(dialog, "Speichern"));
        wait_closed(dialog);
        QCOMPARE(read_file("config.ini"),
                 std::string("[API]\nurl = http://127.0.0.1:1\n\n[DATABASE]\npath_database = personen.csv\n"
                             "path_qrcodes = qrcodes.csv\n\n[USER]\nremember = True\nusername = erika\n\n"
                             "[WINDOW]\nsize_set = True\n\n[PROXY]\nhttp = \nhttps = \n\n"));
    }

    void read_only_file_keeps_the_dialog_open_and_the_file_whole() {
        // The folder would take a new file: only the file's own permission stops the save.
        ::chmod(".", 0777);
        ::chmod("config.ini", 0444);
        const std::string before = read_file("config.ini");
        SettingsDialog* dialog = open_dialog();
        QVERIFY(dialog != nullptr);
        set_text(dialog->api_url_field, "http://127.0.0.1:7");
        {
            velmora::testing::AsOrdinaryUser ordinary;
            QVERIFY(click_button(dialog, "Speichern"));
        }
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->error_label()->isVisible());
        QVERIFY2(dialog->error_label()->text().contains("keine Schreibberechtigung"),
                 qPrintable(dialog->error_label()->text()));
        QCOMPARE(read_file("config.ini"), before);
        QCOMPARE(app_->window()->isVisible(), true);
        for (const auto& entry : std::filesystem::directory_iterator("."))
            QVERIFY2(!entry.path().filename().string().starts_with(".config.ini"), "temporary file left behind");

        // Writable again: the same dialog saves what was typed.
        ::chmod("config.ini", 0644);
        QVERIFY(click_button(dialog, "Speichern"));
        wait_closed(dialog);
        QCOMPARE(IniFile::read("config.ini").get("API", "url"), std::string("http://127.0.0.1:7"));
        ::chmod(".", 0700);
    }

    void new_address_is_used_by_the_next_sign_in_without_restart() {
        auto* login = app_->login_screen;
        login->username_entry()->setText(QString::fromStdString(server_->user()));
        login->password_entry()->setText(QString::fromStdString(server_->password()));
        QTest::mouseClick(login->login_button(), Qt::LeftButton);
        QVERIFY(snackbar_text(app_->window()).startsWith("Keine Verbindung zum Server"));
        QCOMPARE(shared_sm().current(), QString("login_screen"));

        SettingsDialog* dialog = open_dialog();
        QVERIFY(dialog != nullptr);
        set_text(dialog->api_url_field, QString::fromStdString(server_->url()));
        QVERIFY(click_button(dialog, "Speichern"));
        wait_closed(dialog);
        QCOMPARE(app_->api_url, server_->url());

        server_->clear_requests();
        QTest::mouseClick(login->login_button(), Qt::LeftButton);
        QCOMPARE(shared_sm().current(), QString("main_screen"));
        QCOMPARE(server_->requests().size(), size_t(1));
    }
};

QTEST_MAIN(SettingsDialogTest)
#include "test_settings_dialog.moc"
