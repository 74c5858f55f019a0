// SPDX-License-Identifier: Apache-2.0
#include "run.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "data_input.h"
#include "data_unit.h"
#include "file_error.h"
#include "file_tags.h"
#include "fit_engine.h"
#include "global_fit.h"
#include "layer_count.h"
#include "fit_document.h"
#include "guidance.h"
#include "posterior_run.h"
#include "fit_table.h"
#include "file_save.h"
#include "form_file.h"
#include "fortran_write.h"
#include "initial_model.h"
#include "kept_fit.h"
#include "ip_step.h"
#include "report_read.h"
#include "report_write.h"
#include "report_values.h"
#include "stored_report.h"
#include "same_file.h"
#include "smooth_start.h"
#include "smooth_step.h"
#include "sounding_file.h"
#include "standard_options.h"
#include "text_lines.h"

namespace {

// A refusal that is not a file's: the message, status 1.
struct run_error : std::runtime_error {
    explicit run_error(const std::string& message) : std::runtime_error(message) {}
};

// The sounding of DATA and, when DATA is an earlier report, its model.
void read_data(const std::string& name, const settings& set, sounding& snd, layer_model& model,
               bool& from_report)
{
    if (const std::string problem = read_data_file(name, set, snd, model, from_report); !problem.empty())
        throw run_error{name + ": " + problem};
}

layer_model read_start_report(const std::string& name, const settings& set)
{
    text_file f = open_text_file(name);
    const text_line tag = require_line(f, "the report tag");
    if (!has_tag(tag.text, report_tag))
        throw_line_error(name, 1, "this is not a report (no tag ROVAOUTP in columns 7-14)");
    layer_model model;
    sounding unused;
    if (!report_read(f, set.array_type, report_layer_count(f), model, unused))
        throw run_error{name + ": " + data_type_problem};
    return model;
}

// The files written must be creatable and must replace none of the files
// read: not the form file, not a sounding data file (the field data), not
// each other. A report may replace the earlier report it continues from or
// the --start report: both are read whole before anything is written.
void check_outputs(const fit_options& o, bool from_report)
{
    std::string problem;
    if (!report_can_be_created(o.report, problem)) throw run_error{problem};
    if (!o.table.empty() && !is_standard_stream(o.table) &&
        !output_can_be_created(o.table, "the table", problem))
        throw run_error{problem};
    if (!o.residuals.empty() && !output_can_be_created(o.residuals, "the residuals", problem))
        throw run_error{problem};
    if (!o.json.empty() && !output_can_be_created(o.json, "the JSON document", problem))
        throw run_error{problem};
    struct output {
        const std::string& name;
        const char* what;
    };
    const std::string table_file = is_standard_stream(o.table) ? "" : o.table;
    const output outputs[] = {{o.report, "the report"}, {table_file, "the table"},
                              {o.residuals, "the residuals"}};
    for (const output& out : outputs) {
        if (out.name.empty()) continue;
        if (same_place(out.name, o.form))
            throw run_error{std::string(out.what) + " " + out.name + " is the form file " +
                            o.form + "; writing it would replace the form file"};
        if (!from_report && same_place(out.name, o.data))
            throw run_error{std::string(out.what) + " " + out.name + " is the sounding data file " +
                            o.data + "; writing it would replace the field data"};
    }
    if (!table_file.empty() && same_place(o.table, o.report))
        throw run_error{"the table " + o.table + " is the report; give them two names"};
    if (!table_file.empty() && (same_place(o.table, o.data) || same_place(o.table, o.start)))
        throw run_error{"the table " + o.table + " is a file that is read; give it another name"};
    // The residuals and the document: each its own file, none of them read.
    struct extra {
        const std::string& name;
        const char* what;
    };
    const extra extras[] = {{o.residuals, "the residuals"}, {o.json, "the JSON document"}};
    for (const extra& x : extras) {
        if (x.name.empty()) continue;
        const bool other = same_place(x.name, o.report) ||
                           (!table_file.empty() && same_place(x.name, o.table)) ||
                           (&x.name != &o.residuals && !o.residuals.empty() && same_place(x.name, o.residuals));
        if (other)
            throw run_error{std::string(x.what) + " " + x.name + " is another output; give it its own name"};
        if (same_place(x.name, o.data) || same_place(x.name, o.start))
            throw run_error{std::string(x.what) + " " + x.name + " is a file that is read; give it another name"};
    }
    const std::string& smooth = o.smooth_table;
    if (smooth.empty()) return;
    if (is_standard_stream(smooth) || !output_can_be_created(smooth, "the smooth table", problem))
        throw run_error{problem.empty() ? "the smooth table needs a file name" : problem};
    for (const std::string& other : {o.report, table_file, o.form, o.data, o.start})
        if (!other.empty() && same_place(smooth, other))
            throw run_error{"the smooth table " + smooth + " is " + other +
                            ", a file read or written; give it another name"};
}

// The smooth model, when asked for: on the console, in its table; with
// --start-smooth the layered request starts from it alone.
void smooth_step(const fit_options& o, fit_request& request, std::ostream& console, bool& single,
                 std::optional<smooth_table>& table)
{
    if (!o.smooth && !o.start_smooth && o.smooth_table.empty()) return;
    smooth_request sr = smooth_request_of(request, o);
    if (o.start_smooth) sr.rougher = 3;
    if (const std::string problem = smooth_problem(sr); !problem.empty())
        throw run_error{"the smooth model: " + problem};
    if (!o.quiet) console << "fitting the smooth model...\n" << std::flush;
    const smooth_result s = smooth_fit(sr);
    if (s.cancelled) throw run_error{"stopped during the smooth fit; nothing was written"};
    console << smooth_console_lines(s) << std::flush;
    table = smooth_table_of(s);
    std::string problem;
    if (!o.smooth_table.empty() &&
        !output_save(smooth_table_text(*table), o.smooth_table, "the smooth table", problem))
        throw run_error{"the smooth table " + o.smooth_table + " was not written (" + problem + ")"};
    if (!o.start_smooth) return;
    // The layered fit from each start read off the smooth model and the
    // rougher ones; the best is the start of the fit that follows.
    std::vector<std::vector<double>> models = {s.log_rho};
    models.insert(models.end(), s.rougher.begin(), s.rougher.end());
    double best_rms = -1;
    layer_model best = request.start;
    for (const std::vector<double>& log_rho : models) {
    for (const layer_model& start : smooth_starts(s.top, log_rho, request.set.nlayer)) {
        fit_request trial = request;
        for (int i = 1; i <= start.nl; ++i) {  // held values stay as they were
            const std::size_t k = static_cast<std::size_t>(i);
            if (!request.held.r[k]) trial.start.r[k] = start.r[k];
            if (i < start.nl && !request.held.d[k] && !request.held.t[k]) trial.start.d[k] = start.d[k];
        }
        if (!fit_problem(trial).empty()) continue;
        trial.progress = {};
        const fit_result f = fit_model(trial);
        if (best_rms < 0 || f.rms < best_rms) {
            best_rms = f.rms;
            best = trial.start;
        }
    }
    }
    if (best_rms < 0)
        throw run_error{"--start-smooth: no layered start of " + std::to_string(request.set.nlayer) +
                        " layers could be read off the smooth model"};
    request.start = best;
    single = true;
}

// The fitted model on the console (`where` names it), when what follows the
// fit failed: a fit is never thrown away without a word.
void print_fitted_model(const layer_model& model, const std::string& failure,
                        const char* where, std::ostream& out,
                        std::ostream& err)
{
    err << "rovafit: " << failure << "; the fitted model follows on " << where << "\n";
    out << "fitted model: layer, depth of its bottom (m), resistivity (ohm-m)\n";
    for (int i = 1; i <= model.nl; ++i) {
        float depth = i < model.nl ? model.d[static_cast<std::size_t>(i)] : 0.0f;
        out << free_record({free_integer(i), free_number(depth),
                            free_number(model.r[static_cast<std::size_t>(i)])})
            << '\n';
    }
    out << std::flush;
}

// --ip needs readings with chargeabilities, and --fix mK needs --ip.
void check_ip_request(const fit_options& o, const sounding& snd, const ip_held& fixed)
{
    bool any_held = false;
    for (bool h : fixed.held) any_held = any_held || h;
    if (any_held && o.ip == 0) throw run_error{"--fix " + o.fix + ": a chargeability is held only with --ip"};
    if (o.ip == 0) return;
    if (o.ip == 2 && o.shift_segments) throw run_error{"--ip joint does not go with --segments shift"};
    for (int i = 1; i <= snd.n; ++i)
        if (snd.m[static_cast<std::size_t>(i)].has_ma) return;
    throw run_error{"--ip: no reading of " + o.data + " has an apparent chargeability (ma=)"};
}

double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// "0.412", as the console table gives times (to the millisecond).
std::string seconds_text(double seconds)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", seconds);
    return buf;
}

