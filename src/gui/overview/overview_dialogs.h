#pragma once
// The overview's dialogs. Each is created per use, opened without blocking and deleted when
// closed; object names let tests find them: "file_locked_dialog", "alert_dialog", "error_dialog".
#include <functional>

#include <QString>

class QWidget;

namespace velmora::gui {

class MessageDialog;

// "Datei gesperrt": "Abbrechen" closes it, "Erneut versuchen" closes it and runs `retry`.
MessageDialog* show_file_locked_dialog(QWidget* parent, std::function<void()> retry);

// "Fehlende Daten" with `message`; only "OK" closes it.
MessageDialog* show_alert_dialog(QWidget* parent, const QString& message);

// "Fehler" for failures other than a held lock (missing file, bad configuration).
MessageDialog* show_error_dialog(QWidget* parent, const QString& message);

}  // namespace velmora::gui
