// SPDX-License-Identifier: Apache-2.0
// The picture file: PNG, SVG or PDF by the name's extension, drawn by one
// routine on the matching cairo surface and saved as the files library saves
// a report (a temporary file in the same folder renamed over the target), so
// nothing half-written is ever left; into a pipe or a character device it is
// written straight.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include <cairo.h>

enum class picture_format { none, png, svg, pdf };

// By the extension, case ignored: .png, .svg, .pdf; none for any other.
picture_format picture_format_of(const std::string& name);

// Whether the picture can be saved as name, tried without touching it.
bool picture_can_be_created(const std::string& name, std::string& problem);

// Draws and encodes the picture into bytes. False with a message naming the
// picture `name` in problem when cairo fails.
bool draw_picture(const std::string& name, picture_format format, int width, int height,
                  const std::function<void(cairo_t*)>& draw, std::string& bytes,
                  std::string& problem);

// Draws with draw(cr, width, height) on a surface of width x height (pixels
// for PNG, points for SVG and PDF) and saves it as name. False with a
// message in problem when the file cannot be made; no file is left then.
bool save_picture(const std::string& name, picture_format format, int width, int height,
                  const std::function<void(cairo_t*)>& draw, std::string& problem);

// The picture saved as name, or with to_output written on out (standard
// output) in one piece. False with the reason in problem.
bool write_picture(const std::string& name, bool to_output, std::ostream& out, picture_format format,
                   int width, int height, const std::function<void(cairo_t*)>& draw,
                   std::string& problem);
