// SPDX-License-Identifier: Apache-2.0
#include "fit_key.h"

#include <array>
#include <atomic>
#include <chrono>
#include <exception>
#include <thread>

#include "apparent_chargeability.h"
#include "chargeability_fit.h"
#include "fit_engine.h"
#include "ip_misfit.h"
#include "global_fit.h"
#include "fortran_write.h"
#include "kit.h"
#include "report_read.h"
#include "report_write.h"
#include "report_values.h"

namespace {

// "ITER.  12  RMS   3.45": 20 characters, as wide as the note may be.
std::string progress_text(int iteration, double rms)
{
    return "ITER." + fortran_i(iteration, 3) + "  RMS" + fortran_f(rms, 7, 2);
}

// What the worker thread hands back, read after it has ended.
struct fit_outcome {
    fit_result result;
    std::string failure;  // the fit ended by an exception: its message
};

// The sounding without its masked readings: what the fit is made to.
sounding readings_in_use(const sounding& all)
{
    sounding used;
    for (int i = 1; i <= all.n; ++i) {
        const measurement& m = all.m[static_cast<std::size_t>(i)];
        if (!m.masked) used.m[static_cast<std::size_t>(++used.n)] = m;
    }
    return used;
}

// The chargeabilities of model fitted to the readings' (none held, no
// ranges), from the model's own when it has them; the console line gives
// them and the IP misfit. A sounding without chargeabilities is left alone.
void fit_chargeabilities(const run_store& run, layer_model& model, std::ostream* messages)
{
    if (!has_chargeability(run.snd)) return;
    chargeability_request r;
    r.array_type = run.set.array_type;
    r.snd = run.snd;
    for (int i = 1; i <= r.snd.n; ++i)
        if (r.snd.m[static_cast<std::size_t>(i)].has_ma) {
            r.unit = r.snd.m[static_cast<std::size_t>(i)].ma_unit;
            break;
        }
    r.model = model;
    r.model.has_m = model.has_m && model.m_unit == r.unit;
    r.equivalence = 0;
    if (const std::string problem = chargeability_problem(r); !problem.empty()) {
        if (messages) *messages << "rova: the chargeabilities were not fitted: " << problem << std::endl;
        return;
    }
    const chargeability_result f = fit_chargeability(r);
    model.has_m = true;
    model.m_unit = r.unit;
    model.m = f.model.m;
    if (!messages) return;
    *messages << "rova: fitted chargeabilities (" << ip_unit_name(r.unit) << "):";
    for (int i = 1; i <= model.nl; ++i) *messages << ' ' << free_number(model.m[static_cast<std::size_t>(i)]);
    *messages << "; " << ip_misfit_words(f.ip) << std::endl;
}

}  // namespace

held_parameters held_of(const held_marks& marks)
{
    held_parameters held;
    held.r = marks.r;
    held.d = marks.d;
    return held;
}

bool fit_key(run_store& run, loop_state& st)
{
    fit_request request;
    request.set = run.set;
    request.set.nlayer = run.model.nl;  // the model's, after splits and merges
    request.snd = readings_in_use(run.snd);
    request.start = run.model;
    request.held = held_of(st.edits.held);
    const std::string problem = fit_problem(request);
    if (!problem.empty()) {
        if (st.messages) *st.messages << "rova: the model cannot be fitted: " << problem << std::endl;
        show_note(st, "CANNOT FIT THIS", "MODEL (SEE CONSOLE)");
        return true;
    }

    std::atomic<bool> cancel{false}, done{false};
    std::atomic<int> iteration{0};
    std::atomic<double> rms{0.0};
    request.cancel = &cancel;
    request.progress = [&](const fit_progress& p) {
        iteration = p.iteration;
        rms = p.rms;
        return true;
    };
    show_note(st, "FITTING...", "");
    fit_outcome out;
    std::thread worker([&] {
        try {
            // The global start includes the fit from the operator's model, so
            // its best is never worse than that fit.
            out.result = global_fit(request).best;
        } catch (const std::exception& e) {
            out.failure = e.what();
        } catch (...) {
            out.failure = "an unknown error";
        }
        done = true;
    });
    const auto start = std::chrono::steady_clock::now();
    bool open = true;
    while (!done) {
        if (!wait_while_busy()) {
            open = false;
            cancel = true;
            break;
        }
        if (std::chrono::steady_clock::now() - start >= std::chrono::seconds(1))
            show_note(st, "FITTING...", progress_text(iteration, rms));
    }
    worker.join();
    // The note goes back to what it said before the fit: the shifted
    // segments' factors, or nothing.
    const std::array<std::string, 2> note = shift_note(run.snd);
    show_note(st, note[0], note[1]);
    if (!open) return false;
    if (!out.failure.empty()) {
        if (st.messages) *st.messages << "rova: the fit failed: " << out.failure << std::endl;
        show_note(st, "THE FIT FAILED", "(SEE CONSOLE)");
        return true;
    }
    // The layers keep their chargeabilities; with readings that have them,
    // they are fitted for the new model and the console names their misfit.
    out.result.model.has_m = run.model.has_m;
    out.result.model.m_unit = run.model.m_unit;
    out.result.model.m = run.model.m;
    fit_chargeabilities(run, out.result.model, st.messages);
    // A model whose report could not be read back is not taken.
    sounding values = run.snd;
    float report_rms = 0;
    report_values(run.set, out.result.model, values, report_rms);
    if (const std::string unreadable = report_text_problem(
            report_text(run.set.array_type, out.result.model, values, report_rms),
            run.set.array_type, out.result.model.nl);
        !unreadable.empty()) {
        if (st.messages)
            *st.messages << "rova: the fitted model was not taken: its report would not read back ("
                         << unreadable << ")" << std::endl;
        show_note(st, "FIT NOT TAKEN", "(SEE CONSOLE)");
        return true;
    }
    hide_crosshair();
    edit_to_model(run.model, out.result.model, st.map, st.edits.held);
    run.model.has_m = out.result.model.has_m;  // the staircase edits move r and d alone
    run.model.m_unit = out.result.model.m_unit;
    run.model.m = out.result.model.m;
    // The parts the fit left at a bound of the plot ranges are marked.
    std::array<bool, max_layers + 1> bound_r{}, bound_d{};
    const int nl = run.model.nl;
    for (std::size_t p = 0; p < out.result.parameters.size(); ++p) {
        if (!out.result.parameters[p].at_bound) continue;
        const int i = static_cast<int>(p);
        if (i < nl) bound_r[static_cast<std::size_t>(i + 1)] = true;
        else bound_d[static_cast<std::size_t>(i - nl + 1)] = true;
    }
    set_bound_marks(run.model, st.map, st.edits.held, bound_r, bound_d);
    solve(run, st);
    return true;
}
