#pragma once
#include <QString>
#include <QWidget>

class QToolButton;

namespace velmora::gui {

class SharedScreenManager;

// The narrow teal navigation bar at the left of the overview and the statistics screen: two
// round icon buttons with captions ("Übersicht" -> main_screen, "Statistik" -> statistik_screen)
// and a thin shadow along its right edge, drawn over its children.
class Sidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 72;
    static constexpr int kShadowWidth = 3;
    static constexpr int kShadowLayers = 3;
    static constexpr double kMaxShadowOpacity = 0.2;

    // The manager argument is not kept: the entries always switch through shared_sm().
    explicit Sidebar(SharedScreenManager& screen_manager, QWidget* parent = nullptr);

    void change_screen(const QString& screen_name);
    // The icon button of an entry, by caption ("Übersicht", "Statistik").
    QToolButton* button(const QString& caption) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void add_icon_label_pair(const QString& icon, const QString& caption, const QString& screen);

    QWidget* shadow_;
};

}  // namespace velmora::gui
