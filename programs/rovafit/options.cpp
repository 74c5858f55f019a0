// SPDX-License-Identifier: Apache-2.0
#include "options.h"

#include "data_unit.h"
#include <cmath>

#include "fit_parameters.h"
#include "smooth_fit.h"
#include "fit_option_values.h"
#include "option_reader.h"
#include "standard_options.h"
#include "types.h"

#include <cstddef>

namespace {

enum option_code { opt_fix = 1000, opt_equivalence, opt_no_equivalence, opt_max_iterations,
                   opt_quiet, opt_table, opt_start, opt_layers, opt_mask,
                   opt_bounds, opt_plot_bounds, opt_segments, opt_reference, opt_single_start,
                   opt_shifted_report, opt_smooth, opt_smooth_layers, opt_smooth_depth,
                   opt_smooth_table, opt_start_smooth, opt_input_type, opt_error_floor,
                   opt_no_weights, opt_residuals, opt_json, opt_original_report, opt_ip, opt_verbose,
                   opt_posterior, opt_posterior_samples, opt_chains, opt_seed, opt_min_thickness,
                   opt_sample_noise, opt_posterior_table, opt_samples, opt_samples_kept };

const option_entry option_table[] = {
    {"fix", option_takes::value, opt_fix},
    {"equivalence", option_takes::value, opt_equivalence},
    {"no-equivalence", option_takes::nothing, opt_no_equivalence},
    {"max-iterations", option_takes::value, opt_max_iterations},
    {"quiet", option_takes::nothing, opt_quiet},
    {"table", option_takes::value, opt_table},
    {"start", option_takes::value, opt_start},
    {"layers", option_takes::value, opt_layers},
    {"mask", option_takes::value, opt_mask},
    {"bounds", option_takes::value, opt_bounds},
    {"plot-bounds", option_takes::nothing, opt_plot_bounds},
    {"segments", option_takes::value, opt_segments},
    {"reference", option_takes::value, opt_reference},
    {"single-start", option_takes::nothing, opt_single_start},
    {"shifted-report", option_takes::nothing, opt_shifted_report},
    {"smooth", option_takes::nothing, opt_smooth},
    {"smooth-layers", option_takes::value, opt_smooth_layers},
    {"smooth-depth", option_takes::value, opt_smooth_depth},
    {"smooth-table", option_takes::value, opt_smooth_table},
    {"start-smooth", option_takes::nothing, opt_start_smooth},
    {"input-type", option_takes::value, opt_input_type},
    {"error-floor", option_takes::value, opt_error_floor},
    {"no-weights", option_takes::nothing, opt_no_weights},
    {"residuals", option_takes::value, opt_residuals},
    {"json", option_takes::value, opt_json},
    {"original-report", option_takes::nothing, opt_original_report},
    {"ip", option_takes::value, opt_ip},
    {"verbose", option_takes::nothing, opt_verbose},
    {"posterior", option_takes::nothing, opt_posterior},
    {"posterior-samples", option_takes::value, opt_posterior_samples},
    {"chains", option_takes::value, opt_chains},
    {"seed", option_takes::value, opt_seed},
    {"min-thickness", option_takes::value, opt_min_thickness},
    {"sample-noise", option_takes::nothing, opt_sample_noise},
    {"posterior-table", option_takes::value, opt_posterior_table},
    {"samples", option_takes::value, opt_samples},
    {"samples-kept", option_takes::value, opt_samples_kept},
};

// --ip takes its mode when one follows ("--ip joint", "--ip after") and is
// "--ip after" alone: the line is read as if the mode were always written.
std::vector<std::string> with_ip_mode(const std::vector<std::string>& args)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") {
            out.insert(out.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        if (args[i] != "--ip") {
            out.push_back(args[i]);
            continue;
        }
        const bool mode = i + 1 < args.size() && (args[i + 1] == "joint" || args[i + 1] == "after");
        out.push_back("--ip=" + (mode ? args[++i] : std::string("after")));
    }
    return out;
}

