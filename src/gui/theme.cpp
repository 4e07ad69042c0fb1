#include "gui/theme.h"

#include <QPalette>
#include <QStyleFactory>

namespace velmora::gui {

void apply_theme(QApplication& app) {
    app.setStyle(QStyleFactory::create("Fusion"));
    QPalette palette;
    palette.setColor(QPalette::Window, QColor("#fafafa"));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, QColor("#212121"));
    palette.setColor(QPalette::WindowText, QColor("#212121"));
    palette.setColor(QPalette::Highlight, QColor(kPrimaryColour));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Button, QColor("#eeeeee"));
    app.setPalette(palette);
    app.setStyleSheet(
        "QLineEdit { border: 1px solid #9e9e9e; border-radius: 4px; padding: 2px 6px; background: white; }"
        "QLineEdit:focus { border: 2px solid #009688; }"
        // The outlined field draws its own frame and label.
        "velmora--gui--OutlinedTextField, velmora--gui--OutlinedTextField:focus"
        "  { border: none; padding: 0px; background: transparent; }"
        "QPushButton { background: #009688; color: white; border: none; border-radius: 4px;"
        "  padding: 8px 16px; font-weight: bold; }"
        "QPushButton:pressed { background: #00796b; }"
        "QPushButton[flat=\"true\"] { background: transparent; color: #009688; }"
        "QCheckBox::indicator { width: 22px; height: 22px; }"
        "QToolButton { border: none; }");
}

}  // namespace velmora::gui
