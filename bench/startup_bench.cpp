// Start-up to the sign-in screen with 100,000 persons and 100,000 QR codes: the build of all
// screens (each reads its file) and the window shown, printed lines to /dev/null. One start per
// run, the screens being process-wide; run it a few times.
// Run offscreen: QT_QPA_PLATFORM=offscreen build/bench_startup_bench
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QWindow>

#include "core/text/csv.h"
#include "gui/detail/certificate_fonts.h"
#include "gui/app/login_app.h"
#include "gui/overview/main_screen.h"
#include "gui/navigation/shared_screen_manager.h"
#include "gui/navigation/startup_config.h"
#include "support/test_util.h"

#include "bench_data.h"

using namespace velmora;

namespace {

// Both generators start from fixed seeds, so the files hold the same data in each run and timings
// can be compared between runs.
void write_files(const testing::TempDir& dir) {
    std::mt19937_64 rng(5);
    std::vector<csv::Row> persons{{"UUID", "Anrede", "Vorname", "Nachname", "Strasse", "Hausnummer", "Ort", "Postleitzahl"}};
    std::vector<csv::Row> codes{{"UUID", "Besitzer", "Erstellt", "UseDate", "Status"}};
    for (int i = 0; i < 100000; ++i) {
        const std::string n = std::to_string(i);
        persons.push_back({bench::random_uuid(rng), "Frau", "Vorname" + n, "Nachname" + n, "Straße " + n, n, "Ort", "12345"});
        // Indices 0, 3, 6 up to 99,999 are used: 33,334 codes used, 66,666 still open.
        const bool used = i % 3 == 0;
        // The owner is the UUID of the person pushed just above, so code i belongs to person i.
        // The person has to be pushed first for back() to be the right one.
        codes.push_back({bench::random_uuid(rng), persons.back()[0], "2024-03-01T09:15:42.123Z",
                         used ? "2024-04-01T12:30:00.000Z" : "kein Aktualisierungsdatum", used ? "verwendet" : "gültig"});
    }
    testing::write_file(dir / "personen.csv", csv::format(persons));
    testing::write_file(dir / "qrcodes.csv", csv::format(codes));
    testing::write_file(dir / "config.ini",
                        "[API]\nurl = http://127.0.0.1:9\n\n[PROXY]\nhttp =\nhttps =\n\n"
                        "[DATABASE]\npath_database = personen.csv\npath_qrcodes = qrcodes.csv\n\n"
                        "[USER]\nremember = False\nusername =\n\n[WINDOW]\nsize_set = True\n");
}

}  // namespace

int main(int argc, char** argv) {
    // Has to happen before QApplication is constructed, because that is when Qt picks its platform
    // plugin. A value already set by the caller stays.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::TempDir dir;
    write_files(dir);
    std::filesystem::create_directory_symlink(std::filesystem::path(VELMORA_SOURCE_DIR) / "res", dir / "res");
    QApplication qt_app(argc, argv);
    std::filesystem::current_path(dir.path());

    // Declared outside the block so that the result can be printed once quiet is gone.
    qint64 elapsed = 0;
    {
        // The screens print every row they read.
        bench::StdoutToNull quiet;
        // Started after the files are written and QApplication exists, so neither counts towards
        // the result.
        QElapsedTimer timer;
        timer.start();
        gui::shared_sm();
        gui::load_startup_config();
        gui::register_certificate_fonts();
        gui::LoginApp app({.refresh_thread = [] {}});
        app.run();
        // windowHandle() is null until the native window exists, hence the test before
        // isExposed(). The loop gives up after 10,000 ms, so a result of about that size can mean
        // that the window was never exposed.
        while (!(app.window()->windowHandle() && app.window()->windowHandle()->isExposed()) && timer.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        elapsed = timer.elapsed();
    }
    std::printf("start-up to the sign-in screen: %lld ms\n", static_cast<long long>(elapsed));
    // Leaves the temporary directory while dir still exists, so that it is not the working
    // directory when dir is destroyed.
    std::filesystem::current_path(dir.path().parent_path());
    return 0;
}
