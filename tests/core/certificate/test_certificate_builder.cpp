// Certificates as a reader sees them: positions and font of every text, the QR image's place and
// what it decodes to, page count and order, the template under the overlay, and the PNG files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/certificate/certificate_builder.h"
#include "core/certificate/certificate_error.h"
#include "core/storage/file_output.h"
#include "support/named_rows.h"
#include "support/pdf_tools.h"
#include "support/test_util.h"

namespace velmora {
namespace {

using velmora::testing::PrintTo;

using certificate::Column;
namespace vt = velmora::testing;

// The build passes the source directory in, so the templates and the font are found from whatever
// directory the tests run in.
const std::filesystem::path kSource = VELMORA_SOURCE_DIR;
const std::filesystem::path kFont = kSource / "res/fonts/Expletus_Sans/ExpletusSans-Regular.ttf";

// The order of the fields matters to the tests: one of them changes entry 2 (Vorname) and entry 6
// (Ort) by index. The ü and ß check that text outside ASCII reaches the page intact.
RecordMapping sample_record() {
    return {{"UUID", "3f1c2a9e-8b7d-4c1e-9a2f-5d6e7f8a9b01"},
            {"Anrede", "Frau"},
            {"Vorname", "Anna"},
            {"Nachname", "Müller"},
            {"Strasse", "Lindenstraße"},
            {"Hausnummer", "12"},
            {"Ort", "Wendmar"},
            {"Postleitzahl", "12345"}};
}

// Three different codes, so that a swapped or repeated page shows up as a mismatch.
const std::vector<std::string> kThreeCodes = {"0b8f4e2a-1c3d-4e5f-8a9b-0c1d2e3f4a5b",
                                              "5c1d7a3e-9f2b-4c6d-8e0a-1b2c3d4e5f60",
                                              "a7e3c9d1-4b5f-4a6e-9c8d-7f6e5d4c3b2a"};

// Positions typed from the certificate's table, not taken from the code under test.
struct Item {
    const char* text;  // the whole line as printed
    // The start of the baseline in PDF points, counted from the lower left corner of the 612 x 792
    // page.
    double x, y;
};
struct ColumnCase {
    const char* name;
    Column column;
    const char* template_file;
    std::vector<Item> items;  // items 1 to 7 and 9; the code's line is filled per page
    double qr_x, qr_y;
};

// The texts of the e-mail and save column sit 3 points lower than those of the print column (688
// becomes 685, 257 becomes 254) at the same x. The QR image goes the other way, from 323 up to
// 325, so one common offset cannot describe the column.
std::vector<ColumnCase> column_cases() {
    return {
        {"Print", Column::print, "pdf_ohne_kopfbogen.pdf",
         {{"Frau", 80, 688}, {"Anna Müller", 80, 673}, {"Lindenstraße 12", 80, 658}, {"12345 Wendmar", 80, 643},
          {"Erika Muster", 425, 656}, {"05.03.2024", 425, 567}, {"31.12.2024", 222, 257}},
         400, 323},
        {"EmailAndSave", Column::email_and_save, "pdf_mit_kopfbogen.pdf",
         {{"Frau", 80, 685}, {"Anna Müller", 80, 670}, {"Lindenstraße 12", 80, 655}, {"12345 Wendmar", 80, 640},
          {"Erika Muster", 425, 653}, {"05.03.2024", 425, 564}, {"31.12.2024", 222, 254}},
         400, 325},
    };
}

constexpr double kCodeX = 350;
// The code's line follows the 3 point shift of the other texts.
double code_y(Column column) { return column == Column::print ? 433 : 430; }

// Runs its tests once per column, each with the template that belongs to that column.
class CertificatePdf : public ::testing::TestWithParam<ColumnCase> {
protected:
    // Builds the certificate and writes it to the test's own directory, which is also where the
    // builder puts its QR images. Returns the path of the PDF for the reading tools.
    std::filesystem::path build(const std::vector<std::string>& uuids, const CertificateContent& texts) {
        const CertificateSource source{kSource / "res/templates" / GetParam().template_file, kFont, dir.path(),
                                       GetParam().column};
        const std::filesystem::path file = dir / "bescheinigung.pdf";
        write_whole_file(file, build_certificate(source, texts, uuids));
        return file;
    }
    CertificateContent content{sample_record(), "Erika", "Muster", {2024, 3, 5}};
    vt::TempDir dir;
};

// Checks fonts and positions together, because the font's ascent read from the page is needed to
// look up the lines by their baseline.
TEST_P(CertificatePdf, EveryTextSitsOnItsBaselineInTheRegularFace) {
    const std::filesystem::path pdf = build(kThreeCodes, content);
    const std::vector<vt::Word> words = vt::pdf_words(pdf);
    for (int page = 1; page <= 3; ++page) {
        const std::vector<vt::FormFont> fonts = vt::overlay_fonts(pdf, page);
        ASSERT_EQ(fonts.size(), 1u) << "page " << page;
        // An embedded subset carries a tag and a plus sign before its font name. Matching the end
        // from the plus sign on also rejects other faces, whose names go on after the family, as
        // in "+ExpletusSans-Bold".
        EXPECT_TRUE(fonts[0].base_font.ends_with("+ExpletusSans")) << fonts[0].base_font;
        EXPECT_TRUE(fonts[0].embedded);
        std::vector<Item> items = GetParam().items;
        // Pages count from 1 and codes from 0, so page 1 expects kThreeCodes[0]. The item keeps a
        // bare pointer, which stays valid because the codes live as long as the program.
        items.push_back({kThreeCodes[static_cast<std::size_t>(page - 1)].c_str(), kCodeX, code_y(GetParam().column)});
        for (const Item& item : items) {
            const auto lines = vt::lines_near(words, page, item.x, item.y, 0.5, fonts[0].ascent, 10, 792);
            // Exactly one line must be found: none means the text is misplaced, two mean something
            // was printed twice. The assertion also guards the access to lines[0].
            ASSERT_EQ(lines.size(), 1u) << item.text << " on page " << page;
            EXPECT_EQ(lines[0].text, item.text) << "at " << item.x << ", " << item.y;
        }
    }
    // One font object for the overlays of all pages: embedded once.
    EXPECT_EQ(vt::overlay_fonts(pdf, 1)[0].object_id, vt::overlay_fonts(pdf, 3)[0].object_id);
}

// Decodes the QR images from the rendered pages, so it checks what a scanner would read and not
// what the builder meant to write.
TEST_P(CertificatePdf, PagesFollowTheCodesAndDecodeToThem) {
    const std::filesystem::path pdf = build(kThreeCodes, content);
    EXPECT_TRUE(vt::qpdf_check(pdf));
    ASSERT_EQ(vt::page_count(pdf), 3);
    // The rendered pages get a directory of their own, apart from the PDF and its QR images.
    vt::TempDir renders;
    const auto codes = vt::qr_codes_per_page(pdf, renders.path());
    ASSERT_EQ(codes.size(), 3u);
    // Comparing with a list of one code also fails when a page shows a second symbol.
    for (std::size_t n = 0; n < 3; ++n) EXPECT_EQ(codes[n], std::vector<std::string>{kThreeCodes[n]}) << "page " << n + 1;
}

TEST_P(CertificatePdf, QrImageFillsItsSquareWithSharpModules) {
    const std::filesystem::path pdf = build({kThreeCodes[0]}, content);
    // 2 pixels per point. The symbol's dark modules span 29 of the image's 37 modules, so its
    // edges lie 4 modules (100 / 37 pt each) inside the 100 x 100 pt square.
    const vt::GreyImage image = vt::render_grey(pdf, 1, 144);
    // About 2.70 points. In the print column, with qr_x 400 and qr_y 323, the dark area should run
    // from x 410.81 to 489.19 and from y 333.81 to 412.19.
    const double module = 100.0 / 37;
    const double left = GetParam().qr_x + 4 * module, right = GetParam().qr_x + 33 * module;
    const double bottom = GetParam().qr_y + 4 * module, top = GetParam().qr_y + 33 * module;
    // The limits start inside out, so the first dark pixel sets all four. If there is none they
    // stay that way and the edge checks fail.
    int min_x = image.width, max_x = -1, min_y = image.height, max_y = -1;
    int grey = 0;
    // Image rows count from the top and PDF heights from the bottom, hence 792 minus y, times 2
    // pixels. The scan covers the square and one point around it: for qr_y 323 these are rows 736
    // to 939.
    for (int y = static_cast<int>((792 - GetParam().qr_y - 101) * 2); y < (792 - GetParam().qr_y + 1) * 2; ++y)
        for (int x = static_cast<int>((GetParam().qr_x - 1) * 2); x < (GetParam().qr_x + 101) * 2; ++x) {
            const unsigned char v = image.at(x, y);
            // Values between the dark and light limits count as blurred; only clearly dark pixels
            // move the edges below.
            if (v > 40 && v < 215) ++grey;
            if (v >= 40) continue;
            min_x = std::min(min_x, x), max_x = std::max(max_x, x), min_y = std::min(min_y, y), max_y = std::max(max_y, y);
        }
    EXPECT_NEAR(min_x / 2.0, left, 0.75);
    // The far edge of a pixel lies one past its index, hence the + 1. The tolerance of 0.75 points
    // is one and a half pixels.
    EXPECT_NEAR((max_x + 1) / 2.0, right, 0.75);
    // The largest row is the lowest on the page, so max_y gives the bottom edge and min_y the top.
    EXPECT_NEAR(792 - (max_y + 1) / 2.0, bottom, 0.75);
    EXPECT_NEAR(792 - min_y / 2.0, top, 0.75);
    // Smoothing would blur every module edge into grey; sharp modules leave only a thin rim.
    EXPECT_LT(grey, 29 * 29 * 2) << "grey pixels in the QR image";
}

TEST_P(CertificatePdf, TemplateStaysUnderTheOverlayAtItsSize) {
    const std::filesystem::path pdf = build(kThreeCodes, content);
    // A multiset keeps repeated words, so a template word that occurs twice must occur at least
    // twice on the finished page as well. Its sorted order is what std::includes requires.
    const auto words_of = [](const std::vector<vt::Word>& words, int page) {
        std::multiset<std::string> texts;
        for (const vt::Word& w : words)
            if (w.page == page) texts.insert(w.text);
        return texts;
    };
    const std::multiset<std::string> own =
        words_of(vt::pdf_words(kSource / "res/templates" / GetParam().template_file), 1);
    // An empty word list would be contained in any page. These two words prove that the template
    // was really read before the comparison relies on it.
    ASSERT_TRUE(own.contains("Bescheinigung"));
    ASSERT_TRUE(own.contains("Code-Nummer:"));
    const std::vector<vt::Word> words = vt::pdf_words(pdf);
    for (int page = 1; page <= 3; ++page) {
        const std::multiset<std::string> on_page = words_of(words, page);
        // The page may hold more words than the template, namely those of the overlay, but none of
        // the template's may be lost.
        EXPECT_TRUE(std::includes(on_page.begin(), on_page.end(), own.begin(), own.end())) << "page " << page;
    }
    const vt::ToolResult info = vt::run_tool({"pdfinfo", "-f", "1", "-l", "3", pdf.string()});
    for (int page = 1; page <= 3; ++page) {
        // The blanks match pdfinfo's padding for page numbers of one digit, which is enough for
        // three pages.
        EXPECT_NE(info.out.find("Page    " + std::to_string(page) + " size:  612 x 792 pts"), std::string::npos)
            << info.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Columns, CertificatePdf, ::testing::ValuesIn(column_cases()),
                         velmora::testing::row_name);

// For tests that need one column only, or that look at the PNG files beside the PDF. Each test
// gets a fresh fixture, so it may change content without affecting the others.
class CertificateFiles : public ::testing::Test {
protected:
    CertificateSource source(Column column = Column::print) {
        return {kSource / "res/templates/pdf_ohne_kopfbogen.pdf", kFont, dir.path(), column};
    }
    CertificateContent content{sample_record(), "Erika", "Muster", {2024, 3, 5}};
    vt::TempDir dir;
};

// The first build writes qr_0 to qr_4. The second overwrites qr_0 to qr_2 with its own codes and
// must leave qr_3 and qr_4 as they were, so the builder may not clear the directory.
TEST_F(CertificateFiles, QrImagesOfAnEarlierLargerSelectionRemain) {
    const std::vector<std::string> five = {"e1000000-0000-4000-8000-000000000001", "e1000000-0000-4000-8000-000000000002",
                                           "e1000000-0000-4000-8000-000000000003", "e1000000-0000-4000-8000-000000000004",
                                           "e1000000-0000-4000-8000-000000000005"};
    build_certificate(source(), content, five);
    build_certificate(source(), content, kThreeCodes);
    for (std::size_t n = 0; n < 3; ++n)
        EXPECT_EQ(vt::qr_codes_in_image(dir / ("qr_" + std::to_string(n) + ".png")), std::vector<std::string>{kThreeCodes[n]});
    for (std::size_t n = 3; n < 5; ++n)
        EXPECT_EQ(vt::qr_codes_in_image(dir / ("qr_" + std::to_string(n) + ".png")), std::vector<std::string>{five[n]});
    EXPECT_FALSE(std::filesystem::exists(dir / "qr_5.png"));
}

// Long certificates share the QR work among threads: pages and images still follow the codes.
TEST_F(CertificateFiles, LongCertificateKeepsEveryPageInItsPlace) {
    std::vector<std::string> codes;
    for (int n = 0; n < 40; ++n) {
        char text[40];
        // The fixed part has 24 characters and the padded number 12, which makes the 36 of a UUID
        // and leaves room for the closing zero in the buffer.
        std::snprintf(text, sizeof text, "f0000000-0000-4000-8000-%012d", n);
        codes.push_back(text);
    }
    const std::filesystem::path pdf = dir / "lang.pdf";
    write_whole_file(pdf, build_certificate(source(), content, codes));
    ASSERT_EQ(vt::page_count(pdf), 40);
    std::vector<std::string> on_page(40);
    // Each code found is filed under the page it was read from. A page without one keeps an empty
    // string, so the comparison below catches missing pages as well as swapped ones.
    for (const vt::Word& w : vt::pdf_words(pdf))
        if (w.text.starts_with("f0000000-")) on_page[static_cast<std::size_t>(w.page - 1)] = w.text;
    EXPECT_EQ(on_page, codes);
    // The first, a middle and the last image stand for all 40, since decoding each of them takes
    // an external tool.
    for (const std::size_t n : {std::size_t{0}, std::size_t{17}, std::size_t{39}})
        EXPECT_EQ(vt::qr_codes_in_image(dir / ("qr_" + std::to_string(n) + ".png")), std::vector<std::string>{codes[n]});
}

TEST_F(CertificateFiles, QrImageIsTheSmallestSymbolAtTenPixelsPerModule) {
    build_certificate(source(), content, {kThreeCodes[0]});
    const vt::ToolResult info = vt::run_tool({"file", (dir / "qr_0.png").string()});
    // A UUID text needs version 3 (29 modules) at level M; with 4 modules of quiet zone on each
    // side and 10 pixels per module that is 370 pixels.
    EXPECT_NE(info.out.find("PNG image data, 370 x 370"), std::string::npos) << info.out;
}

// The error correction level a QR symbol's format information gives ('L', 'M', 'Q', 'H'), read
// from an image of the symbol with its quiet zone; '?' when the image holds no symbol.
char error_correction_level(const vt::GreyImage& image) {
    const auto dark = [&](int x, int y) { return image.at(x, y) < 128; };
    // Walks down the diagonal to the first dark pixel, the corner of the upper left finder
    // pattern; this works because the quiet zone is equally wide at the top and on the left. In a
    // 370 pixel image the walk ends at 40.
    int border = 0;
    while (border < image.width && border < image.height && !dark(border, border)) ++border;
    // Measures the top edge of the finder pattern, 70 pixels at 10 pixels per module.
    int run = 0;
    while (border + run < image.width && dark(border + run, border)) ++run;
    const int scale = run / 7;  // the finder pattern is seven modules wide
    // No dark pixel at all gives a run of 0, and a run that is no multiple of 7 means that the
    // modules are not a whole number of pixels wide.
    if (scale == 0 || run % 7 != 0) return '?';
    // Samples the middle of a module, away from its edges: with border 40 and scale 10, module (8,
    // 0) is read at pixel (125, 45).
    const auto module = [&](int x, int y) { return dark(border + x * scale + scale / 2, border + y * scale + scale / 2); };
    // The first copy of the 15 format bits runs down column 8 and then left along row 8.
    int bits = 0;
    for (int i = 0; i <= 5; ++i) bits |= module(8, i) << i;
    // Row 6 belongs to the timing pattern, so bit 6 comes from row 7. Column 6 is passed over in
    // the same way between bits 8 and 9.
    bits |= module(8, 7) << 6;
    bits |= module(8, 8) << 7;
    bits |= module(7, 8) << 8;
    for (int i = 9; i < 15; ++i) bits |= module(14 - i, 8) << i;
    // The format bits are stored XORed with a fixed mask. Once that is undone, the top two bits
    // give the level in the order M, L, H, Q: stored bits that begin with 10 turn into 00, which
    // is M.
    return "MLHQ"[((bits ^ 0x5412) >> 13) & 3];
}

TEST_F(CertificateFiles, QrSymbolOfThePageIsAtLevelM) {
    const std::filesystem::path pdf = dir / "c.pdf";
    write_whole_file(pdf, build_certificate(source(), content, {kThreeCodes[0]}));
    std::vector<char> levels;
    for (const vt::GreyImage& image : vt::page_images(pdf, 1)) {
        // Other images of the page are passed over by shape. The smallest QR symbol has 21 modules
        // a side, so a narrower image cannot hold one.
        if (image.width == image.height && image.width >= 21) levels.push_back(error_correction_level(image));
    }
    // The list must hold exactly one entry, so a page without a symbol, with two of them or with
    // an unreadable one ('?') fails too.
    EXPECT_EQ(levels, std::vector<char>{'M'});
}

// Names and date as entered, followed by the three texts they must turn into.
struct TextsCase {
    const char* name;
    std::string firstname, lastname;
    CalendarDate date;
    std::string user, date_text, valid_until;
};

class CertificateTexts : public ::testing::TestWithParam<TextsCase> {};

// Tests the composing of the texts alone, without a PDF. The names and the date vary; the lines
// that come from the record must stay the same in each case.
TEST_P(CertificateTexts, AreJoinedByOneBlankAndDatedInFull) {
    const TextsCase& c = GetParam();
    const certificate::OverlayTexts texts =
        certificate_texts({sample_record(), c.firstname, c.lastname, c.date}, "u-1");
    EXPECT_EQ(texts.user, c.user);
    EXPECT_EQ(texts.date, c.date_text);
    EXPECT_EQ(texts.valid_until, c.valid_until);
    EXPECT_EQ(texts.name, "Anna Müller");
    EXPECT_EQ(texts.street, "Lindenstraße 12");
    EXPECT_EQ(texts.town, "12345 Wendmar");
    EXPECT_EQ(texts.code, "u-1");
}

// Day and month are padded to two digits while the year is not: 9 January 987 becomes 09.01.987.
// The validity ends on 31 December of the certificate's own year, even when it is issued on that
// day. An empty name still leaves the joining blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, CertificateTexts,
    ::testing::Values(TextsCase{"OneDigitDayAndMonth", "Erika", "Muster", {2024, 3, 5}, "Erika Muster", "05.03.2024", "31.12.2024"},
                      TextsCase{"TwoDigitDayAndMonth", "Erika", "Muster", {2025, 12, 31}, "Erika Muster", "31.12.2025", "31.12.2025"},
                      TextsCase{"EarlyYearInFull", "Erika", "Muster", {987, 1, 9}, "Erika Muster", "09.01.987", "31.12.987"},
                      TextsCase{"EmptyFirstName", "", "Muster", {2024, 3, 5}, " Muster", "05.03.2024", "31.12.2024"},
                      TextsCase{"EmptyLastName", "Erika", "", {2024, 3, 5}, "Erika ", "05.03.2024", "31.12.2024"}),
    velmora::testing::row_name);

TEST(CertificateTextsOfTheRecord, StandAsTheyAreWithoutTrimming) {
    RecordMapping record = sample_record();
    // "  Anna " plus the joining blank and "Müller" gives two blanks in the middle and keeps the
    // two in front.
    record[2].second = "  Anna ";
    record[6].second = "Wendmar;Süd";
    const auto texts = certificate_texts({record, "a", "b", {2024, 3, 5}}, "u");
    EXPECT_EQ(texts.name, "  Anna  Müller");
    EXPECT_EQ(texts.town, "12345 Wendmar;Süd");
}

TEST_F(CertificateFiles, BothNamesEmptyLeaveNoWordOnTheUserLine) {
    content.firstname = "";
    content.lastname = "";
    const std::filesystem::path pdf = dir / "c.pdf";
    write_whole_file(pdf, build_certificate(source(), content, {kThreeCodes[0]}));
    // All pages share one overlay font, so the ascent of the first page serves for the lookups
    // below.
    const double ascent = vt::overlay_fonts(pdf, 1)[0].ascent;
    const auto words = vt::pdf_words(pdf);
    // The user's line holds only the blank between the names, which shows as nothing; the
    // lines around it stay where they are.
    EXPECT_TRUE(vt::lines_near(words, 1, 425, 656, 8, ascent, 10, 792).empty());
    // Finding the date and the name shows that the lookup works on this page, so the empty result
    // above is not merely a failed search.
    const auto date = vt::lines_near(words, 1, 425, 567, 0.5, ascent, 10, 792);
    ASSERT_EQ(date.size(), 1u);
    EXPECT_EQ(date[0].text, "05.03.2024");
    const auto name = vt::lines_near(words, 1, 80, 673, 0.5, ascent, 10, 792);
    ASSERT_EQ(name.size(), 1u);
    EXPECT_EQ(name[0].text, "Anna Müller");
}

TEST_F(CertificateFiles, EmptyFirstNameLeavesTheBlankBeforeTheLastName) {
    content.firstname = "";
    const std::filesystem::path pdf = dir / "c.pdf";
    write_whole_file(pdf, build_certificate(source(), content, {kThreeCodes[0]}));
    const double ascent = vt::overlay_fonts(pdf, 1)[0].ascent;
    const auto words = vt::pdf_words(pdf);
    // The line starts with a blank at x 425, so the last name begins one blank's width further.
    EXPECT_TRUE(vt::lines_near(words, 1, 425, 656, 0.5, ascent, 10, 792).empty());
    // Accepts a start between 426 and 429, which is clearly right of 425 and still no more than a
    // blank away.
    const auto shifted = vt::lines_near(words, 1, 427.5, 656, 1.5, ascent, 10, 792);
    ASSERT_EQ(shifted.size(), 1u);
    EXPECT_EQ(shifted[0].text, "Muster");
}

// One input the builder must refuse, with a part of the message the user then sees.
struct FailureCase {
    const char* name;
    std::string template_bytes;  // empty: no template file at all
    RecordMapping record;
    std::vector<std::string> uuids;
    std::string message_part;
};

// Returns the sample record with one field taken out; the others keep their order.
RecordMapping without(const std::string& field) {
    RecordMapping record = sample_record();
    std::erase_if(record, [&](const auto& entry) { return entry.first == field; });
    return record;
}

// A PDF whose page tree holds no page (qpdf repairs the missing cross-reference table).
const char kNoPages[] =
    "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
    "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";

class CertificateFailure : public ::testing::TestWithParam<FailureCase> {};

// Each case must end in a CertificateError with the expected words and leave the image directory
// empty. Any other exception leaves the test body and fails it.
TEST_P(CertificateFailure, IsReportedBeforeAnyFileIsWritten) {
    const FailureCase& c = GetParam();
    vt::TempDir dir;
    std::filesystem::path template_file = kSource / "res/templates/pdf_ohne_kopfbogen.pdf";
    // The word "missing" selects a path where no file exists. Empty bytes keep the real template,
    // and anything else is written out as the template.
    if (c.template_bytes == "missing") {
        template_file = dir / "fehlt.pdf";
    } else if (!c.template_bytes.empty()) {
        template_file = dir / "vorlage.pdf";
        vt::write_file(template_file, c.template_bytes);
    }
    // A directory of its own, so that a template written to dir does not count as output.
    const std::filesystem::path images = dir / "images";
    std::filesystem::create_directory(images);
    try {
        build_certificate({template_file, kFont, images, Column::print}, {c.record, "E", "M", {2024, 3, 5}}, c.uuids);
        FAIL() << "no error";
    } catch (const CertificateError& error) {
        EXPECT_NE(std::string(error.what()).find(c.message_part), std::string::npos) << error.what();
    }
    EXPECT_TRUE(std::filesystem::is_empty(images));
}

// CodeWithoutUuid puts a good code before the empty one: all codes must be checked before the
// first image is written, or qr_0.png would be left behind.
INSTANTIATE_TEST_SUITE_P(
    Cases, CertificateFailure,
    ::testing::Values(
        FailureCase{"TemplateMissing", "missing", sample_record(), kThreeCodes, "fehlt oder ist nicht lesbar"},
        FailureCase{"TemplateNoPdf", "kein PDF, nur Text\n", sample_record(), kThreeCodes, "keine lesbare PDF-Datei"},
        FailureCase{"TemplateWithoutPages", kNoPages, sample_record(), kThreeCodes, "enthält keine Seite"},
        FailureCase{"RecordLacksOrt", "", without("Ort"), kThreeCodes, "Feld „Ort“"},
        FailureCase{"RecordLacksAnrede", "", without("Anrede"), kThreeCodes, "Feld „Anrede“"},
        FailureCase{"NoRecord", "", {}, kThreeCodes, "kein Datensatz"},
        FailureCase{"CodeWithoutUuid", "", sample_record(), {kThreeCodes[0], ""}, "keine UUID"},
        FailureCase{"NoCodes", "", sample_record(), {}, "kein QR-Code"}),
    velmora::testing::row_name);

}  // namespace
}  // namespace velmora
