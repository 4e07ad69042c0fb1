#pragma once
// The overlays of a certificate: one cairo PDF document with one page per certificate page, all
// drawn on the same surface so that the font is embedded once for the whole certificate.
#include <filesystem>
#include <string>
#include <vector>

#include "core/certificate/certificate_layout.h"
#include "core/certificate/qr_symbol.h"

namespace velmora::certificate {

// The texts of one page's overlay, already put together (blanks included).
struct OverlayTexts {
    std::string salutation;
    std::string name;
    std::string street;
    std::string town;
    std::string user;
    std::string date;
    std::string code;
    std::string valid_until;
    bool operator==(const OverlayTexts&) const = default;
};

struct OverlayPage {
    OverlayTexts texts;
    qr_symbol::Symbol symbol;  // of texts.code
};

// The QR image's look: 4 modules of quiet zone, black modules on white.
inline constexpr int kQuietModules = 4;

// Texts in the TrueType face of `font_file` at 10 pt, baselines at the layout's points; the QR
// image at 100 x 100 pt, drawn without smoothing. Returns the PDF bytes.
// Throws CertificateError (font missing or unreadable, drawing failed).
std::string draw_overlays(const std::filesystem::path& font_file, Column column,
                          const std::vector<OverlayPage>& pages);

}  // namespace velmora::certificate
