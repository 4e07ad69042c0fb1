/*
 * Draws the text and QR code of each certificate page with cairo and collects the resulting PDF in
 * a string. draw_overlays loads the font through FreeType, then draws page after page on one PDF
 * surface, which hands its bytes to append_to_string as it goes. Layout points count upwards from
 * the bottom edge and cairo counts downwards from the top, so the drawing helpers convert them.
 * The string is complete only once the surface is finished.
 */
#include "core/certificate/certificate_overlay.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <mutex>

#include "core/certificate/certificate_error.h"

namespace velmora::certificate {
namespace {

// One deleter for the three cairo handle types; overload resolution picks the matching destroy
// call.
struct CairoDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
    void operator()(cairo_font_face_t* face) const { cairo_font_face_destroy(face); }
};
template <typename T>
using CairoPtr = std::unique_ptr<T, CairoDeleter>;

FT_Library freetype() {
    // Created once; faces are only made on the calling thread under the mutex below.
    static FT_Library library = [] {
        // If this throws, the static stays uninitialised and the next call tries again.
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) throw CertificateError("Die Schriftbibliothek startet nicht.");
        return lib;
    }();
    return library;
}

std::mutex& freetype_mutex() {
    static std::mutex mutex;
    return mutex;
}

// cairo tells user data apart by the address of the key, so its content does not matter.
const cairo_user_data_key_t kFaceKey{};

CairoPtr<cairo_font_face_t> load_face(const std::filesystem::path& font_file) {
    // FreeType needs calls that create faces from one shared library object to be serialised.
    std::lock_guard lock(freetype_mutex());
    FT_Face face = nullptr;
    if (FT_New_Face(freetype(), font_file.c_str(), 0, &face) != 0) {
        throw CertificateError("Die Schriftdatei " + font_file.string() + " fehlt oder ist unlesbar.");
    }
    CairoPtr<cairo_font_face_t> cairo_face(cairo_ft_font_face_create_for_ft_face(face, 0));
    // The FreeType face lives as long as cairo's face: cairo frees it through this key.
    if (cairo_font_face_set_user_data(cairo_face.get(), &kFaceKey, face,
                                      [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); }) !=
        CAIRO_STATUS_SUCCESS) {
        // cairo has not taken the face over when attaching fails, so it is released here.
        FT_Done_Face(face);
        throw CertificateError("Die Schrift " + font_file.string() + " kann nicht geladen werden.");
    }
    return cairo_face;
}

cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// One image pixel per module, quiet zone included: scaled up without smoothing this is the same
// picture as the PNG file's 10-pixel modules, at a hundredth of the data per page.
CairoPtr<cairo_surface_t> module_image(const qr_symbol::Symbol& symbol) {
    // A symbol of 25 modules gives an image of 33 x 33 pixels, 4 white ones on each side.
    const int side = symbol.size + 2 * kQuietModules;
    CairoPtr<cairo_surface_t> image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, side, side));
    // Pixels are written behind cairo's back: flush before touching them, mark dirty afterwards,
    // or cairo may work with outdated content.
    cairo_surface_flush(image.get());
    unsigned char* data = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    for (int y = 0; y < side; ++y) {
        // Rows are found by the stride, in bytes, because cairo may pad them. RGB24 still uses 32
        // bits per pixel.
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < side; ++x) {
            const int mx = x - kQuietModules;
            const int my = y - kQuietModules;
            // In the quiet zone mx or my is negative or at least symbol.size; the range tests come
            // first so that module() is asked only about real modules.
            const bool dark = mx >= 0 && my >= 0 && mx < symbol.size && my < symbol.size && symbol.module(mx, my);
            row[x] = dark ? 0x000000u : 0xffffffu;
        }
    }
    cairo_surface_mark_dirty(image.get());
    return image;
}

void draw_text(cairo_t* cr, Point at, const std::string& text) {
    // cairo's y axis points down from the top edge.
    cairo_move_to(cr, at.x, kPageHeight - at.y);
    cairo_show_text(cr, text.c_str());
}

void draw_qr(cairo_t* cr, Point lower_left, const qr_symbol::Symbol& symbol) {
    const CairoPtr<cairo_surface_t> image = module_image(symbol);
    const double side = symbol.size + 2 * kQuietModules;
    cairo_save(cr);
    // An image is placed by its upper-left corner, so its height is subtracted as well: for print,
    // 792 - 323 - 100 = 369 from the top.
    cairo_translate(cr, lower_left.x, kPageHeight - lower_left.y - kQrImageSize);
    // Fits any symbol size into the same square; with 33 pixels a side, each module is about 3.03
    // pt wide.
    cairo_scale(cr, kQrImageSize / side, kQrImageSize / side);
    cairo_set_source_surface(cr, image.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    // Drops the shift, the scale and the image source again; otherwise the validity text drawn
    // next would be moved, scaled and painted with the QR image.
    cairo_restore(cr);
}

}  // namespace

std::string draw_overlays(const std::filesystem::path& font_file, Column column,
                          const std::vector<OverlayPage>& pages) {
    const CairoPtr<cairo_font_face_t> face = load_face(font_file);
    // Declared before the surface so that it is destroyed after it: when an exception unwinds, the
    // surface may still write into this string.
    std::string pdf;
    CairoPtr<cairo_surface_t> surface(
        cairo_pdf_surface_create_for_stream(append_to_string, &pdf, kPageWidth, kPageHeight));
    CairoPtr<cairo_t> cr(cairo_create(surface.get()));
    const OverlayLayout& at = layout_for(column);
    for (const OverlayPage& page : pages) {
        cairo_set_source_rgb(cr.get(), 0, 0, 0);
        cairo_set_font_face(cr.get(), face.get());
        cairo_set_font_size(cr.get(), kFontSize);
        const OverlayTexts& texts = page.texts;
        draw_text(cr.get(), at.salutation, texts.salutation);
        draw_text(cr.get(), at.name, texts.name);
        draw_text(cr.get(), at.street, texts.street);
        draw_text(cr.get(), at.town, texts.town);
        draw_text(cr.get(), at.user, texts.user);
        draw_text(cr.get(), at.date, texts.date);
        draw_text(cr.get(), at.code, texts.code);
        draw_qr(cr.get(), at.qr_image, page.symbol);
        draw_text(cr.get(), at.valid_until, texts.valid_until);
        // Ends the page, so the PDF's pages keep the order of `pages`; merge_onto_template pairs
        // them with the template copies by index.
        cairo_show_page(cr.get());
    }
    cr.reset();
    // Writes out the rest of the document. Leaving this to the destructor would be too late for
    // the returned string, and the status check below would miss errors from these last writes.
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        throw CertificateError(std::string("Die Bescheinigung kann nicht gezeichnet werden: ") +
                               cairo_status_to_string(cairo_surface_status(surface.get())));
    }
    return pdf;
}

}  // namespace velmora::certificate
