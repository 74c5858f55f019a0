// SPDX-License-Identifier: Apache-2.0
#include "options.h"

#include "data_unit.h"
#include "gis_layers.h"
#include <cmath>

#include "fit_option_values.h"
#include "option_reader.h"
#include "smooth_fit.h"
#include "standard_options.h"
#include "types.h"

namespace {

enum option_code { opt_form = 1000, opt_lateral, opt_neighbour, opt_equivalence, opt_layers,
                   opt_layers_each, opt_no_equivalence, opt_max_iterations, opt_threads, opt_quiet,
                   opt_input_type, opt_gis, opt_gis_append, opt_error_floor, opt_no_weights,
                   opt_json, opt_plot_bounds,
                   opt_smooth, opt_smooth_layers, opt_smooth_depth, opt_ip, opt_posterior,
                   opt_posterior_samples, opt_seed };

const option_entry option_table[] = {
    {"form", option_takes::value, opt_form},
    {"lateral", option_takes::value, opt_lateral},
    {"start-from-neighbour", option_takes::nothing, opt_neighbour},
    {"equivalence", option_takes::value, opt_equivalence},
    {"layers", option_takes::value, opt_layers},
    {"layers-each", option_takes::nothing, opt_layers_each},
    {"no-equivalence", option_takes::nothing, opt_no_equivalence},
    {"max-iterations", option_takes::value, opt_max_iterations},
    {"threads", option_takes::value, opt_threads},
    {"quiet", option_takes::nothing, opt_quiet},
    {"input-type", option_takes::value, opt_input_type},
    {"gis", option_takes::value, opt_gis},
    {"gis-append", option_takes::nothing, opt_gis_append},
    {"error-floor", option_takes::value, opt_error_floor},
    {"no-weights", option_takes::nothing, opt_no_weights},
    {"json", option_takes::value, opt_json},
    {"plot-bounds", option_takes::nothing, opt_plot_bounds},
    {"smooth", option_takes::nothing, opt_smooth},
    {"smooth-layers", option_takes::value, opt_smooth_layers},
    {"smooth-depth", option_takes::value, opt_smooth_depth},
    {"ip", option_takes::nothing, opt_ip},
    {"posterior", option_takes::nothing, opt_posterior},
    {"posterior-samples", option_takes::value, opt_posterior_samples},
    {"seed", option_takes::value, opt_seed},
};

// Takes one option's word into o; "" or why it cannot be.
std::string take_option(const option_word& w, profile_options& o)
{
    double v = 0;
    switch (w.code) {
    case opt_form:
        if (w.value.empty()) return w.name + " needs a file name";
        o.form = w.value;
        break;
    case opt_lateral:
        if (!parse_number(w.value, v) || v < 0 || v > 10)
            return option_needs(w, "a relative standard deviation from 0 to 10 (such as 0.3)");
        o.lateral = v;
        break;
    case opt_neighbour: o.start_from_neighbour = true; break;
    case opt_equivalence:
        if (!parse_number(w.value, v) || v <= 0) return option_needs(w, "a percentage above 0");
        o.equivalence = v;
        break;
    case opt_no_equivalence: o.no_equivalence = true; break;
    case opt_layers_each: o.layers_each = true; break;
    case opt_layers:
        if (!parse_whole_range(w.value, min_layers, max_layers, o.layers_low, o.layers_high))
            return option_needs(w, "a layer count or a range of them within " + std::to_string(min_layers) +
                                       "-" + std::to_string(max_layers));
        break;
    case opt_max_iterations:
        if (!parse_whole(w.value, 1, 100000, o.max_iterations))
            return option_needs(w, "a whole number from 1 to 100000");
        break;
    case opt_threads:
        if (!parse_whole(w.value, 1, 1024, o.threads)) return option_needs(w, "a whole number from 1 to 1024");
        break;
    case opt_quiet: o.quiet = true; break;
    case opt_smooth: o.smooth = true; break;
    case opt_ip: o.ip = true; break;
    case opt_smooth_layers: return read_smooth_layers(w, o.smooth_layers);
    case opt_smooth_depth: return read_smooth_depth(w, o.smooth_depth);
    case opt_gis:
        if (is_standard_stream(w.value)) return standard_stream_refused("--gis");
        if (const std::string why = gis_name_problem(w.value); !why.empty()) return "--gis " + w.value + ": " + why;
        o.gis = w.value;
        break;
    case opt_gis_append: o.gis_append = true; break;
    case opt_error_floor: return read_error_floor(w, o.error_floor);
    case opt_no_weights: o.no_weights = true; break;
    case opt_plot_bounds: o.plot_bounds = true; break;
    case opt_json:
        if (is_standard_stream(w.value)) return standard_stream_refused("the --json document");
        o.json = w.value;
        break;
    case opt_input_type: return read_input_type(w, o.input_type);
    case opt_posterior: o.posterior = true; break;
    case opt_posterior_samples: return read_posterior_samples(w, o.posterior_samples);
    case opt_seed: return read_seed(w, o.seed);
    }
    return "";
}

}  // namespace

