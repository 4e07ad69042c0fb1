/*
 * Gives the whole application its look in three layers: a style object, a palette and one style
 * sheet. The palette serves what is painted from palette roles, and the sheet overrides the
 * widgets it names. The sheet is set in two steps, first the widget rules and then the same text
 * with the scroll bar and tooltip rules appended. Where two rules are equally specific the later
 * one wins, so the order of the rules matters.
 */
#include "gui/widgets/theme.h"

#include <QPalette>

#include "gui/widgets/focus_ring_style.h"

namespace velmora::gui {
namespace {

// Scroll bars: a grey handle on a light track, darker under the mouse, teal while dragged; no
// arrow buttons. Tooltips: the dark Material tooltip.
constexpr const char* kScrollBarsAndToolTips =
    "QScrollBar:vertical { background: #eeeeee; width: 12px; margin: 0px; border: none; }"
    "QScrollBar:horizontal { background: #eeeeee; height: 12px; margin: 0px; border: none; }"
    "QScrollBar::handle { background: #9e9e9e; border-radius: 4px; margin: 2px; }"
    "QScrollBar::handle:vertical { min-height: 32px; }"
    "QScrollBar::handle:horizontal { min-width: 32px; }"
    "QScrollBar::handle:hover { background: #757575; }"
    "QScrollBar::handle:pressed { background: #009688; }"
    "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; background: none; }"
    "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"
    "QToolTip { color: white; background-color: #616161; border: 1px solid #616161;"
    "  padding: 4px 8px; font-size: 12px; }";

}  // namespace

void apply_theme(QApplication& app) {
    // The application takes ownership of the style, so nothing here deletes it.
    app.setStyle(new FocusRingStyle);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor("#fafafa"));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, QColor("#212121"));
    palette.setColor(QPalette::WindowText, QColor("#212121"));
    palette.setColor(QPalette::Highlight, QColor(kPrimaryColour));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Button, QColor("#eeeeee"));
    palette.setColor(QPalette::ToolTipBase, QColor("#616161"));
    palette.setColor(QPalette::ToolTipText, Qt::white);
    app.setPalette(palette);
    // Qt writes the :: of a namespace as -- in a type selector. The outlined field's rule names
    // its :focus state too, because QLineEdit:focus is more specific than a bare type selector and
    // would otherwise add a second frame. Among the button states, pressed comes after hover and
    // focus, so a focused button under the mouse still changes while it is held down.
    app.setStyleSheet(
        "QLineEdit { border: 1px solid #9e9e9e; border-radius: 4px; padding: 2px 6px; background: white; }"
        "QLineEdit:focus { border: 2px solid #009688; }"
        // The outlined field draws its own frame and label.
        "velmora--gui--OutlinedTextField, velmora--gui--OutlinedTextField:focus"
        "  { border: none; padding: 0px; background: transparent; }"
        // Every button, tick box and list shows where the focus is; the ring's room is kept
        // free when it is not shown, so nothing moves.
        "QPushButton { background: #009688; color: white; border: 2px solid transparent;"
        "  border-radius: 4px; padding: 6px 14px; font-weight: bold; outline: none; }"
        "QPushButton:hover { background: #00a392; }"
        "QPushButton:focus { background: #00897b; border: 2px solid #00332c; }"
        "QPushButton:pressed { background: #00796b; }"
        "QPushButton:disabled { background: #bdbdbd; color: #f5f5f5; }"
        "QPushButton[flat=\"true\"] { background: transparent; color: #009688; }"
        "QPushButton[flat=\"true\"]:hover { background: rgba(0, 150, 136, 20); }"
        "QPushButton[flat=\"true\"]:focus { background: rgba(0, 150, 136, 31); border: 2px solid #009688; }"
        "QPushButton[flat=\"true\"]:pressed { background: rgba(0, 150, 136, 51); }"
        "QCheckBox::indicator { width: 22px; height: 22px; }"
        "QToolButton { border: 2px solid transparent; border-radius: 6px; }"
        "QToolButton:focus { border: 2px solid #009688; }"
        "QAbstractItemView { border: 2px solid transparent; }"
        "QAbstractItemView:focus { border: 2px solid #009688; }");
    // setStyleSheet replaces the sheet as a whole, so the rules already set are read back and put
    // in front of the new ones.
    app.setStyleSheet(app.styleSheet() + QString::fromLatin1(kScrollBarsAndToolTips));
}

}  // namespace velmora::gui