// Where a run writes. With the table on standard output ("--table -") the
// console lines go to standard error, so that the table stands alone; out
// then holds the table.
struct run_streams {
    std::ostream& out;
    std::ostream& err;
    std::ostream& console;
    const char* console_name;
    bool table_out;   // the table on standard output
    bool table_once;  // a stream takes the table once, at the end: a second copy cannot replace the first there
};

run_streams streams_of(const fit_options& o, std::ostream& out, std::ostream& err)
{
    const bool table_out = is_standard_stream(o.table);
    return {out, err, table_out ? err : out, table_out ? "standard error" : "standard output", table_out,
            table_out || file_is_stream(o.table)};
}

// What a run has made so far, step by step; the summary points into it.
struct fit_run {
    std::chrono::steady_clock::time_point started, stage_started;  // the time printed is the whole run's
    fit_request request;
    bool from_report = false;  // DATA is an earlier report
    bool count_range = false;  // --layers LOW-HIGH
    ip_held ip_fixed;
    bool single_start = false;
    std::optional<smooth_table> smooth;  // for the JSON document
    global_fit_result global;
    layer_count_result counts;
    std::optional<layer_model> fitted;  // set once the fit has ended
    chargeability_request ip_request;
    chargeability_result ip_fit;
    std::string joint_note;
    fit_summary summary;
    equivalence_result ranges;
    bool stopped_in_ranges = false;
    int status = 0;
};

