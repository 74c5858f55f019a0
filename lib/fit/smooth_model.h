// SPDX-License-Identifier: Apache-2.0
// The smooth model of a sounding, what a request asks and what a fit gives:
// many thin layers of fixed, log-spaced
// thickness whose resistivities alone are free, and of all the models that
// fit the readings to their errors the smoothest one; with it the depth to
// which the readings decide the model (the depth of investigation).
//
// The model's roughness is the sum of the squared first differences of
// log10 resistivity between neighbouring layers, the same for every array.
// The fit minimises chi-square + weight * roughness, where chi-square sums
// the squared residuals over their standard deviations (the readings'
// errors, weighted as in the layered fit with its error floor, or the error
// floor itself where the readings are not weighted). The weight is chosen by the discrepancy principle: the largest
// weight whose chi-square per reading is at most 1; where no weight reaches
// that, the least misfit found, with its weight.
//
// The depth-of-investigation index compares two more fits, each also drawn
// towards a uniform reference model by a smallness term (smallness_weight
// times the weight times the sum over the layers of the squared log10
// difference to the reference), both at one weight: the mean in log of the
// weights the discrepancy principle gives each, the segment factors held as
// the smooth model has them; the references are the
// geometric mean of the observed values divided and multiplied by the square
// root of 10, a decade apart. The index of a layer is the difference of the
// two fits' log10 resistivities over that of the references: near 0 where
// the readings decide, near 1 where the references do. The depth of
// investigation is where it first passes index_cutoff from the surface down.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "fit_parameters.h"
#include "smooth_table.h"
#include "types.h"

constexpr int least_smooth_layers = 5;
constexpr int most_smooth_layers = 60;
static_assert(most_smooth_layers == static_cast<int>(smooth_table_most_rows), "a table holds every smooth model");
constexpr double smooth_layers_per_decade = 8.0;
constexpr double smallness_weight = 0.3;
constexpr double index_cutoff = 0.1;

struct smooth_request {
    settings set;      // array type 1-4, RMS method 1 or 2, ranges
    sounding snd;      // masked readings left out; relative errors weight the others
    fit_bounds bounds;  // the fit's box; 0s: the form's ranges
    // Held values of a layered model (its layer count is held_model.nl): a
    // held resistivity r[i] holds every thin layer whose middle lies in layer
    // i of held_model at that value; a held depth (or a depth fixed by held
    // thicknesses) becomes an interface of the thin layers, across which the
    // resistivity may step freely (no roughness is counted there).
    layer_model held_model;
    held_parameters held;
    bool shift_segments = false;  // a factor per MN/2 segment but the reference, as the layered fit
    float reference_mn2 = 0;
    int layers = 0;       // thin layers, the half-space included; 0: from the spacings
    double depth = 0;     // the deepest interface (m); 0: three times the longest spacing used
    std::vector<double> depths;  // the interfaces themselves, when given (a profile's, shared)
    // The readings' weights as the layered fit's (fit_request.weights): their
    // errors, each at least error_floor, unless use_errors is false; where
    // they do not weight the fit every reading's error is error_floor (or
    // default_error_floor when it is 0).
    bool use_errors = true;
    double error_floor = default_error_floor;
    bool index = true;    // compute the depth-of-investigation index
    int rougher = 0;      // rougher models to give too, at the weight over 10, 100, ...
    int threads = 0;      // 0: the worker pool's default
    const std::atomic<bool>* cancel = nullptr;
};

struct smooth_result {
    // Per thin layer k = 0..layers-1 (the last the half-space): its top
    // depth (m) and its log10 resistivity; bottom of layer k is top[k+1].
    std::vector<double> top;
    std::vector<double> log_rho;
    std::vector<bool> held;     // held by a held value of the layered model
    std::vector<std::vector<double>> rougher;  // log10 resistivities at the weight over 10, 100, ...
    std::vector<bool> tied;     // per interface k (between layer k and k+1): roughness counted
    double weight = 0;          // the regularisation weight chosen
    bool target_reached = false;  // chi-square per reading at most 1
    double chi_square = 0;      // per reading used
    double roughness = 0;       // sum of squared log10 differences over the tied interfaces
    double rms = 0;             // percent, unweighted, over the readings used
    bool weighted = false;      // the readings' errors weight the residuals
    double error_floor = 0;     // weighted: the floor of the readings' errors; else every reading's error
    int used = 0;
    std::vector<double> calculated;  // per reading 1..n (element 0 unused), with the factors
    std::vector<double> residuals;   // per reading 1..n, in the RMS method's units
    std::vector<float> segment_mn2;
    std::vector<double> segment_factors;  // the factor each shifted segment's observations take
    // The depth-of-investigation index (empty when not computed).
    std::vector<double> index;  // per thin layer
    double investigation_depth = 0;  // m
    bool index_passes = false;  // false: the index stays below the cut-off down to the half-space
    double reference_low = 0, reference_high = 0;  // ohm-m
    double index_weight = 0;    // the weight of both fits of the index
    int solves = 0;
    long evaluations = 0;
    double seconds = 0;
    bool cancelled = false;
};

// The interface depths (m, increasing) of the thin layers of request:
// layers - 1 of them, log-evenly from a third of the shortest spacing used
// down to the deepest (three times the longest spacing used, below what the
// readings see, or request.depth), with
// each held depth of the layered model replacing the interface nearest to it;
// the count from the spacings, smooth_layers_per_decade, when not given.
// "" or why not.
std::string smooth_depths(const smooth_request& request, std::vector<double>& depths);

// The log-even interfaces alone, for the shortest and longest spacings low
// and high (layers 0: from the depth range; depth 0: three times high).
std::string thin_layer_depths(double low, double high, int layers, double depth,
                              std::vector<double>& depths);

// The index's crossing of the cut-off from the surface down, interpolated in
// log depth between the layers' middles (the geometric means of their tops
// and bottoms); false with the deepest interface when it never passes.
bool investigation_depth(const std::vector<double>& top, const std::vector<double>& index,
                         double cutoff, double& depth);

// The readings used: the smallest and largest spacing of those not masked.
void spacing_range(const sounding& snd, double& low, double& high);

// The depths of the layered model that its held values fix: held depths,
// and depths fixed by held thicknesses from the surface down.
std::vector<double> held_depths(const smooth_request& r);
