#pragma once
#include <QString>

#include "core/records/usage_statistics.h"
#include "gui/navigation/resizable_screen.h"

class QTableWidget;

namespace velmora::gui {

// The statistics screen "statistik_screen": the sidebar at the left, beside it a table of the
// used QR codes per month ("Januar" to "Dezember", all years together) and "Insgesamt". The
// figures are computed once, in the constructor, from the QR codes file named in config.ini at
// that moment; nothing computes them again in the life of the process.
class StatistikScreen : public ResizableScreen {
    Q_OBJECT
public:
    // Throws ConfigError when config.ini lacks a key of [API], [PROXY] or [DATABASE]. A QR codes
    // file that exists but cannot be read (or locked) gives all counts 0 and a snackbar saying why.
    explicit StatistikScreen(QWidget* parent = nullptr);

    // The QR codes file that config.ini names now, read under its lock.
    static statistik::QrData load_qr_data();

    const statistik::MonthlyCounts& monthly_counts() const { return monthly_counts_; }
    long long gesamt_qrcodes() const { return gesamt_qrcodes_; }
    QTableWidget* data_table() const { return data_table_; }
    // Why the QR codes file could not be read; empty when it was read (or does not exist).
    const QString& load_problem() const { return load_problem_; }

private:
    void build_table();

    statistik::MonthlyCounts monthly_counts_{};
    long long gesamt_qrcodes_ = 0;
    QTableWidget* data_table_ = nullptr;
    QString load_problem_;
};

}  // namespace velmora::gui
