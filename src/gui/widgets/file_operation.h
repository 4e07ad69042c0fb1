#pragma once
// The one way a screen runs a file operation of the core and reports its failure:
//
//   run_file_operation([&] { person_records::append(path, row); },
//                      {[this] { show_retry_dialog(); },
//                       report_failure(this, kOverviewDialogs, "Der Datensatz konnte nicht hinzugefügt werden.")});
#include <exception>
#include <functional>
#include <string>

#include <QString>

#include "gui/widgets/file_dialogs.h"

class QWidget;

namespace velmora::gui {

struct FileFailure {
    using Failed = std::function<void(const std::exception&)>;
    // The lock call failed: the screen's file-locked dialog.
    std::function<void()> locked;
    Failed failed;
};

// Runs `operation`; true when it went through, else the failure's handler has run.
bool run_file_operation(const std::function<void()>& operation, const FileFailure& failure);

// Prints `printed` followed by the error's message, then opens the error dialog with `shown`
// and the message on the line below.
FileFailure::Failed report_failure(QWidget* parent, const DialogStyle& style, std::string printed, QString shown);
// The same text printed (a blank before the message) and shown.
FileFailure::Failed report_failure(QWidget* parent, const DialogStyle& style, const QString& what);

}  // namespace velmora::gui
