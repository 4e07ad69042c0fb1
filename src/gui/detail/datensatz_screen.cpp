/*
 * Shows one person's record beside the list of that person's QR codes, and lets the record be
 * edited in place. update_details takes a record in, and the grid is then rebuilt from
 * details_dict_ for each change between viewing and editing. In edit mode two parallel lists keep
 * the input fields and the values they started with, from which save_details works out what
 * changed. The UUID field is kept out of the grid and links the record to its codes and to its
 * entry in the database file.
 */
#include "gui/detail/datensatz_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/config/module_config.h"
#include "core/text/print_line.h"
#include "gui/detail/certificate_actions.h"
#include "gui/detail/qr_recycle_view.h"
#include "gui/widgets/busy_cursor.h"
#include "gui/widgets/file_operation.h"
#include "gui/widgets/outlined_text_field.h"
#include "gui/widgets/round_icon_button.h"
#include "gui/navigation/shared_screen_manager.h"
#include "gui/widgets/text_convert.h"

namespace velmora::gui {
namespace {

constexpr int kBarHeight = 50;
// Least widths of the two button groups; their sum, 960, is the least width of the bar and so of
// the screen.
constexpr int kLeftBoxWidth = 400;
constexpr int kRightBoxWidth = 560;
constexpr int kButtonSpacing = 20;
constexpr int kBoxPadding = 10;
constexpr int kLabelHeight = 30;
// A framed field with its floating label and one line of text.
constexpr int kFieldHeight = 44;

// Long values wrap and make their row higher instead of widening the column, and the text can be
// selected for copying.
QLabel* grid_label(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setMinimumHeight(kLabelHeight);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

DatensatzScreen::DatensatzScreen(const std::atomic<bool>& refresh_running, QWidget* parent)
    : ResizableScreen(parent), refresh_running_(refresh_running) {
    set_name(QStringLiteral("datensatz_screen"));
    setObjectName("datensatz_screen");

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    main_layout_ = new QHBoxLayout;
    main_layout_->setContentsMargins(20, 20, 20, 20);
    main_layout_->setSpacing(0);

    // A hand-edited file may hold many more fields than fit: the grid scrolls rather than
    // making the window taller than the screen.
    auto* grid_scroll = new QScrollArea(this);
    grid_scroll->setObjectName("details_grid_scroll");
    // The grid follows the width of the scroll area, so its labels wrap there; this is what makes
    // it possible to do without a horizontal scroll bar.
    grid_scroll->setWidgetResizable(true);
    grid_scroll->setFrameShape(QFrame::NoFrame);
    grid_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    details_grid_ = new QWidget(grid_scroll);
    details_grid_->setObjectName("details_grid");
    details_grid_->setAutoFillBackground(false);
    grid_scroll->setWidget(details_grid_);
    grid_scroll->viewport()->setAutoFillBackground(false);
    auto* grid_column = new QVBoxLayout(details_grid_);
    grid_column->setContentsMargins(10, 10, 10, 10);
    grid_column->setSpacing(0);
    grid_layout_ = new QGridLayout;
    grid_layout_->setHorizontalSpacing(30);
    grid_layout_->setVerticalSpacing(20);
    grid_layout_->setColumnStretch(0, 1);
    grid_layout_->setColumnStretch(1, 1);
    grid_column->addLayout(grid_layout_);
    // Takes the spare height, so a record with few fields stays at the top instead of spreading
    // over the column.
    grid_column->addStretch(1);

    // The list loads at once, and once more here: no owner yet, so both keep no rows.
    qr_rv_ = new QRRecycleView(get_selected_owner_uuid(), this);
    qr_rv_->load_qr_data();

    // 0.4 parts for the grid beside 1 part for the list.
    main_layout_->addWidget(grid_scroll, 2);
    // Stretch 2 to 5 is the same ratio in whole numbers. With 1400 pixels to share, the grid gets
    // 400 and the list 1000, as far as their minimum sizes allow.
    main_layout_->addWidget(qr_rv_, 5);
    outer->addWidget(build_button_bar());
    // The one stretch in the outer layout: the content takes the height that the fixed bar leaves.
    outer->addLayout(main_layout_, 1);
}

// Creates the five buttons in two groups and connects each to its action. The caller places the
// returned bar in the layout.
QWidget* DatensatzScreen::build_button_bar() {
    auto* bar = new QWidget(this);
    bar->setObjectName("button_bar");
    bar->setFixedHeight(kBarHeight);
    bar->setMinimumWidth(kLeftBoxWidth + kRightBoxWidth);
    auto* bar_layout = new QHBoxLayout(bar);
    // Buttons sit 10 below the bar's top edge, on its bottom.
    bar_layout->setContentsMargins(0, kBarHeight - RoundIconButton::kHeight, 0, 0);
    bar_layout->setSpacing(0);

    auto* left = new QWidget(bar);
    left->setMinimumWidth(kLeftBoxWidth);
    auto* left_layout = new QHBoxLayout(left);
    left_layout->setContentsMargins(kBoxPadding, 0, 0, 0);
    left_layout->setSpacing(kButtonSpacing);
    back_button_ = new RoundIconButton(QStringLiteral("arrow-left"), QStringLiteral("zur Übersicht"), left);
    back_button_->setObjectName("back_button");
    edit_data_button_ = new RoundIconButton(QStringLiteral("pencil"), QStringLiteral("Datensatz bearbeiten"), left);
    edit_data_button_->setObjectName("edit_data_button");
    left_layout->addWidget(back_button_);
    left_layout->addWidget(edit_data_button_);
    left_layout->addStretch(1);

    auto* right = new QWidget(bar);
    right->setMinimumWidth(kRightBoxWidth);
    auto* right_layout = new QHBoxLayout(right);
    right_layout->setContentsMargins(0, 0, kBoxPadding, 0);
    right_layout->setSpacing(kButtonSpacing);
    right_layout->addStretch(1);
    generate_pdf_button_ = new RoundIconButton(QStringLiteral("file-pdf-box"), QStringLiteral("PDF erstellen"), right);
    generate_pdf_button_->setObjectName("generate_pdf_button");
    create_qr_button_ = new RoundIconButton(QStringLiteral("qrcode"), QStringLiteral("QR-Code erstellen"), right);
    create_qr_button_->setObjectName("create_qr_button");
    refresh_qr_button_ = new RoundIconButton(QStringLiteral("refresh"), QStringLiteral("QR-Code aktualisieren"), right);
    refresh_qr_button_->setObjectName("refresh_qr_button");
    right_layout->addWidget(generate_pdf_button_);
    right_layout->addWidget(create_qr_button_);
    right_layout->addWidget(refresh_qr_button_);

    bar_layout->addWidget(left, 0);
    // Extra width goes between the groups, which keeps them at the left and right edges.
    bar_layout->addStretch(1);
    bar_layout->addWidget(right, 0);

    connect(back_button_, &QPushButton::clicked, this, &DatensatzScreen::go_back);
    connect(edit_data_button_, &QPushButton::clicked, this, &DatensatzScreen::edit_data);
    connect(generate_pdf_button_, &QPushButton::clicked, this, &DatensatzScreen::generate_pdf);
    connect(create_qr_button_, &QPushButton::clicked, this, &DatensatzScreen::create_qr_code);
    connect(refresh_qr_button_, &QPushButton::clicked, this, &DatensatzScreen::refresh_qr_status);
    return bar;
}

void DatensatzScreen::on_enter() {
    ResizableScreen::on_enter();
    print_line("Entering DatensatzScreen");
}

void DatensatzScreen::go_back() {
    auto& sm = shared_sm();
    // Set before set_current, because the direction has to be in place when the switch starts.
    sm.transition().direction = SharedScreenManager::Direction::Right;
    sm.set_current(QStringLiteral("main_screen"));
    // Every later switch slides to the left again.
    sm.transition().direction = SharedScreenManager::Direction::Left;
}

// Accepts every record, also one without a UUID, and so returns true in each case.
bool DatensatzScreen::take_record(const RecordMapping& record) {
    update_details(record);
    return true;
}

// Replaces the person shown. The grid is rebuilt in view mode, so an edit still open for the
// previous record is dropped. The list gets its new owner before it loads, or it would load the
// previous person's codes.
void DatensatzScreen::update_details(const RecordMapping& details_dict) {
    details_dict_ = details_dict;
    // Reset first, so a record without a UUID does not keep the owner of the one before. If the
    // field occurs twice, the last value counts.
    selected_owner_uuid_.reset();
    for (const auto& [name, value] : details_dict_) {
        if (name == "UUID") selected_owner_uuid_ = value;
    }
    update_details_grid(false);
    qr_rv_->set_owner_uuid(selected_owner_uuid_);
    // Ticks belong to the previous person's codes and would otherwise still count for a
    // certificate.
    qr_rv_->clear_ticks();
    qr_rv_->load_qr_data();
}

// The lists go first, since edit_fields_ holds plain pointers to widgets that are about to be
// deleted.
void DatensatzScreen::clear_grid() {
    edit_fields_.clear();
    shown_values_.clear();
    // Taking an item moves the later ones down, so index 0 is right until the layout is empty and
    // takeAt returns null.
    while (QLayoutItem* item = grid_layout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();  // gone at once, deleted once its own event (a press) is over
            widget->deleteLater();
        }
        // The layout item does not own its widget: each has to be disposed of separately, and the
        // item is not needed by any pending event.
        delete item;
    }
}

// Rebuilds the grid from details_dict_, so text typed but not saved is lost with the old fields.
// View mode puts a label in the second column, edit mode an input field.
void DatensatzScreen::update_details_grid(bool edit_mode) {
    clear_grid();
    edit_mode_ = edit_mode;
    // Counts the fields shown, so the skipped UUID leaves no gap. A record with UUID, Name and Ort
    // puts Name in row 0, Ort in row 1 and the edit buttons in row 2.
    int row = 0;
    for (const auto& [name, value] : details_dict_) {
        if (name == "UUID") {
            selected_owner_uuid_ = value;
            continue;
        }
        grid_layout_->addWidget(grid_label(qs(name) + QStringLiteral(":"), details_grid_), row, 0);
        if (edit_mode) {
            // As high as a framed field with its text needs; the grid grows with it.
            auto* field = new OutlinedTextField(qs(name), details_grid_);
            field->setObjectName(qs("edit_" + name));
            field->setText(qs(value));
            field->setMinimumHeight(kFieldHeight);
            grid_layout_->addWidget(field, row, 1);
            // Both lists grow together, so index i means the same field in each; save_details
            // relies on that.
            edit_fields_.emplace_back(name, field);
            shown_values_.push_back(value);
        } else {
            grid_layout_->addWidget(grid_label(qs(value), details_grid_), row, 1);
        }
        ++row;
    }
    if (edit_mode) {
        auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), details_grid_);
        cancel->setObjectName("cancel_edit_button");
        auto* save = new QPushButton(QStringLiteral("Speichern"), details_grid_);
        save->setObjectName("save_details_button");
        for (QPushButton* button : {cancel, save}) button->setMinimumHeight(kLabelHeight);
        grid_layout_->addWidget(cancel, row, 0);
        grid_layout_->addWidget(save, row, 1);
        // The buttons are new on every rebuild, and their connections disappear with them in
        // clear_grid.
        connect(cancel, &QPushButton::clicked, this, &DatensatzScreen::cancel_edit);
        connect(save, &QPushButton::clicked, this, &DatensatzScreen::save_details);
        // A record that has nothing but a UUID yields no fields to focus.
        if (!edit_fields_.empty()) edit_fields_.front().second->setFocus();
    }
}

