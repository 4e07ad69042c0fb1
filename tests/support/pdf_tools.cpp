/*
 * Looks into finished PDF files in two ways: through command line tools whose standard output is
 * captured, and through the qpdf library for fonts and images inside the page resources. The
 * functions that start a tool go through run_tool, then parse its text or pixel data. The word
 * list of pdf_words is the input of lines_near, and the ascent reported by overlay_fonts has the
 * unit lines_near expects. Page numbers count from 1 throughout.
 */
#include "support/pdf_tools.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace velmora::testing {
namespace {

// The ampersand has to come last: "&amp;lt;" stands for the literal text "&lt;", and decoding
// "&amp;" first would turn it into "<". Searching on from at + 1 keeps a character just put in
// from being read as the start of another entity.
std::string unescape_html(std::string text) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities) {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
            text.replace(at, std::strlen(from), to);
    }
    return text;
}

}  // namespace

// Needs at least the program name in argv; it is looked up in PATH. A program that cannot be
// started throws, while one that runs and fails only shows in `status`. Its error output is
// discarded.
ToolResult run_tool(const std::vector<std::string>& argv) {
    int pipe_fds[2];
    // Close-on-exec keeps both pipe ends from leaking into the child; the copy made by dup2 as
    // descriptor 1 stays open there.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    ToolResult result;
    if (spawned != 0) {
        ::close(pipe_fds[0]);
        throw std::runtime_error("cannot start " + argv[0]);
    }
    char buffer[65536];
    // Reads to the end before waiting, since a child with more output than the pipe holds would
    // block and never exit. The end is only seen because the parent has closed its own write end.
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        result.out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe_fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The coordinates are those of pdftotext, in points with y growing downwards from the top of the
// page.
std::vector<Word> pdf_words(const std::filesystem::path& pdf) {
    const ToolResult result = run_tool({"pdftotext", "-bbox", pdf.string(), "-"});
    if (result.status != 0) throw std::runtime_error("pdftotext failed on " + pdf.string());
    static const std::regex word_re(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<Word> words;
    int page = 0;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        // Words carry no page number of their own, so it is counted from the page tags that
        // precede them.
        if (line.find("<page ") != std::string::npos) ++page;
        std::smatch m;
        if (std::regex_search(line, m, word_re)) {
            words.push_back({page, unescape_html(m[5]), std::stod(m[1]), std::stod(m[2]), std::stod(m[3]),
                             std::stod(m[4])});
        }
    }
    return words;
}

// Finds text by its starting point in PDF coordinates, where y grows upwards from the bottom. Each
// word within the tolerance starts a line of its own, so two words close to the point give two
// overlapping results.
std::vector<TextLine> lines_near(const std::vector<Word>& words, int page, double x, double y,
                                 double tolerance, double ascent, double font_size, double page_height) {
    std::vector<TextLine> found;
    for (const Word& first : words) {
        if (first.page != page) continue;
        // Turns the top of the word box into a baseline. With page height 842, y_min 100, ascent
        // 0.8 and font size 10 it is 842 - (100 + 8) = 734.
        const double baseline = page_height - (first.y_min + ascent * font_size);
        if (std::abs(first.x_min - x) > tolerance || std::abs(baseline - y) > tolerance) continue;
        std::vector<const Word*> same;
        // Only words to the right of the first one count, and equal tops mean the same row; the
        // small margin absorbs rounding in the printed numbers.
        for (const Word& w : words)
            if (w.page == page && std::abs(w.y_min - first.y_min) < 0.01 && w.x_min >= first.x_min) same.push_back(&w);
        std::sort(same.begin(), same.end(), [](const Word* a, const Word* b) { return a->x_min < b->x_min; });
        TextLine line{"", first.x_min, baseline};
        // Words further apart than a wide gap belong to other text on the same baseline.
        double end = first.x_min;
        for (const Word* w : same) {
            // At font size 10, a gap of more than 30 points ends the line. The first word always
            // passes, as `end` starts at its own left edge.
            if (w->x_min - end > 3 * font_size) break;
            line.text += (line.text.empty() ? "" : " ") + w->text;
            end = w->x_max;
        }
        found.push_back(line);
    }
    return found;
}

// The exit status is left out on purpose of no exception here: zbarimg reports an image without a
// code as non-zero, which gives an empty list.
std::vector<std::string> qr_codes_in_image(const std::filesystem::path& png) {
    const ToolResult result = run_tool({"zbarimg", "-q", "--raw", png.string()});
    std::vector<std::string> codes;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) codes.push_back(line);
    return codes;
}

