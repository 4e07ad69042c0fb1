#pragma once
#include <QLabel>

#include "core/config/config_file.h"
#include "gui/widgets/message_dialog.h"

namespace velmora::gui {

class OutlinedTextField;

// "Einstellungen": the five connection and storage settings of config.ini in one-line fields,
// filled from the file as it is when the dialog is built. "Abbrechen" closes it and stores
// nothing; "Speichern" stores the five texts as typed into the file as it is then, closes the
// dialog and emits `saved`. When the file cannot be written the dialog stays open and says why.
class SettingsDialog : public MessageDialog {
    Q_OBJECT
public:
    explicit SettingsDialog(QWidget* parent);

    void save_settings();

    // config.ini as read when the dialog was built.
    const IniFile config;
    OutlinedTextField* api_url_field;
    OutlinedTextField* http_proxy_field;
    OutlinedTextField* https_proxy_field;
    OutlinedTextField* path_database_field;
    OutlinedTextField* path_qrcodes_field;
    QLabel* error_label() const { return error_label_; }

signals:
    void saved();

private:
    QLabel* error_label_;
};

}  // namespace velmora::gui
