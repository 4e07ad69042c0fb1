// Draws the application's own artwork: res/img/icon.png (256x256) and res/img/logo.png (400x400).
//
//   velmora_make_images <outdir>
//
// Only cairo is used (its toy font API for the lettering), so the images can be made anew on any
// machine with the build dependencies.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

struct Colour {
    double r, g, b;
};

// Cairo takes channels from 0 to 1, so the hex bytes are divided by 255: 0x96 is 150, giving about
// 0.588.
constexpr Colour kTeal{0x00 / 255.0, 0x96 / 255.0, 0x88 / 255.0};
constexpr Colour kTealDark{0x00 / 255.0, 0x79 / 255.0, 0x6b / 255.0};
constexpr Colour kTealLight{0xb2 / 255.0, 0xdf / 255.0, 0xdb / 255.0};
constexpr Colour kWhite{1.0, 1.0, 1.0};

void set(cairo_t* cr, Colour c, double alpha = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// Adds a closed path without painting it; the caller fills. Cairo's y axis points down, so growing
// angles run clockwise: the arcs go top right, bottom right, bottom left, top left, and cairo
// joins each to the previous one with a straight edge. The new sub-path prevents a stray line from
// an earlier current point.
void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    const double pi = M_PI;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -pi / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, pi / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, pi / 2, pi);
    cairo_arc(cr, x + radius, y + radius, radius, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

// A vertical gradient from teal to a darker teal over [top, bottom].
void teal_gradient(cairo_t* cr, double top, double bottom) {
    // The end points are in user coordinates, so callers pass the top and bottom edge of the shape
    // they fill next.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, top, 0, bottom);
    cairo_pattern_add_color_stop_rgb(gradient, 0, kTeal.r, kTeal.g, kTeal.b);
    cairo_pattern_add_color_stop_rgb(gradient, 1, kTealDark.r, kTealDark.g, kTealDark.b);
    cairo_set_source(cr, gradient);
    // The context holds its own reference to the pattern, so this only gives up the local one.
    cairo_pattern_destroy(gradient);
}

// The stylised "V": two thick strokes meeting in a rounded point.
void draw_v(cairo_t* cr, double cx, double top, double width, double height, double stroke) {
    // Strokes in the current source colour. The round caps and join reach half the stroke width
    // beyond these points: for the icon the left arm starts at x = 112 - 62 = 50 and its ink
    // begins at 33, while the point at y = 186 reaches down to 203.
    cairo_move_to(cr, cx - width / 2, top);
    cairo_line_to(cr, cx, top + height);
    cairo_line_to(cr, cx + width / 2, top);
    cairo_set_line_width(cr, stroke);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// A white badge with a 7x7 pattern of teal modules that reads as a QR symbol at a glance.
void draw_qr_badge(cairo_t* cr, double x, double y, double size) {
    static const char* const kModules[7] = {
        "###.###", "#.#.#.#", "###.###", "...#..#", "###.#.#", "#.#..##", "###.#.#",
    };
    set(cr, kWhite);
    rounded_rect(cr, x, y, size, size, size * 0.16);
    cairo_fill(cr);
    // For the icon's badge of 70 the margin is 9.8 and a module (70 - 19.6) / 7 = 7.2 wide.
    const double margin = size * 0.14;
    const double module = (size - 2 * margin) / 7;
    set(cr, kTealDark);
    // The modules are gathered into one path and filled once. Each is 0.3 larger than its cell, so
    // neighbours overlap and no antialiased seam shows between them.
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 7; ++col)
            if (kModules[row][col] == '#')
                cairo_rectangle(cr, x + margin + col * module, y + margin + row * module, module + 0.3,
                                module + 0.3);
    cairo_fill(cr);
}

void centred_text(cairo_t* cr, const char* text, double cx, double baseline) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    // Centres the ink, not the advance width: x_bearing is the gap from the origin to the first
    // ink and has to be taken off too. The font and size must already be set, as the extents
    // depend on them.
    cairo_move_to(cr, cx - (extents.width / 2 + extents.x_bearing), baseline);
    cairo_show_text(cr, text);
}

void draw_icon(cairo_t* cr) {
    teal_gradient(cr, 8, 248);
    rounded_rect(cr, 8, 8, 240, 240, 52);
    cairo_fill(cr);
    set(cr, kWhite);
    draw_v(cr, 112, 58, 124, 128, 34);
    // Ends at 160 + 70 = 230, which leaves 18 units to the edge of the tile at 248.
    draw_qr_badge(cr, 160, 160, 70);
}

void draw_logo(cairo_t* cr) {
    const double c = 200;
    teal_gradient(cr, 10, 390);
    // Radius 190 around 200 spans 10 to 390, the same range as the gradient.
    cairo_arc(cr, c, c, 190, 0, 2 * M_PI);
    cairo_fill(cr);
    set(cr, kWhite, 0.55);
    cairo_set_line_width(cr, 4);
    cairo_arc(cr, c, c, 172, 0, 2 * M_PI);
    cairo_stroke(cr);

    set(cr, kWhite);
    draw_v(cr, c, 88, 90, 86, 24);

    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 56);
    centred_text(cr, "Velmora", c, 265);

    set(cr, kTealLight);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 24);
    centred_text(cr, "Dashboard", c, 305);
}

bool write_image(const std::filesystem::path& path, int size, void (*draw)(cairo_t*)) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
    draw(cr);
    // A cairo context keeps its first error, so one check after drawing covers every call in draw.
    // It must be read before the context is destroyed.
    const cairo_status_t drawn = cairo_status(cr);
    cairo_destroy(cr);
    const cairo_status_t written =
        drawn == CAIRO_STATUS_SUCCESS ? cairo_surface_write_to_png(surface, path.c_str()) : drawn;
    cairo_surface_destroy(surface);
    if (written != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), cairo_status_to_string(written));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora_make_images <outdir>\n");
        return 2;
    }
    const std::filesystem::path outdir = argv[1];
    std::error_code error;
    std::filesystem::create_directories(outdir, error);
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", outdir.c_str(), error.message().c_str());
        return 1;
    }
    // If the icon fails, the logo is not attempted.
    const bool ok = write_image(outdir / "icon.png", 256, draw_icon) && write_image(outdir / "logo.png", 400, draw_logo);
    return ok ? 0 : 1;
}
