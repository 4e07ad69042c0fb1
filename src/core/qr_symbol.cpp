#include "core/qr_symbol.h"

#include <stdexcept>
#include <string>

#include <qrcodegen/qrcodegen.hpp>

namespace velmora::qr_symbol {
namespace {

qrcodegen::QrCode::Ecc to_ecc(Level level) {
    switch (level) {
        case Level::L: return qrcodegen::QrCode::Ecc::LOW;
        case Level::M: return qrcodegen::QrCode::Ecc::MEDIUM;
        case Level::Q: return qrcodegen::QrCode::Ecc::QUARTILE;
        case Level::H: return qrcodegen::QrCode::Ecc::HIGH;
    }
    return qrcodegen::QrCode::Ecc::LOW;
}

}  // namespace

Symbol encode(std::string_view text, Level level) {
    const std::string owned(text);
    const auto segments = qrcodegen::QrSegment::makeSegments(owned.c_str());
    qrcodegen::QrCode code = [&] {
        try {
            return qrcodegen::QrCode::encodeSegments(segments, to_ecc(level), 1, 40, -1, false);
        } catch (const qrcodegen::data_too_long&) {
            throw std::length_error("Der Text ist zu lang für einen QR-Code.");
        }
    }();
    Symbol symbol;
    symbol.size = code.getSize();
    symbol.dark.resize(static_cast<std::size_t>(symbol.size * symbol.size));
    for (int y = 0; y < symbol.size; ++y) {
        for (int x = 0; x < symbol.size; ++x) {
            symbol.dark[static_cast<std::size_t>(y * symbol.size + x)] = code.getModule(x, y) ? 1 : 0;
        }
    }
    return symbol;
}

GreyImage render(const Symbol& symbol, int scale, int border) {
    GreyImage image;
    // The border counts on both sides. A symbol of 21 modules with border 4 and scale 4 gives (21
    // + 8) * 4 = 116 pixels.
    image.width = (symbol.size + 2 * border) * scale;
    // Everything starts white, so the loops below paint only dark modules and the quiet zone needs
    // no code of its own.
    image.pixels.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.width), 255);
    for (int y = 0; y < symbol.size; ++y) {
        for (int x = 0; x < symbol.size; ++x) {
            if (!symbol.module(x, y)) continue;
            const int left = (x + border) * scale;
            const int top = (y + border) * scale;
            for (int row = top; row < top + scale; ++row) {
                std::uint8_t* line = image.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(image.width);
                for (int col = left; col < left + scale; ++col) line[col] = 0;
            }
        }
    }
    return image;
}

}  // namespace velmora::qr_symbol