// Takes one option's word into o; "" or why it cannot be.
std::string take_option(const option_word& w, fit_options& o)
{
    double v = 0;
    switch (w.code) {
    case opt_fix: o.fix = w.value; break;
    case opt_equivalence:
        if (!parse_number(w.value, v) || v <= 0) return option_needs(w, "a percentage above 0");
        o.equivalence = v;
        break;
    case opt_no_equivalence: o.no_equivalence = true; break;
    case opt_max_iterations:
        if (!parse_whole(w.value, 1, 100000, o.max_iterations))
            return option_needs(w, "a whole number from 1 to 100000");
        break;
    case opt_quiet: o.quiet = true; break;
    case opt_verbose: o.verbose = true; break;
    case opt_table: o.table = w.value; break;
    case opt_residuals:
        if (is_standard_stream(w.value)) return standard_stream_refused("the --residuals table");
        o.residuals = w.value;
        break;
    case opt_json:
        if (is_standard_stream(w.value)) return standard_stream_refused("the --json document");
        o.json = w.value;
        break;
    case opt_start:
        if (is_standard_stream(w.value)) return standard_stream_refused("the --start report");
        o.start = w.value;
        break;
    case opt_layers:
        if (!parse_whole_range(w.value, min_layers, max_layers, o.layers_low, o.layers_high))
            return option_needs(w, "a layer count or a range of them within " + std::to_string(min_layers) +
                                       "-" + std::to_string(max_layers) + " (such as 4 or 2-6)");
        break;
    case opt_mask: o.mask = w.value; break;
    case opt_bounds: o.bounds = w.value; break;
    case opt_plot_bounds: o.plot_bounds = true; break;
    case opt_segments:
        if (w.value != "shift") return option_needs(w, "shift");
        o.shift_segments = true;
        break;
    case opt_reference:
        if (!parse_number(w.value, v) || !(v > 0)) return option_needs(w, "the MN/2 of a segment, above 0");
        o.reference_mn2 = static_cast<float>(v);
        break;
    case opt_single_start: o.single_start = true; break;
    case opt_shifted_report: o.shifted_report = true; break;
    case opt_original_report: o.original_report = true; break;
    case opt_error_floor: return read_error_floor(w, o.error_floor);
    case opt_no_weights: o.no_weights = true; break;
    case opt_smooth: o.smooth = true; break;
    case opt_smooth_layers: return read_smooth_layers(w, o.smooth_layers);
    case opt_smooth_depth: return read_smooth_depth(w, o.smooth_depth);
    case opt_smooth_table: o.smooth_table = w.value; break;
    case opt_start_smooth: o.start_smooth = true; break;
    case opt_input_type: return read_input_type(w, o.input_type);
    case opt_ip:
        if (w.value != "after" && w.value != "joint") return option_needs(w, "after or joint");
        o.ip = w.value == "joint" ? 2 : 1;
        break;
    case opt_posterior: o.posterior = true; break;
    case opt_posterior_samples: return read_posterior_samples(w, o.posterior_samples);
    case opt_chains:
        if (!parse_whole(w.value, 1, 64, o.chains)) return option_needs(w, "a whole number from 1 to 64");
        break;
    case opt_seed: return read_seed(w, o.seed);
    case opt_min_thickness:
        if (!parse_number(w.value, v) || v < 0) return option_needs(w, "a thickness in metres, 0 or more");
        o.min_thickness = v;
        break;
    case opt_sample_noise: o.sample_noise = true; break;
    case opt_posterior_table: o.posterior_table = w.value; break;
    case opt_samples: o.samples = w.value; break;
    case opt_samples_kept:
        if (!parse_whole(w.value, 1, 1000000, o.kept)) return option_needs(w, "a whole number from 1 to 1000000");
        break;
    }
    return "";
}

}  // namespace

std::string mask_readings(const std::string& list, sounding& snd)
{
    for (const std::string& item : split_list(list, ',')) {
        int first = 0, last = 0;
        if (!parse_whole_range(item, 1, snd.n, first, last))
            return "--mask " + list + ": \"" + item + "\" is not a reading number or range of 1 to " +
                   std::to_string(snd.n);
        for (int i = first; i <= last; ++i) snd.m[static_cast<std::size_t>(i)].masked = true;
    }
    return "";
}

