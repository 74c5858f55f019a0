// SPDX-License-Identifier: Apache-2.0
#include "report_values.h"

#include "apparent_chargeability.h"
#include "misfit.h"
#include "resistivity_transform.h"
#include "sounding_pass.h"

void report_values(const settings& set, const layer_model& model, sounding& s, float& rms)
{
    report_pass(make_forward_model(model), set.array_type, s);
    chargeability_pass(model, set.array_type, s);
    rms = 0.0f;
    rms_misfit(s, set.rms_method, rms);
}
