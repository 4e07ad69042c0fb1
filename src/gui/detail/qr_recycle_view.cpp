#include "gui/detail/qr_recycle_view.h"

#include <map>
#include <stdexcept>

#include <QKeyEvent>

#include "core/storage/file_error.h"
#include "core/storage/heap_trim.h"
#include "core/records/qr_codes_file.h"
#include "core/config/module_config.h"
#include "core/text/print_line.h"
#include "core/records/qr_code_rows.h"
#include "core/text/text_form.h"
#include "gui/detail/qr_card.h"
#include "gui/detail/qr_code_list_model.h"
#include "gui/widgets/card_list.h"
#include "gui/widgets/file_operation.h"
#include "gui/widgets/message_dialog.h"
#include "gui/widgets/text_convert.h"

namespace velmora::gui {
namespace {

std::string row_text(const csv::Row& row) {
    std::string text;
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i > 0) text += ", ";
        text += row[i];
    }
    return text;
}

std::string data_entry_form(const std::string& text) { return mapping_form({{"text", text}}); }

}  // namespace

QRRecycleView::QRRecycleView(std::optional<std::string> owner_uuid, QWidget* parent)
    : QListView(parent), owner_uuid_(std::move(owner_uuid)) {
    setObjectName("qr_rv");
    model_ = new QrCodeListModel(this);
    card_ = new QRCard(this);
    set_up_card_list(this, model_, card_);
    load_qr_data();
}

void QRRecycleView::set_owner_uuid(std::optional<std::string> owner) {
    // The same owner again changes nothing, so the loaded rows and their ticks stay.
    if (owner == owner_uuid_) return;
    owner_uuid_ = std::move(owner);
    original_data_.clear();
    data_.clear();
    model_->set_rows(original_data_);
}

void QRRecycleView::load_qr_data() {
    std::string path;
    std::string text;
    const bool read = run_file_operation(
        [&] {
            path = datensatz::read_config(kConfigFile).path_qrcodes;
            text = qr_codes::read_text(path);
        },
        {[this] { show_retry_dialog(QStringLiteral("load_qr_data")); },
         [this](const std::exception& error) { show_failure(error.what()); }});
    if (!read) return;
    std::string failure;
    {
        // Every row read, then the owner's rows and what the list shows: one block, streamed,
        // as the file may hold many thousands of rows. Taken once the file's lock is released.
        PrintedBlock printed;
        try {
            qr_rows::OwnerLoad load = qr_rows::read_owner_rows(path, text, owner_uuid_, printed);
            if (load.headers.empty()) {
                throw FileError("Die QR-Code-Datei " + path + " ist leer: die Kopfzeile fehlt.");
            }
            original_data_ = std::move(load.rows);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        if (failure.empty()) {
            printed.add_lines(qr_rows::printed_rows(original_data_));
            update_table();
        }
    }
    if (!failure.empty()) {
        show_failure(failure);
        return;
    }
    text = std::string();
    trim_heap();
}

void QRRecycleView::update_table() {
    data_.clear();
    data_.reserve(original_data_.size());
    for (const csv::Row& row : original_data_) data_.push_back(row_text(row));

    PrintedBlock printed;
    std::string& line = printed.line();
    line += "Update Table";
    printed.end_line();
    line += '[';
    for (std::size_t i = 0; i < data_.size(); ++i) {
        if (i > 0) line += ", ";
        line += data_entry_form(data_[i]);
    }
    line += ']';
    printed.end_line();
    if (!data_.empty()) printed.add_line("Letztes Element in data: " + data_entry_form(data_.back()));
    printed.add_lines(model_->set_rows(original_data_));
}

MessageDialog* QRRecycleView::show_retry_dialog(const QString& method_name) {
    // The list's operations that "Erneut versuchen" can run again, by name.
    static const std::map<QString, void (QRRecycleView::*)()> operations{
        {QStringLiteral("load_qr_data"), &QRRecycleView::load_qr_data}};
    const auto found = operations.find(method_name);
    if (found == operations.end()) {
        throw std::invalid_argument("QRRecycleView hat keine Operation " + ss(method_name) + ".");
    }
    return show_file_locked_dialog(this, [this, operation = found->second] { (this->*operation)(); }, kDetailDialogs);
}

bool QRRecycleView::is_selected(int row) const { return model_->is_ticked(row); }

std::optional<std::string> QRRecycleView::get_uuid(int row) const {
    // row_at is only reached with an index inside the list; -1 or rowCount() gives nullopt.
    if (row < 0 || row >= model_->rowCount()) return std::nullopt;
    return model_->row_at(row).uuid;
}

std::vector<QrCodeRow> QRRecycleView::ticked_codes() const { return model_->ticked_rows(); }

void QRRecycleView::clear_ticks() { model_->clear_ticks(); }

void QRRecycleView::keyPressEvent(QKeyEvent* event) {
    // Space flips the tick of the current row and is consumed here. Without a current row, as in
    // an empty list, it goes to QListView like other keys.
    if (event->key() == Qt::Key_Space && currentIndex().isValid()) {
        model_->set_ticked(currentIndex().row(), !model_->is_ticked(currentIndex().row()));
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void QRRecycleView::show_failure(const std::string& what) {
    print_line("Die QR-Codes konnten nicht geladen werden: " + what);
    // At start-up the window is not shown yet; the printed line is all then.
    if (window()->isVisible()) {
        show_error_dialog(this, QStringLiteral("Die QR-Codes konnten nicht geladen werden.\n") + qs(what), kDetailDialogs);
    }
}

}  // namespace velmora::gui
