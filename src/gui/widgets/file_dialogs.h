#pragma once
// The dialogs of a failed file operation and the alert of a missing entry. Each is created per
// use, opened without blocking and deleted when closed; object names let tests find them.
#include <functional>

#include <QString>

class QWidget;

namespace velmora::gui {

class MessageDialog;

// How one screen's dialogs behave; each screen keeps to its own.
struct DialogStyle {
    const char* locked_name;
    const char* error_name;
    // "Erneut versuchen" runs the retry and leaves the dialog open (else it closes first).
    bool retry_keeps_open;
    // A close request of the window system closes the error dialog (Escape presses "OK" anyway).
    bool error_closes_on_request;
};

inline constexpr DialogStyle kOverviewDialogs{"file_locked_dialog", "error_dialog", false, true};
inline constexpr DialogStyle kDetailDialogs{"detail_file_locked_dialog", "detail_error_dialog", true, false};

// "Datei gesperrt" with "Abbrechen" and "Erneut versuchen", which runs `retry`.
MessageDialog* show_file_locked_dialog(QWidget* parent, std::function<void()> retry, const DialogStyle& style);

// "Fehler" with `text` and "OK"; `object_name` in place of the style's where given.
MessageDialog* show_error_dialog(QWidget* parent, const QString& text, const DialogStyle& style,
                                 const char* object_name = nullptr);

// "Fehlende Daten" with `message`; only "OK" closes it.
MessageDialog* show_alert_dialog(QWidget* parent, const QString& message);

}  // namespace velmora::gui
