#pragma once
// QR symbols of code texts: the module matrix (qrcodegen), a grey bitmap of it and its PNG file.
// The list rows draw symbols at level L; certificates ask for level M.
//
//   const auto symbol = qr_symbol::encode(uuid, qr_symbol::Level::L);   // version 3 for a UUID
//   const auto image = qr_symbol::render(symbol, 10, 4);               // 370 x 370 grey pixels
//   qr_symbol::write_png(symbol, dir / "qr_0.png", 10, 4);             // the same as a PNG file
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace velmora::qr_symbol {

enum class Level { L, M, Q, H };

struct Symbol {
    int size = 0;                      // modules per side
    std::vector<std::uint8_t> dark;    // size * size, row by row; 1 = dark module
    bool module(int x, int y) const { return dark[static_cast<std::size_t>(y * size + x)] != 0; }
};

// The smallest symbol version from 1 up that holds `text` at exactly `level` (no automatic
// raise of the level), in the densest single mode for the whole text. Throws std::length_error
// when the text does not fit version 40.
Symbol encode(std::string_view text, Level level);

struct GreyImage {
    int width = 0;                     // = height
    std::vector<std::uint8_t> pixels;  // width * width, 0 black, 255 white
};

// `scale` pixels per module and a quiet zone of `border` modules on every side.
GreyImage render(const Symbol& symbol, int scale, int border);

// The image of `render` as a 1-bit grey PNG file (0600), replacing an existing file; never
// written through a link.
// Throws FileError naming the file.
void write_png(const Symbol& symbol, const std::filesystem::path& file, int scale, int border);

}  // namespace velmora::qr_symbol
