/*
 * Turns a record and a list of codes into the bytes of one PDF, one page per code. The template,
 * the record's fields and the codes are checked first, so bad input is refused before an image is
 * written. The QR symbols are then encoded in parallel, and once all are ready the PNG files are
 * written while the overlay is drawn from the same symbols. The overlay is merged onto the
 * template last.
 */
#include "core/certificate/certificate_builder.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "core/certificate/certificate_error.h"
#include "core/certificate/certificate_merge.h"
#include "core/certificate/certificate_overlay.h"
#include "core/certificate/parallel_run.h"
#include "core/certificate/qr_symbol.h"

namespace velmora {
namespace {

// Applies to the PNG files; the overlay is drawn from the symbols without this size.
constexpr int kModulePixels = 10;

std::string read_template(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw CertificateError("Die Vorlage " + file.string() + " fehlt oder ist nicht lesbar.");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching the end of the file does not set bad(), so this catches real read errors and not a
    // normal end.
    if (in.bad()) throw CertificateError("Die Vorlage " + file.string() + " ist nicht lesbar.");
    return bytes;
}

// Checks the record once on construction, so that lookups of the names in kCertificateFields
// cannot come back empty-handed. It keeps a reference, so the record must outlive it.
class Fields {
public:
    explicit Fields(const RecordMapping& details) : details_(details) {
        if (details.empty()) throw CertificateError("Es ist kein Datensatz geöffnet.");
        for (const std::string& field : kCertificateFields) {
            if (!find(field)) {
                throw CertificateError("Im Datensatz fehlt das Feld „" + field + "“.");
            }
        }
    }
    // Dereferences without a check, relying on the constructor. A name outside kCertificateFields
    // has no such guarantee; add it to that list before using it here.
    const std::string& operator[](const std::string& field) const { return *find(field); }

private:
    // With duplicate keys the first entry wins. A field with an empty value counts as present.
    const std::string* find(const std::string& field) const {
        for (const auto& [key, value] : details_)
            if (key == field) return &value;
        return nullptr;
    }
    const RecordMapping& details_;
};

qr_symbol::Symbol encode(const std::string& uuid) {
    try {
        return qr_symbol::encode(uuid, qr_symbol::Level::M);
    } catch (const std::length_error&) {
        // Translates the encoder's exception into the error type that carries a message for the
        // user and names the code.
        throw CertificateError("Der QR-Code „" + uuid + "“ ist zu lang für ein QR-Bild.");
    }
}

}  // namespace

certificate::OverlayTexts certificate_texts(const CertificateContent& content, const std::string& uuid) {
    const Fields fields(content.details);
    // The values fill OverlayTexts by position, so their order must match its members. A date in
    // 2024 ends the list with "31.12.2024".
    return {fields["Anrede"],
            fields["Vorname"] + " " + fields["Nachname"],
            fields["Strasse"] + " " + fields["Hausnummer"],
            fields["Postleitzahl"] + " " + fields["Ort"],
            content.firstname + " " + content.lastname,
            german_date(content.date_today),
            uuid,
            "31.12." + std::to_string(content.date_today.year)};
}

std::string build_certificate(const CertificateSource& source, const CertificateContent& content,
                              const std::vector<std::string>& uuids) {
    const std::string template_pdf = read_template(source.template_file);
    const std::string template_name = source.template_file.string();
    certificate::check_template(template_pdf, template_name);
    certificate_texts(content, "");  // the record's fields, before anything is written
    if (uuids.empty()) throw CertificateError("Es ist kein QR-Code ausgewählt.");
    for (const std::string& uuid : uuids) {
        if (uuid.empty()) throw CertificateError("Ein ausgewählter QR-Code hat keine UUID.");
    }

    // Encoding the symbols is the slow part of a long certificate: a few threads share it.
    std::vector<certificate::OverlayPage> pages(uuids.size());
    // pages already has its full size, so each task writes its own element and nothing is
    // reallocated; no lock is needed. Duplicate codes each get a page.
    ParallelRun encoding(uuids.size(), [&](std::size_t n) {
        pages[n] = {certificate_texts(content, uuids[n]), encode(uuids[n])};
    });
    // All symbols must be complete here, because the image tasks and the overlay read pages from
    // now on.
    encoding.wait();
    // The images are written while the overlay is drawn; both only read the symbols.
    ParallelRun images(pages.size(), [&](std::size_t n) {
        // The number is the page index from 0, so two codes give qr_0.png and qr_1.png.
        qr_symbol::write_png(pages[n].symbol, source.image_dir / ("qr_" + std::to_string(n) + ".png"),
                     kModulePixels, certificate::kQuietModules);
    });
    const std::string overlay = certificate::draw_overlays(source.font_file, source.column, pages);
    // The tasks use pages, a local of this function, so they have to finish before it returns.
    images.wait();
    return certificate::merge_onto_template(template_pdf, template_name, overlay);
}

}  // namespace velmora
