/*
 * Each function builds a MessageDialog, names it, adds its buttons in a fixed order and opens it.
 * The caller gets a pointer to a card that is already showing; as the card deletes itself on
 * closing, the pointer must not be kept beyond that.
 */
#include "gui/widgets/file_dialogs.h"

#include "gui/widgets/message_dialog.h"

namespace velmora::gui {

MessageDialog* show_file_locked_dialog(QWidget* parent, std::function<void()> retry, const DialogStyle& style) {
    auto* dialog = new MessageDialog(
        parent, QStringLiteral("Datei gesperrt"),
        QStringLiteral("Die Datei wird gerade von einem anderen Benutzer verwendet. "
                       "Bitte versuchen Sie es später erneut."));
    dialog->setObjectName(style.locked_name);
    // Added first, so Escape presses it; the retry button comes last and so answers Enter.
    dialog->add_button(QStringLiteral("Abbrechen"));
    if (style.retry_keeps_open) {
        dialog->add_keep_open_button(QStringLiteral("Erneut versuchen"), std::move(retry));
    } else {
        // This variant closes the card before it runs retry, so a card opened by another failed
        // attempt does not stack on this one.
        dialog->add_button(QStringLiteral("Erneut versuchen"), std::move(retry));
    }
    dialog->open();
    return dialog;
}

MessageDialog* show_error_dialog(QWidget* parent, const QString& text, const DialogStyle& style,
                                 const char* object_name) {
    auto* dialog = new MessageDialog(parent, QStringLiteral("Fehler"), text);
    dialog->setObjectName(object_name != nullptr ? object_name : style.error_name);
    dialog->set_escape_closes(style.error_closes_on_request);
    dialog->add_button(QStringLiteral("OK"));
    dialog->open();
    return dialog;
}

MessageDialog* show_alert_dialog(QWidget* parent, const QString& message) {
    auto* dialog = new MessageDialog(parent, QStringLiteral("Fehlende Daten"), message);
    dialog->setObjectName("alert_dialog");
    // Only its button closes it; Escape and Enter press "OK".
    dialog->add_button(QStringLiteral("OK"));
    dialog->open();
    return dialog;
}

}  // namespace velmora::gui
