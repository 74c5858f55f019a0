// SPDX-License-Identifier: Apache-2.0
#include "smooth_profile.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "failure_message.h"
#include "file_error.h"
#include "file_save.h"
#include "global_fit.h"
#include "kept_fit.h"
#include "profile_file.h"
#include "same_file.h"
#include "smooth_lateral.h"
#include "smooth_section_table.h"
#include "smooth_table.h"
#include "smooth_table_of.h"
#include "station_input.h"
#include "worker_pool.h"

namespace {

namespace fs = std::filesystem;

// A refusal of the run: its message, status 1.
struct stop : std::runtime_error {
    explicit stop(const std::string& message) : std::runtime_error(message) {}
};

std::string format(const char* f, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// One station through the run.
struct station_work {
    const profile_station* row = nullptr;
    std::string problem;  // "" while it can be fitted
    smooth_request request;
    smooth_result fit;
    bool fitted = false;
    std::string table;  // its smooth table in the output folder
    bool written = false;
    bool fit_failed = false;  // its fit threw; problem holds why
};

smooth_request request_of(const station_input& in, const profile_options& o)
{
    smooth_request r;
    r.set = in.request.set;
    r.snd = in.request.snd;
    r.bounds = physical_bounds(r.set, r.snd, in.request.start, in.request.held);
    r.held_model = in.request.start;
    r.held = in.request.held;
    r.layers = o.smooth_layers;
    r.depth = o.smooth_depth;
    r.use_errors = !o.no_weights;
    r.error_floor = o.error_floor / 100;
    r.threads = 1;  // the stations are spread over the threads
    return r;
}

smooth_section_station section_row(const station_work& w)
{
    smooth_section_station s;
    s.name = w.row->name;
    s.position = w.row->position;
    s.has_elevation = w.row->has_elevation;
    s.elevation = w.row->elevation;
    s.top = w.fit.top;
    s.log_rho = w.fit.log_rho;
    s.index = w.fit.index;
    s.has_investigation = !w.fit.index.empty() && w.fit.index_passes;
    s.investigation_depth = w.fit.investigation_depth;
    s.rms = w.fit.rms;
    s.chi_square = w.fit.chi_square;
    return s;
}

void make_folder(const std::string& outdir)
{
    std::error_code ec;
    if (fs::exists(outdir, ec) && !fs::is_directory(outdir, ec))
        throw stop{"the output folder " + outdir + " is a file"};
    fs::create_directories(outdir, ec);
    if (ec) throw stop{"the output folder " + outdir + " cannot be made: " + ec.message()};
}

// The station's line: where, its misfit, its depth of investigation.
std::string station_line(const station_work& w)
{
    std::ostringstream pos;
    pos.imbue(std::locale::classic());
    pos << w.row->position;
    std::string t = w.row->name + " at " + pos.str() + " m: RMS " + format("%.2f", w.fit.rms) +
                    " %, chi-square per reading " + format("%.2f", w.fit.chi_square);
    if (!w.fit.index.empty())
        t += w.fit.index_passes ? ", depth of investigation " + format("%.4g", w.fit.investigation_depth) + " m"
                                : ", depth of investigation below the smooth model";
    return t + ", " + w.table;
}

// The smooth section table and the JSON document: neither is the profile
// file, nor each other; the document can be made.
void check_outputs(const profile_options& o, const std::string& section)
{
    if (same_place(section, o.profile))
        throw stop{"the smooth section table " + section + " is the profile file; give another OUTDIR"};
    if (o.json.empty()) return;
    std::string problem;
    if (same_place(o.json, o.profile) || same_place(o.json, section))
        throw stop{"the JSON document " + o.json + " is the profile file or the smooth section table; "
                   "give it another name"};
    if (!output_can_be_created(o.json, "the JSON document", problem)) throw stop{problem};
}

// Every station's files read and its smooth request made; a station that
// cannot be fitted said with its reason.
std::vector<station_work> read_stations(const profile_options& o, const profile& p, std::ostream& err)
{
    std::vector<station_work> work(p.stations.size());
    for (std::size_t i = 0; i < work.size(); ++i) {
        station_work& w = work[i];
        w.row = &p.stations[i];
        const station_input in = read_station(p, p.stations[i], o.form, 0, o.input_type);
        w.problem = in.problem;
        w.table = (fs::path(o.outdir) / (p.stations[i].name + ".smooth.txt")).string();
        if (w.problem.empty()) w.request = request_of(in, o);
        if (w.problem.empty() && same_place(w.table, in.data_path))
            w.problem = "its smooth table " + w.table + " would replace its data file";
        if (w.problem.empty()) w.problem = smooth_problem(w.request);
        if (!w.problem.empty())
            err << "rovaprofile: station " << w.row->name << " (" << p.name << ", line " << w.row->line
                << "): " << w.problem << '\n';
    }
    return work;
}

// The stations tied together on the profile's thin layers, and the line
// that says how; false, said, when they cannot be.
bool fit_together(const profile_options& o, const std::vector<station_work*>& members, int threads,
                  std::ostream& out, std::ostream& err)
{
    std::vector<smooth_station> stations;
    for (station_work* w : members) stations.push_back({w->request, w->row->position});
    smooth_profile_options so;
    so.tie = o.lateral;
    so.layers = o.smooth_layers;
    so.depth = o.smooth_depth;
    so.threads = threads;
    const std::string problem = smooth_profile_problem(stations, so);
    if (!problem.empty()) {
        err << "rovaprofile: the stations were not fitted together: " << problem << '\n';
        return false;
    }
    const smooth_profile_result r = smooth_profile_fit(stations, so);
    for (std::size_t i = 0; i < members.size(); ++i) {
        members[i]->fit = r.stations[i];
        members[i]->fitted = true;
    }
    out << "smooth profile: " << r.stations[0].top.size() << " thin layers at every station, tied"
        << " with F = " << o.lateral << ", weight " << format("%.4g", r.weight) << ", chi-square per reading "
        << format("%.2f", r.chi_square) << " over the profile"
        << (r.target_reached ? "" : " (the least misfit: 1 not reached)") << '\n';
    return true;
}

// Each station fitted apart on the pool; one that fails keeps the reason.
void fit_apart(std::vector<station_work*>& members, int threads)
{
    struct apart {
        std::vector<station_work*>* members;
    } a{&members};
    run_on_pool(static_cast<int>(members.size()), threads,
                [](void* c, int i) {
                    station_work& w = *(*static_cast<apart*>(c)->members)[static_cast<std::size_t>(i)];
                    keep_fit(
                        [&w] {
                            w.fit = smooth_fit(w.request);
                            w.fitted = true;
                        },
                        [&w](const std::string& failure) {
                            w.problem = failure;
                            w.fit_failed = true;
                        });
                },
                &a);
}

// Each fitted station's smooth table and line; the section's rows of the
// stations written, the others named in missing.
std::vector<smooth_section_station> write_station_tables(const profile_options& o, std::vector<station_work>& work,
                                                         std::vector<std::string>& missing, std::ostream& out,
                                                         std::ostream& err)
{
    std::vector<smooth_section_station> rows;
    for (station_work& w : work) {
        if (w.fitted) {
            std::string problem;
            w.written = output_save(smooth_table_text(smooth_table_of(w.fit)), w.table, "the smooth table", problem);
            if (!w.written)
                err << "rovaprofile: station " << w.row->name << ": the smooth table was not written (" << problem
                    << ")\n";
        }
        if (w.fit_failed)
            err << "rovaprofile: station " << w.row->name << ": the smooth fit failed (" << w.problem << ")\n";
        if (w.written) {
            rows.push_back(section_row(w));
            if (!o.quiet) out << station_line(w) << '\n';
        } else {
            missing.push_back(w.row->name);
        }
    }
    return rows;
}

// The JSON document of the stations written, with --json; false, said,
// when it was not written.
bool save_document(const profile_options& o, const std::vector<station_work>& work, std::ostream& err)
{
    nlohmann::json doc;
    doc["format"] = "rovaprofile";
    doc["version"] = 1;
    doc["profile"] = o.profile;
    doc["layer_count"] = nullptr;
    nlohmann::json list = nlohmann::json::array();
    for (const station_work& w : work) {
        if (!w.written) continue;
        list.push_back({{"name", w.row->name},
                        {"position", w.row->position},
                        {"elevation",
                         w.row->has_elevation ? nlohmann::json(w.row->elevation) : nlohmann::json(nullptr)},
                        {"smooth", smooth_table_json(smooth_table_of(w.fit))}});
    }
    doc["stations"] = list;
    std::string problem;
    const bool written = output_save(doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n",
                                     o.json, "the JSON document", problem);
    if (!written) err << "rovaprofile: " << problem << '\n';
    return written;
}

// The smooth section table of the stations written; false, said, when it
// was not written.
bool save_section(const std::string& section, const std::vector<smooth_section_station>& rows, std::ostream& err)
{
    if (rows.empty()) return false;
    std::string problem;
    const bool written = file_save(smooth_section_text(rows), section, "the smooth section table", problem);
    if (!written) err << "rovaprofile: " << problem << '\n';
    return written;
}

// The steps of a smooth run; the exit status.
int smooth_steps(const profile_options& o, std::ostream& out, std::ostream& err)
{
    const profile p = read_profile(o.profile);
    make_folder(o.outdir);
    const std::string section = (fs::path(o.outdir) / smooth_section_name).string();
    check_outputs(o, section);
    std::vector<station_work> work = read_stations(o, p, err);
    const int threads = o.threads > 0 ? o.threads : default_pool_threads();
    std::vector<station_work*> members;
    for (station_work& w : work)
        if (w.problem.empty()) members.push_back(&w);
    bool together_failed = false;
    if (o.lateral > 0)
        together_failed = !fit_together(o, members, threads, out, err);
    else
        fit_apart(members, threads);
    std::vector<std::string> missing;
    const std::vector<smooth_section_station> rows = write_station_tables(o, work, missing, out, err);
    const bool document_written = o.json.empty() || rows.empty() || save_document(o, work, err);
    const bool section_written = save_section(section, rows, err);
    out << rows.size() << " of " << work.size() << " stations fitted smoothly";
    if (!missing.empty()) {
        out << " (not fitted:";
        for (const std::string& m : missing) out << ' ' << m;
        out << ')';
    }
    if (section_written) out << "; the smooth section table is " << section;
    out << '\n';
    return missing.empty() && section_written && document_written && !together_failed ? 0 : 1;
}

}  // namespace

int smooth_profile_run(const profile_options& o, std::ostream& out, std::ostream& err)
{
    try {
        return smooth_steps(o, out, err);
    } catch (...) {
        err << "rovaprofile: " << failure_message(std::current_exception()) << '\n';
    }
    return 1;
}
