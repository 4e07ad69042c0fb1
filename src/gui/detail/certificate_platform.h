#pragma once
// The platform's side of a certificate delivery, with Qt: the system's default action (the
// Windows shell, or xdg-open on Linux) and the native save-file dialog.
#include <QPointer>
#include <QWidget>

#include "core/certificate/platform.h"

namespace velmora::gui {

class QtDefaultAction : public platform::DefaultAction {
public:
    // A path opens as a local file; "mailto:..." goes to the mail program as it is.
    bool open(const std::string& target) override;
};

// Asks for a PDF file name ("PDF files (*.pdf)"); ".pdf" is added to a name typed without an
// extension, and replacing a file needs a yes.
class QtSaveFileDialog : public platform::SaveFileDialog {
public:
    explicit QtSaveFileDialog(QWidget* parent) : parent_(parent) {}
    std::optional<std::filesystem::path> ask_pdf_path() override;

private:
    QPointer<QWidget> parent_;
};

}  // namespace velmora::gui
