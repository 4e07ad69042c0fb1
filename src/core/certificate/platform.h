#pragma once
// What a certificate delivery needs from the operating system, one small interface each, so
// the GUI gives the real ones and tests give recording fakes.
#include <filesystem>
#include <optional>
#include <string>

namespace velmora::platform {

// The system's default action for a file path or an address such as "mailto:...".
class DefaultAction {
public:
    virtual ~DefaultAction() = default;
    // False when the system has nothing to run it with.
    virtual bool open(const std::string& target) = 0;
};

// The system's save-file dialog for PDF files, asking before it replaces a file.
class SaveFileDialog {
public:
    virtual ~SaveFileDialog() = default;
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<std::filesystem::path> ask_pdf_path() = 0;
};

// The shared temporary directory; the certificate and its QR images go into a folder of this
// user inside it.
class TempDirectory {
public:
    virtual ~TempDirectory() = default;
    virtual std::filesystem::path path() = 0;
};

// The system temporary directory (TMPDIR or /tmp on POSIX).
class SystemTempDirectory : public TempDirectory {
public:
    std::filesystem::path path() override { return std::filesystem::temp_directory_path(); }
};

}  // namespace velmora::platform
