#include "gui/overview/entry_popup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/shell/message_dialog.h"
#include "gui/overview/rv.h"
#include "gui/shell/text_convert.h"

namespace velmora::gui {

EntryPopup::EntryPopup(RV* rv, const QString& title, int content_height)
    : QDialog(rv), rv_(rv) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 16);
    outer->setSpacing(8);

    outer->addWidget(make_dialog_title(title, this));

    auto* content = new QWidget(this);
    content->setObjectName("form_content");
    content->setFixedSize(400, content_height);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);
    for (const auto& column : rv->columns()) {
        auto* field = new QLineEdit(content);
        field->setObjectName(qs("field_" + column));
        field->setPlaceholderText(qs("Geben Sie " + column + " ein"));
        field->setFixedHeight(40);
        layout->addWidget(field);
        text_inputs_.emplace_back(column, field);
    }
    layout->addStretch(1);
    outer->addWidget(content);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_button_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel_button_->setFlat(true);
    cancel_button_->setAutoDefault(false);
    save_button_ = new QPushButton(QStringLiteral("Speichern"), this);
    save_button_->setAutoDefault(false);
    save_button_->setFixedHeight(40);
    save_button_->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: rgb(0, 0, 255); color: white; border: none;"
        " border-radius: 4px; padding: 0px 16px; }"));
    buttons->addWidget(cancel_button_);
    buttons->addWidget(save_button_);
    outer->addLayout(buttons);

    connect(cancel_button_, &QPushButton::clicked, this, &EntryPopup::dismiss_dialog);
    connect(save_button_, &QPushButton::pressed, this, [this] { save_entry(); });
}

QLineEdit* EntryPopup::text_input(const std::string& column) const {
    for (const auto& [name, field] : text_inputs_) {
        if (name == column) return field;
    }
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
