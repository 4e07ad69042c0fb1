/*
 * Gives GUI tests a working folder of their own and the means to find, click and close what they
 * open. WorkDir writes the configuration, records and QR codes files, moves the process into the
 * folder and loads the configuration; its destructor moves back. The current directory belongs to
 * the whole process, so the lifetimes of two such objects must not overlap unless nested. The
 * window helpers look only at visible widgets, and the waiting ones keep the event loop running
 * meanwhile.
 */
#include "gui/support/offscreen_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include "gui/navigation/shared_screen_manager.h"
#include "support/sample_files.h"
#include "gui/navigation/startup_config.h"
#include "support/helper_process.h"

namespace velmora::gui_testing {

// Changes a record from a separate process, as another user of the file would, and blocks until
// that process ends.
bool WorkDir::colleague_sets(const std::string& uuid,
                             const std::vector<std::pair<std::string, std::string>>& fields) const {
    std::vector<std::string> args{"set", persons_path().string(), uuid};
    for (const auto& [name, value] : fields) {
        args.push_back(name);
        args.push_back(value);
    }
    const pid_t pid = testing::spawn_helper("records_worker", args);
    int status = 0;
    // The order matters: waitpid with -1 would wait for any child, and the exit code is valid only
    // after a normal exit.
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string WorkDir::default_config() {
    return testing::config_ini({.more = "[USER]\nfirstname = Tessa\nlastname = Tester\ntelephone = \n\n"
                                        "[WINDOW]\nsize_set = True\nwidth = 1200\nheight = 800\n\n"});
}

WorkDir::WorkDir(const std::vector<csv::Row>& persons) {
    previous_ = std::filesystem::current_path();
    write_config(default_config());
    write_persons(persons);
    testing::write_file(qrcodes_path(), csv::format_row(kQrCodesHeader));
    // Lets paths relative to the working folder reach the resources in the source tree.
    std::filesystem::create_directory_symlink(std::filesystem::path(VELMORA_SOURCE_DIR) / "res",
                                              temp_ / "res");
    // Before the load, which is given no path, and after all files are written.
    std::filesystem::current_path(temp_.path());
    gui::load_startup_config();
}

WorkDir::~WorkDir() {
    std::error_code ignored;
    // The error_code form does not throw, which a destructor must not do. The body runs before
    // temp_ is destroyed, so the process has left the folder by then.
    std::filesystem::current_path(previous_, ignored);
}

void WorkDir::write_persons(const std::vector<csv::Row>& persons) const {
    // The header always comes first, so an empty list still gives a file with its header.
    std::vector<csv::Row> rows{kPersonsHeader};
    rows.insert(rows.end(), persons.begin(), persons.end());
    testing::write_file(persons_path(), csv::format(rows));
}

std::string WorkDir::persons_bytes() const { return testing::read_file(persons_path()); }

void WorkDir::write_config(const std::string& text) const { testing::write_file(config_path(), text); }

// Five records with distinct UUIDs. They include umlauts, a comma inside a street and towns that
// occur twice; tests refer to them by position, so the order matters.
std::vector<csv::Row> sample_persons() {
    return {
        {"0b6e2c1a-8f61-4c8e-9a57-2d9e0f0c1a01", "Herr", "Jürgen", "Müller", "Hauptstraße", "12",
         "Wendmar", "12345"},
        {"1c7f3d2b-9a72-4d9f-8b68-3eaf1f1d2b02", "Frau", "Anna", "Schmidt", "Am Markt", "3a",
         "Östhafen", "23456"},
        {"2d804e3c-ab83-4ea0-9c79-4fb02f2e3c03", "Frau", "Özlem", "Kaya", "Weg 1, Hinterhaus", "7",
         "Wendmar", "12345"},
        {"3e915f4d-bc94-4fb1-8d8a-50c13f3f4d04", "Herr", "Lukas", "Vogelmüller", "Lindenallee", "40",
         "Nordbruch", "34567"},
        {"4fa2605e-cda5-40c2-9e9b-61d24f405e05", "Divers", "Kim", "Ahrens-Müll", "Ringstraße", "5",
         "Östhafen", "23456"},
    };
}

QWidget* find_window(const QString& object_name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->objectName() == object_name) return w;
    }
    // Dialogs are cards inside the main window.
    for (QWidget* w : QApplication::allWidgets()) {
        // Limited to dialogs, so an ordinary child widget with the same name is not taken for a
        // window.
        if (qobject_cast<QDialog*>(w) != nullptr && w->isVisible() && w->objectName() == object_name) {
            return w;
        }
    }
    return nullptr;
}

QWidget* wait_for_window(const QString& object_name, int timeout_ms) {
    QWidget* found = nullptr;
    if (!QTest::qWaitFor([&] { return (found = find_window(object_name)) != nullptr; }, timeout_ms)) {
        return nullptr;
    }
    return found;
}

QAbstractButton* find_button(QWidget* parent, const QString& text) {
    // Accepts null, so the result of a failed wait can be passed on and click_button simply
    // returns false.
    if (parent == nullptr) return nullptr;
    for (auto* b : parent->findChildren<QAbstractButton*>()) {
        if (b->text() == text) return b;
    }
    return nullptr;
}

bool click_button(QWidget* parent, const QString& text) {
    QAbstractButton* button = find_button(parent, text);
    if (button == nullptr) return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

void close_all_windows() {
    // Closing one dialog may bring up another, so it looks again until a round finds none, five
    // times at most.
    for (int round = 0; round < 5; ++round) {
        bool any = false;
        for (QWidget* w : QApplication::allWidgets()) {
            if (!w->isVisible()) continue;
            if (qobject_cast<QMenu*>(w) != nullptr) {
                w->hide();  // menus belong to their widgets and are reused
            } else if (qobject_cast<QDialog*>(w) != nullptr) {
                w->hide();
                // Deletion is deferred, so the pointers still to come in this loop stay valid.
                w->deleteLater();
                any = true;
            }
        }
        // Carries out the deletions now instead of on return to the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!any) break;
    }
}

bool switch_at_once(const QString& name) {
    auto& sm = gui::shared_sm();
    auto& transition = sm.transition();
    // A copy, because transition refers to the shared manager's own settings. It is put back after
    // the wait, also when that times out, so later switches slide as before.
    const gui::SharedScreenManager::Transition kept = transition;
    transition.duration_ms = 0;
    sm.set_current(name);
    const bool done = QTest::qWaitFor([&] { return !sm.is_sliding(); }, 3000);
    transition = kept;
    return done && sm.current() == name;
}

}  // namespace velmora::gui_testing
