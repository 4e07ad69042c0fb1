/*
 * Runs a file operation and turns its exceptions into a return value and exactly one handler call.
 * The report_failure overloads build the general handler in advance; it prints and opens the error
 * dialog only when run_file_operation calls it.
 */
#include "gui/widgets/file_operation.h"

#include <utility>

#include "core/storage/file_error.h"
#include "core/text/print_line.h"
#include "gui/widgets/text_convert.h"

namespace velmora::gui {

bool run_file_operation(const std::function<void()>& operation, const FileFailure& failure) {
    try {
        operation();
        return true;
    } catch (const LockException&) {
        // The lock case has its own handler ahead of the general one. Both handlers must be set,
        // since calling an empty std::function throws.
        failure.locked();
    } catch (const std::exception& error) {
        failure.failed(error);
    }
    return false;
}

FileFailure::Failed report_failure(QWidget* parent, const DialogStyle& style, std::string printed, QString shown) {
    // The style and both texts are copied into the handler, but parent stays a plain pointer and
    // must still be alive when the handler runs.
    return [parent, style, printed = std::move(printed), shown = std::move(shown)](const std::exception& error) {
        print_line(printed + error.what());
        show_error_dialog(parent, shown + QStringLiteral("\n") + qs(error.what()), style);
    };
}

FileFailure::Failed report_failure(QWidget* parent, const DialogStyle& style, const QString& what) {
    return report_failure(parent, style, ss(what) + " ", what);
}

}  // namespace velmora::gui
