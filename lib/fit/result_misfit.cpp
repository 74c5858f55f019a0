// SPDX-License-Identifier: Apache-2.0
#include "result_misfit.h"

fit_misfit result_misfit(const fit_result& fit)
{
    fit_misfit m;
    m.known = true;
    m.weighted = fit.weighted;
    if (fit.weighted && fit.used > 0) {
        m.chi2 = fit.chi_square / fit.used;
        m.floor_percent = fit.error_floor * 100;
    }
    return m;
}
