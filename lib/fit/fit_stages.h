// The stages of one fit before its result is made: the global start runs
// them from many starts and makes the result (with its covariance) of the
// best alone.
#pragma once

#include <vector>

#include "fit_engine.h"
#include "fit_solve.h"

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
