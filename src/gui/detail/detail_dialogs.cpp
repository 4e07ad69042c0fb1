/*
 * Builds the detail screen's two message dialogs: each call creates a new one, sets it up and
 * opens it before returning, so the caller gets a pointer to a dialog already on display.
 */
#include "gui/detail/detail_dialogs.h"

#include "gui/widgets/message_dialog.h"

namespace velmora::gui {

MessageDialog* show_detail_file_locked_dialog(QWidget* parent, std::function<void()> retry) {
    auto* dialog = new MessageDialog(
        parent, QStringLiteral("Datei gesperrt"),
        QStringLiteral("Die Datei wird gerade von einem anderen Benutzer verwendet. "
                       "Bitte versuchen Sie es später erneut."));
    dialog->setObjectName("detail_file_locked_dialog");
    dialog->set_width_share(0.4);
    dialog->add_button(QStringLiteral("Abbrechen"));
    // The callback is moved into the button, which can run it repeatedly because a press leaves
    // the dialog up.
    dialog->add_keep_open_button(QStringLiteral("Erneut versuchen"), std::move(retry));
    dialog->open();
    return dialog;
}

MessageDialog* show_detail_error_dialog(QWidget* parent, const QString& text, const char* object_name) {
    auto* dialog = new MessageDialog(parent, QStringLiteral("Fehler"), text);
    dialog->setObjectName(object_name);
    dialog->set_width_share(0.4);
    dialog->set_escape_closes(false);
    dialog->add_button(QStringLiteral("OK"));
    dialog->open();
    return dialog;
}

}  // namespace velmora::gui
