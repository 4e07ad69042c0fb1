// Draws the two certificate templates, each one US Letter page:
//   pdf_ohne_kopfbogen.pdf  for the office's pre-printed letter paper (no letterhead)
//   pdf_mit_kopfbogen.pdf   the same with the letterhead: name, logo and a footer line
//
//   velmora_make_templates <font dir> <logo.png> <outdir>
//
// The labels, the address window and the frame of the QR image are placed by the overlay's own
// table (core/certificate/certificate_layout.h), so the printed values land where the template expects them.
// Texts use Expletus Sans through FreeType; the output is the same on every run.
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/certificate/certificate_layout.h"

namespace {

using velmora::certificate::Column;
using velmora::certificate::kPageHeight;
using velmora::certificate::kPageWidth;
using velmora::certificate::kQrImageSize;
using velmora::certificate::OverlayLayout;

struct Colour {
    double r, g, b;
};
constexpr Colour kTeal{0x00 / 255.0, 0x79 / 255.0, 0x6b / 255.0};
constexpr Colour kInk{0x26 / 255.0, 0x32 / 255.0, 0x38 / 255.0};
constexpr Colour kGrey{0x60 / 255.0, 0x6b / 255.0, 0x70 / 255.0};
constexpr Colour kRule{0xb0 / 255.0, 0xbe / 255.0, 0xc5 / 255.0};
constexpr Colour kBlack{0, 0, 0};  // the overlay's values are black

// The text column. Its right edge leaves room for the code's text: a version-4 UUID at 10 pt
// ends before it in all but about one of 10,000 cases.
constexpr double kLeft = 80;
constexpr double kRight = 560;
constexpr double kCardPadding = 14;  // the code card's inner margin

// A null face means that loading failed; main checks both before anything is drawn.
struct Fonts {
    cairo_font_face_t* regular = nullptr;
    cairo_font_face_t* bold = nullptr;
};

// Returns null after reporting the file. The cairo face uses the FT_Face without owning it, so the
// FT_Face must not be freed while text may still be drawn.
cairo_font_face_t* load_face(FT_Library library, const std::filesystem::path& file) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "cannot load font %s\n", file.c_str());
        return nullptr;
    }
    return cairo_ft_font_face_create_for_ft_face(face, 0);  // the face lives until the process ends
}

class Page {
public:
    Page(cairo_t* cr, const Fonts& fonts) : cr_(cr), fonts_(fonts) {}

    void font(bool bold, double size, Colour colour) {
        cairo_set_font_face(cr_, bold ? fonts_.bold : fonts_.regular);
        cairo_set_font_size(cr_, size);
        cairo_set_source_rgb(cr_, colour.r, colour.g, colour.b);
    }
    // Baseline at PDF y (from the bottom edge).
    void text(double x, double y, const std::string& s) {
        cairo_move_to(cr_, x, kPageHeight - y);
        cairo_show_text(cr_, s.c_str());
    }
    void text_right(double right, double y, const std::string& s) { text(right - advance(s), y, s); }
    void text_centred(double centre, double y, const std::string& s) { text(centre - advance(s) / 2, y, s); }
    // One line from x to `right`, the room left over shared out between its words.
    void text_spread(double x, double right, double y, const std::string& s) {
        std::istringstream in(s);
        std::vector<std::string> words;
        for (std::string word; in >> word;) words.push_back(word);
        double used = 0;
        for (const std::string& word : words) used += advance(word);
        const double gap = words.size() > 1 ? (right - x - used) / static_cast<double>(words.size() - 1) : 0;
        for (const std::string& word : words) {
            text(x, y, word);
            x += advance(word) + gap;
        }
    }
    double blank() { return advance(" "); }
    // Word-wrapped lines of at most `width`; returns the baseline below the last line.
    double paragraph(double x, double y, double width, double leading, const std::string& s) {
        std::istringstream words(s);
        std::string word, line;
        while (words >> word) {
            const std::string longer = line.empty() ? word : line + " " + word;
            if (!line.empty() && advance(longer) > width) {
                text(x, y, line);
                y -= leading;
                line = word;
            } else {
                line = longer;
            }
        }
        if (!line.empty()) {
            text(x, y, line);
            y -= leading;
        }
        return y;
    }
    void rule(double x0, double x1, double y, double width, Colour colour) {
        cairo_set_source_rgb(cr_, colour.r, colour.g, colour.b);
        cairo_set_line_width(cr_, width);
        cairo_move_to(cr_, x0, kPageHeight - y);
        cairo_line_to(cr_, x1, kPageHeight - y);
        cairo_stroke(cr_);
    }
    // Corner marks of a window whose lower-left corner is (x, y).
    void corners(double x, double y, double w, double h, double arm) {
        cairo_set_source_rgb(cr_, kRule.r, kRule.g, kRule.b);
        cairo_set_line_width(cr_, 0.6);
        const double top = kPageHeight - y - h, bottom = kPageHeight - y;
        const double xs[2] = {x, x + w}, ys[2] = {top, bottom};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                const double dx = i == 0 ? arm : -arm, dy = j == 0 ? arm : -arm;
                cairo_move_to(cr_, xs[i] + dx, ys[j]);
                cairo_line_to(cr_, xs[i], ys[j]);
                cairo_line_to(cr_, xs[i], ys[j] + dy);
            }
        cairo_stroke(cr_);
    }
    void rounded_frame(double x, double y, double w, double h, double radius, Colour colour) {
        const double top = kPageHeight - y - h;
        cairo_new_sub_path(cr_);
        cairo_arc(cr_, x + w - radius, top + radius, radius, -M_PI / 2, 0);
        cairo_arc(cr_, x + w - radius, top + h - radius, radius, 0, M_PI / 2);
        cairo_arc(cr_, x + radius, top + h - radius, radius, M_PI / 2, M_PI);
        cairo_arc(cr_, x + radius, top + radius, radius, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr_);
        cairo_set_source_rgb(cr_, colour.r, colour.g, colour.b);
        cairo_set_line_width(cr_, 0.8);
        cairo_stroke(cr_);
    }
    void image(cairo_surface_t* png, double x, double y, double size) {
        const double scale = size / cairo_image_surface_get_width(png);
        cairo_save(cr_);
        cairo_translate(cr_, x, kPageHeight - y - size);
        cairo_scale(cr_, scale, scale);
        cairo_set_source_surface(cr_, png, 0, 0);
        cairo_paint(cr_);
        cairo_restore(cr_);
    }