profile_command parse_profile_options(const std::vector<std::string>& args, profile_options& o,
                                      std::string& problem)
{
    const option_line line = read_option_line(args, option_table);
    switch (line.request) {
    case standard_request::help: return profile_command::help;
    case standard_request::version: return profile_command::version;
    case standard_request::none: break;
    }
    problem = take_options(line, [&o](const option_word& w) { return take_option(w, o); });
    if (!problem.empty()) return profile_command::bad;
    const std::vector<std::string>& names = line.operands;
    if (o.layers_low < o.layers_high && (o.start_from_neighbour)) {
        problem = "--layers with a range chooses each count from many starts; --start-from-neighbour needs one count";
        return profile_command::bad;
    }
    if (o.layers_each && !(o.layers_low < o.layers_high)) {
        problem = "--layers-each lets each station choose its count from a range; give --layers LOW-HIGH";
        return profile_command::bad;
    }
    if (o.posterior && (o.lateral > 0 || o.start_from_neighbour || o.layers_each)) {
        problem = "--posterior samples each station apart; --lateral, --start-from-neighbour and "
                  "--layers-each do not go with it";
        return profile_command::bad;
    }
    if (o.layers_each && o.lateral > 0) {
        problem = "--layers-each gives the stations counts of their own; --lateral ties stations of one count";
        return profile_command::bad;
    }
    if (o.smooth && (o.start_from_neighbour || o.layers_low > 0)) {
        problem = std::string("--smooth fits thin layers of fixed thickness; ") +
                  (o.start_from_neighbour ? "--start-from-neighbour" : "--layers") + " is of the layered fit";
        return profile_command::bad;
    }
    if (o.smooth && !o.gis.empty()) {
        problem = "--gis writes the stations' layer models; --smooth makes none";
        return profile_command::bad;
    }
    if (!o.smooth && (o.smooth_layers > 0 || o.smooth_depth > 0)) {
        problem = std::string(o.smooth_layers > 0 ? "--smooth-layers" : "--smooth-depth") + " goes with --smooth";
        return profile_command::bad;
    }
    if (o.gis_append && o.gis.empty()) {
        problem = "--gis-append adds to the file of --gis; give --gis FILE";
        return profile_command::bad;
    }
    if (names.size() != 2) {
        problem = names.size() < 2 ? "PROFILE and OUTDIR are needed"
                                   : "too many names: \"" + names[2] + "\"";
        return profile_command::bad;
    }
    o.profile = names[0];
    o.outdir = names[1];
    // A profile names files beside it and the output is a folder: neither
    // can be a stream.
    const struct {
        const std::string& name;
        const char* what;
    } files[] = {{o.profile, "the profile file"}, {o.outdir, "the output folder"}, {o.form, "--form"}};
    for (const auto& f : files)
        if (is_standard_stream(f.name)) {
            problem = standard_stream_refused(f.what);
            return profile_command::bad;
        }
    return profile_command::run;
}

void write_profile_usage(std::ostream& out)
{
    out << "Usage: rovaprofile PROFILE OUTDIR [--form FILE] [--lateral F] [--start-from-neighbour]\n"
           "                   [--layers N|LOW-HIGH [--layers-each]] [--equivalence P | --no-equivalence]\n"
           "                   [--max-iterations N] [--error-floor P | --no-weights] [--json FILE]\n"
           "                   [--plot-bounds]\n"
           "                   [--threads N] [--quiet] [--input-type ohm|ohm-m]\n"
           "                   [--gis FILE.gpkg|FILE.csv [--gis-append]]\n"
           "                   [--smooth [--smooth-layers N] [--smooth-depth D]] [--ip]\n"
           "                   [--posterior [--posterior-samples N] [--seed N]]\n";
}

