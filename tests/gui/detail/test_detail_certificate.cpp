// "PDF erstellen" on the real detail screen: ticks of the QR code list (also rows out of view),
// the record as the screen holds it after a saved edit, the names from config.ini, and the
// certificate handed to a recording default action.
#include <QLabel>
#include <QTest>

#include <algorithm>

#include "core/text/csv.h"
#include "core/certificate/certificate_delivery.h"
#include "gui/detail/certificate_actions.h"
#include "gui/detail/datensatz_screen.h"
#include "gui/detail/list_item_with_icon.h"
#include "gui/detail/qr_code_list_model.h"
#include "gui/detail/qr_recycle_view.h"
#include "gui/widgets/message_dialog.h"
#include "gui/widgets/outlined_text_field.h"
#include "gui/widgets/round_icon_button.h"
#include "gui/support/offscreen_fixture.h"
#include "support/pdf_tools.h"
#include "support/platform_fakes.h"
#include "support/test_util.h"

using namespace velmora;
using namespace velmora::gui;
using namespace velmora::gui_testing;
namespace vt = velmora::testing;

namespace {

// Pads the number to twelve digits, so 7 gives c0de0000-0000-4000-8000-000000000007. That makes 36
// characters plus the terminator, which fits the buffer of 40.
std::string code_n(int n) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "c0de0000-0000-4000-8000-%012d", n);
    return buffer;
}

// Pairs header names and fields by index, so the row needs at least as many fields as the header
// has columns.
RecordMapping mapping_of(const csv::Row& person) {
    RecordMapping mapping;
    for (std::size_t i = 0; i < kPersonsHeader.size(); ++i) mapping.emplace_back(kPersonsHeader[i], person[i]);
    return mapping;
}

// The code texts on the certificate's pages, in page order.
std::vector<std::string> codes_on_pages(const std::filesystem::path& pdf, const std::vector<std::string>& known) {
    // One slot for each page, and a page without a known code keeps an empty string, so a missing
    // code shows up as a gap instead of shifting the later ones. Page numbers start at 1, hence
    // the subtraction below.
    std::vector<std::string> found(static_cast<std::size_t>(vt::page_count(pdf)));
    for (const vt::Word& w : vt::pdf_words(pdf))
        if (std::find(known.begin(), known.end(), w.text) != known.end()) found[static_cast<std::size_t>(w.page - 1)] = w.text;
    return found;
}

}  // namespace

// Fixture around a complete detail screen that reads its QR codes from a CSV file in a work
// directory. Only the platform side is replaced, so a press runs through the screen's own ticks,
// record and configuration.
class DetailCertificateTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WorkDir> dir_;
    DatensatzScreen* screen_ = nullptr;
    std::shared_ptr<vt::RecordingAction> action_;
    std::shared_ptr<vt::FixedTempDirectory> temp_;
    std::vector<std::string> codes_;

    std::filesystem::path certificate() const {
        return temp_->dir / certificate_folder_name() / kCertificateFile;
    }

    // Sets the tick in the model and not by a mouse click, so it also works for rows that are not
    // on screen.
    void tick(int row) { screen_->qr_rv()->qr_model()->set_ticked(row, true); }

    // Needs at least one tick, otherwise no options dialog opens. A failing check in here returns
    // only from this helper: the test is marked as failed, but the caller's next lines still run.
    void print_from_options() {
        QTest::mouseClick(screen_->generate_pdf_button(), Qt::LeftButton);
        auto* options = wait_for_window("pdf_options_dialog");
        QVERIFY(options);
        QTest::mouseClick(options->findChild<ListItemWithIcon*>("pdf_print_item"), Qt::LeftButton);
        QCOMPARE(action_->targets.back(), certificate().string());
        QVERIFY(click_button(options, "Abbrechen"));
    }

