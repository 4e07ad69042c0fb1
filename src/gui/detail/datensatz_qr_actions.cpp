// The detail screen's QR code operations: creation, the manual refresh, the certificate button.
#include <exception>

#include "core/refresh/manual_refresh.h"
#include "core/config/module_config.h"
#include "core/text/print_line.h"
#include "core/refresh/qr_creation.h"
#include "core/config/app_files.h"
#include "gui/detail/certificate_actions.h"
#include "gui/detail/datensatz_screen.h"
#include "gui/detail/qr_recycle_view.h"
#include "gui/widgets/busy_cursor.h"
#include "gui/widgets/file_operation.h"
#include "gui/widgets/text_convert.h"

namespace velmora::gui {

// Defined here, where CertificateActions is a complete type; destroying the certificates_ pointer
// needs that.
DatensatzScreen::~DatensatzScreen() = default;

// Built at the first press and then kept. The lambdas read the screen's ticks and record when they
// are called, so the kept object follows every later change of person.
CertificateActions& DatensatzScreen::certificates() {
    if (!certificates_) {
        CertificateSources sources{
            [this] {
                std::vector<std::optional<std::string>> uuids;
                for (const QrCodeRow& row : qr_rv_->ticked_codes()) uuids.push_back(row.uuid);
                return uuids;
            },
            [this] { return details_dict_; },
            [] {
                // Read at each call, so the names stored by a later sign-in are used.
                const datensatz::Config config = datensatz::read_config(kConfigFile);
                return std::pair{config.firstname, config.lastname};
            }};
        certificates_ = std::make_unique<CertificateActions>(this, std::move(sources));
    }
    return *certificates_;
}

void DatensatzScreen::generate_pdf() { certificates().generate_pdf(); }

// The operation writes its outcome to result, which is declared outside the block so that it
// outlives the busy cursor. A failure is reported by one of the two handlers and ends the method,
// so the reload at the end follows a successful run.
void DatensatzScreen::create_qr_code() {
    qr_creation::Result result{};
    {
        BusyCursor busy;
        const bool created = run_file_operation(
            [&] {
                result = qr_creation::create_qr_code(working_directory_files(), get_selected_owner_uuid(),
                                                     kRequestTimeout);
            },
            {[this] {
                 // Either nothing was sent yet, or the code is registered on the server without a row.
                 qr_rv_->show_retry_dialog(QStringLiteral("load_qr_data"));
                 qr_rv_->load_qr_data();
             },
             report_failure(this, kDetailDialogs, "QR-Code konnte nicht erstellt werden: ",
                            QStringLiteral("Der QR-Code konnte nicht erstellt werden."))});
        if (!created) return;
    }
    // Other results added no row, so the list on screen stays as it is.
    if (result == qr_creation::Result::Appended) qr_rv_->load_qr_data();
}

// A manual run is skipped while the regular one is at work. The list is reloaded in both cases, so
// it shows what the file holds by now.
void DatensatzScreen::refresh_qr_status() {
    if (!refresh_running_) {
        print_line("Manuelle Aktualisierung der qrcodes.csv...");
        manual_update_qrcodes();
        print_line("Manuelle Aktualisierung abgeschlossen.");
    } else {
        print_line("Regelmäßiges Update läuft, manuelle Aktualisierung übersprungen.");
    }
    qr_rv_->load_qr_data();
}

// Reports problems through callbacks and leaves the reload of the list to refresh_qr_status. A
// failed lookup of one code has its own callback, apart from the one for a failure of the run.
void DatensatzScreen::manual_update_qrcodes() {
    BusyCursor busy;
    manual_refresh::Callbacks callbacks;
    // One dialog per failed code, opened in row order, so they stack in that order.
    callbacks.lookup_failed = [this](const std::string& message) {
        show_error_dialog(this, qs(message), kDetailDialogs, "lookup_failure_dialog");
    };
    // The stage is ignored: wherever the lock failed, the user gets the same retry dialog, which
    // names load_qr_data as the step to repeat.
    callbacks.lock_failed = [this](refresh::Stage) { qr_rv_->show_retry_dialog(QStringLiteral("load_qr_data")); };
    callbacks.failed = [this](const std::string& message) {
        show_error_dialog(this, qs(message), kDetailDialogs, "refresh_failure_dialog");
    };
    manual_refresh::manual_update_qrcodes(working_directory_files(), callbacks, kRequestTimeout);
}

}  // namespace velmora::gui
