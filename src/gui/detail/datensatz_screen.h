#pragma once
// The detail screen of one person: the button bar, the record's fields as a grid (shown or
// edited) and the person's QR code list. The overview hands the record over through the screen
// manager:
//
//   shared_sm().get_screen("datensatz_screen")->take_record(record);   // update_details(record)
//   shared_sm().set_current("datensatz_screen");
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/records/person_records.h"
#include "gui/navigation/resizable_screen.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace velmora::gui {

class CertificateActions;
class OutlinedTextField;
class QRRecycleView;
class RoundIconButton;

class DatensatzScreen : public ResizableScreen {
    Q_OBJECT
public:
    // `refresh_running` is raised while a pass of the refresh loop runs: the manual refresh then
    // waits for the next time.
    explicit DatensatzScreen(const std::atomic<bool>& refresh_running, QWidget* parent = nullptr);
    ~DatensatzScreen() override;

    void on_enter() override;
    bool take_record(const RecordMapping& record) override;

    // An empty mapping stands for a record that was not found: no fields, no owner, no codes.
    void update_details(const RecordMapping& details_dict);
    void update_details_grid(bool edit_mode = false);
    void edit_data();
    void cancel_edit();
    // Takes the entries changed since editing began into details_dict, then into the record's row
    // of the person records file; fields the user left alone keep what the file holds now.
    void save_details();
    void go_back();
    // The no-selection dialog, or "PDF Optionen" with the three deliveries of the certificate.
    void generate_pdf();
    // What "PDF erstellen" works with; tests give it recording fakes of the platform.
    CertificateActions& certificates();
    void create_qr_code();
    void refresh_qr_status();
    void manual_update_qrcodes();

    std::optional<std::string> get_selected_owner_uuid() const { return selected_owner_uuid_; }
    // The record shown, with the entries of the last save attempt.
    const RecordMapping& details_dict() const { return details_dict_; }
    bool in_edit_mode() const { return edit_mode_; }
    QString title() const { return QStringLiteral("Dashboard Velmora - Datensatz"); }

    QRRecycleView* qr_rv() const { return qr_rv_; }
    QWidget* details_grid() const { return details_grid_; }
    QGridLayout* grid_layout() const { return grid_layout_; }
    RoundIconButton* back_button() const { return back_button_; }
    RoundIconButton* edit_data_button() const { return edit_data_button_; }
    RoundIconButton* generate_pdf_button() const { return generate_pdf_button_; }
    RoundIconButton* create_qr_button() const { return create_qr_button_; }
    RoundIconButton* refresh_qr_button() const { return refresh_qr_button_; }
    // The grid's edit fields by field name, in grid order (empty in display mode).
    const std::vector<std::pair<std::string, OutlinedTextField*>>& edit_fields() const { return edit_fields_; }

private:
    QWidget* build_button_bar();
    void clear_grid();

    const std::atomic<bool>& refresh_running_;
    std::optional<std::string> selected_owner_uuid_;
    RecordMapping details_dict_;
    bool edit_mode_ = false;

    QHBoxLayout* main_layout_ = nullptr;
    QWidget* details_grid_ = nullptr;
    QGridLayout* grid_layout_ = nullptr;
    QRRecycleView* qr_rv_ = nullptr;
    RoundIconButton* back_button_ = nullptr;
    RoundIconButton* edit_data_button_ = nullptr;
    RoundIconButton* generate_pdf_button_ = nullptr;
    RoundIconButton* create_qr_button_ = nullptr;
    RoundIconButton* refresh_qr_button_ = nullptr;
    std::vector<std::pair<std::string, OutlinedTextField*>> edit_fields_;
    // What each edit field showed when editing began: only fields that differ from it are saved.
    std::vector<std::string> shown_values_;
    std::unique_ptr<CertificateActions> certificates_;
};

}  // namespace velmora::gui
