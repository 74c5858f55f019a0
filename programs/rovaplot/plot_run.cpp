// SPDX-License-Identifier: Apache-2.0
#include "plot_run.h"

#include <cmath>
#include <string>
#include <vector>

#include "figure_data.h"
#include "figure_draw.h"
#include "figure_layout.h"
#include "ip_panel.h"
#include "failure_message.h"
#include "file_error.h"
#include "file_tags.h"
#include "picture_file.h"
#include "plot_options.h"
#include "posterior_view.h"
#include "ranges_table.h"
#include "same_file.h"
#include "section_run.h"
#include "sounding_caption.h"
#include "report_read.h"
#include "standard_options.h"

namespace {

// What rova says of a report whose array type is not 1 to 4.
constexpr const char* text_type_error = "There is Error in Input Type or Array Type";

// Carries a finished message out of a failed step. The try block in rovaplot_run catches it, puts
// the program's name before it and returns 1, so the message itself must not hold that name.
struct stop {
    std::string message;
};

// Checks the tag on the first line before anything else is parsed, so that a file of another kind
// is refused by name. The tag line is consumed here; report_read_alone carries on from the line
// after it in the same text_file.
report_contents read_report(const std::string& name)
{
    text_file f = open_text_file(name);
    text_line tag = require_line(f, "the file tag");
    if (!has_tag(tag.text, report_tag))
        throw stop{name + ": not an interpretation report (line 1 should hold the tag " +
                   report_tag + " in columns 7-14)"};
    report_contents report;
    if (!report_read_alone(f, report)) throw stop{text_type_error};
    return report;
}

// The posterior of the earths over the figure's axes.
void add_posterior(figure_data& f, const std::vector<layer_model>& earths)
{
    std::vector<double> plotted(static_cast<std::size_t>(f.snd.n) + 1, 0.0);
    for (int i = 1; i <= f.snd.n; ++i)
        plotted[static_cast<std::size_t>(i)] = plotted_x(f, f.snd.m[static_cast<std::size_t>(i)]);
    f.posterior = make_posterior_view(earths, std::log10(f.x.min), std::log10(f.x.max),
                                      std::log10(f.y.min), std::log10(f.y.max), f.array_type, f.snd,
                                      plotted);
    f.has_posterior = true;
}

}  // namespace

