// SPDX-License-Identifier: Apache-2.0
// Writing the framebuffer as an image: PNG through cairo's PNG writer, or
// binary PPM. The file is written under a temporary name in the same folder
// and renamed over the target, so no half-written image is ever left.
#include "kit_internal.h"

#include <cairo.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Saves a framebuffer of colour indices as an image file. write_image creates a temporary file
// beside the target and picks the writer by the ending of the name, with case counting, so ".PNG"
// gives a PPM. Both writers turn indices into 0xRRGGBB through colour_of and report failure by
// returning false. Only when writing, closing and setting the permissions have all worked does the
// rename replace the target.
bool ends_with(const std::string& s, const char* tail) {
    const std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// An index beyond the palette becomes black instead of reading outside it.
std::uint32_t colour_of(std::uint8_t index, const std::vector<std::uint32_t>& palette) {
    return index < palette.size() ? palette[index] : 0;
}

bool write_png(int fd, const std::vector<std::uint8_t>& pixels, int width, int height,
               const std::vector<std::uint32_t>& palette) {
    // RGB24 keeps each pixel in a 32-bit word with the top byte unused, so a 0xRRGGBB value is
    // stored as it is.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int r = 0; r < height; ++r) {
        // The stride counts bytes and may exceed width * 4, so each row start is computed from it.
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(r) * stride);
        for (int c = 0; c < width; ++c)
            row[c] = colour_of(pixels[static_cast<std::size_t>(r * width + c)], palette);
    }
    cairo_surface_mark_dirty(surface);
    auto write = [](void* closure, const unsigned char* bytes, unsigned int length) {
        const int out = *static_cast<int*>(closure);
        while (length > 0) {
            // A write may take only part of the bytes; the loop goes on with the rest.
            const ssize_t n = ::write(out, bytes, length);
            if (n <= 0)
                return CAIRO_STATUS_WRITE_ERROR;
            bytes += n;
            length -= static_cast<unsigned int>(n);
        }
        return CAIRO_STATUS_SUCCESS;
    };
    const bool ok = cairo_surface_write_to_png_stream(surface, write, &fd) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

bool write_ppm(int fd, const std::vector<std::uint8_t>& pixels, int width, int height,
               const std::vector<std::uint32_t>& palette) {
    const std::string head = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    std::vector<std::uint8_t> bytes(head.begin(), head.end());
    bytes.reserve(head.size() + pixels.size() * 3);
    for (std::uint8_t i : pixels) {
        const std::uint32_t rgb = colour_of(i, palette);
        // The casts keep the low byte: 0xAABBCC gives 0xAA, then 0xAABB cut to 0xBB, then 0xCC.
        bytes.push_back(static_cast<std::uint8_t>(rgb >> 16));
        bytes.push_back(static_cast<std::uint8_t>(rgb >> 8));
        bytes.push_back(static_cast<std::uint8_t>(rgb));
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool write_image(const std::string& path, const std::vector<std::uint8_t>& pixels, int width,
                 int height, const std::vector<std::uint32_t>& palette) {
    std::string temp = path + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool written = ends_with(path, ".png") ? write_png(fd, pixels, width, height, palette)
                                                 : write_ppm(fd, pixels, width, height, palette);
    const bool closed = ::close(fd) == 0;
    // mkstemp makes the file 0600; an image is as readable as any new file.
    const mode_t mask = umask(0);
    umask(mask);
    const bool ok = written && closed && chmod(temp.c_str(), 0666 & ~mask) == 0 &&
                    std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        std::remove(temp.c_str());
    return ok;
}