private:
    double advance(const std::string& s) {
        cairo_text_extents_t extents;
        cairo_text_extents(cr_, s.c_str(), &extents);
        // The advance includes the space around the glyphs, so it tells where following text would
        // start, unlike the ink width.
        return extents.x_advance;
    }

    cairo_t* cr_;
    const Fonts& fonts_;
};

void draw_letterhead(Page& page, cairo_surface_t* logo) {
    constexpr double kLogoSize = 50;
    page.image(logo, kRight - kLogoSize, 728, kLogoSize);
    page.font(true, 20, kTeal);
    page.text(kLeft, 750, "Dashboard Velmora");
    page.font(false, 9, kGrey);
    page.text(kLeft, 735, "Register der Personen und QR-Codes");
    page.rule(kLeft, kRight, 722, 1.2, kTeal);

    page.rule(kLeft, kRight, 62, 0.6, kRule);
    page.font(false, 7.5, kGrey);
    page.text_centred((kLeft + kRight) / 2, 48,
                      "Dashboard Velmora  ·  Bescheinigungsstelle  ·  Register der Personen und QR-Codes");
}

// Everything both templates share, placed by the overlay table of their column.
void draw_body(Page& page, const OverlayLayout& at, bool letterhead) {
    const Colour title = letterhead ? kTeal : kInk;

    // Address window, items 1 to 4 inside.
    page.corners(at.salutation.x - 8, at.town.y - 12, 250, at.salutation.y - at.town.y + 36, 8);
    if (letterhead) {
        page.font(false, 6.5, kGrey);
        page.text(at.salutation.x, at.salutation.y + 14, "Dashboard Velmora · Bescheinigungsstelle");
    }

    // Contact block: labels above the user's name and the date.
    page.font(false, 8, kGrey);
    page.text(at.user.x, at.user.y + 13, "Bearbeitet von");
    page.text(at.date.x, at.date.y + 13, "Datum");
    page.font(false, 8, kGrey);
    page.text(at.user.x, at.user.y - 13, "Bescheinigungsstelle");

    // Title and the statement.
    const double title_y = at.code.y + 78;
    page.font(true, 22, title);
    page.text(kLeft, title_y, "Bescheinigung");
    page.font(false, 10, kInk);
    page.paragraph(kLeft, title_y - 24, kRight - kLeft, 14,
                   "Hiermit bestätigen wir, dass für die oben genannte Person der folgende QR-Code "
                   "ausgestellt wurde. Der QR-Code ist gültig und kann bis zu dem unten genannten "
                   "Datum genutzt werden.");

    // The code card across the text column: the code's text on its first line, below it the QR
    // image with its caption and, beside it, a short note. The image's own quiet zone is its
    // white margin.
    const double caption_y = at.qr_image.y - 13;
    const double card_top = at.code.y + 7.5 + kCardPadding;  // above the code's capitals
    const double card_bottom = caption_y - 2.5 - kCardPadding;  // below the caption's descenders
    page.rounded_frame(kLeft, card_bottom, kRight - kLeft, card_top - card_bottom, 6,
                       letterhead ? kTeal : kGrey);
    page.font(true, 10, kInk);
    page.text_right(at.code.x - 8, at.code.y, "Code-Nummer:");
    page.font(false, 7.5, kGrey);
    page.text_centred(at.qr_image.x + kQrImageSize / 2, caption_y, "QR-Code der Bescheinigung");

    const double note_x = kLeft + kCardPadding;
    page.font(true, 10, kInk);
    page.text(note_x, at.qr_image.y + kQrImageSize - 12, "So nutzen Sie den QR-Code");
    page.font(false, 9, kInk);
    page.paragraph(note_x, at.qr_image.y + kQrImageSize - 28, at.qr_image.x - 24 - note_x, 12.5,
                   "Zeigen Sie den QR-Code bei jeder Nutzung vor, ausgedruckt oder auf dem Bildschirm. "
                   "Er wird beim Vorzeigen geprüft; nach der Nutzung gilt er als verwendet. Bewahren "
                   "Sie diese Bescheinigung sorgfältig auf.");

    // The sentence starts with the body text and runs into item 9 on the same baseline, one
    // blank before it, in the same face, size and colour.
    page.font(false, 10, kBlack);
    page.text_spread(kLeft, at.valid_until.x - page.blank(), at.valid_until.y, "Der QR-Code ist gültig bis zum");

    page.font(false, 10, kInk);
    page.text(kLeft, at.valid_until.y - 44, "Mit freundlichen Grüßen");
    page.text(kLeft, at.valid_until.y - 58, "Ihre Bescheinigungsstelle");
    page.font(false, 8, kGrey);
    page.text(kLeft, at.valid_until.y - 86, "Diese Bescheinigung wurde maschinell erstellt und ist ohne Unterschrift gültig.");
}

