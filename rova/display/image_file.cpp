// Writing the framebuffer as an image: binary PPM, or PNG with stored
// (uncompressed) deflate blocks, which needs no library.
#include "kit_internal.h"

#include <array>
#include <cstdio>

namespace {

// Table-driven CRC-32 with the reflected polynomial. The value is inverted on entry and on return,
// so a result can be passed back as crc to continue over the next piece of data; no data at all
// returns crc unchanged.
std::uint32_t crc32(const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0) {
    // Built on the first call and kept. Entry i is the remainder of the single byte i after eight
    // shifts.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i)
        crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}

// Most significant byte first, the order PNG uses for its numbers: 258 gives 0, 0, 1, 2.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> s));
}

// Appends length, type, data and checksum. The length counts the data alone, whereas the checksum
// covers type and data, which is why start is taken after the length was written. type must hold
// at least four characters.
void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(out.data() + start, out.size() - start));
}

// Expands palette indices to three bytes per pixel, row by row. pixels must hold width * height
// entries; an index beyond the palette becomes black.
std::vector<std::uint8_t> rgb_rows(const std::vector<std::uint8_t>& pixels, int width, int height,
                                   const std::vector<std::uint32_t>& palette, bool filter_byte) {
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(width * 3 + 1) * static_cast<std::size_t>(height));
    for (int r = 0; r < height; ++r) {
        // PNG expects a filter number ahead of each row, 0 meaning unfiltered; PPM rows have none.
        if (filter_byte)
            out.push_back(0);
        for (int c = 0; c < width; ++c) {
            const std::uint8_t i = pixels[static_cast<std::size_t>(r * width + c)];
            const std::uint32_t rgb = i < palette.size() ? palette[i] : 0;
            out.push_back(static_cast<std::uint8_t>(rgb >> 16));
            out.push_back(static_cast<std::uint8_t>(rgb >> 8));
            out.push_back(static_cast<std::uint8_t>(rgb));
        }
    }
    return out;
}

std::vector<std::uint8_t> png_bytes(const std::vector<std::uint8_t>& raw, int width, int height) {
    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> ihdr;
    put32(ihdr, static_cast<std::uint32_t>(width));
    put32(ihdr, static_cast<std::uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
    chunk(out, "IHDR", ihdr);

    // The zlib header. Its two bytes read as one number, 0x7801 = 30721, must be divisible by 31,
    // and 31 * 991 is just that.
    std::vector<std::uint8_t> z{0x78, 0x01};
    std::size_t pos = 0;
    // A stored block holds at most 65535 bytes. A 640 by 480 image has (640 * 3 + 1) * 480 =
    // 922080 bytes, hence 14 full blocks and a last one of 4590. Testing at the end makes even
    // empty data yield one final block.
    do {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        // Length low byte first, then its complement: 4590 is 0x11EE and gives EE 11 11 EE.
        z.push_back(static_cast<std::uint8_t>(n));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        z.push_back(static_cast<std::uint8_t>(~n));
        z.push_back(static_cast<std::uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<long>(pos), raw.begin() + static_cast<long>(pos + n));
        pos += n;
    } while (pos < raw.size());
    std::uint32_t a = 1, b = 0;  // Adler-32 of the raw data
    for (std::uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    // The checksum goes high byte first, unlike the block lengths.
    put32(z, (b << 16) | a);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

}  // namespace

bool write_image(const std::string& path, const std::vector<std::uint8_t>& pixels, int width,
                 int height, const std::vector<std::uint32_t>& palette) {
    // The comparison is case-sensitive, so a name ending in ".PNG" gets a PPM.
    const bool png = path.size() >= 4 && path.compare(path.size() - 4, 4, ".png") == 0;
    std::vector<std::uint8_t> bytes;
    if (png) {
        bytes = png_bytes(rgb_rows(pixels, width, height, palette, true), width, height);
    } else {
        const std::string head = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
        bytes.assign(head.begin(), head.end());
        const std::vector<std::uint8_t> rgb = rgb_rows(pixels, width, height, palette, false);
        bytes.insert(bytes.end(), rgb.begin(), rgb.end());
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. It also flushes the
    // buffer, so its result can reveal a full disk that fwrite did not notice.
    return std::fclose(f) == 0 && ok;
}
