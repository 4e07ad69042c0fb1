#pragma once
// Puts the overlay pages over copies of a template's first page (qpdf).
#include <string>
#include <string_view>

namespace velmora::certificate {

// `template_pdf` is the template file's content, `template_name` its path for messages. Page n of
// the result is the template's first page, unchanged and at its own size, with page n of
// `overlay_pdf` drawn on top of it. Returns the whole document.
// Throws CertificateError when the template is no readable PDF or has no page.
std::string merge_onto_template(std::string_view template_pdf, const std::string& template_name,
                                std::string_view overlay_pdf);

// Throws CertificateError unless `template_pdf` is a readable PDF with at least one page.
void check_template(std::string_view template_pdf, const std::string& template_name);

}  // namespace velmora::certificate
