#pragma once
#include <functional>

#include <QString>

class QWidget;

namespace velmora::gui {

class MessageDialog;

// "Datei gesperrt": "Abbrechen" closes only this dialog, "Erneut versuchen" runs `retry` and
// leaves it open. A new dialog on every call, opened at once.
MessageDialog* show_detail_file_locked_dialog(QWidget* parent, std::function<void()> retry);

// "Fehler" with `text` and "OK", which closes only this dialog; nothing else closes it.
MessageDialog* show_detail_error_dialog(QWidget* parent, const QString& text,
                                        const char* object_name = "detail_error_dialog");

}  // namespace velmora::gui
