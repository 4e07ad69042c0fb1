#pragma once
#include <cstddef>
#include <optional>
#include <vector>

#include <QAbstractListModel>

#include "core/records/cell_table.h"

namespace velmora::gui {

// Adapts the record list's rows (UUID first, then the seven fields) for the view: one view row
// per record shown, in file order. The cells stay the list's own; nothing is copied per row.
// The selection belongs to a record (its position among all records), not to a view row.
class RecordListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        CellsRole = Qt::UserRole + 1,  // QStringList: the seven field cells, UUID left out
        RecordIndexRole,               // position of the record among all records
        UuidRole,                      // first cell
        SelectedRole,                  // bool
    };
    static constexpr int kFieldCount = 7;

    explicit RecordListModel(const CellTable& records, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Shows the records at `positions` (ascending); resets the model.
    void show_records(std::vector<std::size_t> positions);
    void show_all();

    std::size_t record_at(int row) const { return shown_.at(static_cast<std::size_t>(row)); }
    // View row of a record; -1 while it is not shown.
    int row_of(std::size_t record) const;

    std::optional<std::size_t> selected() const { return selected_; }
    void set_selected(std::optional<std::size_t> record);

private:
    std::optional<CellTable::RowView> record_for(const QModelIndex& index) const;
    void emit_selection_changed(std::optional<std::size_t> record);

    const CellTable& records_;
    std::vector<std::size_t> shown_;
    std::optional<std::size_t> selected_;
};

}  // namespace velmora::gui
