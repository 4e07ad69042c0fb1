// "PDF erstellen" and its dialogs, driven offscreen in a real window with recording fakes for
// the default action and the save dialog; the certificates are real PDFs read back with
// pdftotext.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

#include "core/config/config_file.h"
#include "core/certificate/certificate_delivery.h"
#include "gui/detail/certificate_actions.h"
#include "gui/detail/list_item_with_icon.h"
#include "gui/widgets/message_dialog.h"
#include "gui/support/offscreen_fixture.h"
#include "gui/widgets/theme.h"
#include "support/pdf_tools.h"
#include "support/platform_fakes.h"

using namespace velmora;
using namespace velmora::gui;
using namespace velmora::gui_testing;
namespace vt = velmora::testing;

namespace {

const std::string kA = "0b8f4e2a-1c3d-4e5f-8a9b-0c1d2e3f4a5b";
const std::string kB = "5c1d7a3e-9f2b-4c6d-8e0a-1b2c3d4e5f60";
const std::string kC = "a7e3c9d1-4b5f-4a6e-9c8d-7f6e5d4c3b2a";

// Only the place varies between tests, so finding Wendmar or Nordheim on a page tells which record
// was printed.
RecordMapping record(const std::string& ort) {
    return {{"UUID", "r-1"},      {"Anrede", "Frau"},      {"Vorname", "Anna"}, {"Nachname", "Müller"},
            {"Strasse", "Ring"}, {"Hausnummer", "1"}, {"Ort", ort},        {"Postleitzahl", "12345"}};
}

// The words of page `page`, in reading order.
std::vector<std::string> words_on(const std::filesystem::path& pdf, int page) {
    // The word list covers the whole PDF, so it is filtered by page number; pages count from 1.
    std::vector<std::string> words;
    for (const vt::Word& w : vt::pdf_words(pdf))
        if (w.page == page) words.push_back(w.text);
    return words;
}

// Matches whole words only. A UUID or date is found because it stands on the page as one word, but
// a text with a blank in it would never match.
bool has_word(const std::vector<std::string>& words, const std::string& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

}  // namespace

// Fixture that puts a CertificateActions on a real window and feeds it from plain members. The
// sources read those members at the moment they are called, so a test can change a member between
// the press and the delivery and see which of the two moments counts.
class CertificateActionsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WorkDir> work_;
    QMainWindow* window_ = nullptr;
    QWidget* screen_ = nullptr;
    // Shared with the object under test: the fixture keeps its own handle on each fake to script
    // answers beforehand and to read afterwards what was asked of it.
    std::shared_ptr<vt::RecordingAction> action_;
    std::shared_ptr<vt::ScriptedSaveDialog> save_dialog_;
    std::shared_ptr<vt::FixedTempDirectory> temp_;
    std::unique_ptr<CertificateActions> actions_;
    // What the sources answer now, and how often the names were read.
    std::vector<std::optional<std::string>> ticked_;
    RecordMapping details_;
    std::pair<std::string, std::string> names_;
    CalendarDate today_;
    int names_read_ = 0;
    bool names_fail_ = false;

    // Where a delivery is expected to leave its PDF, below the fixed temporary folder. The path is
    // worked out on each call and does not mean that the file exists.
    std::filesystem::path certificate() const {
        return temp_->dir / certificate_folder_name() / kCertificateFile;
    }

    // Presses the button and returns the options dialog, or null if it did not open, as happens
    // with no tick or an unreadable configuration. Pending events are processed first so that the
    // lookup sees the state after the press.
    MessageDialog* press_generate() {
        actions_->generate_pdf();
        QApplication::processEvents();
        if (auto* options = find_window("pdf_options_dialog")) return qobject_cast<MessageDialog*>(options);
        return nullptr;
    }

private slots:
    void initTestCase() { apply_theme(*qApp); }

