#pragma once
#include <functional>

#include <QDialog>
#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace velmora::gui {

// The bold title line at the top of our dialogs.
QLabel* make_dialog_title(const QString& title, QWidget* parent);

// A small dialog with a title, a text and a row of flat buttons. It is opened with open() and
// deletes itself when closed. Without `escape_closes`, only its own buttons close it.
class MessageDialog : public QDialog {
    Q_OBJECT
public:
    MessageDialog(QWidget* parent, const QString& title, const QString& text);

    // The button closes the dialog and then runs `action` (if any).
    QPushButton* add_button(const QString& text, std::function<void()> action = {});
    void set_escape_closes(bool on) { escape_closes_ = on; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QHBoxLayout* buttons_;
    bool escape_closes_ = true;
    bool closing_by_button_ = false;
};

}  // namespace velmora::gui
