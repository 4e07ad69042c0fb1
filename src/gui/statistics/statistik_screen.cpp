#include "gui/statistics/statistik_screen.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/storage/file_error.h"
#include "core/storage/heap_trim.h"
#include "core/config/module_config.h"
#include "core/text/print_line.h"
#include "gui/navigation/shared_screen_manager.h"
#include "gui/widgets/snackbar.h"
#include "gui/widgets/text_convert.h"
#include "gui/navigation/sidebar.h"

namespace velmora::gui {
namespace {
constexpr int kColumnWidth = 240;
constexpr int kRowHeight = 44;
}  // namespace

StatistikScreen::StatistikScreen(QWidget* parent) : ResizableScreen(parent) {
    set_name(QStringLiteral("statistik_screen"));
    setObjectName("statistik_screen");
    auto* main_layout = new QHBoxLayout(this);
    main_layout->setContentsMargins(0, 0, 0, 0);
    main_layout->setSpacing(0);
    main_layout->addWidget(new Sidebar(shared_sm(), this));
    auto* data_layout = new QVBoxLayout;
    data_layout->setContentsMargins(0, 0, 0, 0);
    main_layout->addLayout(data_layout, 1);

    // The rows are counted as they are read and not kept: the figures never change.
    statistik::QrData qr_data;
    // Only the file's own failures show 0; a missing setting is no such failure and ends the
    // start-up, so this is not run_file_operation, which reports every failure.
    try {
        qr_data = load_qr_data();
    } catch (const FileError& e) {
        load_problem_ = qs(e.what());
    } catch (const LockException& e) {
        load_problem_ = qs(e.what());
    }
    monthly_counts_ = statistik::analyze_data(qr_data);
    qr_data = statistik::QrData();
    trim_heap();
    gesamt_qrcodes_ = statistik::total(monthly_counts_);
    print_line(statistik::months_line(monthly_counts_));

    build_table();
    data_layout->addWidget(data_table_);

    if (!load_problem_.isEmpty()) {
        print_line("Statistik: " + ss(load_problem_));
        // Shown once the screen sits in the main window and the event loop runs.
        QTimer::singleShot(0, this, [this] {
            show_snackbar(window(), "Die Statistik zeigt 0: die QR-Code-Datei konnte nicht gelesen werden. " +
                                        load_problem_);
        });
    }
}

statistik::QrData StatistikScreen::load_qr_data() {
    return statistik::load_qr_data(statistik::read_config(kConfigFile).path_qrcodes);
}

void StatistikScreen::build_table() {
    // 13 rows: the months in rows 0 to 11 and the total in row 12.
    data_table_ = new QTableWidget(13, 2, this);
    data_table_->setObjectName("data_table");
    data_table_->setHorizontalHeaderLabels({QStringLiteral("Monat"), QStringLiteral("Verwendet")});
    data_table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    data_table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    data_table_->setSelectionMode(QAbstractItemView::SingleSelection);
    data_table_->setShowGrid(false);
    data_table_->setFrameShape(QFrame::NoFrame);
    data_table_->verticalHeader()->hide();
    data_table_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    data_table_->horizontalHeader()->setFixedHeight(kRowHeight + 12);
    // The month column wide enough for "September"; the count column takes the rest, so the
    // lines under the rows run across the whole table.
    data_table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    data_table_->horizontalHeader()->setStretchLastSection(true);
    data_table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    data_table_->horizontalHeader()->setHighlightSections(false);
    data_table_->setColumnWidth(0, kColumnWidth);
    data_table_->setStyleSheet(
        "QTableWidget { background: white; font-size: 15px; }"
        "QTableWidget::item { border-bottom: 1px solid #e0e0e0; padding-left: 16px; }"
        "QTableWidget::item:selected { background: #e0f2f1; color: #212121; }"
        "QHeaderView::section { background: white; border: none; border-bottom: 1px solid #bdbdbd;"
        "  padding-left: 19px; font-size: 15px; font-weight: bold; color: #616161; }");

    // Puts a label and its count into one row; setItem hands both items over to the table, which
    // deletes them.
    auto add_row = [this](int row, const QString& label, long long count, bool bold) {
        auto* name = new QTableWidgetItem(label);
        auto* value = new QTableWidgetItem(QString::number(count));
        name->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        value->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (bold) {
            QFont font = data_table_->font();
            font.setBold(true);
            name->setFont(font);
            value->setFont(font);
        }
        data_table_->setItem(row, 0, name);
        data_table_->setItem(row, 1, value);
    };
    // One index serves for the row, the name and the count: month 8 puts the ninth name and
    // monthly_counts_[8] into row 8.
    for (int month = 0; month < 12; ++month) {
        const auto& label = statistik::german_month_names[static_cast<std::size_t>(month)];
        // The length is passed along, so the conversion does not depend on a terminating zero.
        add_row(month, QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())),
                monthly_counts_[static_cast<std::size_t>(month)], false);
    }
    add_row(12, QString::fromUtf8(statistik::kTotalLabel.data(), statistik::kTotalLabel.size()), gesamt_qrcodes_,
            true);
}

}  // namespace velmora::gui
