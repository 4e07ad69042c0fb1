#pragma once
#include <functional>

#include <QDialog>
#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velmora::gui {

// The bold title line at the top of our dialogs.
QLabel* make_dialog_title(const QString& title, QWidget* parent);

// The one dialog frame of the program: a title, an optional text, optional custom content and a
// row of flat buttons. It is opened with open() and deletes itself when closed. Its width is a
// share of the main window's width (40 % unless set otherwise). Without `escape_closes`, only its
// own buttons close it. Every dialog of the program is built on this class.
class MessageDialog : public QDialog {
    Q_OBJECT
public:
    MessageDialog(QWidget* parent, const QString& title, const QString& text);

    // The button closes the dialog and then runs `action` (if any).
    QPushButton* add_button(const QString& text, std::function<void()> action = {});
    // A button that runs `action` and leaves the dialog open.
    QPushButton* add_keep_open_button(const QString& text, std::function<void()> action);
    // Custom content goes here, between the text and the buttons.
    QVBoxLayout* content_layout() const { return content_; }
    // Width as a share of the main window's width; `fixed_width` > 0 sets it in pixels instead.
    void set_width_share(double share);
    void set_fixed_content_width(int fixed_width);
    void set_escape_closes(bool on) { escape_closes_ = on; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void apply_width();

    QVBoxLayout* content_;
    QHBoxLayout* buttons_;
    double width_share_ = 0.4;
    int fixed_width_ = 0;
    bool escape_closes_ = true;
    bool closing_by_button_ = false;
};

}  // namespace velmora::gui