std::string narrow_bounds(const std::string& list, fit_bounds& b)
{
    for (const std::string& item : split_list(list, ',')) {
        const std::size_t eq = item.find('=');
        const std::string name = item.substr(0, eq);
        const std::vector<std::string> ends =
            eq == std::string::npos ? std::vector<std::string>{} : split_list(item.substr(eq + 1), ':');
        double* low = name == "rho" ? &b.rho_low : name == "depth" ? &b.depth_low : nullptr;
        double* high = name == "rho" ? &b.rho_high : name == "depth" ? &b.depth_high : nullptr;
        if (low == nullptr || ends.size() != 2)
            return "--bounds " + list + ": \"" + item + "\" should be rho=LOW:HIGH or depth=LOW:HIGH";
        double v[2] = {*low, *high};
        for (int k = 0; k < 2; ++k) {
            const std::string& text = ends[static_cast<std::size_t>(k)];
            if (text.empty()) continue;
            if (!parse_number(text, v[k]) || !(v[k] > 0))
                return "--bounds " + list + ": \"" + text + "\" is not a number above 0";
        }
        if (!(v[0] < v[1]))
            return "--bounds " + list + ": the " + name + " bounds " + ends[0] + ":" + ends[1] +
                   " leave nothing between them";
        *low = v[0];
        *high = v[1];
    }
    return "";
}

command parse_options(const std::vector<std::string>& args, fit_options& o, std::string& problem)
{
    const option_line line = read_option_line(with_ip_mode(args), option_table);
    switch (line.request) {
    case standard_request::help: return command::help;
    case standard_request::version: return command::version;
    case standard_request::none: break;
    }
    problem = take_options(line, [&o](const option_word& w) { return take_option(w, o); });
    if (!problem.empty()) return command::bad;
    const std::vector<std::string>& files = line.operands;
    if (files.size() != 3) {
        problem = "three files are needed (DATA REPORT FORM), " + std::to_string(files.size()) +
                  (files.size() == 1 ? " was given" : " were given");
        return command::bad;
    }
    for (const std::string& f : files)
        if (is_standard_stream(f)) {
            problem = standard_stream_refused("DATA, REPORT or FORM");
            return command::bad;
        }
    o.data = files[0];
    o.report = files[1];
    o.form = files[2];
    return command::run;
}

void write_usage(std::ostream& out)
{
    out << "Usage: rovafit DATA REPORT FORM [--fix LIST] [--equivalence P | --no-equivalence]\n"
           "               [--max-iterations N] [--quiet] [--verbose] [--table FILE]\n"
           "               [--residuals FILE] [--json FILE] [--start FILE]\n"
           "               [--layers N|A-B] [--mask LIST] [--bounds LIST | --plot-bounds]\n"
           "               [--segments shift [--reference MN2] [--original-report]]\n"
           "               [--single-start] [--smooth [--smooth-layers N] [--smooth-depth D]\n"
           "               [--smooth-table FILE] [--start-smooth]]\n"
           "               [--input-type ohm|ohm-m] [--error-floor P | --no-weights]\n"
           "               [--ip [joint]]\n"
           "       rovafit DATA REPORT FORM --posterior [--layers A-B] [--posterior-samples N]\n"
           "               [--chains N] [--seed N] [--min-thickness M] [--sample-noise]\n"
           "               [--posterior-table FILE] [--samples FILE [--samples-kept N]]\n";
}

