// SPDX-License-Identifier: Apache-2.0
// The figures of the misfit words (misfit_words.h) of a fit: whether the
// readings' errors weighted it, its weighted misfit (chi-square per reading)
// and the error floor in percent. Every program that tells a fit's misfit
// takes them from here, so that they all say the same.
#pragma once

#include "fit_engine.h"
#include "misfit_words.h"

fit_misfit result_misfit(const fit_result& fit);
