#include "gui/overview/overview_dialogs.h"

#include "gui/widgets/message_dialog.h"

namespace velmora::gui {

MessageDialog* show_file_locked_dialog(QWidget* parent, std::function<void()> retry) {
    auto* dialog = new MessageDialog(
        parent, QStringLiteral("Datei gesperrt"),
        QStringLiteral("Die Datei wird gerade von einem anderen Benutzer verwendet. "
                       "Bitte versuchen Sie es später erneut."));
    dialog->setObjectName("file_locked_dialog");
    dialog->add_button(QStringLiteral("Abbrechen"));
    // retry runs after this function has returned, so whatever it captures must still be alive
    // when the button is used.
    dialog->add_button(QStringLiteral("Erneut versuchen"), std::move(retry));
    dialog->open();
    return dialog;
}

MessageDialog* show_alert_dialog(QWidget* parent, const QString& message) {
    auto* dialog = new MessageDialog(parent, QStringLiteral("Fehlende Daten"), message);
    dialog->setObjectName("alert_dialog");
    // Only its button closes it; Escape and Enter press "OK".
    dialog->add_button(QStringLiteral("OK"));
    dialog->open();
    // The dialog deletes itself on closing, so the returned pointer must not be used after that.
    return dialog;
}

MessageDialog* show_error_dialog(QWidget* parent, const QString& message) {
    auto* dialog = new MessageDialog(parent, QStringLiteral("Fehler"), message);
    dialog->setObjectName("error_dialog");
    dialog->add_button(QStringLiteral("OK"));
    dialog->open();
    return dialog;
}

}  // namespace velmora::gui
