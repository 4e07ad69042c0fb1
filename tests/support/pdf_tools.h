#pragma once
// Looking at PDFs and QR images the way a reader does, with the real tools: pdftotext -bbox for
// word positions, pdftoppm + zbarimg for QR symbols, qpdf --check, and libqpdf for the fonts a
// page's overlay uses.
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::testing {

struct ToolResult {
    int status = -1;
    std::string out;  // standard output
};
// Runs `argv` without a shell; standard error goes to /dev/null.
ToolResult run_tool(const std::vector<std::string>& argv);

// One word as pdftotext -bbox gives it: top-left coordinates, y down from the top edge.
struct Word {
    int page = 0;  // from 1
    std::string text;
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
};
std::vector<Word> pdf_words(const std::filesystem::path& pdf);

// A line of text starting at a word: the words on the same baseline from there on, joined by
// one blank, with the baseline in PDF coordinates (from the bottom edge).
struct TextLine {
    std::string text;
    double x = 0;
    double baseline = 0;
};
// The line whose first word begins at (x, y) within `tolerance`, or nothing. `ascent` is the
// font's ascent in text space units (the font descriptor's /Ascent divided by 1000).
std::vector<TextLine> lines_near(const std::vector<Word>& words, int page, double x, double y,
                                 double tolerance, double ascent, double font_size,
                                 double page_height);

// The QR symbols zbarimg reads on each page (rendered at 150 dpi), page by page.
std::vector<std::vector<std::string>> qr_codes_per_page(const std::filesystem::path& pdf,
                                                        const std::filesystem::path& work_dir);
std::vector<std::string> qr_codes_in_image(const std::filesystem::path& png);

// One page rendered in grey by pdftoppm, top row first.
struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
    unsigned char at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
GreyImage render_grey(const std::filesystem::path& pdf, int page, int dpi);

bool qpdf_check(const std::filesystem::path& pdf);
int page_count(const std::filesystem::path& pdf);

// Facts about the fonts of the form XObjects a page draws (the overlay).
struct FormFont {
    std::string base_font;  // e.g. "ABCDEF+ExpletusSans"
    bool embedded = false;  // /FontFile, /FontFile2 or /FontFile3 present
    double ascent = 0;      // /Ascent / 1000
    int object_id = 0;      // of the font dictionary
};
std::vector<FormFont> overlay_fonts(const std::filesystem::path& pdf, int page);

// The image XObjects a page draws, also inside its form XObjects, decoded to grey (gray or RGB
// colour spaces, 1 or 8 bits per component); others are left out.
std::vector<GreyImage> page_images(const std::filesystem::path& pdf, int page);

}  // namespace velmora::testing
