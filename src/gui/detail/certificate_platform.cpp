/*
 * Hands a target to the desktop's default program and asks the user where to write a PDF, both
 * through Qt. Failure to open and a cancelled choice are return values, false and nullopt.
 */
#include "gui/detail/certificate_platform.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

#include "gui/widgets/file_dialog_locale.h"

namespace velmora::gui {

bool QtDefaultAction::open(const std::string& target) {
    const QString text = QString::fromStdString(target);
    // Parsed as a URL, with tolerant mode mending stray characters such as spaces. Other targets
    // are file paths, in which fromLocalFile keeps characters like "#" as part of the name.
    if (text.startsWith(QStringLiteral("mailto:"))) return QDesktopServices::openUrl(QUrl(text, QUrl::TolerantMode));
    return QDesktopServices::openUrl(QUrl::fromLocalFile(text));
}

std::optional<std::filesystem::path> QtSaveFileDialog::ask_pdf_path() {
    QFileDialog dialog(parent_);
    dialog.setObjectName("save_pdf_dialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("PDF files (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    use_default_locale_for_file_details(dialog);
    // Cancelling and an empty selection give the same nullopt.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    if (chosen.isEmpty()) return std::nullopt;
    return std::filesystem::path(chosen.toStdString());
}

}  // namespace velmora::gui
