/*
 * Saves a drawing as PNG, SVG or PDF without leaving a half-written picture under the final name.
 * save_picture checks the target, opens a temporary file beside it, has render draw and send the
 * bytes through write_bytes, then renames the result into place. The sink carries the descriptor
 * into cairo's callbacks and brings the system error back out. A failure after the temporary file
 * is made removes it and puts the reason in problem.
 */
#include "picture_file.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// The file the surfaces write to; a failed write is remembered, since
// cairo's stream callbacks can only say "error".
struct sink {
    int fd = -1;
    int error = 0;
};

cairo_status_t write_bytes(void* closure, const unsigned char* data, unsigned int length)
{
    sink& s = *static_cast<sink*>(closure);
    while (length > 0) {
        // write may take fewer bytes than asked: with 100 given and 60 taken, the loop goes round
        // again for the other 40.
        ssize_t n = ::write(s.fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A return of 0 sets no errno, so a full device is reported instead.
            s.error = n < 0 ? errno : ENOSPC;
            return CAIRO_STATUS_WRITE_ERROR;
        }
        data += n;
        length -= static_cast<unsigned int>(n);
    }
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t draw_on(cairo_surface_t* surface, const std::function<void(cairo_t*)>& draw)
{
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    // The status belongs to the context, so it is read before the context is destroyed.
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    return status;
}

// Draws and writes; returns cairo's first failure.
cairo_status_t render(picture_format format, int width, int height,
                      const std::function<void(cairo_t*)>& draw, sink& out)
{
    cairo_surface_t* surface = nullptr;
    // A PNG is drawn in memory and written afterwards; SVG and PDF surfaces send their output
    // through write_bytes themselves.
    if (format == picture_format::png)
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    else if (format == picture_format::svg)
        surface = cairo_svg_surface_create_for_stream(write_bytes, &out, width, height);
    else
        surface = cairo_pdf_surface_create_for_stream(write_bytes, &out, width, height);
    cairo_status_t status = cairo_surface_status(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = draw_on(surface, draw);
    if (status == CAIRO_STATUS_SUCCESS && format == picture_format::png)
        status = cairo_surface_write_to_png_stream(surface, write_bytes, &out);
    // Finishing can still write the rest of an SVG or PDF, so the descriptor must be open here and
    // the status is read again afterwards.
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    return status;
}

std::string folder_of(const std::string& name)
{
    std::string folder = std::filesystem::path(name).parent_path().string();
    // "a.png" has no parent path and gives ".", while "out/a.png" gives "out".
    return folder.empty() ? "." : folder;
}

}  // namespace

picture_format picture_format_of(const std::string& name)
{
    std::string ext = std::filesystem::path(name).extension().string();
    // The unsigned char parameter keeps tolower defined for bytes above 127; ".PNG" becomes
    // ".png".
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".png") return picture_format::png;
    if (ext == ".svg") return picture_format::svg;
    if (ext == ".pdf") return picture_format::pdf;
    return picture_format::none;
}

bool save_picture(const std::string& name, picture_format format, int width, int height,
                  const std::function<void(cairo_t*)>& draw, std::string& problem)
{
    std::error_code ec;
    if (std::filesystem::is_directory(name, ec)) {
        problem = "the picture " + name + " is a folder, not a file";
        return false;
    }
    std::string folder = folder_of(name);
    if (!std::filesystem::is_directory(folder, ec)) {
        problem = "the picture " + name + " cannot be created: there is no folder " + folder;
        return false;
    }
    // The temporary name shares the target's folder, so the rename stays on one file system and
    // replaces an old picture in one step.
    std::string temp = name + ".XXXXXX";
    sink out;
    out.fd = mkstemp(temp.data());
    if (out.fd < 0) {
        problem = "the picture " + name + " cannot be created in the folder " + folder + ": " +
                  std::strerror(errno);
        return false;
    }
    cairo_status_t status = render(format, width, height, draw, out);
    // mkstemp makes the file 0600; a picture is as readable as any new file.
    mode_t mask = umask(0);
    // umask can be read only by setting it, so the old mask is put straight back; a mask of 022
    // gives mode 0644.
    umask(mask);
    bool ok = status == CAIRO_STATUS_SUCCESS && fchmod(out.fd, 0666 & ~mask) == 0;
    // The file is closed even after a failure, but a close error counts only when nothing failed
    // earlier.
    if (::close(out.fd) != 0 && ok) {
        ok = false;
        out.error = errno;
    }
    if (ok && std::rename(temp.c_str(), name.c_str()) != 0) {
        problem = "the picture " + name + " cannot be written: " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    if (!ok) {
        problem = "the picture " + name + " cannot be written: " +
                  (out.error ? std::strerror(out.error) : cairo_status_to_string(status));
        std::remove(temp.c_str());
        return false;
    }
    return true;
}