// The result has one entry per page, empty for a page without codes. Matching images already in
// work_dir would be counted as pages, so it should hold none from an earlier call.
std::vector<std::vector<std::string>> qr_codes_per_page(const std::filesystem::path& pdf,
                                                        const std::filesystem::path& work_dir) {
    const std::filesystem::path prefix = work_dir / "page";
    const ToolResult rendered = run_tool({"pdftoppm", "-r", "150", "-png", pdf.string(), prefix.string()});
    if (rendered.status != 0) throw std::runtime_error("pdftoppm failed on " + pdf.string());
    std::vector<std::filesystem::path> images;
    for (const auto& entry : std::filesystem::directory_iterator(work_dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("page-", 0) == 0 && entry.path().extension() == ".png") images.push_back(entry.path());
    }
    // page-1.png ... page-N.png, with leading zeros when N has more digits.
    std::sort(images.begin(), images.end());
    std::vector<std::vector<std::string>> codes;
    for (const auto& image : images) codes.push_back(qr_codes_in_image(image));
    return codes;
}

GreyImage render_grey(const std::filesystem::path& pdf, int page, int dpi) {
    const std::string number = std::to_string(page);
    // Without an output name pdftoppm writes the image to standard output.
    const ToolResult result = run_tool({"pdftoppm", "-r", std::to_string(dpi), "-f", number, "-l", number,
                                        "-gray", pdf.string()});
    // Binary PGM: "P5", width, height, maximum, one byte per pixel.
    std::istringstream in(result.out);
    std::string magic;
    int max = 0;
    GreyImage image;
    in >> magic >> image.width >> image.height >> max;
    // Exactly one whitespace byte separates the header from the pixels. Skipping more could
    // swallow pixels whose value happens to be that of a space or line break.
    in.get();
    if (result.status != 0 || magic != "P5" || max != 255) throw std::runtime_error("pdftoppm failed on " + pdf.string());
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    in.read(reinterpret_cast<char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
    return image;
}

bool qpdf_check(const std::filesystem::path& pdf) { return run_tool({"qpdf", "--check", pdf.string()}).status == 0; }

int page_count(const std::filesystem::path& pdf) {
    const ToolResult result = run_tool({"qpdf", "--show-npages", pdf.string()});
    return result.status == 0 ? std::stoi(result.out) : -1;
}

// Lists the fonts of the form XObjects placed in the page's resources, not those of the page
// itself. A font used by several forms appears once for each; object_id shows that it is the same
// object.
std::vector<FormFont> overlay_fonts(const std::filesystem::path& pdf, int page) {
    QPDF doc;
    doc.processFile(pdf.c_str());
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(doc).getAllPages();
    std::vector<FormFont> fonts;
    QPDFObjectHandle xobjects = pages.at(static_cast<std::size_t>(page - 1)).getObjectHandle()
                                    .getKey("/Resources").getKey("/XObject");
    for (const std::string& key : xobjects.getKeys()) {
        QPDFObjectHandle form = xobjects.getKey(key);
        if (!form.isStream() || !form.getDict().getKey("/Subtype").isNameAndEquals("/Form")) continue;
        QPDFObjectHandle font_dict = form.getDict().getKey("/Resources").getKey("/Font");
        if (!font_dict.isDictionary()) continue;
        for (const std::string& name : font_dict.getKeys()) {
            QPDFObjectHandle font = font_dict.getKey(name);
            QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
            // A composite font has no descriptor of its own; it sits with its single descendant
            // font.
            if (font.getKey("/Subtype").isNameAndEquals("/Type0"))
                descriptor = font.getKey("/DescendantFonts").getArrayItem(0).getKey("/FontDescriptor");
            FormFont info;
            // Names come with their leading slash, which is dropped.
            info.base_font = font.getKey("/BaseFont").isName() ? font.getKey("/BaseFont").getName().substr(1) : "";
            info.embedded = descriptor.isDictionary() &&
                            (descriptor.hasKey("/FontFile") || descriptor.hasKey("/FontFile2") ||
                             descriptor.hasKey("/FontFile3"));
            // Font descriptors give the ascent in thousandths of the font size, so 750 becomes
            // 0.75.
            info.ascent = descriptor.isDictionary() ? descriptor.getKey("/Ascent").getNumericValue() / 1000 : 0;
            info.object_id = font.getObjectID();
            fonts.push_back(info);
        }
    }
    return fonts;
}

namespace {

// Forms carry their own resources and can contain further forms, so this calls itself for each.
// The depth limit ends the descent even if a form refers back to itself.
void collect_images(QPDFObjectHandle resources, std::vector<GreyImage>& images, int depth) {
    if (depth > 8 || !resources.isDictionary()) return;
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    if (!xobjects.isDictionary()) return;
    for (const std::string& key : xobjects.getKeys()) {
        QPDFObjectHandle object = xobjects.getKey(key);
        if (!object.isStream()) continue;
        QPDFObjectHandle dict = object.getDict();
        if (dict.getKey("/Subtype").isNameAndEquals("/Form")) {
            collect_images(dict.getKey("/Resources"), images, depth + 1);
            continue;
        }
        if (!dict.getKey("/Subtype").isNameAndEquals("/Image")) continue;
        const int bits = dict.getKey("/BitsPerComponent").isInteger() ? dict.getKey("/BitsPerComponent").getIntValueAsInt() : 0;
        QPDFObjectHandle space = dict.getKey("/ColorSpace");
        const int components = space.isNameAndEquals("/DeviceGray") ? 1 : space.isNameAndEquals("/DeviceRGB") ? 3 : 0;
        // Handles grey with 1 or 8 bits and RGB with 8 bits. Images in other formats are passed
        // over without an error, so they are absent from the result.
        if (components == 0 || (bits != 1 && bits != 8) || (bits == 1 && components != 1)) continue;
        GreyImage image;
        image.width = dict.getKey("/Width").getIntValueAsInt();
        image.height = dict.getKey("/Height").getIntValueAsInt();
        const std::shared_ptr<Buffer> buffer = object.getStreamData(qpdf_dl_all);
        const std::string data(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
        // Rows of 1-bit images are padded to whole bytes: a width of 10 takes (10 + 7) / 8 = 2
        // bytes, while 8-bit RGB takes 30.
        const std::size_t row_bytes =
            bits == 1 ? (static_cast<std::size_t>(image.width) + 7) / 8 : static_cast<std::size_t>(image.width) * components;
        if (data.size() < row_bytes * image.height) continue;
        for (int y = 0; y < image.height; ++y) {
            const auto* row = reinterpret_cast<const unsigned char*>(data.data()) + row_bytes * y;
            for (int x = 0; x < image.width; ++x) {
                unsigned char grey;
                if (bits == 1) {
                    // The leftmost pixel is the highest bit. For x = 10 this reads byte 1 and
                    // shifts by 7 - 2 = 5.
                    grey = (row[x / 8] >> (7 - x % 8) & 1) != 0 ? 255 : 0;
                } else if (components == 1) {
                    grey = row[x];
                } else {
                    // The sum is formed as int, so it cannot overflow a byte; pure red gives 255 /
                    // 3 = 85.
                    grey = static_cast<unsigned char>((row[3 * x] + row[3 * x + 1] + row[3 * x + 2]) / 3);
                }
                image.pixels.push_back(grey);
            }
        }
        images.push_back(std::move(image));
    }
}

}  // namespace

// Returns the images as stored, without the scaling or rotation the page applies. Their order
// follows the sorted resource names, not the position on the page.
std::vector<GreyImage> page_images(const std::filesystem::path& pdf, int page) {
    QPDF doc;
    doc.processFile(pdf.c_str());
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(doc).getAllPages();
    std::vector<GreyImage> images;
    collect_images(pages.at(static_cast<std::size_t>(page - 1)).getObjectHandle().getKey("/Resources"), images, 0);
    return images;
}

}  // namespace velmora::testing
