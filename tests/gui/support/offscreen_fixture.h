#pragma once
// Shared helpers for the GUI tests: a temporary working directory holding config.ini and both
// CSV files, and small finders for the dialogs the code under test opens without blocking.
#include <atomic>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "core/text/csv.h"
#include "support/sample_files.h"
#include "support/test_util.h"

class QAbstractButton;
class QWidget;

namespace velmora::gui_testing {

using testing::kPersonsHeader;
using testing::kQrCodesHeader;

// For a detail screen whose manual refresh never meets a running pass of the refresh loop.
inline const std::atomic<bool> kRefreshLoopIdle{false};

// While alive, the process works in a fresh temporary directory holding
//   config.ini   [DATABASE] path_database = personen.csv, path_qrcodes = qrcodes.csv,
//                [WINDOW] size_set = True (the window size is left alone), [API]/[PROXY]/[USER]
//   personen.csv header row and `persons`
//   qrcodes.csv  header row only
//   res/         a link to the source tree's resources (icons)
// The start-up copy of config.ini is loaded from it. The previous directory is restored after.
class WorkDir {
public:
    explicit WorkDir(const std::vector<csv::Row>& persons = {});
    ~WorkDir();
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    const std::filesystem::path& path() const { return temp_.path(); }
    std::filesystem::path persons_path() const { return temp_ / "personen.csv"; }
    std::filesystem::path qrcodes_path() const { return temp_ / "qrcodes.csv"; }
    std::filesystem::path config_path() const { return temp_ / "config.ini"; }

    // The header row and `persons`, CR LF line ends.
    void write_persons(const std::vector<csv::Row>& persons) const;
    std::string persons_bytes() const;
    void write_config(const std::string& text) const;
    // A colleague's program sets (header name, value) fields of the record `uuid` in the person
    // records file: a second process, under the file's lock. True when it succeeded.
    bool colleague_sets(const std::string& uuid, const std::vector<std::pair<std::string, std::string>>& fields) const;

    static std::string default_config();

private:
    testing::TempDir temp_;
    std::filesystem::path previous_;
};

// A handful of persons with umlauts, blanks and a comma inside a cell.
std::vector<csv::Row> sample_persons();

// The visible top-level widget (dialog, menu) or in-window dialog with this object name, or nullptr.
QWidget* find_window(const QString& object_name);
// Waits (bounded) until such a widget is visible.
QWidget* wait_for_window(const QString& object_name, int timeout_ms = 3000);
// The button of `parent` whose text is `text`, or nullptr.
QAbstractButton* find_button(QWidget* parent, const QString& text);
// Left click on that button; false when there is none.
bool click_button(QWidget* parent, const QString& text);
// Hides every visible menu, drops every visible dialog (between test functions).
void close_all_windows();
// Makes `name` the shared manager's current screen without a slide and waits for its entry
// (nothing happens where it is current already). False when the switch did not end in time.
bool switch_at_once(const QString& name);

}  // namespace velmora::gui_testing
