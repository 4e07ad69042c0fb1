/*
 * Maps view rows to records through shown_, a list of record positions, and reads the cell texts
 * from the table on request. Filtering swaps shown_ inside a model reset, while the selection is
 * stored as a record position and so survives it. The table is held by reference: it must outlive
 * the model, and after records are added or removed shown_ has to be set again.
 */
#include "gui/overview/record_list_model.h"

#include <algorithm>
#include <numeric>

#include <QColor>
#include <QStringList>

namespace velmora::gui {

namespace {
// Passes the length along because a string_view need not end in a null character.
QString qs(std::string_view cell) { return QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size())); }
}  // namespace

RecordListModel::RecordListModel(const CellTable& records, QObject* parent)
    : QAbstractListModel(parent), records_(records) {}

int RecordListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a valid parent, which is a row itself, has no children.
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

std::optional<CellTable::RowView> RecordListModel::record_for(const QModelIndex& index) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return std::nullopt;
    const std::size_t position = shown_[static_cast<std::size_t>(index.row())];
    // The records may have been replaced just before the next reset.
    if (position >= records_.size()) return std::nullopt;
    return records_[position];
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    const std::optional<CellTable::RowView> record = record_for(index);
    if (!record) return {};
    const std::size_t position = shown_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole: {
        QStringList all;
        all.reserve(static_cast<qsizetype>(record->size()));
        for (std::size_t i = 0; i < record->size(); ++i) all << qs((*record)[i]);
        return all.join(QStringLiteral(", "));
    }
    case CellsRole: {
        QStringList cells;
        // Starts at 1 to leave out the UUID; a short row gives fewer than kFieldCount texts.
        for (std::size_t i = 1; i < record->size() && cells.size() < kFieldCount; ++i) {
            cells << qs((*record)[i]);
        }
        return cells;
    }
    case RecordIndexRole:
        return QVariant::fromValue(static_cast<qulonglong>(position));
    case UuidRole:
        return record->empty() ? QString() : qs(record->front());
    case SelectedRole:
        // An empty selection compares unequal to every position, so no separate test is needed.
        return selected_ == position;
    case Qt::BackgroundRole:
        return selected_ == position ? QColor::fromRgbF(0.8f, 0.8f, 0.8f) : QColor(Qt::white);
    default:
        return {};
    }
}

QHash<int, QByteArray> RecordListModel::roleNames() const {
    auto names = QAbstractListModel::roleNames();
    names[CellsRole] = "cells";
    names[RecordIndexRole] = "index";
    names[UuidRole] = "uuid";
    names[SelectedRole] = "selected";
    return names;
}

void RecordListModel::show_records(std::vector<std::size_t> positions) {
    beginResetModel();
    shown_ = std::move(positions);
    endResetModel();
}

void RecordListModel::show_all() {
    std::vector<std::size_t> all(records_.size());
    // Three records give 0, 1, 2, the ascending order that row_of needs.
    std::iota(all.begin(), all.end(), std::size_t{0});
    show_records(std::move(all));
}

int RecordListModel::row_of(std::size_t record) const {
    // The binary search relies on ascending positions: with 2, 5, 9 shown, record 5 gives row 1,
    // while record 6 stops at 9 and gives -1.
    auto it = std::lower_bound(shown_.begin(), shown_.end(), record);
    if (it == shown_.end() || *it != record) return -1;
    return static_cast<int>(it - shown_.begin());
}

void RecordListModel::set_selected(std::optional<std::size_t> record) {
    if (selected_ == record) return;
    // The old record is kept because its row must be repainted too, to lose its highlight.
    const auto previous = selected_;
    selected_ = record;
    emit_selection_changed(previous);
    emit_selection_changed(selected_);
}

void RecordListModel::emit_selection_changed(std::optional<std::size_t> record) {
    if (!record) return;
    const int row = row_of(*record);
    // A record filtered out of the view has no row to repaint.
    if (row < 0) return;
    const QModelIndex i = index(row);
    emit dataChanged(i, i, {SelectedRole, Qt::BackgroundRole});
}

}  // namespace velmora::gui
