// SPDX-License-Identifier: Apache-2.0
// The terms of a smooth problem, shared by the smooth fit of one sounding
// and of a profile's stations together: one station's thin layers, the
// readings' standard deviations and segment factors (its setup); its
// residual blocks in a Ceres problem (the readings over their standard
// deviations, the roughness, the smallness towards a reference); the misfit
// of its values; and the choice of the weight by the discrepancy principle.
//
// A station's solver values: ln resistivity of each thin layer from the
// top, then the segment factors (ln of the factor multiplying the
// calculated values of a segment), as the layered fit's.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include <ceres/ceres.h>

#include "fit_parameters.h"
#include "forward_twin.h"
#include "smooth_model.h"

struct smooth_setup {
    const smooth_request* request = nullptr;
    settings box;
    std::vector<double> depths;   // interfaces
    int layers = 0;
    std::vector<bool> held;       // per layer
    std::vector<double> held_ln;  // its ln resistivity when held
    std::vector<bool> tied;       // per interface: roughness counted
    parameter_map map;            // weights (for which readings count) and factors
    std::vector<double> sd;       // per reading 1..n: the residual's standard deviation
    int threads = 1;              // for the readings of one evaluation
    double low_ln = 0, high_ln = 0;  // bounds of ln resistivity
};

// The setup of request (its thin layers from smooth_depths, or the given
// depths); "" or why it cannot be made.
std::string make_smooth_setup(const smooth_request& r, smooth_setup& s);

// The twin of a station's values.
twin_model smooth_twin(const smooth_setup& s, const double* values);

// The residual of the suite's RMS for one reading: log10(calc/obs) for
// method 1, (obs - calc)/obs for method 2, and its derivative by calc; false
// when calc cannot be used.
bool smooth_residual(int method, double calc, double obs, double& e, double& de_dcalc);

// Adds the station's blocks to problem (values: its solver values, which
// must outlive the problem): the readings, the roughness times weight, and
// with smallness > 0 the smallness times weight towards reference_ln; held
// layers constant (the segment factors too with hold_factors), bounds.
// Returns the values' blocks.
std::vector<double*> add_smooth_station(ceres::Problem& problem, const smooth_setup& s,
                                        std::vector<double>& values, double weight,
                                        double smallness, double reference_ln,
                                        bool hold_factors = false);

// The ties of two stations' thin layers at the same depths: each residual
// (log10 a - log10 b) / sd.
void add_smooth_ties(ceres::Problem& problem, const smooth_setup& a, std::vector<double*>& va,
                     const smooth_setup& b, std::vector<double*>& vb, double sd);

// Chi-square of the station's readings at values (negative: unusable).
double smooth_chi_square(const smooth_setup& s, const std::vector<double>& values);

// The roughness at values: squared log10 differences over the tied interfaces.
double smooth_roughness(const smooth_setup& s, const std::vector<double>& values);

// The mean log10 of the observed values used.
double mean_log_observed(const smooth_setup& s);

// The starting values: every free layer at the mean of the observed values
// (within the bounds), held ones at their value, factors 0.
std::vector<double> smooth_start_values(const smooth_setup& s);

// The relative error of every reading when the readings are not weighted:
// the error floor, or default_error_floor when the floor is 0.
double unweighted_error(const smooth_request& r);

// Ceres reports through glog; the fit says what it found instead.
void quiet_solver_log();

// Ends a solve when *cancel becomes true.
class cancel_watch : public ceres::IterationCallback {
public:
    explicit cancel_watch(const std::atomic<bool>* cancel) : cancel_(cancel) {}
    bool cancelled = false;
    ceres::CallbackReturnType operator()(const ceres::IterationSummary&) override;

private:
    const std::atomic<bool>* cancel_;
};

// A fit at one weight: the chi-square it ends at (negative: unusable), the
// values moved there.
struct weight_choice {
    double log_weight = 0;
    double chi = 0;
    std::vector<double> values;
};
using weight_solve_fn = std::function<double(double weight, std::vector<double>& values)>;

// The weight by the discrepancy principle: from first_log_weight by decades
// up while the target chi-square is met (smoother models may fit too) or
// down until it is (1e-4 to 1e7), then the crossing narrowed by halving (to
// within 1 % of the target, or a step of 0.02 in log10); each solve warm-
// started from the fit before, or, while narrowing, from the smoothest that
// met the target. The smoothest fit that met it, or else the least misfit.
// cancelled, when it becomes true, ends the search with what it has.
weight_choice choose_weight(const weight_solve_fn& solve, double target,
                            const std::vector<double>& start, double first_log_weight,
                            const bool& cancelled);