bool with_ip(const fit_options& o, const fit_run& run) { return o.ip != 0 && !run.global.best.cancelled; }

// With --verbose each stage's time on the console as it ends.
void stage_done(const fit_options& o, const run_streams& s, fit_run& run, const char* stage)
{
    const auto now = std::chrono::steady_clock::now();
    if (o.verbose)
        s.console << "time: " << stage << " "
                  << seconds_text(std::chrono::duration<double>(now - run.stage_started).count()) << " s\n"
                  << std::flush;
    run.stage_started = now;
}

// The form, the data and the start model. A report is continued with its
// own number of layers; the form file's is the number for a new sounding.
void read_request(const fit_options& o, fit_run& run)
{
    fit_request& request = run.request;
    request.set = read_form_file(o.form);
    if (o.input_type != 0) {
        request.set.input_type = o.input_type;
    } else {
        const int recorded = recorded_input_type_of_file(o.data);
        const std::string contradiction =
            unit_contradiction(o.data, recorded, o.form, request.set.input_type, input_type_fix(recorded));
        if (!contradiction.empty()) throw run_error{contradiction};
    }
    read_data(o.data, request.set, request.snd, request.start, run.from_report);
    if (!o.start.empty())
        request.start = read_start_report(o.start, request.set);
    else if (!run.from_report)
        initial_model(request.set, request.start);
    request.set.nlayer = request.start.nl;
}

// The masks and the number of layers asked for (a new start model for a
// count other than the form file's).
void take_masks_and_layers(const fit_options& o, fit_run& run)
{
    fit_request& request = run.request;
    if (!o.mask.empty()) {
        const std::string masked = mask_readings(o.mask, request.snd);
        if (!masked.empty()) throw run_error{masked};
    }
    run.count_range = o.layers_low > 0 && o.layers_high > o.layers_low;
    if (run.count_range && !o.fix.empty() && !o.posterior)
        throw run_error{"--fix and a range of --layers do not go together: a held value "
                        "belongs to one layer count"};
    if (o.layers_low > 0 && !run.count_range && o.layers_low != request.set.nlayer) {
        if (run.from_report || !o.start.empty())
            throw run_error{"--layers " + std::to_string(o.layers_low) + ": the start model has " +
                            std::to_string(request.set.nlayer) + " layers"};
        request.set.nlayer = o.layers_low;
        initial_model(request.set, request.start);
    }
}

// The held resistivities, depths and chargeabilities of --fix.
void take_held(const fit_options& o, fit_run& run)
{
    fit_request& request = run.request;
    std::string resistivity_fix;
    if (const std::string p = take_chargeability_fix(o.fix, request.set.nlayer, resistivity_fix, run.ip_fixed);
        !p.empty())
        throw run_error{"--fix " + o.fix + ": " + p};
    check_ip_request(o, request.snd, run.ip_fixed);
    const std::string held = parse_held_list(resistivity_fix, request.set.nlayer, request.held);
    if (!held.empty()) throw run_error{"--fix " + o.fix + ": " + held};
}