bool write_template(const std::filesystem::path& file, const Fonts& fonts, cairo_surface_t* logo,
                    Column column, bool letterhead) {
    // The surface size is in points, so one drawing unit is one PDF point.
    cairo_surface_t* surface = cairo_pdf_surface_create(file.c_str(), kPageWidth, kPageHeight);
    // Fixed metadata, so that a rerun gives the same bytes.
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Bescheinigung (Vorlage)");
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Dashboard Velmora");
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, "2026-01-01T00:00:00Z");
    cairo_t* cr = cairo_create(surface);
    Page page(cr, fonts);
    if (letterhead) draw_letterhead(page, logo);
    draw_body(page, velmora::certificate::layout_for(column), letterhead);
    cairo_show_page(cr);
    // Read before the context is destroyed, as drawing errors are kept there.
    const cairo_status_t drawn = cairo_status(cr);
    cairo_destroy(cr);
    // Finishing writes the rest of the PDF, so a failed write may show in the surface status only
    // after this.
    cairo_surface_finish(surface);
    // A drawing error takes precedence over what the surface reports.
    const cairo_status_t status = drawn != CAIRO_STATUS_SUCCESS ? drawn : cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), cairo_status_to_string(status));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: velmora_make_templates <font dir> <logo.png> <outdir>\n");
        return 2;
    }
    const std::filesystem::path font_dir = argv[1];
    const std::filesystem::path outdir = argv[3];
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return 1;
    // Both faces are loaded before the check, so two missing fonts are both reported in one run.
    Fonts fonts{load_face(library, font_dir / "ExpletusSans-Regular.ttf"),
                load_face(library, font_dir / "ExpletusSans-Bold.ttf")};
    if (!fonts.regular || !fonts.bold) return 1;
    // Cairo reports a failed read through the status of the returned surface, not through a null
    // pointer.
    cairo_surface_t* logo = cairo_image_surface_create_from_png(argv[2]);
    if (cairo_surface_status(logo) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
    }
    std::error_code error;
    std::filesystem::create_directories(outdir, error);
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", outdir.c_str(), error.message().c_str());
        return 1;
    }
    // The column must match the letterhead flag: the plain page uses the print positions, the one
    // with letterhead those for email and saving. The second file is not attempted if the first
    // fails.
    const bool ok = write_template(outdir / "pdf_ohne_kopfbogen.pdf", fonts, logo, Column::print, false) &&
                    write_template(outdir / "pdf_mit_kopfbogen.pdf", fonts, logo, Column::email_and_save, true);
    cairo_surface_destroy(logo);
    return ok ? 0 : 1;
}
