#pragma once
// "PDF erstellen" on the detail screen: the selection test, the "PDF Optionen" dialog and its
// three deliveries, each of which builds the certificate anew from the codes ticked then.
//
//   CertificateActions certificates(screen, {ticked, details, user_names});
//   certificates.generate_pdf();   // no-selection dialog, or "PDF Optionen"
//
// The person, the user's names and the date are taken at the press of "PDF erstellen" and serve
// every delivery of that dialog. Every failure shows a dialog "Fehler" with the reason; the
// application goes on.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "core/text/calendar_date.h"
#include "core/certificate/certificate_builder.h"
#include "core/certificate/platform.h"

namespace velmora::gui {

class MessageDialog;

struct CertificateSources {
    // The UUID of every ticked row, in list order (rows out of view included); nothing for a
    // ticked row without a UUID.
    std::function<std::vector<std::optional<std::string>>()> ticked_uuids;
    // The record shown, as the screen holds it (after a saved edit, the edited values).
    std::function<RecordMapping()> details;
    // [USER] firstname and lastname of config.ini; throws when the file cannot be read.
    std::function<std::pair<std::string, std::string>()> user_names;
    std::function<CalendarDate()> today = local_today;
};

struct CertificatePlatform {
    std::shared_ptr<platform::DefaultAction> action;
    std::shared_ptr<platform::SaveFileDialog> save_dialog;
    std::shared_ptr<platform::TempDirectory> temp;
    // The system's own: default action, native save dialog, system temporary directory.
    static CertificatePlatform system(QWidget* parent);
};

class CertificateActions {
public:
    CertificateActions(QWidget* screen, CertificateSources sources);
    CertificateActions(QWidget* screen, CertificateSources sources, CertificatePlatform platform);

    void generate_pdf();
    // Tests put recording fakes here.
    void set_platform(CertificatePlatform platform) { platform_ = std::move(platform); }

    // The page order: the reverse of the list's order, so the lowest ticked row comes first.
    static std::vector<std::string> page_order(const std::vector<std::optional<std::string>>& ticked);

private:
    enum class Delivery { print, email, save };
    void deliver(Delivery delivery, const CertificateContent& content);
    void open_options(const CertificateContent& content);
    void show_error(const QString& text);

    QPointer<QWidget> screen_;
    CertificateSources sources_;
    CertificatePlatform platform_;
};

}  // namespace velmora::gui