void write_help(std::ostream& out)
{
    write_usage(out);
    out << "\n"
           "Fits the layer model of a resistivity sounding by least squares and writes\n"
           "the interpretation report as rova does, from the fitted model.\n"
           "\n"
           "  DATA    a sounding data file (the start is the initial model rova draws)\n"
           "          or an earlier report (its model is the start)\n"
           "  REPORT  the report to write\n"
           "  FORM    the form file (input and array type, RMS method, ranges, layers)\n"
           "\n"
           "  --fix LIST          hold parameters at their start values, e.g. r2,d3,t1:\n"
           "                      rK resistivity of layer K, dK depth of interface K,\n"
           "                      tK thickness of layer K\n"
           "  --equivalence P     ranges of the parameters over which some model fits\n"
           "                      within P % of the best RMS (default 5)\n"
           "  --no-equivalence    no ranges\n"
           "  --max-iterations N  iterations of the fit (default 100)\n"
           "  --quiet             no progress lines\n"
           "  --verbose           the time of each stage (files, fit, report, ranges)\n"
           "  --table FILE        the parameters, their ranges and bound marks, one\n"
           "                      tab-separated table (- for standard output; the console\n"
           "                      lines then go to standard error)\n"
           "  --residuals FILE    each reading's residual and flag, tab-separated\n"
           "  --json FILE         everything in one JSON document: the model, ranges and\n"
           "                      bound marks, S and T, the readings, the segment factors\n"
           "                      and the summary (see rova-files(5))\n"
           "  --start FILE        the start model from this report instead\n"
           "  --layers N|A-B      fit N layers, or each count A to B (within 2-10) with a\n"
           "                      table of their misfits and information criteria; the\n"
           "                      report is of the recommended count\n"
           "  --mask LIST         leave readings out of the fit, by number: 3,7-9\n"
           "  --bounds LIST       narrow the fit's bounds: rho=LOW:HIGH,depth=LOW:HIGH (by\n"
           "                      default 0.1x the least to 1000x the greatest observed value,\n"
           "                      depths from a twentieth of the least spacing to the greatest)\n"
           "  --plot-bounds       the form file's ranges as the bounds (what rova can draw)\n"
           "  --segments shift    fit a factor per Schlumberger MN/2 segment but the\n"
           "                      reference (the one of the most readings)\n"
           "  --reference MN2     the reference segment's MN/2\n"
           "  --original-report   the report holds the observations as read; by default a\n"
           "                      fit of segments writes them shifted, each row saying\n"
           "                      shifted=F (the reference segment's shifted=1), so the\n"
           "                      report's RMS is the fit's\n"           "  --single-start      fit from the start model alone (no global start)\n"
           "  --smooth            first a smooth model: thin layers of fixed, log-spaced\n"
           "                      thickness, the smoothest (first differences of log10\n"
           "                      resistivity) that fits the readings to their errors\n"
           "                      (chi-square per reading 1), and its depth of\n"
           "                      investigation; the layered fit follows as without it\n"
           "  --smooth-layers N   thin layers, 5-60 (default 8 a decade of depth)\n"
           "  --smooth-depth D    the deepest interface in m (default 3 times the longest\n"
           "                      spacing, below what the readings see)\n"
           "  --smooth-table FILE the smooth model, one row per thin layer\n"
           "  --start-smooth      the layered fit starts from the smooth model alone: the\n"
           "                      interfaces where it changes most (implies --smooth)\n"
           "  --input-type UNIT   read the data's values as ohm (resistances) or ohm-m\n"
           "                      (apparent resistivities), whatever the form file says; by\n"
           "                      default a data file that records the other unit than the\n"
           "                      form's input type is refused\n"
           "  --error-floor P     the least relative error of a reading, percent, when the\n"
           "                      readings' errors weight the fit (default 3; 0: the errors\n"
           "                      as they are)\n"
           "  --no-weights        every reading alike, whatever its error\n"
           "  --ip [joint]        fit the layers' chargeabilities to the readings'\n"
           "                      apparent chargeabilities (ma=), after the resistivity\n"
           "                      fit, or with joint together with it; --fix mK=V holds\n"
           "                      layer K's chargeability at V (mK: at its start value)\n"
           "\n"
           "  --posterior         sample the posterior of layered earths (the number of\n"
           "                      layers free within --layers A-B, by default 2-10) by\n"
           "                      reversible-jump chains with parallel tempering; the\n"
           "                      report is the earth of highest posterior at the most\n"
           "                      probable count\n"
           "  --posterior-samples N  earths visited over all chains, the first half of\n"
           "                      each chain left out as burn-in (default 1000000)\n"
           "  --chains N          chains (default 8: half at temperature 1, half tempered)\n"
           "  --seed N            the random seed (default 1); the same seed gives the\n"
           "                      same earths on any number of threads\n"
           "  --min-thickness M   the least thickness of a layer in m (default: the least\n"
           "                      depth bound)\n"
           "  --sample-noise      sample a factor on the readings' errors too\n"
           "  --posterior-table FILE  per depth cell the 5/50/95 % resistivity and the\n"
           "                      probability of an interface, then the layer counts\n"
           "  --samples FILE      the earths kept, one a line (--samples-kept N, default\n"
           "                      2000, thinned evenly)\n"
        << standard_options_help(22)
        << "\n"
           "More in the manual pages: man rovafit, man rova-files\n";
}
