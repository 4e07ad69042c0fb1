#pragma once
// Builds a certificate: for each code one page, the template's first page with the overlay of
// the person, the signed-in user, the date, the code and its QR image. The QR images are also
// written as "qr_" + n + ".png" into the given directory.
//
//   CertificateContent content{details, "Erika", "Muster", local_today()};
//   std::string pdf = build_certificate({template_file, font_file, temp_dir, Column::print},
//                                       content, {"0b8f...", "5c1d..."});
#include <filesystem>
#include <string>
#include <vector>

#include "core/text/calendar_date.h"
#include "core/certificate/certificate_layout.h"
#include "core/certificate/certificate_overlay.h"
#include "core/records/record_mapping.h"

namespace velmora {

// Taken when "PDF erstellen" is pressed; serves every delivery chosen after it.
struct CertificateContent {
    RecordMapping details;  // the record shown, as the screen holds it
    std::string firstname;  // the signed-in user
    std::string lastname;
    CalendarDate date_today;
};

struct CertificateSource {
    std::filesystem::path template_file;
    std::filesystem::path font_file;  // the regular TrueType face of the texts
    std::filesystem::path image_dir;  // where qr_<n>.png go
    certificate::Column column;
};

// The fields of a record that a certificate prints.
inline const std::vector<std::string> kCertificateFields = {
    "Anrede", "Vorname", "Nachname", "Strasse", "Hausnummer", "Postleitzahl", "Ort"};

// The overlay texts of the page for `uuid`: the fields as they stand in the record, joined by
// one blank ("Vorname Nachname", "Strasse Hausnummer", "Postleitzahl Ort", the user's names),
// the date as DD.MM.YYYY and "31.12." with its year.
// Throws CertificateError for an empty record or one lacking a field.
certificate::OverlayTexts certificate_texts(const CertificateContent& content, const std::string& uuid);

// Returns the PDF bytes, one page per entry of `uuids`, in that order. Everything is checked
// before the first file is written: the template, the record's seven fields and the codes.
// Throws CertificateError with a message for the user; FileError when a QR image cannot be
// written.
std::string build_certificate(const CertificateSource& source, const CertificateContent& content,
                              const std::vector<std::string>& uuids);

}  // namespace velmora
