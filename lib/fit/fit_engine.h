// SPDX-License-Identifier: Apache-2.0
// The fit engine: refines a layer model against a sounding by nonlinear least
// squares (Levenberg-Marquardt with bounds), holds the parameters asked for,
// gives the linearised uncertainty of the others and, on request, the range
// of values over which some model still fits nearly as well (equivalence).
//
// In: the settings of the form file (array type, RMS method, ranges, NL),
// the sounding, a start model and the held parameters. Out: the fitted model,
// its RMS, the covariance of the free parameters and their ranges. Nothing is
// written or printed here; a caller may watch each iteration and cancel.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "fit_parameters.h"
#include "fit_progress.h"
#include "fit_solve.h"
#include "types.h"

struct fit_request {
    settings set;               // array type 1-4, RMS method 1 or 2, ranges, nlayer
    sounding snd;               // observed values of m[1..n]; masked ones are left out,
                                // relative errors weight the others
    layer_model start;          // start model, start.nl == set.nlayer
    held_parameters held;       // held values stay exactly as in start
    fit_bounds bounds;          // the fit's box; 0s: the form's ranges
    reading_weights weights;      // how the readings' errors weight the fit
    bool shift_segments = false;  // a factor per MN/2 segment but the reference
    float reference_mn2 = 0;      // the reference segment's MN/2 (0: most readings)
    int max_iterations = 100;   // iterations of the fit (profile refits use their own)
    int threads = 0;            // threads for the evaluations; 0: the worker pool's default
    // A check of whether some model fits within a misfit (percent): > 0
    // ends the fit as soon as its misfit is at most stop_below, or once it
    // plainly cannot come down to give_up_above (see solve_setup).
    double stop_below = 0;
    double give_up_above = 0;
    fit_progress_fn progress;   // may be empty
    const std::atomic<bool>* cancel = nullptr;  // set to true from anywhere to cancel
};

struct fit_result {
    layer_model model;         // the fitted model (held values exactly as in start)
    double rms = 0;            // its misfit in percent (double-precision model) over the
                               // readings used: the RMS, weighted when weighted
    double start_rms = 0;      // the start model's
    double plain_rms = 0;      // the RMS of the residuals unweighted (== rms unweighted)
    bool weighted = false;     // the readings' errors weight the residuals
    double chi_square = 0;     // when weighted: the sum of the squared residuals over
                               // their standard deviations
    double error_floor = 0;    // when weighted: the least relative error of a reading
    int used = 0;              // readings used (not masked)
    std::vector<double> residuals;  // per reading 1..n (masked ones too), in the RMS
                                    // method's units (log10 or relative), with the factors
    // Segment factors: for each shifted segment its MN/2 and the factor its
    // observations are multiplied by to join the reference segment.
    std::vector<float> segment_mn2;
    std::vector<double> segment_factors;
    std::vector<bool> segment_at_bound;  // the factor ended at a bound of the fit
    int iterations = 0;
    bool converged = false;    // a tolerance was met (not the iteration limit)
    bool at_limit = false;     // the fit stopped at the iteration limit
    bool cancelled = false;
    long evaluations = 0;      // forward evaluations of the whole sounding
    double seconds = 0;
    // The parameters in the order of parameter_names, and for each whether it
    // was free; cov_ok tells whether the covariance could be computed (it
    // cannot when the free parameters are not all determined by the data).
    std::vector<fit_parameter> parameters;
    bool cov_ok = false;
    // Standard deviation of each parameter's natural log (0 for held ones
    // and for those at a bound, which the covariance treats as held),
    // from the covariance at the solution scaled by the residual variance;
    // the uncertainty factor is exp(sd).
    std::vector<double> log_sd;
    // The same for residuals of unit variance (what noise of a known size
    // would give: multiply by its standard deviation in residual units).
    std::vector<double> log_sd_unit;
};

// The box, in the settings' ranges, and the parameter map of a fit of
// request's readings from start with held; "" or why it cannot be made.
std::string fit_map(const fit_request& request, const layer_model& start,
                    const held_parameters& held, settings& box, parameter_map& map);

