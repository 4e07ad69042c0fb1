/*
 * Leads from the button press through the options dialog to printing, mailing or saving a
 * certificate. generate_pdf gathers the personal data into one CertificateContent, open_options
 * gives each entry a copy of it, and deliver joins it with the ticked codes. The ticks are read
 * twice, first to refuse an empty selection and again for the pages. The platform objects come in
 * from outside, so the same path runs with the system's dialogs or with substitutes.
 */
#include "gui/detail/certificate_actions.h"

#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "core/certificate/certificate_delivery.h"
#include "core/certificate/certificate_error.h"
#include "gui/detail/certificate_platform.h"
#include "gui/detail/list_item_with_icon.h"
#include "gui/widgets/busy_cursor.h"
#include "gui/widgets/file_dialogs.h"
#include "gui/widgets/message_dialog.h"

namespace velmora::gui {

CertificatePlatform CertificatePlatform::system(QWidget* parent) {
    return {std::make_shared<QtDefaultAction>(), std::make_shared<QtSaveFileDialog>(parent),
            std::make_shared<platform::SystemTempDirectory>()};
}

CertificateActions::CertificateActions(QWidget* screen, CertificateSources sources)
    : CertificateActions(screen, std::move(sources), CertificatePlatform::system(screen)) {}

CertificateActions::CertificateActions(QWidget* screen, CertificateSources sources, CertificatePlatform platform)
    : screen_(screen), sources_(std::move(sources)), platform_(std::move(platform)) {}

std::vector<std::string> CertificateActions::page_order(const std::vector<std::optional<std::string>>& ticked) {
    std::vector<std::string> uuids;
    uuids.reserve(ticked.size());
    // A ticked row without a UUID becomes an empty string instead of being dropped, so the result
    // has as many entries as there are ticks: {A, none, C} gives {C, "", A}.
    for (auto it = ticked.rbegin(); it != ticked.rend(); ++it) uuids.push_back(it->value_or(std::string()));
    return uuids;
}

void CertificateActions::show_error(const QString& text) {
    show_error_dialog(screen_, text, kDetailDialogs, "certificate_error_dialog");
}

void CertificateActions::generate_pdf() {
    if (sources_.ticked_uuids().empty()) {
        show_error_dialog(screen_, QStringLiteral("Bitte wählen Sie mindestens einen QR-Code aus."), kDetailDialogs,
                          "no_selection_dialog");
        return;
    }
    CertificateContent content;
    try {
        // The names come from config.ini and may throw; then no options dialog opens.
        auto [firstname, lastname] = sources_.user_names();
        content = {sources_.details(), std::move(firstname), std::move(lastname), sources_.today()};
    } catch (const std::exception& error) {
        show_error(QStringLiteral("Die Einstellungen (config.ini) können nicht gelesen werden: ") +
                   QString::fromStdString(error.what()));
        return;
    }
    open_options(content);
}

void CertificateActions::open_options(const CertificateContent& content) {
    auto* dialog = new MessageDialog(screen_, QStringLiteral("PDF Optionen"), QString());
    dialog->setObjectName("pdf_options_dialog");
    const auto item = [&](const QString& text, const QString& icon, const char* name, Delivery delivery) {
        // The handler holds its own copy of content, because open() returns before the user
        // chooses and the caller's local object is gone by then.
        auto* entry = new ListItemWithIcon(text, icon, [this, delivery, content] { deliver(delivery, content); }, dialog);
        entry->setObjectName(name);
        dialog->content_layout()->addWidget(entry);
    };
    item(QStringLiteral("Drucken"), QStringLiteral("printer"), "pdf_print_item", Delivery::print);
    item(QStringLiteral("E-Mail senden"), QStringLiteral("email"), "pdf_email_item", Delivery::email);
    item(QStringLiteral("Speichern"), QStringLiteral("file-download"), "pdf_save_item", Delivery::save);
    dialog->add_button(QStringLiteral("Abbrechen"));
    // With Escape switched off, the dialog is left without a delivery through "Abbrechen".
    dialog->set_escape_closes(false);
    dialog->open();
}

void CertificateActions::deliver(Delivery delivery, const CertificateContent& content) {
    // Made anew for each delivery, so a platform set through set_platform counts from the next
    // one. It works on the objects that platform_ keeps alive.
    CertificateDeliveries deliveries(*platform_.action, *platform_.save_dialog, *platform_.temp, kTemplatesPath,
                                     kCertificateFont);
    try {
        const std::vector<std::string> uuids = page_order(sources_.ticked_uuids());
        if (delivery == Delivery::save) {
            // The save dialog waits for the user: no busy cursor over it.
            deliveries.save_pdf(content, uuids);
            return;
        }
        // Destroyed when the try block is left, also by an exception, so the normal cursor is back
        // before the error dialog appears.
        BusyCursor busy;
        if (delivery == Delivery::print) deliveries.print_pdf(content, uuids);
        else deliveries.email_pdf(content, uuids);
    } catch (const std::exception& error) {
        show_error(QString::fromStdString(error.what()));
    }
}

}  // namespace velmora::gui
