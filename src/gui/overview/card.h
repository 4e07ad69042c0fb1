#pragma once
#include <QList>
#include <QRect>
#include <QStyledItemDelegate>

namespace velmora::gui {

// Paints one record row of the record list: the seven field cells side by side in seven equal
// columns (padding 10, spacing 10), on light grey for the selected record and white otherwise.
// The UUID is never shown; a cell too long for its column ends in an ellipsis and shows its full
// text as a tooltip. Mouse handling is done by the list (RV::on_touch_down).
class Card : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 50;
    static constexpr int kPadding = 10;
    static constexpr int kSpacing = 10;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A cell cut short shows its full text as a tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The full text of the cell at `pos` when the row shows it cut short, else the empty text.
    static QString cut_cell_text(const QStyleOptionViewItem& option, const QModelIndex& index,
                                 const QPoint& pos);

    // The rectangles of the seven cells inside a row rectangle.
    static QList<QRect> column_rects(const QRect& row);
    // The row's record UUID, surrounding blanks removed.
    static QString get_selected_data_uuid(const QModelIndex& index);
};

}  // namespace velmora::gui