// Pressed during an edit, it starts again from the values in details_dict_.
void DatensatzScreen::edit_data() {
    print_line("Datensatz bearbeiten wurde gedrückt");
    update_details_grid(true);
}

void DatensatzScreen::cancel_edit() {
    print_line("Bearbeitung abgebrochen.");
    update_details_grid(false);
}

// Collects the changed fields, carries them into details_dict_ and writes them to the database
// file under the record's UUID. The form closes after a successful write.
void DatensatzScreen::save_details() {
    print_line("Details gespeichern...");
    // Someone else may have changed other fields of the record since it was opened.
    RecordMapping changes;
    for (std::size_t i = 0; i < edit_fields_.size(); ++i) {
        std::string text = ss(edit_fields_[i].second->text());
        // Compared with the value the field was given at the start. If Name went from "Meier" to
        // "Mayer" and Ort was left alone, changes holds just Name with "Mayer", and Ort is not
        // written.
        if (text != shown_values_[i]) changes.emplace_back(edit_fields_[i].first, std::move(text));
    }
    for (const auto& [name, value] : changes) {
        for (auto& entry : details_dict_) {
            if (entry.first == name) entry.second = value;
        }
    }
    {
        BusyCursor busy;
        const bool saved = run_file_operation(
            [&] {
                // The path is read inside the operation, so an exception from the configuration
                // takes the same route as one from the write.
                const std::string path = datensatz::read_config(kConfigFile).path_database;
                person_records::update_fields(path, selected_owner_uuid_.value_or(""), changes);
            },
            {[this] { qr_rv_->show_retry_dialog(QStringLiteral("load_qr_data")); },
             report_failure(this, kDetailDialogs, "Details konnten nicht gespeichert werden: ",
                            QStringLiteral("Die Änderungen wurden nicht gespeichert."))});
        // The form stays open with the typed text. shown_values_ still has the starting values, so
        // another press of "Speichern" finds the same changes and tries again.
        if (!saved) return;
    }
    print_line("Details erfolgreich gespeichert.");
    // Leaves edit mode; the labels are built from details_dict_, which already has the new values.
    update_details_grid(false);
}

}  // namespace velmora::gui
