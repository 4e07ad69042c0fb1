#include "gui/overview/entry_popup.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/widgets/outlined_text_field.h"
#include "gui/overview/rv.h"
#include "gui/widgets/text_convert.h"

namespace velmora::gui {

EntryPopup::EntryPopup(RV* rv, const QString& title, int content_height)
    : MessageDialog(rv, title, QString()), rv_(rv) {
    auto* content = new QWidget(this);
    content->setObjectName("form_content");
    // With seven columns the fields take 7 * 40 + 6 * 10 = 340 and the margins 40, so 380 fits
    // into the edit form's 420.
    content->setFixedSize(400, content_height);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);
    for (const auto& column : rv->columns()) {
        auto* field = new OutlinedTextField(qs("Geben Sie " + column + " ein"), content);
        field->setObjectName(qs("field_" + column));
        field->setFixedHeight(40);
        layout->addWidget(field);
        text_inputs_.emplace_back(column, field);
    }
    layout->addStretch(1);
    content_layout()->addWidget(content);
    // The card is as wide as the content box and its margins.
    set_fixed_content_width(400 + 2 * 24);

    cancel_button_ = add_button(QStringLiteral("Abbrechen"));
    // The button gets no action of its own: saving hangs on its pressed signal, and save_entry
    // decides whether the form closes.
    save_button_ = add_keep_open_button(QStringLiteral("Speichern"), {});
    save_button_->setFlat(false);
    save_button_->setObjectName("save_button");
    save_button_->setFixedHeight(40);
    save_button_->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: rgb(0, 0, 255); color: white; border: 2px solid transparent;"
        " border-radius: 4px; padding: 0px 14px; }"
        "QPushButton:focus { border: 2px solid #0d0d59; background-color: rgb(40, 40, 255); }"));
    connect(save_button_, &QPushButton::pressed, this, [this] { save_entry(); });
}

QLineEdit* EntryPopup::text_input(const std::string& column) const {
    for (const auto& [name, field] : text_inputs_) {
        if (name == column) return field;
    }
    // An unknown column name gives null, so callers must check the result.
    return nullptr;
}

std::vector<std::string> EntryPopup::field_texts() const {
    std::vector<std::string> texts;
    texts.reserve(text_inputs_.size());
    for (const auto& [column, field] : text_inputs_) texts.push_back(ss(field->text()));
    return texts;
}

void EntryPopup::dismiss_dialog() { close(); }

}  // namespace velmora::gui
