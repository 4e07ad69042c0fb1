/*
 * Holds the rows of the QR code list and which of them are ticked. set_rows() replaces the rows in
 * one model reset, data() serves them to the view and delegate, and ticks arrive through setData()
 * or set_ticked(). Ticks are stored by code text instead of row number, so they outlast a reload
 * that moves rows, and rows with the same code share one tick.
 */
#include "gui/detail/qr_code_list_model.h"

#include "core/records/qr_code_rows.h"
#include "gui/widgets/text_convert.h"

namespace velmora::gui {

int QrCodeListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant QrCodeListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
    const Entry& entry = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case CodeRole: return entry.code_text;
        case ShownFieldsRole: return entry.shown;
        // Rows whose code is not UUID text give an invalid QVariant here.
        case UuidRole: return entry.row.uuid ? QVariant(qs(*entry.row.uuid)) : QVariant();
        case Qt::CheckStateRole: return ticked_.count(entry.code) ? Qt::Checked : Qt::Unchecked;
        default: return {};
    }
}

bool QrCodeListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= rowCount()) return false;
    // Anything but Qt::Checked, including a partial check, unticks the row.
    set_ticked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags QrCodeListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

QHash<int, QByteArray> QrCodeListModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names[CodeRole] = "code";
    names[ShownFieldsRole] = "shown_fields";
    names[UuidRole] = "uuid";
    return names;
}

std::string QrCodeListModel::set_rows(const std::vector<csv::Row>& rows) {
    std::string lines;
    beginResetModel();
    rows_.clear();
    rows_.reserve(rows.size());
    std::set<std::string> listed;
    for (const csv::Row& row : rows) {
        qr_rows::ShownRow shown = qr_rows::shown_row(row);
        for (const std::string& line : shown.lines) {
            lines += line;
            lines += '\n';
        }
        Entry entry;
        entry.row.fields = row;
        if (qr_rows::is_uuid_text(shown.code)) entry.row.uuid = shown.code;
        entry.code_text = qs(shown.code);
        for (const std::string& field : shown.fields) entry.shown << qs(field);
        // The code is moved out last, after its other readers; from here on only entry.code may be
        // used.
        entry.code = std::move(shown.code);
        listed.insert(entry.code);
        rows_.push_back(std::move(entry));
    }
    // Ticks of codes no longer listed are dropped: with A and B ticked and new rows A and C, only
    // A stays ticked. This precedes endResetModel(), so views reading after the reset see the
    // final ticks.
    for (auto it = ticked_.begin(); it != ticked_.end();) {
        it = listed.count(*it) ? std::next(it) : ticked_.erase(it);
    }
    endResetModel();
    return lines;
}

void QrCodeListModel::clear_ticks() {
    if (ticked_.empty()) return;
    ticked_.clear();
    // Without rows the last index would be index(-1), so nothing is signalled.
    if (!rows_.empty()) emit dataChanged(index(0), index(rowCount() - 1), {Qt::CheckStateRole});
}

bool QrCodeListModel::is_ticked(int row) const {
    if (row < 0 || row >= rowCount()) return false;
    return ticked_.count(rows_[static_cast<std::size_t>(row)].code) != 0;
}

void QrCodeListModel::set_ticked(int row, bool ticked) {
    if (row < 0 || row >= rowCount()) return;
    const std::string& code = rows_[static_cast<std::size_t>(row)].code;
    // Setting a tick to the state it already has emits no signal.
    const bool changed = ticked ? ticked_.insert(code).second : ticked_.erase(code) > 0;
    if (!changed) return;
    // Every row of that code shows the tick.
    for (int i = 0; i < rowCount(); ++i) {
        if (rows_[static_cast<std::size_t>(i)].code == code) emit dataChanged(index(i), index(i), {Qt::CheckStateRole});
    }
}

// The result follows list order, not ticking order, and a ticked code listed twice yields both
// rows.
std::vector<QrCodeRow> QrCodeListModel::ticked_rows() const {
    std::vector<QrCodeRow> ticked;
    for (const Entry& entry : rows_) {
        if (ticked_.count(entry.code)) ticked.push_back(entry.row);
    }
    return ticked;
}

}  // namespace velmora::gui
