// SPDX-License-Identifier: Apache-2.0
#include "posterior_run.h"

#include <chrono>
#include <string>

#include "file_save.h"
#include "fit_document.h"
#include "posterior_output.h"
#include "posterior_sounding.h"
#include "report_read.h"
#include "report_values.h"
#include "report_write.h"
#include "same_file.h"
#include "standard_options.h"
#include "stored_report.h"
#include "worker_pool.h"

namespace {

// The files of the posterior must be creatable and replace none of the files
// read or written; "" or why not.
std::string check_posterior_outputs(const fit_options& o)
{
    struct output {
        const std::string& name;
        const char* what;
    };
    const output outputs[] = {{o.posterior_table, "the posterior table"}, {o.samples, "the samples"}};
    for (const output& out : outputs) {
        if (out.name.empty()) continue;
        std::string problem;
        if (is_standard_stream(out.name))
            return std::string(out.what) + " cannot go to standard output; give it a file name";
        if (!output_can_be_created(out.name, out.what, problem)) return problem;
        for (const std::string* other : {&o.form, &o.data, &o.report, &o.table, &o.start, &o.json})
            if (!other->empty() && same_place(out.name, *other))
                return std::string(out.what) + " " + out.name +
                       " is a file the run reads or writes; give it another name";
    }
    if (!o.posterior_table.empty() && !o.samples.empty() && same_place(o.posterior_table, o.samples))
        return "the posterior table and the samples are one file; give them two names";
    return "";
}

}  // namespace

int posterior_run(const fit_options& o, const fit_request& request, std::ostream& console,
                  std::ostream& err, const std::atomic<bool>* stop)
{
    // 1 the prior, the likelihood and the files
    if (o.smooth || o.start_smooth || !o.smooth_table.empty()) {
        err << "rovafit: --smooth does not go with --posterior\n";
        return 1;
    }
    posterior_choice choice;
    if (o.layers_low > 0) {
        choice.fewest = o.layers_low;
        choice.most = o.layers_high;
    }
    choice.min_thickness = o.min_thickness;
    choice.sample_noise = o.sample_noise;
    earth_prior prior;
    sounding_likelihood likelihood;
    if (const std::string problem = posterior_setup(request, choice, prior, likelihood); !problem.empty()) {
        err << "rovafit: " << problem << '\n';
        return 1;
    }
    if (const std::string problem = check_posterior_outputs(o); !problem.empty()) {
        err << "rovafit: " << problem << '\n';
        return 1;
    }
    if (!o.table.empty())
        err << "rovafit: --table is the fit's; with --posterior see --posterior-table\n";

    // 2 the chains, with their progress about once a second
    sampler_settings s;
    s.total = o.posterior_samples;
    s.chains = o.chains;
    s.cold_chains = o.chains > 1 ? o.chains / 2 : 1;
    s.seed = o.seed;
    s.kept = o.kept;
    s.cancel = stop;
    double shown = 0;
    if (!o.quiet)
        s.progress = [&](long done, long total, double seconds) {
            if (seconds - shown >= 1.0 || done == total) {
                console << sampling_progress_line(done, total, seconds) << '\n' << std::flush;
                shown = seconds;
            }
            return true;
        };
    const posterior_result r = sample_sounding_posterior(prior, likelihood, s);
    if (r.best.earth.nl == 0) {
        err << "rovafit: stopped before any earth was sampled; nothing was written\n";
        return 1;
    }

    // 3 the report of the earth of highest posterior
    int status = 0;
    const layer_model best = stored_model(request.set.array_type, layer_model_of(r.best.earth), request.snd);
    sounding values = request.snd;
    float rms = 0;
    report_values(request.set, best, values, rms);
    const std::string text = report_text(request.set.array_type, best, values, rms);
    std::string problem;
    if (const std::string unreadable = report_text_problem(text, request.set.array_type, best.nl);
        !unreadable.empty()) {
        err << "rovafit: the earth of highest posterior was not written: its report would not "
               "read back ("
            << unreadable << ")\n";
        status = 1;
    } else if (!report_save(text, o.report, problem)) {
        err << "rovafit: the report " << o.report << " was not written (" << problem << ")\n";
        status = 1;
    }

    // 4 the table and the samples
    if (!o.posterior_table.empty() &&
        !output_save(posterior_table_text(r), o.posterior_table, "the posterior table", problem)) {
        err << "rovafit: the posterior table " << o.posterior_table << " was not written (" << problem
            << ")\n";
        status = 1;
    }
    if (!o.samples.empty() && !output_save(samples_text(r), o.samples, "the samples", problem)) {
        err << "rovafit: the samples " << o.samples << " were not written (" << problem << ")\n";
        status = 1;
    }

    // 5 the summary, and what a stop left out
    posterior_context c;
    c.prior = &prior;
    c.settings = &s;
    c.readings = static_cast<int>(likelihood.readings.size());
    c.from_errors = likelihood.from_errors;
    c.error_floor = 100 * likelihood.error_floor;
    c.best_rms = rms;
    c.threads = std::min(default_pool_threads(), s.chains);
    if (!o.json.empty() &&
        !output_save(fit_document_text(posterior_document(o.data, o.report, o.form,
                                                          request.set.array_type, best,
                                                          posterior_json(r, c))),
                     o.json, "the JSON document", problem)) {
        err << "rovafit: the JSON document " << o.json << " was not written (" << problem << ")\n";
        status = 1;
    }
    console << posterior_summary(r, c) << std::flush;
    if (r.stopped) {
        err << "rovafit: stopped after " << r.visited << " of " << s.total
            << " earths; what was written holds the earths sampled so far\n";
        status = 1;
    }
    return status;
}
