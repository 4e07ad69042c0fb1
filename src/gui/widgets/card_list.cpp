#include "gui/widgets/card_list.h"

#include <QListView>

namespace velmora::gui {

void set_up_card_list(QListView* view, QAbstractItemModel* model, QAbstractItemDelegate* card) {
    view->setModel(model);
    view->setItemDelegate(card);
    view->setUniformItemSizes(true);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setFrameShape(QFrame::NoFrame);
}

}  // namespace velmora::gui
