#pragma once
// The detail screen's QR code list: the rows of the QR codes file that belong to `owner_uuid`,
// one painted row each (no widget per row), with a tick per code.
//
//   qr_rv->set_owner_uuid(uuid);
//   qr_rv->load_qr_data();                     // reads the file under its lock
//   for (const QrCodeRow& row : qr_rv->ticked_codes()) { ... }   // also rows out of view
#include <optional>
#include <string>
#include <vector>

#include <QListView>

#include "core/text/csv.h"
#include "gui/detail/qr_code_row.h"

namespace velmora::gui {

class MessageDialog;
class QRCard;
class QrCodeListModel;

class QRRecycleView : public QListView {
    Q_OBJECT
public:
    explicit QRRecycleView(std::optional<std::string> owner_uuid = std::nullopt, QWidget* parent = nullptr);

    const std::optional<std::string>& owner_uuid() const { return owner_uuid_; }
    // Another owner empties the list at once: it never shows the rows of someone else, also
    // when the next load fails.
    void set_owner_uuid(std::optional<std::string> owner);

    // Reloads the rows of owner_uuid under the lock. A lock failure opens the file-locked
    // dialog; any failure leaves the list as it was.
    void load_qr_data();
    // Shows original_data; prints what the list now holds.
    void update_table();
    // The detail screen's file-locked dialog; "Erneut versuchen" runs the list's operation of
    // that name ("load_qr_data") and keeps the dialog open. Any other name throws
    // std::invalid_argument before a dialog opens.
    MessageDialog* show_retry_dialog(const QString& method_name);

    const std::vector<csv::Row>& original_data() const { return original_data_; }
    // The list data: per row its fields joined by ", " (printed only).
    const std::vector<std::string>& data() const { return data_; }
    QrCodeListModel* qr_model() const { return model_; }
    QRCard* card() const { return card_; }

    bool is_selected(int row) const;
    std::optional<std::string> get_uuid(int row) const;
    // Every ticked row, in list order, also the rows out of view.
    std::vector<QrCodeRow> ticked_codes() const;
    // Opening another person starts with none ticked.
    void clear_ticks();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void show_failure(const std::string& what);

    std::optional<std::string> owner_uuid_;
    std::vector<csv::Row> original_data_;
    std::vector<std::string> data_;
    QrCodeListModel* model_;
    QRCard* card_;
};

}  // namespace velmora::gui
