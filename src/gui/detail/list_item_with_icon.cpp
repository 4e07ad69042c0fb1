#include "gui/detail/list_item_with_icon.h"

#include <QIcon>

namespace velmora::gui {

ListItemWithIcon::ListItemWithIcon(const QString& text, const QString& icon, std::function<void()> on_release,
                                   QWidget* parent)
    : QPushButton(text, parent), icon_(icon), on_release_(std::move(on_release)) {
    setObjectName("list_item_with_icon");
    if (!icon_.isEmpty()) setIcon(QIcon(QStringLiteral("res/icons/") + icon_ + QStringLiteral(".svg")));
    setIconSize(QSize(24, 24));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(48);
    // A list row: icon and text from the left edge, no button frame, a light shade under the
    // pointer and a visible ring for the keyboard focus.
    setStyleSheet(QStringLiteral(
        "QPushButton { text-align: left; padding: 0 16px; border: none; border-radius: 4px;"
        " font-size: 15px; font-weight: normal; color: #212121; background: transparent; }"
        "QPushButton:hover { background: rgba(0, 0, 0, 0.06); }"
        "QPushButton:pressed { background: rgba(0, 150, 136, 0.16); }"
        "QPushButton:focus { outline: none; border: 2px solid #009688; }"));
    // clicked: released over the item, or Space/Enter.
    connect(this, &QPushButton::clicked, this, [this] {
        if (on_release_) on_release_();
    });
}

}  // namespace velmora::gui
