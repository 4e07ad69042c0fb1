// The main window as the application starts it: maximised before the screens are built, the
// size it takes when it leaves the maximised state, and a minimum size at which every screen
// shows all of its parts. Each row starts the application anew in a fresh working folder.
#include <QtTest>
#include <QtWidgets>

#include <memory>

#include "gui/app/login_app.h"
#include "gui/overview/add_entry_popup.h"
#include "gui/overview/main_screen.h"
#include "gui/navigation/shared_screen_manager.h"
#include "gui/navigation/startup_config.h"
#include "support/sample_files.h"
#include "support/test_util.h"

using namespace velmora;
using namespace velmora::gui;
using velmora::testing::write_file;

namespace {

QString size_text(QSize size) { return QString("%1x%2").arg(size.width()).arg(size.height()); }

QString path_of(const QWidget* widget, const QWidget* screen) {
    QStringList parts;
    for (const QWidget* w = widget; w != nullptr && w != screen; w = w->parentWidget()) {
        parts.prepend(w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName());
    }
    return parts.join('/');
}

bool inside_scroll_area(const QWidget* widget, const QWidget* screen) {
    for (const QWidget* w = widget->parentWidget(); w != nullptr && w != screen; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(w) != nullptr) return true;
    }
    return false;
}

// What the screen cuts off: parts outside their parent, and search or form fields too narrow
// for their hint.
QStringList cut_parts(QWidget* screen) {
    QStringList problems;
    for (QWidget* w : screen->findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisibleTo(screen) || inside_scroll_area(w, screen)) continue;
        if (!w->parentWidget()->rect().contains(w->geometry())) {
            problems << path_of(w, screen) + " outside its parent";
        }
        auto* field = qobject_cast<QLineEdit*>(w);
        if (field != nullptr && !field->placeholderText().isEmpty()) {
            // Frame, padding and the line's own margins take up to 9 px on each side.
            const QMargins text = field->textMargins();
            const int room = field->width() - 18 - text.left() - text.right();
            if (room < field->fontMetrics().horizontalAdvance(field->placeholderText())) {
                problems << path_of(w, screen) + " too narrow for its hint";
            }
        }
    }
    return problems;
}

// Starts the application in a fresh working folder with `window_section` as its [WINDOW] and
// reports "<maximised when the sign-in screen was built>", "<normal size>", "<minimum size>",
// "<cut parts>".
QStringList start_and_report(const std::string& window_section) {
    velmora::testing::TempDir dir;
    write_file(dir / "config.ini",
               velmora::testing::config_ini({.more = "[USER]\nremember = False\nusername =\n\n" + window_section}));
    write_file(dir / "personen.csv",
               velmora::testing::kPersonsHeaderLine +
               "u-1;Frau;Anna;Müller;Lindenstraße mit einem recht langen Namen;12;Wendmar;12345\r\n");
    write_file(dir / "qrcodes.csv", velmora::testing::kQrCodesHeaderLine);
    std::filesystem::create_directory_symlink(std::filesystem::path(VELMORA_SOURCE_DIR) / "res", dir / "res");
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    load_startup_config();

    QStringList report;
    {
        bool maximised_at_build = false;
        LoginApp* running = nullptr;
        const QMetaObject::Connection watch =
            QObject::connect(&shared_sm(), &SharedScreenManager::entered, [&](const QString& name) {
                if (name == "login_screen" && running != nullptr) {
                    maximised_at_build = running->window()->windowState().testFlag(Qt::WindowMaximized);
                }
            });
        LoginApp app({.refresh_thread = [] {}});
        running = &app;
        app.run();
        QMainWindow* window = app.window();
        const bool exposed = QTest::qWaitForWindowExposed(window);
        window->showNormal();
        QTest::qWait(50);
        const QSize normal = window->size();

        window->resize(1, 1);
        QTest::qWait(50);
        const QSize minimum = window->size();
        QStringList problems;
        if (!exposed) problems << "window not shown";
        if (minimum != window->minimumSize()) problems << "resize went below the minimum";
        const SharedScreenManager::Transition kept = shared_sm().transition();
        shared_sm().transition().duration_ms = 0;
        for (const QString name : {"login_screen", "main_screen", "statistik_screen", "datensatz_screen"}) {
            shared_sm().set_current(name);
            QTest::qWait(20);
            for (const QString& problem : cut_parts(shared_sm().get_screen(name))) problems << name + ": " + problem;
        }
        // The add form's card fits into the window at its smallest.
        shared_sm().set_current("main_screen");
        auto* form = new AddEntryPopup(app.main_screen->rv());
        form->open();
        QTest::qWait(20);
        if (!window->rect().contains(form->geometry())) problems << "add form larger than the window";
        for (const QString& problem : cut_parts(form)) problems << "add form: " + problem;
        form->deleteLater();
        shared_sm().transition() = kept;
        QObject::disconnect(watch);
        report << (maximised_at_build ? "maximised" : "not maximised") << size_text(normal) << size_text(minimum)
               << problems.join("; ");
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::filesystem::current_path(previous);
    return report;
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void starts_maximised_with_a_normal_size_data() {
        QTest::addColumn<QString>("window_section");
        QTest::addColumn<QString>("normal");  // "minimum": the window's minimum size
        QTest::newRow("configured_size") << "[WINDOW]\nsize_set = True\nwidth = 1300\nheight = 820\n"
                                         << "1300x820";
        QTest::newRow("no_size_keys") << "[WINDOW]\nsize_set = True\n" << "1280x800";
        QTest::newRow("width_not_a_number") << "[WINDOW]\nsize_set = True\nwidth = breit\nheight = 820\n"
                                            << "1280x800";
        QTest::newRow("height_zero") << "[WINDOW]\nsize_set = True\nwidth = 1300\nheight = 0\n" << "1280x800";
        QTest::newRow("width_too_large") << "[WINDOW]\nsize_set = True\nwidth = 100001\nheight = 820\n"
                                         << "1280x800";
        QTest::newRow("below_the_minimum") << "[WINDOW]\nsize_set = True\nwidth = 300\nheight = 200\n"
                                           << "minimum";
    }

    void starts_maximised_with_a_normal_size() {
        QFETCH(QString, window_section);
        QFETCH(QString, normal);
        const QStringList report = start_and_report(window_section.toStdString());
        QCOMPARE(report.size(), 4);
        QCOMPARE(report[0], QString("maximised"));
        QCOMPARE(report[1], normal == "minimum" ? report[2] : normal);
        QCOMPARE(report[3], QString());  // nothing cut off at the minimum size
    }
};

QTEST_MAIN(MainWindowTest)

#include "test_main_window.moc"
