// QR symbols: the smallest version at the level asked for, and a bitmap that a reader decodes.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/certificate/qr_symbol.h"
#include "support/pdf_tools.h"
#include "support/test_util.h"

namespace velmora {
namespace {

// zbarimg reads netpbm files.
std::string decode(const qr_symbol::GreyImage& image, const std::filesystem::path& file) {
    std::string pgm = "P5\n" + std::to_string(image.width) + " " + std::to_string(image.width) + "\n255\n";
    pgm.append(image.pixels.begin(), image.pixels.end());
    testing::write_file(file, pgm);
    const std::vector<std::string> codes = testing::qr_codes_in_image(file);
    return codes.size() == 1 ? codes.front() : std::string();
}

TEST(QrSymbol, UuidGivesVersionThreeAtLevelLAndDecodes) {
    const std::string uuid = "a1b2c3d4-0000-4000-8000-000000000001";
    const qr_symbol::Symbol symbol = qr_symbol::encode(uuid, qr_symbol::Level::L);
    EXPECT_EQ(symbol.size, 29);  // version 3
    const qr_symbol::GreyImage image = qr_symbol::render(symbol, 10, 4);
    EXPECT_EQ(image.width, 370);
    // The quiet zone is white, the finder pattern's corner black.
    EXPECT_EQ(image.pixels[0], 255);
    EXPECT_EQ(image.pixels[40 * 370 + 40], 0);
    testing::TempDir dir;
    EXPECT_EQ(decode(image, dir / "symbol.pgm"), uuid);
    EXPECT_EQ(decode(qr_symbol::render(symbol, 2, 4), dir / "small.pgm"), uuid);
}

TEST(QrSymbol, ShortTextStartsAtVersionOneAndLongTextGrows) {
    EXPECT_EQ(qr_symbol::encode("A", qr_symbol::Level::L).size, 21);
    EXPECT_GT(qr_symbol::encode(std::string(200, 'x'), qr_symbol::Level::L).size, 29);
    EXPECT_THROW(qr_symbol::encode(std::string(3000, 'x'), qr_symbol::Level::L), std::length_error);
}

}  // namespace
}  // namespace velmora
