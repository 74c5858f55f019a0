// SPDX-License-Identifier: Apache-2.0
#include "profile_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "failure_message.h"
#include "file_error.h"
#include "file_save.h"
#include "fit_engine.h"
#include "gis_output.h"
#include "apparent_chargeability.h"
#include "chargeability_fit.h"
#include "folder_lock.h"
#include "global_fit.h"
#include "initial_model.h"
#include "kept_fit.h"
#include "layer_count.h"
#include "lateral.h"
#include "profile_document.h"
#include "profile_file.h"
#include "profile_table.h"
#include "report_read.h"
#include "report_write.h"
#include "report_values.h"
#include "stored_report.h"
#include "result_misfit.h"
#include "same_file.h"
#include "smooth_profile.h"
#include "station_input.h"
#include "station_posterior.h"
#include "text_lines.h"
#include "worker_pool.h"

namespace {

namespace fs = std::filesystem;

// The subscripts take an unsigned size while layers, parameters and stations are counted in int. i
// must be 0 or more, since a negative one would turn into a huge index.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// A refusal of the run: its message, status 1.
struct stop : std::runtime_error {
    explicit stop(const std::string& message) : std::runtime_error(message) {}
};

// One station through the run.
struct station_work {
    const profile_station* row = nullptr;
    station_input input;
    std::string report;       // its report in the output folder
    fit_result fit;
    bool fitted = false;
    equivalence_result ranges;
    bool has_ranges = false;
    float report_rms = 0;
    bool written = false;
    bool told = false;          // its problem has been said on err
    bool stopped = false;       // left unfitted by a stop signal
    bool ranges_stopped = false;  // its report was written without ranges after a stop
    layer_count_result counts;  // with --layers LOW-HIGH: every count's fit
    bool has_ip = false;        // with --ip, at a station whose readings have chargeabilities
    chargeability_request ip_request;
    chargeability_result ip;
};

bool stop_asked(const std::atomic<bool>* stop) { return stop && stop->load(); }

struct run_state {
    const profile_options* options = nullptr;
    std::vector<station_work>* work = nullptr;
    std::ostream* out = nullptr;
    std::ostream* err = nullptr;
    std::mutex lines;  // one line at a time on out and err
    int done = 0;
    bool fit_in_items = true;  // the item fits the station, else it has been fitted already
    const std::atomic<bool>* stop = nullptr;
};

// Compares with a default-constructed set, so this code need not know how a value that is not held
// is marked.
bool holds_any(const held_parameters& h)
{
    const held_parameters none;
    return h.r != none.r || h.d != none.d || h.t != none.t;
}

std::string percent(double v)
{
    // Two decimals, so 3.14159 gives "3.14"; snprintf cuts off what would not fit in the buffer.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

std::string metres(double v)
{
    std::ostringstream o;
    // Keeps the decimal point and leaves digits ungrouped whatever the global locale is, so 1250.5
    // prints as "1250.5".
    o.imbue(std::locale::classic());
    o << v;
    return o.str();
}

std::string where(const profile_station& s)
{
    return s.name + " at " + metres(s.position) + " m";
}

// The box of a station's fit, as rovafit's: the physical bounds of its
// readings, or with --plot-bounds its form file's ranges (what the station
// was read with).
void station_box(const profile_options& o, station_input& in)
{
    if (o.plot_bounds || !in.problem.empty()) return;
    fit_request& r = in.request;
    in.problem = unstorable_reading(r.snd);
    if (!in.problem.empty()) return;
    r.bounds = physical_bounds(r.set, r.snd, r.start, r.held);
    in.problem = fit_problem(r);
}

// The station's fit: from its start alone when it starts from its
// neighbour, else with the global start (its own start among many).
void fit_one(const profile_options& o, station_work& w, bool local)
{
    fit_request& r = w.input.request;
    r.max_iterations = o.max_iterations;
    r.threads = o.threads;  // the pool's threads it shares with the other stations
    w.fit = o.posterior ? sample_station(o, r, w.report) : local ? fit_model(r) : global_fit(r).best;
    if (o.posterior) r.set.nlayer = w.fit.model.nl;  // the count of the earth sampled
    // A fit a stop signal cut short is not the station's fit.
    w.fitted = !w.fit.cancelled;
    w.stopped = w.fit.cancelled;
}

// With --ip, the station's chargeabilities for its fitted model, into model
// (as rovafit --ip fits them); a station without them is left as it is.
void fit_station_chargeabilities(const profile_options& o, station_work& w, layer_model& model)
{
    const sounding& snd = w.input.request.snd;
    if (!has_chargeability(snd)) return;
    chargeability_request& r = w.ip_request;
    r.array_type = w.input.request.set.array_type;
    r.snd = snd;
    for (int i = 1; i <= snd.n; ++i)
        if (snd.m[at(i)].has_ma) {
            r.unit = snd.m[at(i)].ma_unit;
            break;
        }
    r.model = model;
    r.model.has_m = model.has_m && model.m_unit == r.unit;
    r.equivalence = o.no_equivalence ? 0.0 : o.equivalence;
    if (const std::string problem = chargeability_problem(r); !problem.empty())
        throw std::runtime_error("the chargeabilities cannot be fitted: " + problem);
    w.ip = fit_chargeability(r);
    model.has_m = true;
    model.m_unit = r.unit;
    model.m = w.ip.model.m;
    w.has_ip = true;
}

// Ranges, report and the station's line.
void finish_one(run_state& s, station_work& w)
{
    const profile_options& o = *s.options;
    fit_request& r = w.input.request;
    layer_model model = stored_model(r.set.array_type, w.fit.model, r.snd);
    if (o.ip) fit_station_chargeabilities(o, w, model);
    if (!o.no_equivalence && !o.posterior) {
        fit_request around = r;
        around.start = w.fit.model;  // held values are the same as in the station's start
        around.threads = o.threads;
        w.ranges = equivalence_ranges(around, w.fit, o.equivalence);
        w.has_ranges = !w.ranges.cancelled;
        w.ranges_stopped = w.ranges.cancelled;
    }
    sounding values = r.snd;
    report_values(r.set, model, values, w.report_rms);
    w.fit.model = model;
    const std::string text = report_text(r.set.array_type, model, values, w.report_rms, {},
                                         rms_line_words(result_misfit(w.fit)));
    // A model whose report the suite could not read back is not written.
    std::string problem = report_text_problem(text, r.set.array_type, model.nl);
    if (!problem.empty()) problem = "its report would not read back: " + problem;
    w.written = problem.empty() && report_save(text, w.report, problem);
    std::lock_guard<std::mutex> hold(s.lines);
    ++s.done;
    if (!w.written) {
        w.input.problem = "the report was not written (" + problem + ")";
        *s.err << "rovaprofile: station " << w.row->name << ": " << w.input.problem << "\n";
        w.told = true;
        return;
    }
    if (!o.quiet)
        *s.out << where(*w.row) << ": " << misfit_text(percent(w.report_rms), result_misfit(w.fit)) << ", " << model.nl
               << " layers, " << w.report << " (" << s.done << " of " << s.work->size() << ")\n"
               << std::flush;
}

void run_item(void* context, int i)
{
    run_state& s = *static_cast<run_state*>(context);
    station_work& w = (*s.work)[at(i)];
    if (!w.input.problem.empty()) return;
    if (s.fit_in_items && stop_asked(s.stop)) {
        w.stopped = true;
        return;
    }
    // A station that fails after its fit is named with the reason where
    // the stations left out are listed.
    keep_fit(
        [&] {
            if (s.fit_in_items) fit_one(*s.options, w, false);
            if (w.fitted) finish_one(s, w);
        },
        [&](const std::string& failure) {
            std::lock_guard<std::mutex> hold(s.lines);
            w.input.problem = failure;
            w.fitted = false;
        });
}

// Every count of the range fitted at each station (on the pool), then the
// one count of the profile: the least information criterion summed over the
// stations fitted; each station takes its fit of that count. Returns it.
// With --layers-each every station takes the count it recommends itself
// (returns 0).
int fit_layer_counts(const profile_options& o, std::vector<station_work>& work, int threads,
                     std::ostream& err)
{
    struct counts_run {
        const profile_options* o;
        std::vector<station_work>* work;
    } c{&o, &work};
    for (station_work& w : work)
        if (w.input.problem.empty() && holds_any(w.input.request.held)) {
            w.input.problem = "a held value belongs to one layer count; give --layers N to hold it";
            err << "rovaprofile: station " << w.row->name << ": " << w.input.problem << '\n';
        }
    run_on_pool(static_cast<int>(work.size()), threads,
                [](void* context, int i) {
                    counts_run& x = *static_cast<counts_run*>(context);
                    station_work& w = (*x.work)[at(i)];
                    if (!w.input.problem.empty()) return;
                    fit_request r = w.input.request;
                    r.max_iterations = x.o->max_iterations;
                    r.threads = x.o->threads;
                    const settings form = r.set;
                    w.counts = choose_layer_count(r, x.o->layers_low, x.o->layers_high, [&form](int nl) {
                        settings s = form;
                        s.nlayer = nl;
                        layer_model m;
                        initial_model(s, m);
                        return m;
                    });
                    // A count a stop signal cut short leaves the station unfitted.
                    bool whole = static_cast<int>(w.counts.rows.size()) ==
                                 x.o->layers_high - x.o->layers_low + 1;
                    for (const layer_count_row& row : w.counts.rows)
                        whole = whole && !row.fit.best.cancelled;
                    if (!whole) {
                        w.counts.rows.clear();
                        w.stopped = true;
                    }
                },
                &c);
    int best = 0;
    double best_sum = 0;
    for (int nl = o.layers_low; nl <= o.layers_high && !o.layers_each; ++nl) {
        double sum = 0;
        bool any = false;
        for (const station_work& w : work)
            for (const layer_count_row& row : w.counts.rows)
                if (row.nl == nl) {
                    sum += row.statistic;
                    any = true;
                }
        if (any && (best == 0 || sum < best_sum)) best = nl, best_sum = sum;
    }
    for (station_work& w : work)
        for (const layer_count_row& row : w.counts.rows)
            if (row.nl == (o.layers_each ? w.counts.recommended : best)) {
                w.fit = row.fit.best;
                w.input.request.set.nlayer = row.nl;
                w.input.request.start = w.fit.model;
                w.fitted = true;
            }
    return best;
}

// Each station from the model fitted at the one before it, in turn (the
// first with the global start). A
// station that holds values or continues a report keeps its own start.
void fit_from_neighbours(const profile_options& o, std::vector<station_work>& work)
{
    const layer_model* before = nullptr;
    for (station_work& w : work) {
        if (!w.input.problem.empty()) continue;
        fit_request& r = w.input.request;
        if (stop_asked(r.cancel)) {
            w.stopped = true;
            continue;
        }
        if (before && before->nl == r.set.nlayer && !holds_any(r.held) && !w.input.from_report) {
            fit_request trial = r;
            trial.start = *before;
            if (fit_problem(trial).empty()) r.start = *before;
        }
        fit_one(o, w, before != nullptr);
        if (w.fitted) before = &w.fit.model;
    }
}

// The fitted stations tied together; false with the reason when they cannot
// be, or after a stop signal.
bool fit_together(const profile_options& o, std::vector<station_work>& work,
                  const std::atomic<bool>* stop, std::string& problem)
{
    if (stop_asked(stop)) return false;
    std::vector<lateral_station> stations;
    std::vector<station_work*> members;
    for (station_work& w : work) {
        if (!w.fitted) continue;
        lateral_station ls;
        ls.request = w.input.request;
        ls.request.start = w.fit.model;
        ls.position = w.row->position;
        ls.noise = noise_of_rms(w.fit.rms);
        stations.push_back(ls);
        members.push_back(&w);
    }
    lateral_options lo;
    lo.tie = o.lateral;
    lo.max_iterations = o.max_iterations;
    lo.threads = o.threads;
    lo.cancel = stop;
    problem = lateral_problem(stations, lo);
    if (!problem.empty()) return false;
    const lateral_result r = fit_lateral(stations, lo);
    if (stop_asked(stop)) return false;
    if (!r.usable) {
        problem = "the solver found no usable step from the stations' own fits";
        return false;
    }
    for (std::size_t i = 0; i < members.size(); ++i) {
        fit_result& f = members[i]->fit;
        f.model = r.models[i];
        f.rms = r.rms[i];
        for (std::size_t p = 0; p < f.parameters.size(); ++p)
            f.parameters[p].value = parameter_value(f.model, static_cast<int>(p));
    }
    return true;
}

// The table's layers of one station.
table_station table_row(const station_work& w)
{
    table_station t;
    t.name = w.row->name;
    t.position = w.row->position;
    t.has_elevation = w.row->has_elevation;
    t.elevation = w.row->elevation;
    t.rms = w.report_rms;
    t.report = fs::path(w.report).filename().string();
    const fit_misfit misfit = result_misfit(w.fit);
    t.weighted = misfit.weighted;
    t.weighted_misfit = misfit.chi2;
    const layer_model& m = w.fit.model;
    for (int l = 1; l <= m.nl; ++l) {
        table_layer layer;
        layer.top = l == 1 ? 0.0 : m.d[at(l - 1)];
        layer.bottom = l < m.nl ? m.d[at(l)] : 0.0;
        layer.resistivity = m.r[at(l)];
        if (w.has_ranges) {
            const parameter_range& rr = w.ranges.ranges[at(l - 1)];
            layer.has_range = true;
            layer.resistivity_low = rr.low;
            layer.resistivity_high = rr.high;
            std::string bound;
            auto flag = [&bound](bool on, const char* name) {
                if (!on) return;
                if (!bound.empty()) bound += ',';
                bound += name;
            };
            flag(rr.low_at_bound, "r_low");
            flag(rr.high_at_bound, "r_high");
            if (l < m.nl) {
                const parameter_range& dr = w.ranges.ranges[at(m.nl + l - 1)];
                layer.bottom_low = dr.low;
                layer.bottom_high = dr.high;
                flag(dr.low_at_bound, "bottom_low");
                flag(dr.high_at_bound, "bottom_high");
            }
            if (!bound.empty()) layer.at_bound = bound;
        }
        if (w.has_ip) {
            const chargeability_range& g = w.ip.ranges[at(l)];
            layer.has_chargeability = true;
            layer.chargeability = m.m[at(l)];
            layer.has_chargeability_range = g.computed;
            layer.chargeability_low = std::min(layer.chargeability, g.low);
            layer.chargeability_high = std::max(layer.chargeability, g.high);
        }
        t.layers.push_back(layer);
    }
    if (w.has_ip) {
        t.has_ip = true;
        t.ip_unit = ip_unit_name(w.ip_request.unit);
        t.ip_rms = w.ip.ip.rms;
    }
    return t;
}

// Data read in the wrong unit would fit every station of the profile
// wrongly: one contradiction refuses the run before anything is written.
void refuse_unit_contradictions(const profile& p, const std::vector<station_work>& work, std::ostream& err)
{
    int refused = 0;
    for (const station_work& w : work)
        if (w.input.unit_refused) {
            err << "rovaprofile: station " << w.row->name << " (" << p.name << ", line " << w.row->line
                << "): " << w.input.problem << '\n';
            ++refused;
        }
    if (refused > 0)
        throw stop{"nothing was fitted or written: the data of " + std::to_string(refused) +
                   (refused == 1 ? " station contradicts" : " stations contradict") +
                   " the input type of the form file"};
}

void make_folder(const std::string& outdir)
{
    std::error_code ec;
    if (fs::exists(outdir, ec) && !fs::is_directory(outdir, ec))
        throw stop{"the output folder " + outdir + " is a file"};
    // An existing folder is no error here, and parent folders are made as needed.
    fs::create_directories(outdir, ec);
    if (ec) throw stop{"the output folder " + outdir + " cannot be made: " + ec.message()};
}

// The form file a station's row names, or the one of --form ("" none).
std::string form_of(const profile_options& o, const profile& p, const profile_station& row)
{
    return row.form.empty() ? o.form : profile_path(p, row.form);
}

// The outputs must replace none of the files read: a report may replace
// only the earlier report its own station continues from. Each file is
// made canonical once and the reports are looked up among the inputs.
void check_outputs(const profile_options& o, const profile& p, std::vector<station_work>& work,
                   const std::string& table)
{
    std::vector<std::string> names;
    for (const station_work& w : work) names.push_back(w.row->name);
    if (std::string a, b; names_equal_but_case(names, a, b) && folder_ignores_case(o.outdir))
        throw stop{"the stations " + a + " and " + b + " differ only in the case of their letters, "
                   "which the output folder " + o.outdir + " does not tell apart: their reports would be one"};
    const file_place table_place = place_of(table);
    const file_place profile_place = place_of(o.profile);
    if (same_place(table_place, profile_place))
        throw stop{"the profile table " + table + " is the profile file; give another OUTDIR"};
    if (!o.json.empty()) {
        std::string problem;
        if (same_place(o.json, o.profile) || same_place(o.json, table))
            throw stop{"the JSON document " + o.json + " is the profile file or the profile table; give it another name"};
        for (const station_work& w : work)
            if (same_place(o.json, w.input.data_path) || same_place(o.json, w.report))
                throw stop{"the JSON document " + o.json + " is a file of station " + w.row->name +
                           "; give it another name"};
        if (!output_can_be_created(o.json, "the JSON document", problem)) throw stop{problem};
    }
    place_index data, forms;
    std::vector<file_place> data_places(work.size());
    std::map<std::string, file_place> form_places;  // most stations share one form file
    for (std::size_t i = 0; i < work.size(); ++i) {
        if (!work[i].input.data_path.empty()) {
            data_places[i] = place_of(work[i].input.data_path);
            add_place(data, data_places[i], static_cast<int>(i));
        }
        const std::string form = form_of(o, p, *work[i].row);
        if (form.empty()) continue;
        auto [it, fresh] = form_places.try_emplace(form);
        if (fresh) it->second = place_of(form);
        add_place(forms, it->second, static_cast<int>(i));
    }
    for (const auto& [form, place] : form_places)
        if (same_place(table_place, place))
            throw stop{"the profile table " + table + " is the form file " + form + "; give another OUTDIR"};
    if (!o.form.empty() && same_place(table_place, place_of(o.form)))
        throw stop{"the profile table " + table + " is the form file " + o.form + "; give another OUTDIR"};
    for (std::size_t i = 0; i < work.size(); ++i) {
        station_work& w = work[i];
        if (!w.input.problem.empty()) continue;
        if (!w.input.data_path.empty() && same_place(table_place, data_places[i]))
            throw stop{"the profile table " + table + " is the data file of station " + w.row->name};
        const file_place report = place_of(w.report);
        if (same_place(report, profile_place)) {
            w.input.problem = "its report " + w.report + " would replace the profile file";
            continue;
        }
        // The first station one of whose files the report is (its form
        // file named when both are); a continued report is its own data.
        const int self = w.input.from_report ? static_cast<int>(i) : -1;
        const int d = first_same_place(data, report, self);
        const int f = first_same_place(forms, report, self);
        if (f >= 0 && (d < 0 || f <= d))
            w.input.problem = "its report " + w.report + " would replace the form file " +
                              form_of(o, p, *work[at(f)].row);
        else if (d >= 0)
            w.input.problem = "its report " + w.report + " would replace the data file of station " +
                              work[at(d)].row->name;
        std::string problem;
        if (w.input.problem.empty() && !report_can_be_created(w.report, problem)) w.input.problem = problem;
    }
}

// The table of an earlier run goes before any new report is written, so
// that a run that ends early never leaves it beside reports it does not
// describe: a plain file is removed, a link of the user's own is kept and its
// file emptied of stations.
void remove_old_table(const std::string& table)
{
    struct stat st {};
    if (lstat(table.c_str(), &st) != 0) return;
    std::string problem;
    if (S_ISLNK(st.st_mode)) {
        if (!file_save(profile_table_text({}), table, "the profile table", problem))
            throw stop{problem};
        return;
    }
    if (S_ISREG(st.st_mode) && unlink(table.c_str()) != 0)
        throw stop{"the profile table of an earlier run, " + table + ", cannot be removed: " +
                   std::strerror(errno)};
}

// Every station's files read, its request made and the place of its report.
std::vector<station_work> read_stations(const profile_options& o, const profile& p, const std::atomic<bool>* stop_signal)
{
    std::vector<station_work> work(p.stations.size());
    for (std::size_t i = 0; i < work.size(); ++i) {
        work[i].row = &p.stations[i];
        work[i].input = read_station(p, p.stations[i], o.form, o.layers_low == o.layers_high ? o.layers_low : 0,
                                     o.input_type);
        work[i].input.request.weights = {!o.no_weights, o.error_floor / 100};
        station_box(o, work[i].input);
        work[i].report = (fs::path(o.outdir) / station_report_name(p.stations[i].name)).string();
        work[i].input.request.cancel = stop_signal;
    }
    return work;
}

// The problem of a station said once, with the profile's line that names it.
void tell_problem(const profile& p, station_work& w, std::ostream& err)
{
    err << "rovaprofile: station " << w.row->name << " (" << p.name << ", line " << w.row->line
        << "): " << w.input.problem << '\n';
    w.told = true;
}

// The output folder, this run's alone (locked), and the place of every
// output checked before the work; the stations that cannot be written
// said; an earlier run's table taken away. Returns the table's name.
std::string prepare_outputs(const profile_options& o, const profile& p, std::vector<station_work>& work,
                            folder_lock& lock, std::ostream& err)
{
    refuse_unit_contradictions(p, work, err);
    if (const std::string problem = gis_check(o, p); !problem.empty()) throw stop{problem};
    make_folder(o.outdir);
    if (std::string problem; !lock_folder(o.outdir, lock, problem)) throw stop{problem};
    const std::string table = (fs::path(o.outdir) / profile_table_name).string();
    check_outputs(o, p, work, table);
    for (station_work& w : work)
        if (!w.input.problem.empty()) tell_problem(p, w, err);
    remove_old_table(table);
    return table;
}

// Each station fitted apart on the pool, without ranges or reports, before
// the stations are tied.
void fit_apart(const profile_options& o, std::vector<station_work>& work, int threads)
{
    struct apart {
        const profile_options* o;
        std::vector<station_work>* work;
    } a{&o, &work};
    run_on_pool(static_cast<int>(work.size()), threads,
                [](void* c, int i) {
                    apart& x = *static_cast<apart*>(c);
                    station_work& w = (*x.work)[at(i)];
                    if (w.input.problem.empty()) fit_one(*x.o, w, false);
                },
                &a);
}

// With --layers LOW-HIGH every count fitted at each station and the count
// said; returns the profile's count (0 with --layers-each).
int fit_counts(const profile_options& o, std::vector<station_work>& work, int threads, std::ostream& out,
               std::ostream& err)
{
    const int count = fit_layer_counts(o, work, threads, err);
    if (count > 0)
        out << "layer count of the profile: " << count << " (the least information criterion "
            << "summed over the stations, of " << o.layers_low << " to " << o.layers_high << ")\n";
    if (o.layers_each)
        out << "layer counts of the stations: each the least information criterion of its own, of "
            << o.layers_low << " to " << o.layers_high << "\n";
    return o.layers_each ? 0 : count;
}

// With --lateral, the stations fitted apart tied together; false, said,
// when they could not be (the reports then hold each station fitted apart).
bool tie_stations(const profile_options& o, std::vector<station_work>& work, const std::atomic<bool>* stop_signal,
                  std::ostream& err)
{
    std::string problem;
    if (fit_together(o, work, stop_signal, problem)) return true;
    const bool any = std::any_of(work.begin(), work.end(), [](const station_work& w) { return w.fitted; });
    if (!stop_asked(stop_signal))
        err << "rovaprofile: the stations were not fitted together: " << problem
            << "; the reports and the table hold each station fitted apart\n";
    else if (any)
        err << "rovaprofile: stopped by a signal before the stations were fitted "
               "together; the reports and the table hold each station fitted apart\n";
    return false;
}

// What the fits and the reports left for the table and the summary.
struct profile_outcome {
    int profile_count = 0;         // the profile's layer count of --layers LOW-HIGH (0 none)
    bool together_failed = false;  // --lateral: the stations were not tied
    std::vector<table_station> rows;  // the table's rows: the stations written
    std::vector<std::string> missing;  // the stations not written
};

// The fits, then each station's ranges and report on the pool (each station
// fitted there when nothing fitted it before).
void fit_and_write_stations(const profile_options& o, std::vector<station_work>& work, std::ostream& out,
                            std::ostream& err, const std::atomic<bool>* stop_signal, profile_outcome& r)
{
    run_state s;
    s.options = &o;
    s.work = &work;
    s.out = &out;
    s.err = &err;
    s.stop = stop_signal;
    const int threads = o.threads > 0 ? o.threads : default_pool_threads();
    const bool count_range = o.layers_low < o.layers_high && !o.posterior;
    if (count_range)
        r.profile_count = fit_counts(o, work, threads, out, err);
    else if (o.start_from_neighbour)
        fit_from_neighbours(o, work);
    else if (o.lateral > 0)
        fit_apart(o, work, threads);
    if (o.lateral > 0) r.together_failed = !tie_stations(o, work, stop_signal, err);
    s.fit_in_items = !count_range && !o.start_from_neighbour && o.lateral <= 0;
    run_on_pool(static_cast<int>(work.size()), threads, run_item, &s);
}

// The table's rows of the stations written; the others named, each that
// failed with its reason, and after a stop what it left out.
void collect_rows(const profile_options& o, const profile& p, std::vector<station_work>& work,
                  const std::atomic<bool>* stop_signal, std::ostream& err, profile_outcome& r)
{
    std::vector<std::string> stopped;
    int ranges_stopped = 0;
    for (station_work& w : work) {
        if (w.written) {
            r.rows.push_back(table_row(w));
            // A fit tied to its neighbours updates the models and RMS, not
            // the chi-square of the station's own fit.
            const bool own = o.lateral <= 0 || r.together_failed;
            r.rows.back().weighted = own && w.fit.weighted && w.fit.used > 0;
            r.rows.back().weighted_misfit = w.fit.chi_square / std::max(w.fit.used, 1);
        } else
            r.missing.push_back(w.row->name);
        ranges_stopped += w.written && w.ranges_stopped;
        if (w.written || w.told) continue;
        if (w.stopped || w.input.problem.empty())
            stopped.push_back(w.row->name);
        else
            tell_problem(p, w, err);
    }
    if (!stop_asked(stop_signal)) return;
    err << "rovaprofile: stopped by a signal: " << r.rows.size() << " of " << work.size() << " stations written";
    if (!stopped.empty()) {
        err << "; not fitted:";
        for (const std::string& m : stopped) err << ' ' << m;
    }
    if (ranges_stopped > 0)
        err << "; the ranges of " << ranges_stopped << (ranges_stopped == 1 ? " station are" : " stations are")
            << " missing";
    err << '\n';
}

// The profile table of the stations written; false, said, when it was not.
bool save_table(const std::string& table, const profile_outcome& r, std::ostream& err)
{
    if (r.rows.empty()) return false;
    std::string problem;
    const bool written = file_save(profile_table_text(r.rows), table, "the profile table", problem);
    if (!written) err << "rovaprofile: " << problem << '\n';
    return written;
}

// The JSON document of the stations written, with --json; false, said,
// when it was not written.
bool save_document(const profile_options& o, const std::vector<station_work>& work, const profile_outcome& r,
                   std::ostream& err)
{
    if (o.json.empty() || r.rows.empty()) return true;
    std::vector<profile_document_station> stations;
    std::size_t row = 0;
    for (const station_work& w : work) {
        if (!w.written) continue;
        fit_misfit m = result_misfit(w.fit);
        m.weighted = r.rows[row].weighted;
        stations.push_back({&r.rows[row++], m, o.ip, w.has_ip ? &w.ip_request : nullptr,
                             w.has_ip ? &w.ip : nullptr});
    }
    std::string problem;
    const nlohmann::json doc = profile_document(o.profile, r.profile_count, stations);
    const bool written = output_save(doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n",
                                     o.json, "the JSON document", problem);
    if (!written) err << "rovaprofile: " << problem << '\n';
    return written;
}

// "12 of 14 stations fitted (not fitted: S3 S9); the profile table is ...".
void write_summary(const std::string& table, bool table_written, std::size_t stations, const profile_outcome& r,
                   std::ostream& out)
{
    out << r.rows.size() << " of " << stations << " stations fitted";
    if (!r.missing.empty()) {
        out << " (not fitted:";
        for (const std::string& m : r.missing) out << ' ' << m;
        out << ')';
    }
    if (table_written) out << "; the profile table is " << table;
    out << '\n';
}

// The steps of a run; the exit status.
int profile_steps(const profile_options& o, std::ostream& out, std::ostream& err, const std::atomic<bool>* stop_signal)
{
    const profile p = read_profile(o.profile);
    if (const std::string skipped = profile_skipped_text(p); !skipped.empty()) err << "rovaprofile: " << skipped << '\n';
    std::vector<station_work> work = read_stations(o, p, stop_signal);
    folder_lock lock;
    const std::string table = prepare_outputs(o, p, work, lock, err);
    profile_outcome r;
    fit_and_write_stations(o, work, out, err, stop_signal, r);
    collect_rows(o, p, work, stop_signal, err, r);
    const bool table_written = save_table(table, r, err);
    const bool document_written = save_document(o, work, r, err);
    write_summary(table, table_written, work.size(), r, out);
    const bool gis_written = o.gis.empty() || r.rows.empty() || write_profile_gis(o, p, r.rows, out, err);
    const bool whole = r.missing.empty() && table_written && document_written && !r.together_failed && gis_written;
    return whole && !stop_asked(stop_signal) ? 0 : 1;
}

}  // namespace

std::string station_report_name(const std::string& station) { return station + ".crd"; }

int rovaprofile_run(const profile_options& o, std::ostream& out, std::ostream& err,
                    const std::atomic<bool>* stop_signal)
{
    if (o.smooth && o.ip) {
        err << "rovaprofile: --ip does not go with --smooth (the smooth models have no chargeabilities)\n";
        return 1;
    }
    if (o.smooth) return smooth_profile_run(o, out, err);
    try {
        return profile_steps(o, out, err, stop_signal);
    } catch (...) {
        err << "rovaprofile: " << failure_message(std::current_exception()) << '\n';
    }
    return 1;
}
