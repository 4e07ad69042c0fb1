#pragma once
#include <functional>

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include "gui/widgets/dialog_scrim.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace velmora::gui {


// The bold title line at the top of our dialogs.
QLabel* make_dialog_title(const QString& title, QWidget* parent);

// The one dialog frame of the program: a card inside the main window over a dimmed backdrop,
// with a title, an optional text, optional custom content and a row of flat buttons.
//
//   auto* dialog = new MessageDialog(opener, "Datei gesperrt", text);
//   dialog->add_button("Abbrechen");                 // Escape presses the first closing button
//   dialog->add_button("Erneut versuchen", retry);   // Enter presses the last one
//   dialog->open();
//
// The card lives in the opener's main window (no title bar of its own) and is modal to it: the
// backdrop takes every click and the focus stays inside the card. Only its own buttons close
// it. Its width is a share of the main window's width (40 % unless set otherwise), whoever
// opened it. It deletes itself when closed, and closes when its opener is deleted.
class MessageDialog : public QDialog {
    Q_OBJECT
public:
    MessageDialog(QWidget* parent, const QString& title, const QString& text);
    ~MessageDialog() override;

    // The button closes the dialog and then runs `action` (if any).
    QPushButton* add_button(const QString& text, std::function<void()> action = {});
    // A button that runs `action` and leaves the dialog open.
    QPushButton* add_keep_open_button(const QString& text, std::function<void()> action);
    // Custom content goes here, between the text and the buttons.
    QVBoxLayout* content_layout() const { return content_; }
    // Width as a share of the main window's width; `fixed_width` > 0 sets it in pixels instead.
    void set_width_share(double share);
    void set_fixed_content_width(int fixed_width);
    // Off: neither Escape nor a close request closes a card that has no escape button.
    void set_escape_closes(bool on) { escape_closes_ = on; }

    // Enter presses the focused button of the card, else the default button (the last button
    // added unless set); Escape presses the escape button (the first button added with
    // add_button unless set), whatever set_escape_closes says: that is a press of its own button.
    void set_default_button(QPushButton* button);
    void set_escape_button(QPushButton* button);
    QPushButton* default_button() const { return default_button_; }
    QPushButton* escape_button() const { return escape_button_; }

    void reject() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void apply_width();
    void place();
    QPushButton* new_button(const QString& text);

    QVBoxLayout* content_;
    QHBoxLayout* buttons_;
    QPointer<QWidget> host_;  // the main window the card is shown in
    QPointer<DialogScrim> scrim_;
    QPointer<QWidget> previous_focus_;  // gets the focus back when the last card closes
    QPointer<QPushButton> default_button_;
    QPointer<QPushButton> escape_button_;
    bool default_set_ = false;
    bool escape_set_ = false;
    double width_share_ = 0.4;
    int fixed_width_ = 0;
    bool escape_closes_ = true;
    bool closing_by_button_ = false;
};

}  // namespace velmora::gui