    void init() {
        work_ = std::make_unique<WorkDir>();
        window_ = new QMainWindow;
        screen_ = new QWidget;
        // The window takes ownership of the screen here, so deleting the window in cleanup deletes
        // the screen as well.
        window_->setCentralWidget(screen_);
        window_->resize(1200, 800);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_));
        action_ = std::make_shared<vt::RecordingAction>();
        save_dialog_ = std::make_shared<vt::ScriptedSaveDialog>();
        temp_ = std::make_shared<vt::FixedTempDirectory>(work_->path() / "tmp");
        // The folder has to exist before a test runs, because std::filesystem::is_empty throws on
        // a missing path.
        std::filesystem::create_directory(temp_->dir);
        ticked_ = {kA, kB, kC};
        details_ = record("Wendmar");
        names_ = {"Erika", "Muster"};
        today_ = {2024, 3, 5};
        names_read_ = 0;
        names_fail_ = false;
        // Each lambda captures the fixture and returns the member's current value, so the
        // assignments above are only starting values. The names source counts the read before it
        // may throw, which means failed reads are counted too.
        CertificateSources sources{[this] { return ticked_; }, [this] { return details_; },
                                   [this] {
                                       ++names_read_;
                                       if (names_fail_) throw ConfigError("[USER] fehlt in config.ini");
                                       return names_;
                                   },
                                   [this] { return today_; }};
        actions_ = std::make_unique<CertificateActions>(screen_, sources,
                                                        CertificatePlatform{action_, save_dialog_, temp_});
    }

    // The order matters: open dialogs go first, then the actions, which were built on the screen,
    // and only then the window that owns that screen. The work directory goes last because the
    // temporary folder lies inside it.
    void cleanup() {
        close_all_windows();
        actions_.reset();
        delete window_;
        window_ = nullptr;
        work_.reset();
    }

    void no_ticked_code_shows_the_dialog_and_reads_nothing() {
        ticked_.clear();
        QVERIFY(press_generate() == nullptr);
        auto* dialog = qobject_cast<MessageDialog*>(wait_for_window("no_selection_dialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel*>("dialog_title")->text(), QString("Fehler"));
        QCOMPARE(dialog->findChild<QLabel*>("dialog_text")->text(),
                 QString("Bitte wählen Sie mindestens einen QR-Code aus."));
        // The card lies inside the window and shows its whole text.
        QVERIFY(window_->rect().contains(QRect(dialog->mapTo(window_, QPoint()), dialog->size())));
        QLabel* text = dialog->findChild<QLabel*>("dialog_text");
        // Compares the height the wrapped text needs at its current width with the height it got;
        // a larger need would mean that lines are cut off.
        QVERIFY(text->heightForWidth(text->width()) <= text->height());
        // Zero reads prove that the tick check comes before the names are fetched, and the empty
        // folder below proves that no PDF was started.
        QCOMPARE(names_read_, 0);
        QVERIFY(std::filesystem::is_empty(temp_->dir));
        QVERIFY(click_button(dialog, "OK"));
        QTRY_VERIFY(find_window("no_selection_dialog") == nullptr);
    }

    void options_offer_three_items_and_stay_open_after_each() {
        MessageDialog* options = press_generate();
        QVERIFY(options);
        QCOMPARE(options->findChild<QLabel*>("dialog_title")->text(), QString("PDF Optionen"));
        const auto items = options->findChildren<ListItemWithIcon*>();
        // The count also guards the indexing below, as a failed comparison leaves the test before
        // items[0] is touched.
        QCOMPARE(items.size(), 3);
        QStringList seen;
        for (auto* item : items) seen << item->text() + "/" + item->icon_name();
        QCOMPARE(seen, QStringList({"Drucken/printer", "E-Mail senden/email", "Speichern/file-download"}));
        // In the dialog's layout from top to bottom.
        QVERIFY(items[0]->y() < items[1]->y() && items[1]->y() < items[2]->y());

        // Has to exist before the first click, since the count further down expects the printed
        // line of all three deliveries.
        vt::CapturedLines lines;
        QTest::mouseClick(items[0], Qt::LeftButton);
        QCOMPARE(action_->targets, std::vector<std::string>{certificate().string()});
        QVERIFY(options->isVisible());
        QTest::mouseClick(items[1], Qt::LeftButton);
        QCOMPARE(action_->targets.back(), "mailto:?attach=" + certificate().string());
        QVERIFY(options->isVisible());
        // The answer has no extension, yet the file is expected as Bescheinigung.pdf, so the
        // ending is added on the way. After a completed save the copy in the temporary folder must
        // be gone.
        save_dialog_->answer = work_->path() / "Bescheinigung";
        QTest::mouseClick(items[2], Qt::LeftButton);
        QVERIFY(vt::qpdf_check(work_->path() / "Bescheinigung.pdf"));
        QVERIFY(!std::filesystem::exists(certificate()));
        QVERIFY(options->isVisible());
        // Each delivery prints the UUIDs of its pages, the lowest ticked row first.
        const std::string line = "['" + kC + "', '" + kB + "', '" + kA + "']";
        const std::vector<std::string> printed = lines.lines();
        // Counts matching lines instead of comparing the whole output, so other printed lines do
        // not disturb it. Three deliveries give three equal lines.
        QCOMPARE(std::count(printed.begin(), printed.end(), line), 3);
        // One read for three deliveries: the names are taken at the press and reused.
        QCOMPARE(names_read_, 1);

        QVERIFY(click_button(options, "Abbrechen"));
        QTRY_VERIFY(find_window("pdf_options_dialog") == nullptr);
    }

    void pages_follow_the_reverse_of_the_list() {
        MessageDialog* options = press_generate();
        QVERIFY(options);
        QTest::mouseClick(options->findChild<ListItemWithIcon*>("pdf_print_item"), Qt::LeftButton);
        QCOMPARE(vt::page_count(certificate()), 3);
        // The ticks are listed as kA, kB, kC, so page 1 carries kC and page 3 carries kA.
        QVERIFY(has_word(words_on(certificate(), 1), kC));
        QVERIFY(has_word(words_on(certificate(), 2), kB));
        QVERIFY(has_word(words_on(certificate(), 3), kA));
    }

    // Person, names and date are those of the press; the ticks those of the delivery.
    void values_of_the_press_and_ticks_of_the_delivery() {
        MessageDialog* options = press_generate();
        QVERIFY(options);
        // All four sources change while the options are open. Only the new tick list may reach the
        // certificate; the other three must show their earlier values.
        details_ = record("Nordheim");
        names_ = {"Otto", "Anders"};
        today_ = {2025, 1, 1};  // midnight of New Year's Eve has passed
        ticked_ = {kB};
        QTest::mouseClick(options->findChild<ListItemWithIcon*>("pdf_print_item"), Qt::LeftButton);
        QCOMPARE(vt::page_count(certificate()), 1);
        const auto words = words_on(certificate(), 1);
        QVERIFY(has_word(words, kB));
        QVERIFY(has_word(words, "Wendmar"));
        QVERIFY(!has_word(words, "Nordheim"));
        QVERIFY(has_word(words, "Erika"));
        QVERIFY(has_word(words, "05.03.2024"));
        // The end date belongs to the year of the press: 5 March 2024 gives 31.12.2024, whereas
        // the changed date would have given a day in 2025.
        QVERIFY(has_word(words, "31.12.2024"));
    }

    void failures_show_fehler_and_the_options_stay() {
        MessageDialog* options = press_generate();
        QVERIFY(options);
        // Makes the recording action report failure, which the e-mail item has to turn into an
        // error dialog.
        action_->answer = false;
        QTest::mouseClick(options->findChild<ListItemWithIcon*>("pdf_email_item"), Qt::LeftButton);
        auto* error = qobject_cast<MessageDialog*>(wait_for_window("certificate_error_dialog"));
        QVERIFY(error);
        QCOMPARE(error->findChild<QLabel*>("dialog_title")->text(), QString("Fehler"));
        QVERIFY(error->findChild<QLabel*>("dialog_text")->text().contains("kein E-Mail-Programm"));
        QVERIFY(click_button(error, "OK"));
        // The next step looks for a dialog of the same name, so the first one must be gone or the
        // lookup could return it again.
        QTRY_VERIFY(find_window("certificate_error_dialog") == nullptr);
        QVERIFY(options->isVisible());

        // An empty optional is a ticked row without a UUID. One such row among valid ones is
        // enough to raise the error.
        ticked_ = {kA, std::nullopt};
        QTest::mouseClick(options->findChild<ListItemWithIcon*>("pdf_print_item"), Qt::LeftButton);
        error = qobject_cast<MessageDialog*>(wait_for_window("certificate_error_dialog"));
        QVERIFY(error);
        QVERIFY(error->findChild<QLabel*>("dialog_text")->text().contains("keine UUID"));
    }

    void unreadable_configuration_shows_fehler_instead_of_options() {
        names_fail_ = true;
        // The throwing names source must not escape from the press; it ends in the error dialog,
        // and no options dialog opens.
        QVERIFY(press_generate() == nullptr);
        auto* error = qobject_cast<MessageDialog*>(wait_for_window("certificate_error_dialog"));
        QVERIFY(error);
        QVERIFY(error->findChild<QLabel*>("dialog_text")->text().contains("config.ini"));
    }

    void cancelled_save_changes_nothing() {
        MessageDialog* options = press_generate();
        QVERIFY(options);
        // No answer was scripted for the save dialog, which stands for a cancelled one. The PDF is
        // already in the temporary folder by then and stays there intact, unlike after a completed
        // save.
        QTest::mouseClick(options->findChild<ListItemWithIcon*>("pdf_save_item"), Qt::LeftButton);
        QCOMPARE(save_dialog_->asked, 1);
        QVERIFY(vt::qpdf_check(certificate()));
        QVERIFY(find_window("certificate_error_dialog") == nullptr);
        QVERIFY(options->isVisible());
    }
};

QTEST_MAIN(CertificateActionsTest)
#include "test_certificate_actions.moc"