// The box of the fit: the physical bounds of the readings, or the plot's
// ranges with --plot-bounds, narrowed by --bounds.
void take_bounds(const fit_options& o, fit_run& run)
{
    fit_request& request = run.request;
    if (!o.plot_bounds) {
        if (const std::string low = unstorable_reading(request.snd); !low.empty())
            throw run_error{o.data + ": " + low};
        request.bounds = physical_bounds(request.set, request.snd, request.start, request.held);
    }
    if (o.bounds.empty()) return;
    if (o.plot_bounds) request.bounds = {request.set.ymin, request.set.ymax, request.set.xmin, request.set.xmax};
    const std::string narrowed = narrow_bounds(o.bounds, request.bounds);
    if (!narrowed.empty()) throw run_error{narrowed};
}

// The weights and the segments, and the check of the whole request.
void take_weights_and_segments(const fit_options& o, fit_run& run)
{
    fit_request& request = run.request;
    request.weights.use = !o.no_weights;
    request.weights.floor = o.error_floor / 100;
    request.shift_segments = o.shift_segments;
    request.reference_mn2 = o.reference_mn2;
    if ((o.reference_mn2 > 0 || o.shifted_report || o.original_report) && !o.shift_segments)
        throw run_error{std::string(o.shifted_report    ? "--shifted-report"
                                    : o.original_report ? "--original-report"
                                                        : "--reference") +
                        " needs --segments shift"};
    const std::string problem = fit_problem(request);
    if (!problem.empty()) throw run_error{problem};
}

// The smooth model, when asked for, and the layered request that may start
// from it; the progress lines of the fit.
void prepare_fit(const fit_options& o, const run_streams& s, fit_run& run, const std::atomic<bool>* stop)
{
    fit_request& request = run.request;
    request.max_iterations = o.max_iterations;
    request.cancel = stop;
    run.single_start = o.single_start;
    if (o.start_smooth && run.count_range)
        throw run_error{"--start-smooth and a range of --layers do not go together"};
    smooth_step(o, request, s.console, run.single_start, run.smooth);
    if (o.smooth || o.start_smooth || !o.smooth_table.empty()) stage_done(o, s, run, "smooth model");
    if (o.start_smooth)
        if (const std::string p = fit_problem(request); !p.empty()) throw run_error{"--start-smooth: " + p};
    if (!o.quiet)
        request.progress = [&console = s.console](const fit_progress& p) {
            console << progress_line(p) << '\n' << std::flush;
            return true;
        };
}

// The fit of each layer count asked for, from one start or from many; a
// stop signal ends it with the best model reached.
void fit_layers(const fit_options& o, const run_streams& s, fit_run& run)
{
    fit_request& request = run.request;
    global_fit_result& global = run.global;
    if (run.count_range) {
        const settings form = request.set;
        run.counts = choose_layer_count(request, o.layers_low, o.layers_high, [&](int nl) {
            settings each = form;
            each.nlayer = nl;
            layer_model m;
            initial_model(each, m);
            return m;
        });
        s.console << layer_count_table(run.counts) << std::flush;
        for (const layer_count_row& row : run.counts.rows)
            if (row.nl == run.counts.recommended) global = row.fit;
        request.set.nlayer = run.counts.recommended;
        initial_model(request.set, request.start);
    } else if (run.single_start) {
        global.best = fit_model(request);
        global.local_rms = global.best.rms;
        global.starts = global.reached_best = 1;
        global.ends = {global.best.model};
        global.end_rms = {global.best.rms};
    } else {
        global = global_fit(request);
    }
    run.fitted = global.best.model;
    stage_done(o, s, run, run.count_range ? "fits of the layer counts" : "fit");
}

// With --ip, the chargeabilities of the fitted model, and with --ip joint
// the model and the chargeabilities fitted together.
void fit_chargeabilities(const fit_options& o, const run_streams& s, fit_run& run)
{
    if (!with_ip(o, run)) return;
    const fit_request& request = run.request;
    const fit_result& fit = run.global.best;
    if (!o.quiet) s.console << "fitting the chargeabilities...\n" << std::flush;
    if (const std::string p = ip_request_of(request.set.array_type, request.snd, fit.model, request.start,
                                            run.ip_fixed, o.no_equivalence ? 0.0 : o.equivalence, run.ip_request);
        !p.empty())
        throw run_error{"--ip: " + p};
    run.ip_fit = fit_chargeability(run.ip_request);
    if (o.ip == 2) {
        if (!o.quiet) s.console << "fitting resistivities and chargeabilities jointly...\n" << std::flush;
        if (const std::string p = joint_problem(request, run.ip_request); !p.empty())
            throw run_error{"--ip joint: " + p};
        const joint_result joint = joint_fit(request, fit, run.ip_request, run.ip_fit);
        run.ip_fit = joint.ip;
        run.joint_note = joint_lines(joint);
    }
    stage_done(o, s, run, "chargeabilities");
}

