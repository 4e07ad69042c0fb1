#include "gui/login/settings_dialog.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "core/config/connection_settings.h"
#include "gui/widgets/outlined_text_field.h"
#include "gui/widgets/text_convert.h"

namespace velmora::gui {
namespace {
constexpr int kDialogWidth = 450;
constexpr int kContentWidth = 400;
constexpr int kContentHeight = 350;
constexpr int kFieldHeight = 40;
}  // namespace

SettingsDialog::SettingsDialog(QWidget* parent)
    : MessageDialog(parent, QStringLiteral("Einstellungen"), QString()), config(IniFile::read(kConfigFile)) {
    setObjectName("settings_dialog");
    set_fixed_content_width(kDialogWidth);

    auto* box = new QWidget(this);
    box->setObjectName("settings_content");
    box->setFixedWidth(kContentWidth);
    box->setMinimumHeight(kContentHeight);  // grows only for a long error message
    auto* box_layout = new QVBoxLayout(box);
    box_layout->setContentsMargins(10, 10, 10, 10);
    box_layout->setSpacing(10);

    const settings::Values stored = settings::stored_values(config);
    // hints and names need an entry for each key in kKeys, in the same order, because the loop
    // below indexes them up to kKeys.size().
    const char* hints[] = {"API URL", "HTTP Proxy", "HTTPS Proxy", "Datenbank Pfad (csv)", "QRCodes Pfad (csv)"};
    const char* names[] = {"api_url_field", "http_proxy_field", "https_proxy_field", "path_database_field",
                           "path_qrcodes_field"};
    OutlinedTextField* fields[settings::kKeys.size()];
    for (std::size_t i = 0; i < settings::kKeys.size(); ++i) {
        fields[i] = new OutlinedTextField(QString::fromUtf8(hints[i]), box);
        fields[i]->setObjectName(names[i]);
        fields[i]->setFixedHeight(kFieldHeight);
        fields[i]->setText(qs(stored[i]));
        box_layout->addWidget(fields[i]);
        // Links each field to the one before it, so Tab follows the order on screen.
        if (i > 0) setTabOrder(fields[i - 1], fields[i]);
    }
    api_url_field = fields[0];
    http_proxy_field = fields[1];
    https_proxy_field = fields[2];
    path_database_field = fields[3];
    path_qrcodes_field = fields[4];

    error_label_ = new QLabel(box);
    error_label_->setObjectName("settings_error");
    error_label_->setWordWrap(true);
    error_label_->setStyleSheet("QLabel#settings_error { color: #b00020; }");
    error_label_->hide();
    box_layout->addWidget(error_label_);
    // The stretch takes the spare height, which keeps the fields together at the top.
    box_layout->addStretch(1);
    content_layout()->addWidget(box);

    add_button(QStringLiteral("Abbrechen"));
    // This button does not close the dialog itself; save_settings() does so only after a
    // successful write.
    QPushButton* save = add_keep_open_button(QStringLiteral("Speichern"), [this] { save_settings(); });
    save->setFlat(false);
    save->setFixedHeight(kFieldHeight);
    api_url_field->setFocus();
}

void SettingsDialog::save_settings() {
    // Same order as in the constructor: values[3], for example, is the database path.
    const OutlinedTextField* fields[] = {api_url_field, http_proxy_field, https_proxy_field, path_database_field,
                                         path_qrcodes_field};
    settings::Values values;
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = ss(fields[i]->text());
    try {
        settings::save(kConfigFile, values);
    } catch (const std::exception& e) {
        // The dialog stays open with the typed texts, so the user can correct them or try again.
        error_label_->setText(qs(std::string("Nicht gespeichert: ") + e.what()));
        error_label_->show();
        return;
    }
    // Closed before the signal goes out, so LoginApp's handler, which may show a snackbar in the
    // main window, runs after the dialog has closed.
    close();
    emit saved();
}

}  // namespace velmora::gui
