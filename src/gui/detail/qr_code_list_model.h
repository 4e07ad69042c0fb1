#pragma once
#include <set>
#include <string>
#include <vector>

#include <QAbstractListModel>
#include <QStringList>

#include "core/text/csv.h"
#include "gui/detail/qr_code_row.h"

namespace velmora::gui {

// The rows of the QR code list: one view row per kept row of the QR codes file, in file order,
// each field shown once. Ticks belong to the code (by its text), so a ticked code stays ticked
// while it scrolls out of view and back and across a reload that still lists it.
class QrCodeListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        CodeRole = Qt::UserRole + 1,  // QString: the code, trimmed
        ShownFieldsRole,              // QStringList: every field after the owner, as shown
        UuidRole,                     // QString: the code when it is a UUID text, else invalid
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Replaces the rows; ticks of codes no longer listed are dropped. Returns the lines the
    // rows print as they are built.
    std::string set_rows(const std::vector<csv::Row>& rows);
    void clear_ticks();

    bool is_ticked(int row) const;
    void set_ticked(int row, bool ticked);
    // The ticked rows in list order.
    std::vector<QrCodeRow> ticked_rows() const;
    const QrCodeRow& row_at(int row) const { return rows_.at(static_cast<std::size_t>(row)).row; }

private:
    struct Entry {
        QrCodeRow row;
        std::string code;
        QString code_text;
        QStringList shown;
    };
    std::vector<Entry> rows_;
    std::set<std::string> ticked_;  // codes
};

}  // namespace velmora::gui
