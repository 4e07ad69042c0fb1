/*
 * Turns certificate content and a list of codes into a PDF on disk, then passes that file to the
 * viewer, the mail program or a place the user picks. The three public deliveries all go through
 * write_certificate and differ in template, column and last step. Template and column belong
 * together as a pair, since each column's positions are made for its template. A refused open or a
 * failed move becomes a CertificateError that names where the finished file lies.
 */
#include "core/certificate/certificate_delivery.h"

#include <system_error>

#include <unistd.h>

#include "core/certificate/certificate_error.h"
#include "core/storage/file_error.h"
#include "core/storage/file_output.h"
#include "core/storage/private_folder.h"
#include "core/text/print_line.h"
#include "core/text/text_form.h"

namespace velmora {

// The three platform objects are held by reference and must outlive this object; the two paths are
// its own.
CertificateDeliveries::CertificateDeliveries(platform::DefaultAction& action,
                                             platform::SaveFileDialog& dialog,
                                             platform::TempDirectory& temp, std::filesystem::path templates,
                                             std::filesystem::path font)
    : action_(action), dialog_(dialog), temp_(temp), templates_(std::move(templates)), font_(std::move(font)) {}

std::filesystem::path CertificateDeliveries::write_certificate(const std::string& template_name,
                                                               certificate::Column column,
                                                               const CertificateContent& content,
                                                               const std::vector<std::string>& uuids) {
    print_line(list_form(uuids));
    std::filesystem::path temp_dir;
    try {
        // Only this lookup is translated into a CertificateError; what private_folder or the later
        // steps throw passes on unchanged.
        temp_dir = temp_.path();
    } catch (const std::filesystem::filesystem_error&) {
        throw CertificateError("Es gibt kein temporäres Verzeichnis für die Bescheinigung.");
    }
    // Names and addresses: in a folder of this user, which nobody else can read or fill with links.
    const std::filesystem::path folder = private_folder(temp_dir, certificate_folder_name());
    const CertificateSource source{templates_ / template_name, font_, folder, column};
    const std::string pdf = build_certificate(source, content, uuids);
    std::error_code error;
    // The path ends up in other programs and in messages, so it should not depend on the working
    // directory. If it cannot be made absolute, it is used as it came.
    std::filesystem::path file = std::filesystem::absolute(folder / kCertificateFile, error);
    if (error) file = folder / kCertificateFile;
    // The name is fixed, so a later delivery by the same user aims at the same path.
    write_whole_file(file, pdf, 0600);
    return file;
}

// User id 1000 gives "velmora-1000". The effective id is taken because files the process creates
// belong to it.
std::string certificate_folder_name() { return "velmora-" + std::to_string(::geteuid()); }

void CertificateDeliveries::print_pdf(const CertificateContent& content, const std::vector<std::string>& uuids) {
    const std::filesystem::path file = write_certificate(kPrintTemplate, certificate::Column::print, content, uuids);
    if (!action_.open(file.string())) {
        throw CertificateError("Es ist kein Programm zum Öffnen von PDF-Dateien eingerichtet. Die "
                               "Bescheinigung liegt unter " + file.string() + ".");
    }
}

void CertificateDeliveries::email_pdf(const CertificateContent& content, const std::vector<std::string>& uuids) {
    const std::filesystem::path file =
        write_certificate(kLetterheadTemplate, certificate::Column::email_and_save, content, uuids);
    // The path goes in as it is: the mail programs that read "attach" expect a plain path.
    if (!action_.open("mailto:?attach=" + file.string())) {
        throw CertificateError("Es ist kein E-Mail-Programm eingerichtet. Die Bescheinigung liegt unter " +
                               file.string() + ".");
    }
}

// The certificate is built before the dialog appears, so a build error reaches the user before any
// question about a place.
void CertificateDeliveries::save_pdf(const CertificateContent& content, const std::vector<std::string>& uuids) {
    const std::filesystem::path file =
        write_certificate(kLetterheadTemplate, certificate::Column::email_and_save, content, uuids);
    const std::optional<std::filesystem::path> chosen = dialog_.ask_pdf_path();
    // Cancelling is no error: the call returns normally and the built file stays in the temporary
    // folder. An empty path must stop here too, or the next step would turn it into ".pdf".
    if (!chosen || chosen->empty()) return;
    try {
        move_file(file, with_pdf_extension(*chosen));
    } catch (const FileError& failure) {
        throw CertificateError(std::string(failure.what()) + ". Die Bescheinigung liegt weiter unter " +
                               file.string() + ".");
    }
}

std::filesystem::path with_pdf_extension(std::filesystem::path chosen) {
    // "scan" becomes "scan.pdf", while "scan.PDF" and "scan.txt" stay as they are.
    if (!chosen.has_extension()) chosen += ".pdf";
    return chosen;
}

}  // namespace velmora