int rovaplot_run(int argc, char** argv, std::ostream& out, std::ostream& err)
{
    // 1 the command line; -h, --help, -V and --version before anything else,
    // the first of them answered
    switch (find_standard_request(std::vector<std::string>(argv + 1, argv + argc))) {
    case standard_request::help:
        out << plot_usage() << '\n' << plot_help();
        return 0;
    case standard_request::version:
        write_version("rovaplot", out);
        return 0;
    case standard_request::none:
        break;
    }
    options_result line = read_plot_options(argc, argv);
    const plot_options& o = line.options;
    if (!line.error.empty()) {
        err << "rovaplot: " << line.error << '\n'
            << plot_usage();
        write_try_help("rovaplot", err);
        return 1;
    }
    if (o.section) return section_run(o, out, err);
    try {
        // 2 the picture's format; "-" is SVG on standard output
        if (is_standard_stream(o.report)) throw stop{standard_stream_refused("the report")};
        if (is_standard_stream(o.ranges_file))
            throw stop{standard_stream_refused("the ranges table")};
        const bool to_output = is_standard_stream(o.output);
        picture_format format = to_output ? picture_format::svg : picture_format_of(o.output);
        if (format == picture_format::none)
            throw stop{"the picture " + o.output +
                       " has an unknown extension; the supported ones are .png, .svg and .pdf"};
        // The picture must not replace what it is drawn from (by name or link).
        if (!to_output && same_place(o.output, o.report))
            throw stop{"the picture " + o.output + " is the report " + o.report +
                       "; writing it would replace the report"};
        if (!to_output && !o.ranges_file.empty() && same_place(o.output, o.ranges_file))
            throw stop{"the picture " + o.output + " is the ranges table " + o.ranges_file +
                       "; writing it would replace the table"};
        if (!to_output && !o.smooth_file.empty() && same_place(o.output, o.smooth_file))
            throw stop{"the picture " + o.output + " is the smooth table " + o.smooth_file +
                       "; writing it would replace the table"};
        if (is_standard_stream(o.smooth_file)) throw stop{standard_stream_refused("the smooth table")};
        if (!to_output && !o.sounding_file.empty() && same_place(o.output, o.sounding_file))
            throw stop{"the picture " + o.output + " is the sounding " + o.sounding_file +
                       "; writing it would replace the sounding"};
        if (is_standard_stream(o.posterior_file)) throw stop{standard_stream_refused("the samples")};
        if (!to_output && !o.posterior_file.empty() && same_place(o.output, o.posterior_file))
            throw stop{"the picture " + o.output + " is the samples " + o.posterior_file +
                       "; writing it would replace them"};
        if (is_standard_stream(o.sounding_file))
            throw stop{standard_stream_refused("the sounding data file")};
        picture_size size;
        std::string problem = resolve_picture_size(o, format == picture_format::png, size);
        if (!problem.empty()) throw stop{problem};
        if (!to_output && !picture_can_be_created(o.output, problem)) throw stop{problem};

        // 3 the report and the equivalence ranges
        report_contents report = read_report(o.report);
        model_ranges ranges;
        if (!o.ranges_file.empty()) {
            ranges = read_ranges_table(o.ranges_file, report.model.nl);
            // Ranges of another fit would be drawn around values this model does not have.
            if (const std::string other = ranges_model_problem(ranges, report.model); !other.empty())
                throw stop{"the ranges table " + o.ranges_file + " is not of the fit of the report " +
                           o.report + ": " + other + "; give the table written with this report"};
        }

        smooth_table smooth;
        if (!o.smooth_file.empty())
            if (const std::string bad = read_smooth_table(o.smooth_file, smooth); !bad.empty())
                throw stop{bad};

        sounding_caption caption;
        if (!o.sounding_file.empty()) caption = read_sounding_caption(o.sounding_file);

        // 4 the figure, drawn and saved
        figure_data f = make_figure_data(report, o, o.ranges_file.empty() ? nullptr : &ranges,
                                         o.sounding_file.empty() ? nullptr : &caption,
                                         o.smooth_file.empty() ? nullptr : &smooth);
        if (!o.posterior_file.empty()) add_posterior(f, read_posterior_samples(o.posterior_file));
        // Without --font-size, a figure smaller than the default size takes a
        // smaller body (down to 7 pt), which leaves its plot more room.
        const double points_w = size.width / size.units_per_point, points_h = size.height / size.units_per_point;
        const double body = o.font_size_given ? o.font_size : body_size_for(points_w, points_h, o.font_size);
        // With chargeabilities the panel of them takes the bottom of the picture.
        const bool ip = report_has_ip(report);
        const int figure_height = ip ? static_cast<int>(std::lround(size.height * (1.0 - ip_panel_share))) : size.height;
        const ip_panel_data ip_data = ip ? make_ip_panel_data(report) : ip_panel_data{};
        figure_layout layout = layout_figure(f, size.width, figure_height, size.units_per_point, body);
        if (layout.title_cut)
            err << "rovaplot: warning: the title is too long for the picture and is cut to \""
                << layout.title_text << "\"\n";
        for (const std::string& part : layout.left_out)
            err << "rovaplot: warning: " << part << " does not fit beside a plot of a fair share of a picture"
                   " of this size and is left out; a larger --size or a smaller --font-size gives room\n";
        if (!layout.fits)
            err << "rovaplot: warning: the figure's text at " << body
                << " pt does not fit a picture of this size; a larger --size or a smaller"
                   " --font-size gives room\n";
        auto draw = [&](cairo_t* cr) {
            draw_figure(cr, f, layout);
            if (ip) draw_ip_panel(cr, layout, ip_data, figure_height, size.height);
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
