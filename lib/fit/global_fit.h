// SPDX-License-Identifier: Apache-2.0
// The global start: a fit does not trust one start. It fits from the
// request's start model, from a start read off the data (a layered reading
// of the curve) and from starts spread over the box by a fixed seed, all in
// parallel, and keeps the best; so a local minimum near the start does not
// become the answer. The same request gives the same result on any number
// of threads.
#pragma once

#include <string>
#include <vector>

#include "fit_engine.h"

struct global_options {
    // Seeded starts spread over the box: 14 missed one in thirty noise-free
    // four-layer pole-pole earths with thin middle layers, 24 none of 150.
    int spread_starts = 24;
    unsigned seed = 19960608;       // their seed
    double threshold_percent = 5;   // a best this far below the local fit's misfit is told
    int refined_starts = 2;         // screened: the best other starts refitted on all readings
};

struct global_fit_result {
    fit_result best;          // the best fit of every start
    double local_rms = 0;     // the misfit of the fit from the request's start alone
    int starts = 0;           // starts fitted
    int reached_best = 0;     // starts that ended within 1 % (relative) of the best misfit
    bool local_missed = false;  // the local fit ended above equivalence_threshold(best)
    // Every start's fitted model with its misfit, best first (ties in the
    // order of the starts): the valleys the profiles look in.
    std::vector<layer_model> ends;
    std::vector<double> end_rms;
    double seconds = 0;
};

// The least resistivity a report stores and reads back (ohm-m): its fields
// write a small value in exponent form ("1.00E-06").
constexpr double least_stored_rho = 1e-6;

// A physical box for the fit of snd: resistivities from 0.1 times the least
// to 1000 times the greatest observed value of the readings used (so that
// the data, not the box, decide where a resistive basement ends), within 0.1
// to 1e8 ohm-m (down to least_stored_rho when some reading is below 0.1);
// depths from a twentieth of the least spacing (at least 0.01 m) to the
// greatest spacing (the plotted distance of dipole-dipole readings, AB/2 of
// Schlumberger ones); widened to take in the held values of start.
// "" or which used reading is below least_stored_rho, which no box takes.
std::string unstorable_reading(const sounding& snd);

fit_bounds physical_bounds(const settings& set, const sounding& snd, const layer_model& start,
                           const held_parameters& held);

// A start of nl layers read off the curve: the readings' distances cut
// into nl equal parts on a log scale, each layer the geometric mean of the
// observed values in its part, each interface at half the distance where
// two parts meet; within the box of set's ranges.
layer_model data_start(const settings& box, const sounding& snd, int nl);

// The starts of a global fit after the request's own: the data's, then
// o.spread_starts seeded ones (resistivities log-uniform over three times
// the observed ones, depths log-uniform over the spacings, within the box);
// each keeps the request's held values.
std::vector<layer_model> global_starts(const fit_request& request, const global_options& o);

// Fits from every start and keeps the best. With more than 96 readings
// used (and no segment factors; see screening_request) every start is
// screened on 48 of the readings for at most 30 iterations, and the
// request's own and the o.refined_starts best other screened ones are
// refitted on all readings from where they ended; the spread starts and the
// data's count as at the best misfit by their screened misfits. Precondition:
// fit_problem(request) is "". request.progress sees the fit from the
// request's start; cancelling (there or by request.cancel) ends every start.
global_fit_result global_fit(const fit_request& request, const global_options& o = {});
