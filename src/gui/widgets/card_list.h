#pragma once
// The look and behaviour every card list shares: one fixed-height card per row, no selection,
// no editing, vertical pixel scrolling only, no frame.
class QAbstractItemDelegate;
class QAbstractItemModel;
class QListView;

namespace velmora::gui {

void set_up_card_list(QListView* view, QAbstractItemModel* model, QAbstractItemDelegate* card);

}  // namespace velmora::gui
