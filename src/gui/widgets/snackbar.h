#pragma once
#include <QString>
#include <QWidget>

namespace velmora::gui {

// A short message bar at the bottom of `window` that hides itself after 3 s.
// Its label has the object name "snackbar", so tests can read it.
void show_snackbar(QWidget* window, const QString& text);

}  // namespace velmora::gui
