// SPDX-License-Identifier: Apache-2.0
#include "picture_file.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <algorithm>
#include <filesystem>

#include "file_save.h"

namespace {

// Turns a drawing routine into an encoded picture in memory, then delivers the bytes to a file or
// a stream. render chooses the surface for the format and gathers the output through append_bytes,
// and draw_picture turns a cairo failure into a message. Saving and writing start after drawing
// has succeeded, so a failed drawing delivers no bytes.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// A cairo context keeps its first error and ignores later drawing, so one look at the status after
// draw covers all its calls. It has to be read before the context is destroyed.
cairo_status_t draw_on(cairo_surface_t* surface, const std::function<void(cairo_t*)>& draw)
{
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    return status;
}

// Draws and encodes the picture into out; returns cairo's first failure.
cairo_status_t render(picture_format format, int width, int height,
                      const std::function<void(cairo_t*)>& draw, std::string& out)
{
    cairo_surface_t* surface = nullptr;
    // The last branch also takes picture_format::none, so a caller that refuses unknown extensions
    // has to do it beforehand.
    if (format == picture_format::png)
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    else if (format == picture_format::svg)
        surface = cairo_svg_surface_create_for_stream(append_bytes, &out, width, height);
    else
        surface = cairo_pdf_surface_create_for_stream(append_bytes, &out, width, height);
    cairo_status_t status = cairo_surface_status(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = draw_on(surface, draw);
    if (status == CAIRO_STATUS_SUCCESS && format == picture_format::png)
        status = cairo_surface_write_to_png_stream(surface, append_bytes, &out);
    // Finishing sends the remaining SVG or PDF bytes through append_bytes, so the picture is
    // complete after this call and the status is read once more.
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    return status;
}

}  // namespace

picture_format picture_format_of(const std::string& name)
{
    // Just the last extension counts: "a.svg.PNG" is a PNG, while a file named ".png" has no
    // extension and gives none.
    std::string ext = std::filesystem::path(name).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".png") return picture_format::png;
    if (ext == ".svg") return picture_format::svg;
    if (ext == ".pdf") return picture_format::pdf;
    return picture_format::none;
}

bool picture_can_be_created(const std::string& name, std::string& problem)
{
    return output_can_be_created(name, "the picture", problem);
}

bool draw_picture(const std::string& name, picture_format format, int width, int height,
                  const std::function<void(cairo_t*)>& draw, std::string& bytes,
                  std::string& problem)
{
    // append_bytes adds to the end, so old contents would stand before the picture.
    bytes.clear();
    cairo_status_t status = render(format, width, height, draw, bytes);
    if (status != CAIRO_STATUS_SUCCESS) {
        problem = "the picture " + name + " cannot be drawn: " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

bool save_picture(const std::string& name, picture_format format, int width, int height,
                  const std::function<void(cairo_t*)>& draw, std::string& problem)
{
    std::string bytes;
    return draw_picture(name, format, width, height, draw, bytes, problem) &&
           output_save(bytes, name, "the picture", problem);
}

bool write_picture(const std::string& name, bool to_output, std::ostream& out, picture_format format,
                   int width, int height, const std::function<void(cairo_t*)>& draw,
                   std::string& problem)
{
    if (!to_output) return save_picture(name, format, width, height, draw, problem);
    std::string bytes;
    // This text takes the place of the name in the message: "the picture on standard output cannot
    // be drawn".
    if (!draw_picture("on standard output", format, width, height, draw, bytes, problem)) return false;
    // The flush belongs to the test, since a failed write may not show until the buffer is
    // emptied.
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())).flush()) {
        problem = "the picture could not be written on standard output";
        return false;
    }
    return true;
}