// What the tables and the console say of the fit: the stored model and
// the fit's parts.
void fill_summary(const fit_options& o, fit_run& run)
{
    const fit_request& request = run.request;
    const fit_result& fit = run.global.best;
    fit_summary& summary = run.summary;
    summary.model = stored_model(request.set.array_type, with_ip(o, run) ? run.ip_fit.model : fit.model, request.snd);
    summary.fit = &fit;
    summary.global = &run.global;
    if (run.count_range) summary.counts = &run.counts;
    summary.snd = &request.snd;
    summary.array_type = request.set.array_type;
    summary.rms_method = request.set.rms_method;
    summary.percent = o.equivalence;
    summary.readings = request.snd.n;
}

// The readings as the report gives them. A fit of segments writes the
// observations as it shifted them (unless --original-report), each row
// saying by what factor, those of the reference segment (and of segments
// too short to shift) 1, so that the report's misfit is the fit's; a
// reading shifted before, by a report read as data, says the product of
// both.
sounding report_readings(const fit_options& o, const fit_run& run)
{
    const fit_result& fit = run.global.best;
    sounding values = run.request.snd;
    if (o.original_report || fit.segment_factors.empty()) return values;
    for (int i = 1; i <= values.n; ++i) {
        measurement& m = values.m[static_cast<std::size_t>(i)];
        float factor = 1.0f;
        for (std::size_t f = 0; f < fit.segment_mn2.size(); ++f)
            if (m.inner == fit.segment_mn2[f]) factor = static_cast<float>(fit.segment_factors[f]);
        m.observed *= factor;
        m.shift = (m.shift > 0 ? m.shift : 1.0f) * factor;
    }
    return values;
}

// The report, as soon as the fit ends. A model whose report the suite
// could not read back is not written: false, said with the console table.
// A report that cannot be saved follows on the console.
bool write_report(const fit_options& o, const run_streams& s, fit_run& run)
{
    fill_summary(o, run);
    fit_summary& summary = run.summary;
    sounding values = report_readings(o, run);
    const array_kind array_type = run.request.set.array_type;
    report_values(run.request.set, summary.model, values, summary.report_rms);
    const std::string text = report_text(array_type, summary.model, values, summary.report_rms, {},
                                         rms_line_words(result_misfit(run.global.best)));
    if (const std::string unreadable = report_text_problem(text, array_type, summary.model.nl); !unreadable.empty()) {
        summary.seconds = seconds_since(run.started);
        s.out << console_table(summary) << std::flush;
        s.err << "rovafit: the fitted model was not written: its report would not read back (" << unreadable
              << ")\n";
        return false;
    }
    std::string problem;
    if (!report_save(text, o.report, problem)) {
        s.err << "rovafit: the report " << o.report << " was not written (" << problem << "); it follows on "
              << s.console_name << "\n";
        s.console << text << std::flush;
        run.status = 1;
    }
    return true;
}

// The table, with the chargeabilities' block after --ip; on standard
// output or in its file.
void save_table(const fit_options& o, const run_streams& s, fit_run& run)
{
    if (o.table.empty()) return;
    const std::string table =
        parameter_table(run.summary) + (with_ip(o, run) ? "\n" + ip_table_text(run.ip_request, run.ip_fit) : "");
    std::string problem;
    if (s.table_out) {
        if (!(s.out << table << std::flush)) {
            s.err << "rovafit: the table was not written on standard output\n";
            run.status = 1;
        }
    } else if (!output_save(table, o.table, "the table", problem)) {
        s.err << "rovafit: the table " << o.table << " was not written (" << problem << ")\n";
        run.status = 1;
    }
}

