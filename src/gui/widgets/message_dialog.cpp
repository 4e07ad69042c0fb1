#include "gui/widgets/message_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/widgets/dialog_scrim.h"
#include "gui/widgets/message_label.h"

namespace velmora::gui {
namespace {

constexpr int kWindowMargin = 16;  // the card keeps this distance from the window's edges
constexpr int kCornerRadius = 12;

// Open cards, the newest last; only the newest takes the keyboard.
QList<QPointer<MessageDialog>>& open_dialogs() {
    static QList<QPointer<MessageDialog>> dialogs;
    return dialogs;
}

bool accepts_tab_focus(const QWidget* widget) {
    return widget->isVisibleTo(widget->window()) && widget->isEnabled() &&
           (widget->focusPolicy() & Qt::TabFocus) != 0 && widget->focusProxy() == nullptr;
}

}  // namespace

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
    : QDialog(parent != nullptr ? parent->window() : nullptr) {
    host_ = parentWidget();
    // The card is a child of the main window, drawn inside it; without a window it stands alone.
    setWindowFlags(host_ ? Qt::Widget : Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    hide();
    previous_focus_ = QApplication::focusWidget();
    // As a child of its opener it would have gone with it; it still does.
    if (parent != nullptr && parent != host_) {
        connect(parent, &QObject::destroyed, this, [this] {
            closing_by_button_ = true;
            close();
        });
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);

    layout->addWidget(make_dialog_title(title, this));

    if (!text.isEmpty()) {
        auto* text_label = new MessageLabel(text, this);
        text_label->setObjectName("dialog_text");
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

MessageDialog::~MessageDialog() {
    open_dialogs().removeAll(this);
    open_dialogs().removeAll(nullptr);
    delete scrim_;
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

void MessageDialog::set_default_button(QPushButton* button) {
    default_button_ = button;
    default_set_ = true;
}

void MessageDialog::set_escape_button(QPushButton* button) {
    escape_button_ = button;
    escape_set_ = true;
}

// A share of the main window's width, whoever opened the dialog; the height comes from the
// content.
void MessageDialog::apply_width() {
    if (fixed_width_ > 0) {
        setFixedWidth(fixed_width_);
        return;
    }
    int width = 400;
    if (host_ && host_->width() > 0) {
        width = static_cast<int>(host_->width() * width_share_);
        width = qMin(qMax(280, width), qMax(200, host_->width() - 2 * kWindowMargin));
    }
    setFixedWidth(width);
}

// Centred in the main window, as tall as its content wants within the window.
void MessageDialog::place() {
    if (!host_) return;
    apply_width();
    int height = sizeHint().height();
    if (layout() != nullptr && layout()->hasHeightForWidth()) {
        height = qMax(height, layout()->totalHeightForWidth(width()));
    }
    height = qMax(height, minimumSizeHint().height());
    const QRect area = host_->rect();
    height = qMin(height, qMax(minimumSizeHint().height(), area.height() - 2 * kWindowMargin));
    setGeometry(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height) / 2,
                width(), height);
    if (scrim_) {
        scrim_->setGeometry(area);
        scrim_->update();
    }
}

QPushButton* MessageDialog::new_button(const QString& text) {
    auto* button = new QPushButton(text, this);
    button->setFlat(true);
    button->setAutoDefault(false);
    buttons_->addWidget(button);
    if (!default_set_) default_button_ = button;
    return button;
}

QPushButton* MessageDialog::add_keep_open_button(const QString& text,
                                                 std::function<void()> action) {
    auto* button = new_button(text);
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
    return button;
}

QPushButton* MessageDialog::add_button(const QString& text, std::function<void()> action) {
    auto* button = new_button(text);
    if (!escape_set_ && !escape_button_) escape_button_ = button;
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

bool MessageDialog::event(QEvent* event) {
    // Enter and Escape belong to the card, not to the window's shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            event->accept();
            return true;
        }
    }
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::LayoutRequest && isVisible()) place();
    return handled;
}

void MessageDialog::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->modifiers() == Qt::KeypadModifier && key == Qt::Key_Enter);
    if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        QPushButton* target = focused != nullptr && isAncestorOf(focused) ? focused : default_button_.data();
        if (target != nullptr && target->isVisible() && target->isEnabled()) target->click();
        return;
    }
    if (plain && key == Qt::Key_Escape) {
        // Pressing its own button is how a card closes; without one, only when allowed.
        if (escape_button_) {
            if (escape_button_->isVisible() && escape_button_->isEnabled()) escape_button_->click();
        } else if (escape_closes_) {
            reject();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

// Tab and Backtab go round inside the card.
bool MessageDialog::focusNextPrevChild(bool next) {
    if (!host_) return QDialog::focusNextPrevChild(next);
    QList<QWidget*> chain;
    for (QWidget* w = nextInFocusChain(); w != nullptr && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && accepts_tab_focus(w)) chain.append(w);
    }
    if (chain.isEmpty()) return true;
    const int at = chain.indexOf(focusWidget());
    int to = 0;
    if (at < 0) to = next ? 0 : chain.size() - 1;
    else to = (at + (next ? 1 : chain.size() - 1)) % chain.size();
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void MessageDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!host_) return;
    if (!scrim_) scrim_ = new DialogScrim(host_, this);
    host_->installEventFilter(this);
    open_dialogs().removeAll(this);
    open_dialogs().append(this);
    qApp->installEventFilter(this);
    QWidget* focused = QApplication::focusWidget();
    // Content may have taken the focus before the card was shown; then the focus from the moment
    // the card was made stays.
    if (focused != nullptr && !isAncestorOf(focused)) previous_focus_ = focused;
    scrim_->show();
    scrim_->raise();
    raise();
    place();
    // The first text field takes the focus, else the default button.
    QWidget* first = nullptr;
    for (QWidget* w = nextInFocusChain(); w != nullptr && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && accepts_tab_focus(w) && qobject_cast<QLineEdit*>(w) != nullptr) {
            first = w;
            break;
        }
    }
    if (first == nullptr) first = default_button_;
    if (first != nullptr) first->setFocus(Qt::PopupFocusReason);
}

void MessageDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (scrim_) scrim_->hide();
    if (host_) host_->removeEventFilter(this);
    qApp->removeEventFilter(this);
    open_dialogs().removeAll(this);
    open_dialogs().removeAll(nullptr);
    // The focus goes back to where it was before the card opened, else into the card below.
    if (previous_focus_ && previous_focus_->isVisible()) {
        previous_focus_->setFocus(Qt::OtherFocusReason);
    } else if (!open_dialogs().isEmpty() && open_dialogs().last()->isVisible()) {
        open_dialogs().last()->focusNextPrevChild(true);
    }
}

bool MessageDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && event->type() == QEvent::Resize) {
        place();
    } else if (event->type() == QEvent::FocusIn && !open_dialogs().isEmpty() &&
               open_dialogs().last() == this && isVisible()) {
        // Modal to the window: nothing beneath the card takes the keyboard.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && widget != this && widget->window() == host_ && !isAncestorOf(widget)) {
            focusNextPrevChild(true);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void MessageDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    if (host_) painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    else painter.drawRect(rect());
}

}  // namespace velmora::gui
