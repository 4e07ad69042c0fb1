#pragma once
#include <QPushButton>
#include <QString>

namespace velmora::gui {

// A filled round teal button with a white icon (an icon name of res/icons) before its text,
// 40 high and as wide as its content.
class RoundIconButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;

    RoundIconButton(const QString& icon_name, const QString& text, QWidget* parent = nullptr);

    QString icon_name() const { return icon_name_; }

private:
    QString icon_name_;
};

// The icon of that name from res/icons, drawn in `colour`.
QIcon tinted_icon(const QString& icon_name, const QColor& colour, int size = 24);

}  // namespace velmora::gui