// The residuals and the table of the fit; a table that takes the ranges
// when they follow, and can be written only once, waits for them.
void save_residuals_and_table(const fit_options& o, const run_streams& s, fit_run& run)
{
    std::string problem;
    if (!o.residuals.empty() &&
        !output_save(residual_list(run.summary, true), o.residuals, "the residuals", problem)) {
        s.err << "rovafit: the residuals " << o.residuals << " were not written (" << problem << ")\n";
        run.status = 1;
    }
    const bool ranges_follow = !o.no_equivalence && !run.global.best.cancelled;
    if (!s.table_once || !ranges_follow) save_table(o, s, run);
    stage_done(o, s, run, s.table_once || o.table.empty() ? "report written" : "report and table written");
}

// The ranges; when they are complete the table is written again with them.
void compute_ranges(const fit_options& o, const run_streams& s, fit_run& run)
{
    if (o.no_equivalence || run.global.best.cancelled) return;
    if (!o.quiet) s.console << "computing the ranges...\n" << std::flush;
    run.ranges = equivalence_ranges(run.request, run.global, o.equivalence);
    run.stopped_in_ranges = run.ranges.cancelled;
    if (!run.stopped_in_ranges) run.summary.ranges = &run.ranges;
    if (!run.stopped_in_ranges || s.table_once) save_table(o, s, run);
    stage_done(o, s, run, "ranges");
}

// The JSON document, with --json.
void save_document(const fit_options& o, const run_streams& s, fit_run& run, const std::string& guide)
{
    if (o.json.empty()) return;
    fit_run_results results;
    results.summary = &run.summary;
    results.data = o.data;
    results.report = o.report;
    results.form = o.form;
    if (run.smooth) results.smooth = &*run.smooth;
    results.guidance = guide;
    nlohmann::json document = fit_document(results);
    if (with_ip(o, run)) document["ip"] = ip_document(run.ip_request, run.ip_fit, o.ip == 2);
    std::string problem;
    if (!output_save(fit_document_text(document), o.json, "the JSON document", problem)) {
        s.err << "rovafit: the JSON document " << o.json << " was not written (" << problem << ")\n";
        run.status = 1;
    }
}

// The guide lines (a trial fit of segment factors among them), then the
// document, the console table and its guide, and what a stop left out; the
// time printed includes the guide's fit.
void write_results(const fit_options& o, const run_streams& s, fit_run& run)
{
    const std::string guide = guidance_lines({&run.summary, run.request.shift_segments, &run.request});
    stage_done(o, s, run, "guidance");
    run.summary.seconds = seconds_since(run.started);
    save_document(o, s, run, guide);
    s.console << console_table(run.summary) << guide << std::flush;
    if (with_ip(o, run)) s.console << ip_console_lines(run.ip_request, run.ip_fit) << run.joint_note << std::flush;
    const fit_result& fit = run.global.best;
    if (fit.cancelled) {
        s.err << "rovafit: stopped during the fit after " << fit.iterations
              << " iterations; the report holds the best model reached and the ranges are missing\n";
        run.status = 1;
    } else if (run.stopped_in_ranges) {
        s.err << "rovafit: stopped while computing the ranges; the report holds the fitted model and the ranges "
                 "are missing"
              << (o.table.empty() ? "" : " (the table gives the value as low and high)") << "\n";
        run.status = 1;
    }
}

// The steps of a run; the exit status.
int fit_steps(const fit_options& o, const run_streams& s, fit_run& run, const std::atomic<bool>* stop)
{
    read_request(o, run);
    take_masks_and_layers(o, run);
    take_held(o, run);
    take_bounds(o, run);
    take_weights_and_segments(o, run);
    check_outputs(o, run.from_report);  // the files to write, before the work
    stage_done(o, s, run, "files read and checked");
    if (o.posterior) return posterior_run(o, run.request, s.console, s.err, stop);
    prepare_fit(o, s, run, stop);
    fit_layers(o, s, run);
    fit_chargeabilities(o, s, run);
    if (!write_report(o, s, run)) return 1;
    save_residuals_and_table(o, s, run);
    compute_ranges(o, s, run);
    write_results(o, s, run);
    return run.status;
}

}  // namespace

int rovafit_run(const fit_options& o, std::ostream& out, std::ostream& err, const std::atomic<bool>* stop)
{
    const run_streams s = streams_of(o, out, err);
    fit_run run;
    run.started = run.stage_started = std::chrono::steady_clock::now();
    int status = 1;
    keep_fit([&] { status = fit_steps(o, s, run, stop); },
             [&](const std::string& failure) {
                 if (run.fitted)
                     print_fitted_model(*run.fitted, "after the fit, " + failure, s.console_name, s.console, err);
                 else
                     err << "rovafit: " << failure << '\n';
             });
    return status;
}
