#pragma once
// The three ways a certificate leaves the program. Each builds the certificate anew from the
// codes ticked at that moment, writes it whole to "bescheinigung.pdf" in this user's own folder
// of the temporary directory (certificate_folder_name, private_folder.h) and then hands it on:
//   print_pdf  - the template without letterhead; the path goes to the default action, which
//                opens it in the PDF viewer (nothing is sent to a printer from here)
//   email_pdf  - the letterhead template; "mailto:?attach=" and the path go to the default action
//   save_pdf   - the letterhead template; the save-file dialog asks where, the file moves there
//
//   CertificateDeliveries deliveries(actions, dialog, temp, kTemplatesPath, kCertificateFont);
//   deliveries.print_pdf(content, {"0b8f..."});
#include <filesystem>
#include <string>
#include <vector>

#include "core/certificate/certificate_builder.h"
#include "core/certificate/platform.h"

namespace velmora {

inline const std::filesystem::path kTemplatesPath = "./res/templates/";
inline const std::filesystem::path kCertificateFont = "res/fonts/Expletus_Sans/ExpletusSans-Regular.ttf";
inline const std::string kPrintTemplate = "pdf_ohne_kopfbogen.pdf";
inline const std::string kLetterheadTemplate = "pdf_mit_kopfbogen.pdf";
inline const std::string kCertificateFile = "bescheinigung.pdf";

class CertificateDeliveries {
public:
    CertificateDeliveries(platform::DefaultAction& action, platform::SaveFileDialog& dialog,
                          platform::TempDirectory& temp, std::filesystem::path templates,
                          std::filesystem::path font);

    // `uuids` in page order. Each prints the list of UUIDs first.
    // Throws CertificateError or FileError with a message for the user; whatever was written
    // before the failure stays.
    void print_pdf(const CertificateContent& content, const std::vector<std::string>& uuids);
    void email_pdf(const CertificateContent& content, const std::vector<std::string>& uuids);
    void save_pdf(const CertificateContent& content, const std::vector<std::string>& uuids);

private:
    // Builds and writes the certificate; returns its absolute path.
    std::filesystem::path write_certificate(const std::string& template_name, certificate::Column column,
                                            const CertificateContent& content,
                                            const std::vector<std::string>& uuids);

    platform::DefaultAction& action_;
    platform::SaveFileDialog& dialog_;
    platform::TempDirectory& temp_;
    std::filesystem::path templates_;
    std::filesystem::path font_;
};

// "velmora-" and the user id: this user's folder in the temporary directory.
std::string certificate_folder_name();

// ".pdf" added to a chosen name that has no extension.
std::filesystem::path with_pdf_extension(std::filesystem::path chosen);

}  // namespace velmora
