#pragma once
#include <string>
#include <utility>
#include <vector>

#include <QPointer>

#include "gui/widgets/message_dialog.h"

class QLineEdit;
class QPushButton;

namespace velmora::gui {

class RV;

// What the add and the edit form share: a title, a 400 px wide content box with one outlined
// text field per column in column order, and the buttons "Abbrechen" and "Speichern" (acting on
// press; Enter presses it, Escape presses "Abbrechen"). The form is opened with open() and
// deleted when it closes.
class EntryPopup : public MessageDialog {
    Q_OBJECT
public:
    using TextInputs = std::vector<std::pair<std::string, QLineEdit*>>;

    const TextInputs& text_inputs() const { return text_inputs_; }
    QLineEdit* text_input(const std::string& column) const;
    QPushButton* save_button() const { return save_button_; }
    QPushButton* cancel_button() const { return cancel_button_; }

    virtual void save_entry() = 0;
    void dismiss_dialog();

protected:
    EntryPopup(RV* rv, const QString& title, int content_height);
    // The texts of the fields in column order, exactly as typed.
    std::vector<std::string> field_texts() const;

    QPointer<RV> rv_;
    TextInputs text_inputs_;

private:
    QPushButton* save_button_;
    QPushButton* cancel_button_;
};

}  // namespace velmora::gui
