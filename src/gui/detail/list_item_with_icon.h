#pragma once
// A one-line list item with an icon at its left, as in the "PDF Optionen" dialog:
//
//   new ListItemWithIcon("Drucken", "printer", [this] { print_pdf(); }, parent);
//
// The icon is the Material Design icon of that name (res/icons/<icon>.svg). Releasing the item
// (mouse, or Space/Enter while it has the focus) runs `on_release`.
#include <functional>

#include <QPushButton>
#include <QString>

namespace velmora::gui {

class ListItemWithIcon : public QPushButton {
    Q_OBJECT
public:
    ListItemWithIcon(const QString& text, const QString& icon = {}, std::function<void()> on_release = {},
                     QWidget* parent = nullptr);

    const QString& icon_name() const { return icon_; }

private:
    QString icon_;
    std::function<void()> on_release_;
};

}  // namespace velmora::gui
