#pragma once
// QR symbols of code texts: the module matrix (qrcodegen) and a grey bitmap of it. The list rows
// draw symbols at level L; certificates may ask for another level.
//
//   const auto symbol = qr_symbol::encode(uuid, qr_symbol::Level::L);   // version 3 for a UUID
//   const auto image = qr_symbol::render(symbol, 10, 4);               // 370 x 370 grey pixels
#include <cstdint>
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
// raise of the level). Throws std::length_error when the text does not fit version 40.
Symbol encode(std::string_view text, Level level);

struct GreyImage {
    int width = 0;                     // = height
    std::vector<std::uint8_t> pixels;  // width * width, 0 black, 255 white
};

// `scale` pixels per module and a quiet zone of `border` modules on every side.
GreyImage render(const Symbol& symbol, int scale, int border);

}  // namespace velmora::qr_symbol
