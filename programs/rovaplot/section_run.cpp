// SPDX-License-Identifier: Apache-2.0
#include "section_run.h"

#include <filesystem>

#include "chargeability_section.h"
#include "failure_message.h"
#include "figure_draw.h"
#include "file_error.h"
#include "picture_file.h"
#include "same_file.h"
#include "section_data.h"
#include "section_draw.h"
#include "smooth_section.h"
#include "smooth_section_table.h"
#include "standard_options.h"

namespace {

// Carries a finished refusal message from any check in section_run to its handler, which prints it
// after "rovaplot: " and returns 1.
struct stop {
    std::string message;
};

}  // namespace

std::string profile_title(const std::string& table)
{
    const std::filesystem::path p(table);
    const std::string stem = p.stem().string();
    // rovaprofile names its table profile.tsv in the profile's own folder.
    if (stem == "profile" && p.has_parent_path() && !p.parent_path().filename().empty() &&
        p.parent_path().filename() != "." && p.parent_path().filename() != "..")
        return p.parent_path().filename().string();
    return stem.empty() ? p.filename().string() : stem;
}

int section_run(const plot_options& o, std::ostream& out, std::ostream& err)
{
    try {
        // "-" is SVG on standard output, as for the figure of a report.
        if (is_standard_stream(o.report)) throw stop{standard_stream_refused("the profile table")};
        const bool to_output = is_standard_stream(o.output);
        const picture_format format = to_output ? picture_format::svg : picture_format_of(o.output);
        if (format == picture_format::none)
            throw stop{"the picture " + o.output +
                       " has an unknown extension; the supported ones are .png, .svg and .pdf"};
        if (!to_output && same_place(o.output, o.report))
            throw stop{"the picture " + o.output + " is the profile table " + o.report +
                       "; writing it would replace the table"};
        picture_size size;
        std::string problem = resolve_picture_size(o, format == picture_format::png, size);
        if (!problem.empty()) throw stop{problem};
        if (!to_output && !picture_can_be_created(o.output, problem)) throw stop{problem};

        section_scale scale;
        scale.colour_given = o.colour_range.given;
        scale.colour_min = o.colour_range.min;
        scale.colour_max = o.colour_range.max;
        scale.depth_max = o.depth_max;
        scale.depth = o.depth_scale == plot_options::depth_scale::log      ? section_scale::depth::log
                      : o.depth_scale == plot_options::depth_scale::linear ? section_scale::depth::linear
                                                                           : section_scale::depth::automatic;
        if (is_smooth_section_table(o.report)) {
            if (o.section_of != plot_options::section_of::resistivity)
                throw stop{"--section-of chargeability and both need a profile table of rovaprofile --ip; "
                           "a smooth section table holds resistivities alone"};
            if (o.misfit) throw stop{"--misfit needs the readings, which a smooth section table does not hold"};
            const smooth_section smooth = read_smooth_section_data(o.report, scale);
            const std::string title = o.has_title ? o.title : std::filesystem::path(o.report).filename().string();
            const section_layout l =
                layout_section(smooth.data, size.width, size.height, size.units_per_point, o.font_size, title);
            auto draw = [&](cairo_t* cr) {
                draw_section(cr, smooth.data, l, [&](cairo_t* c) { draw_smooth_image(c, smooth, l); });
            };
            const bool saved = write_picture(o.output, to_output, out, format, size.width, size.height, draw, problem);
            release_font_caches();
            if (!saved) throw stop{problem};
            return 0;
        }
        const section_data d = read_section_data(o.report, scale, o.median);
        for (const section_station& s : d.stations)
            if (!to_output && same_place(o.output, (std::filesystem::path(o.report).parent_path() / s.table.report).string()))
                throw stop{"the picture " + o.output + " is the report of station " + s.table.name +
                           "; writing it would replace the report"};
        const std::string title = o.has_title ? o.title : profile_title(o.report);
        const bool resistivity = o.section_of != plot_options::section_of::chargeability;
        const bool chargeability = o.section_of != plot_options::section_of::resistivity;
        chargeability_scale ip;
        if (chargeability) {
            if (!has_chargeabilities(d))
                throw stop{"the profile table " + o.report +
                           " has no chargeabilities; rovaprofile --ip fits them at every station"};
            ip = make_chargeability_scale(d, o.report, o.ip_range.given, o.ip_range.min, o.ip_range.max);
        }
        // Both: the resistivity section in the top half, the chargeability
        // section under it.
        const double part = resistivity && chargeability ? 0.5 * size.height : size.height;
        const section_layout rl = layout_section(d, size.width, part, size.units_per_point, o.font_size,
                                                 title, o.misfit, o.values);
        const section_layout cl = layout_section(
            d, size.width, part, size.units_per_point, o.font_size,
            o.has_title && !resistivity ? title : title + ": chargeability");
        auto draw = [&](cairo_t* cr) {
            if (resistivity) draw_section(cr, d, rl);
            if (!chargeability) return;
            cairo_save(cr);
            cairo_translate(cr, 0, resistivity ? part : 0);
            cairo_rectangle(cr, 0, 0, size.width, part);
            cairo_clip(cr);
            draw_chargeability_section(cr, d, cl, ip);
            cairo_restore(cr);
        };
        const bool saved =
            write_picture(o.output, to_output, out, format, size.width, size.height, draw, problem);
        release_font_caches();
        if (!saved) throw stop{problem};
    } catch (const file_error& e) {
        err << "rovaplot: " << e.what() << '\n';
        return 1;
    } catch (const stop& s) {
        err << "rovaplot: " << s.message << '\n';
        return 1;
    } catch (...) {
        err << "rovaplot: " << failure_message(std::current_exception()) << '\n';
        return 1;
    }
    return 0;
}
