#include "gui/shell/message_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::gui {

QLabel* make_dialog_title(const QString& title, QWidget* parent) {
    auto* label = new QLabel(title, parent);
    label->setObjectName("dialog_title");
    QFont font = label->font();
    font.setPixelSize(20);
    font.setBold(true);
    label->setFont(font);
    return label;
}

MessageDialog::MessageDialog(QWidget* parent, const QString& title, const QString& text)
    : QDialog(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);

    layout->addWidget(make_dialog_title(title, this));

    if (!text.isEmpty()) {
        auto* text_label = new QLabel(text, this);
        text_label->setObjectName("dialog_text");
        text_label->setWordWrap(true);
        layout->addWidget(text_label);
    }

    content_ = new QVBoxLayout;
    content_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(content_);

    buttons_ = new QHBoxLayout;
    buttons_->addStretch(1);
    layout->addLayout(buttons_);

    apply_width();
}

void MessageDialog::set_width_share(double share) {
    width_share_ = share;
    fixed_width_ = 0;
    apply_width();
}

void MessageDialog::set_fixed_content_width(int fixed_width) {
    fixed_width_ = fixed_width;
    apply_width();
}

// The height comes from the content.
void MessageDialog::apply_width() {
    if (fixed_width_ > 0) {
        setFixedWidth(fixed_width_);
        return;
    }
    int width = 400;
    QWidget* parent = parentWidget();
    if (parent != nullptr && parent->window()->width() > 0) {
        width = qMax(320, static_cast<int>(parent->window()->width() * width_share_));
    }
    setFixedWidth(width);
}

QPushButton* MessageDialog::add_keep_open_button(const QString& text,
                                                 std::function<void()> action) {
    auto* button = new QPushButton(text, this);
    button->setFlat(true);
    button->setAutoDefault(false);
    buttons_->addWidget(button);
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
    return button;
}

QPushButton* MessageDialog::add_button(const QString& text, std::function<void()> action) {
    auto* button = new QPushButton(text, this);
    button->setFlat(true);
    button->setAutoDefault(false);
    buttons_->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] {
        closing_by_button_ = true;
        // The dialog is deleted later; the action may open the next dialog right away.
        close();
        if (action) action();
    });
    return button;
}

void MessageDialog::reject() {
    if (escape_closes_ || closing_by_button_) QDialog::reject();
}

void MessageDialog::closeEvent(QCloseEvent* event) {
    if (!escape_closes_ && !closing_by_button_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace velmora::gui
