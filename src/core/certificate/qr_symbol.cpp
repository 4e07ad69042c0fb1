#include "core/certificate/qr_symbol.h"

#include <png.h>
#include <qrcodegen.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "core/storage/file_error.h"

namespace velmora::qr_symbol {
namespace {

qrcodegen_Ecc to_ecc(Level level) {
    switch (level) {
        case Level::L: return qrcodegen_Ecc_LOW;
        case Level::M: return qrcodegen_Ecc_MEDIUM;
        case Level::Q: return qrcodegen_Ecc_QUARTILE;
        case Level::H: return qrcodegen_Ecc_HIGH;
    }
    return qrcodegen_Ecc_LOW;
}

// libpng reports errors by longjmp, so nothing here may need a destructor.
bool write_grey_png(std::FILE* out, int side, png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(side), static_cast<png_uint_32>(side), 1,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

// qrcodegen's C interface: it works on byte buffers and is clearly faster than its C++ one,
// which counts for a certificate of a hundred codes.
Symbol encode(std::string_view text, Level level) {
    const std::string owned(text);
    std::vector<std::uint8_t> code(qrcodegen_BUFFER_LEN_MAX);
    std::vector<std::uint8_t> work(qrcodegen_BUFFER_LEN_MAX);
    if (owned.find('\0') != std::string::npos ||
        !qrcodegen_encodeText(owned.c_str(), work.data(), code.data(), to_ecc(level), qrcodegen_VERSION_MIN,
                              qrcodegen_VERSION_MAX, qrcodegen_Mask_AUTO, false)) {
        throw std::length_error("Der Text ist zu lang für einen QR-Code.");
    }
    Symbol symbol;
    symbol.size = qrcodegen_getSize(code.data());
    symbol.dark.resize(static_cast<std::size_t>(symbol.size * symbol.size));
    for (int y = 0; y < symbol.size; ++y)
        for (int x = 0; x < symbol.size; ++x)
            symbol.dark[static_cast<std::size_t>(y * symbol.size + x)] = qrcodegen_getModule(code.data(), x, y) ? 1 : 0;
    return symbol;
}

GreyImage render(const Symbol& symbol, int scale, int border) {
    GreyImage image;
    image.width = (symbol.size + 2 * border) * scale;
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

void write_png(const Symbol& symbol, const std::filesystem::path& file, int scale, int border) {
    const int modules = symbol.size + 2 * border;
    const int side = modules * scale;
    // 1 bit per pixel, 1 = white: one row of bits per module row, each used `scale` times.
    const std::size_t row_bytes = static_cast<std::size_t>((side + 7) / 8);
    std::vector<png_byte> module_rows(row_bytes * static_cast<std::size_t>(modules), 0);
    for (int my = 0; my < modules; ++my) {
        png_byte* row = module_rows.data() + row_bytes * static_cast<std::size_t>(my);
        for (int px = 0; px < side; ++px) {
            const int mx = px / scale - border;
            const int sy = my - border;
            const bool dark = mx >= 0 && sy >= 0 && mx < symbol.size && sy < symbol.size && symbol.module(mx, sy);
            if (!dark) row[px / 8] |= static_cast<png_byte>(0x80 >> (px % 8));
        }
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(side));
    for (int py = 0; py < side; ++py)
        rows[static_cast<std::size_t>(py)] = module_rows.data() + row_bytes * static_cast<std::size_t>(py / scale);

    const std::string name = file.string();
    // Removed rather than truncated: ext4 flushes a file replaced by truncation when it is closed,
    // which made writing a hundred images wait for the disk.
    std::remove(name.c_str());
    // A new file of this user only: whatever still stands under the name (a link among them) is
    // refused rather than written through.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    std::FILE* out = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (!out) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        throw FileError("Das QR-Bild " + name + " kann nicht geschrieben werden: " + std::strerror(error));
    }
    const bool written = write_grey_png(out, side, rows.data());
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) throw FileError("Das QR-Bild " + name + " kann nicht geschrieben werden.");
}

}  // namespace velmora::qr_symbol