// Why the request cannot be fitted ("" when it can): the layer counts, the
// RMS method (1 or 2), an empty sounding, a held value outside its bounds,
// held thicknesses that do not fit the distance range, a start model whose
// depths do not increase, every reading masked, segments that cannot be
// shifted, empty bounds.
std::string fit_problem(const fit_request& request);

// Whether the fits of request's readings may be screened on fewer of them
// (more than 96 used, no segment factors), and then its request on 48 of
// them, spread evenly over the readings used (the first and the last kept),
// in screen.
bool screening_request(const fit_request& request, fit_request& screen);

// Fits the request. Precondition: fit_problem(request) is "".
fit_result fit_model(const fit_request& request);

// The stages of one fit before its result is made: the global start runs
// them from many starts and makes the result (with its covariance) of the
// best alone.
struct staged_fit {
    settings box;
    parameter_map map;
    std::vector<double> values;  // where the fit ended
    solve_outcome outcome;
};

// The fit of request from request.start: with two_stage the resistivities
// alone, then everything, and the fit of everything from the start itself,
// the lower kept; else the fit of everything alone.
staged_fit run_fit(const fit_request& request, bool two_stage);

// The result of a fit that ended at f.values.
fit_result finish_staged(const fit_request& request, staged_fit& f);

// The range of one parameter: the values over which some model, with that
// parameter held there and all other free ones refitted, has an RMS within
// the threshold; low_model and high_model are those models at the two ends.
struct parameter_range {
    bool computed = false;  // false for held parameters
    double low = 0, high = 0;
    layer_model low_model, high_model;
    bool low_at_bound = false, high_at_bound = false;  // the range reached a bound
};

// A quantity derived from a layer (its conductance or transverse
// resistance): its value in the fit and its extent over every model the
// profiles found within the threshold.
struct derived_range {
    double value = 0, low = 0, high = 0;
};

struct equivalence_result {
    double threshold_rms = 0;             // the RMS that bounds the ranges
    std::vector<parameter_range> ranges;  // in the order of parameter_names
    // Per layer k = 1..nl-1 (element 0 unused): S = h/rho (siemens) and
    // T = h rho (ohm m^2).
    std::vector<derived_range> conductance, transverse;
    long evaluations = 0;
    bool cancelled = false;
    double seconds = 0;
};

// The RMS threshold of the ranges: best * (1 + percent/100), never less than
// best + 0.1 percentage points.
double equivalence_threshold(double best_rms, double percent);

// Told as each side of a profile ends: done of total (two per free
// parameter); returning false cancels the profiles not yet ended. Called
// from the profiles' threads, one call at a time.
using equivalence_progress_fn = std::function<bool(int done, int total)>;

// The ranges of every free parameter of a fit by profiles: the parameter is
// stepped away from its fitted value in both directions, held, and the other
// free parameters refitted, until the RMS passes the threshold or a bound is
// reached; the crossing is then narrowed by bisection to 1.5 % and checked
// by refits 3 % and 6 % beyond it (inside: the profile goes on). The profiles run on
// the request's threads in parallel; request.cancel and progress stop them
// (the ranges then hold what was reached).
equivalence_result equivalence_ranges(const fit_request& request, const fit_result& best,
                                      double percent,
                                      const equivalence_progress_fn& progress = {});

// The same after a global start: a refit that the model reached so far
// cannot bring inside the threshold is started again from the best model
// and from the other minima the global start found, so that the ranges take
// in every valley within the threshold, not one; each end is checked by a
// refit just beyond it. Refits end as soon as they are inside; along the
// profile also as soon as their pace cannot bring them inside, while those
// that check an end run their course (the global check's give up only when
// three times their pace would not do). With many readings (see
// screening_request) a refit first comes near its minimum on the thinned
// sounding and the refit on every reading decides.
struct global_fit_result;
equivalence_result equivalence_ranges(const fit_request& request, const global_fit_result& fit,
                                      double percent,
                                      const equivalence_progress_fn& progress = {});