private slots:
    void init() {
        dir_ = std::make_unique<WorkDir>(sample_persons());
        const csv::Row person = sample_persons()[2];
        std::vector<csv::Row> rows{kQrCodesHeader};
        codes_.clear();
        // Thirty rows are enough to push the last one out of the visible part of the list, which a
        // later test relies on.
        for (int n = 0; n < 30; ++n) {
            codes_.push_back(code_n(n));
            rows.push_back({code_n(n), person[0], "2024-03-01T09:15:42.123Z", "kein Aktualisierungsdatum", "gültig"});
        }
        // The file is written before the screen is built and given its person, so that the 30
        // codes are there to be loaded.
        vt::write_file(dir_->qrcodes_path(), csv::format(rows));
        screen_ = new DatensatzScreen(kRefreshLoopIdle);
        screen_->resize(1400, 800);
        screen_->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen_));
        screen_->update_details(mapping_of(person));
        QCOMPARE(screen_->qr_rv()->qr_model()->rowCount(), 30);
        action_ = std::make_shared<vt::RecordingAction>();
        temp_ = std::make_shared<vt::FixedTempDirectory>(dir_->path() / "tmp");
        std::filesystem::create_directory(temp_->dir);
        // The fakes go in before any test presses the button. The save dialog is not kept in a
        // member because no test here saves.
        screen_->certificates().set_platform({action_, std::make_shared<vt::ScriptedSaveDialog>(), temp_});
    }

    void cleanup() {
        close_all_windows();
        // The screen has no parent, so the fixture deletes it itself, before the work directory
        // with its files is released.
        delete screen_;
        screen_ = nullptr;
        dir_.reset();
    }

    void no_tick_shows_the_dialog_before_config_is_read() {
        dir_->write_config("[WINDOW]\nsize_set = True\n");  // no [USER]: reading it would fail
        QTest::mouseClick(screen_->generate_pdf_button(), Qt::LeftButton);
        auto* dialog = wait_for_window("no_selection_dialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel*>("dialog_text")->text(), QString("Bitte wählen Sie mindestens einen QR-Code aus."));
        // With no [USER] section, reading the names would have raised this error dialog; its
        // absence shows that the ticks were checked first.
        QVERIFY(find_window("certificate_error_dialog") == nullptr);
        QVERIFY(std::filesystem::is_empty(temp_->dir));
    }

    // Every ticked code has its page, also rows scrolled out of view; the lowest row first.
    void ticked_rows_out_of_view_are_on_the_certificate() {
        screen_->qr_rv()->scrollToTop();
        // Makes sure that row 29 really lies outside the viewport, since otherwise the test would
        // pass without proving anything about hidden rows.
        QVERIFY(!screen_->qr_rv()->viewport()->rect().intersects(
            screen_->qr_rv()->visualRect(screen_->qr_rv()->qr_model()->index(29))));
        // Ticked in the order 29, 0, 12 but expected as 29, 12, 0, so the pages must follow the
        // row numbers and not the order of ticking.
        tick(29);
        tick(0);
        tick(12);
        print_from_options();
        QCOMPARE(codes_on_pages(certificate(), codes_),
                 (std::vector<std::string>{codes_[29], codes_[12], codes_[0]}));
    }

    void edited_and_saved_record_prints_its_new_values() {
        QTest::mouseClick(screen_->edit_data_button(), Qt::LeftButton);
        for (const auto& [name, field] : screen_->edit_fields())
            if (name == "Ort") field->setText("Neustadt an der Weinstraße");
        screen_->save_details();
        tick(3);
        print_from_options();
        const auto words = vt::pdf_words(certificate());
        // The PDF is read word by word, so only the last word of the new place name is searched
        // for.
        QVERIFY(std::any_of(words.begin(), words.end(), [](const vt::Word& w) { return w.text == "Weinstraße"; }));
        QVERIFY(std::none_of(words.begin(), words.end(), [](const vt::Word& w) { return w.text == "Wendmar"; }));
        // The names come from [USER] of config.ini.
        const auto lines = vt::lines_near(words, 1, 425, 656, 0.5, vt::overlay_fonts(certificate(), 1)[0].ascent, 10, 792);
        // Exactly one line may stand at that spot, and an empty result ends the test here, before
        // lines[0] is read.
        QCOMPARE(lines.size(), std::size_t{1});
        QCOMPARE(lines[0].text, std::string("Tessa Tester"));
    }
};

QTEST_MAIN(DetailCertificateTest)
#include "test_detail_certificate.moc"