void write_profile_help(std::ostream& out)
{
    write_profile_usage(out);
    out << "\n"
           "Fits the layer model of every sounding of a profile (a table of stations,\n"
           "positions and sounding files, see rova-files(5)) and writes into OUTDIR each\n"
           "station's report (STATION.crd, which rova and rovafit continue), the profile\n"
           "table profile.tsv (one row per layer of each station, for rovaplot --section)\n"
           "and, on standard output, a line per station as it is done. A station that\n"
           "cannot be fitted is named with the reason and the others go on; the status\n"
           "is 0 only when every station was fitted and written.\n"
           "\n"
           "  --form FILE             the form file of rows that name none of their own\n"
           "  --lateral F             fit all stations together, the logs of neighbouring\n"
           "                          resistivities and depths tied with a relative standard\n"
           "                          deviation F (such as 0.3), looser with distance;\n"
           "                          0 (the default) fits the stations apart\n"
           "  --start-from-neighbour  each station starts from the fitted model of the one\n"
           "                          before it (the stations are then fitted in turn)\n"
           "  --layers N              every station with N layers (default: the form file's)\n"
           "  --layers LOW-HIGH       one layer count for the whole profile: each station\n"
           "                          fitted with every count of the range, the count whose\n"
           "                          information criterion summed over the stations is least\n"
           "  --layers-each           with --layers LOW-HIGH, each station the count of its own\n"
           "                          least information criterion\n"
           "  --equivalence P         ranges of each layer within P percent of the best RMS\n"
           "                          (default 5)\n"
           "  --no-equivalence        no ranges (faster)\n"
           "  --max-iterations N      iterations of each fit (default 100)\n"
           "  --error-floor P         the least relative error of a reading, percent, when\n"
           "                          the readings' errors weight the fits (default 3;\n"
           "                          0: the errors as they are)\n"
           "  --no-weights            every reading alike, whatever its error\n"
           "  --json FILE             the profile in one JSON document: each station's RMS,\n"
           "                          weighted misfit, layer count, model and ranges (with\n"
           "                          --ip its chargeability fit, as rovafit --json has it)\n"
           "  --plot-bounds           the form files' ranges as the bounds of the fits; by\n"
           "                          default the physical bounds of rovafit\n"
           "  --threads N             threads in all (default: the machine's, at most 8)\n"
           "  --quiet                 no line per station\n"
           "  --gis FILE              the fitted stations as GIS layers at their x and y (the\n"
           "                          profile's x, y and crs columns): FILE.gpkg a GeoPackage\n"
           "                          with the layers stations (models, misfits) and\n"
           "                          interfaces (depth and elevation of each), FILE.csv\n"
           "                          the same as CSV with WKT points (and FILE_interfaces.csv)\n"
           "  --gis-append            add to the layers of FILE (several profiles in one\n"
           "                          file) instead of replacing it\n"
           "  --input-type UNIT       read every station's values as ohm (resistances) or\n"
           "                          ohm-m (apparent resistivities), whatever the forms say;\n"
           "                          by default a data file that records the other unit\n"
           "                          than its form's input type refuses the whole run\n"
           "  --smooth                a smooth model at every station instead: thin layers\n"
           "                          of fixed, log-spaced thickness, the smoothest that fits\n"
           "                          the readings to their errors (as rovafit --smooth), and\n"
           "                          its depth of investigation; with --lateral F all on the\n"
           "                          profile's thin layers, the log resistivities of\n"
           "                          neighbours tied at the same depths, one weight for the\n"
           "                          profile; writes STATION.smooth.txt and smooth.tsv (for\n"
           "                          rovaplot --section) instead of the reports\n"
           "  --smooth-layers N       thin layers, 5-60 (default 8 a decade of depth)\n"
           "  --smooth-depth D        the deepest interface in m (default 3 times the\n"
           "                          longest spacing)\n"
           "  --ip                    each station's layer chargeabilities fitted as well, to\n"
           "                          its readings' apparent chargeabilities, after its\n"
           "                          resistivity fit and apart from the other stations (as\n"
           "                          rovafit --ip), with their ranges; in the reports and in\n"
           "                          the profile table's chargeability columns\n"
           "  --posterior             sample each station's posterior of layered earths apart\n"
           "                          (as rovafit --posterior, --layers LOW-HIGH the counts,\n"
           "                          by default 2-10): its report is the earth of highest\n"
           "                          posterior at the most probable count, and\n"
           "                          STATION.posterior.tsv beside it its posterior table\n"
           "                          (for rovaplot --section --median)\n"
           "  --posterior-samples N   earths visited a station (default 1000000)\n"
           "  --seed N                the random seed (default 1)\n"
           "  --help                  show this help and exit\n"
           "  --version               show the version and exit\n"
           "  --                      end of the options\n"
           "\n"
           "More in the manual pages: man rovaprofile, man rova-files\n";
}
