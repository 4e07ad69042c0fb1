/*
 * Paints record rows as equal columns and answers the view's tooltip requests for them. Painting
 * and tooltip lookup both take the cell texts from the model's roles and the rectangles from
 * column_rects, so the cell found under the pointer is the one drawn there. Nothing is kept
 * between calls.
 */
#include "gui/overview/card.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "gui/overview/record_list_model.h"

namespace velmora::gui {

QList<QRect> Card::column_rects(const QRect& row) {
    constexpr int n = RecordListModel::kFieldCount;
    const QRect inner = row.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    // A row narrower than its padding and gaps gives 0 here, so columns shrink to width 0 and
    // never turn negative.
    const int free = qMax(0, inner.width() - (n - 1) * kSpacing);
    QList<QRect> rects;
    rects.reserve(n);
    for (int i = 0; i < n; ++i) {
        // Spread the remainder so the columns fill the row exactly.
        const int left = inner.left() + i * kSpacing + free * i / n;
        // Multiplying before dividing keeps the rounding from adding up: a row 800 wide has free =
        // 780 - 60 = 720, which gives one column of 102 and six of 103.
        const int right = inner.left() + i * kSpacing + free * (i + 1) / n;
        rects.append(QRect(left, inner.top(), right - left, inner.height()));
    }
    return rects;
}

QString Card::get_selected_data_uuid(const QModelIndex& index) {
    return index.data(RecordListModel::UuidRole).toString().trimmed();
}

void Card::paint(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const {
    // The view uses one painter for many rows, so the font and pen set here must not leak into the
    // next.
    painter->save();
    const bool selected = index.data(RecordListModel::SelectedRole).toBool();
    painter->fillRect(option.rect,
                      selected ? QColor::fromRgbF(0.8f, 0.8f, 0.8f) : QColor(Qt::white));

    const QStringList cells = index.data(RecordListModel::CellsRole).toStringList();
    const QList<QRect> rects = column_rects(option.rect);
    painter->setFont(option.font);
    painter->setPen(QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.87f));
    const QFontMetrics metrics(option.font);
    // A record with fewer cells than columns leaves the remaining columns blank.
    for (int i = 0; i < cells.size() && i < rects.size(); ++i) {
        const QString text = metrics.elidedText(cells[i].trimmed(), Qt::ElideRight, rects[i].width());
        painter->drawText(rects[i], Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
    painter->restore();
}

QString Card::cut_cell_text(const QStyleOptionViewItem& option, const QModelIndex& index,
                           const QPoint& pos) {
    const QStringList cells = index.data(RecordListModel::CellsRole).toStringList();
    const QList<QRect> rects = column_rects(option.rect);
    const QFontMetrics metrics(option.font);
    for (int i = 0; i < cells.size() && i < rects.size(); ++i) {
        // Padding and gaps belong to no rectangle, so a position there ends in the empty text
        // below.
        if (!rects[i].contains(pos)) continue;
        const QString text = cells[i].trimmed();
        // The same test as painting: cut when the painted text is not the whole text.
        if (metrics.elidedText(text, Qt::ElideRight, rects[i].width()) != text) return text;
        return {};
    }
    return {};
}

bool Card::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                     const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || view == nullptr) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    const QString text = cut_cell_text(option, index, event->pos());
    if (text.isEmpty()) {
        // Takes away a tooltip still showing from a neighbouring cell.
        QToolTip::hideText();
    } else {
        QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
    }
    return true;
}

QSize Card::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), kRowHeight};
}

}  // namespace velmora::gui
