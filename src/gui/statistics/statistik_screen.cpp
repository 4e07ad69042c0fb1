#include "gui/statistics/statistik_screen.h"

#include <QHBoxLayout>

#include "gui/shell/shared_screen_manager.h"
#include "gui/sidebar/sidebar.h"

namespace velmora::gui {

StatistikScreen::StatistikScreen(QWidget* parent) : ResizableScreen(parent) {
    set_name(QStringLiteral("statistik_screen"));
    setObjectName("statistik_screen");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new Sidebar(shared_sm(), this));
    layout->addWidget(new QWidget(this), 1);
}

}  // namespace velmora::gui
