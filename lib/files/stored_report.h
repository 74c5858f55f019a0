// SPDX-License-Identifier: Apache-2.0
// The model and the readings as a report stores them: the report's text of
// them read back, as a run that continues the report gets them. The
// calculated values and the misfit a report holds are computed from these,
// so that a report is a fixed point of writing and continuing: continuing a
// report and saving it again writes the same report.
#pragma once

#include "types.h"

// The layer model and the readings (geometry, observed value and plotting
// distance; the rest of each reading as given) as a report of this array
// type stores them. False, out unchanged, when the report's text would not
// read back (a field written as asterisks, depths that print equal).
bool stored_report(array_kind array_type, const layer_model& model, const sounding& snd,
                   layer_model& model_out, sounding& snd_out);

// The layer model as a report stores it; the model itself when the report
// would not read back (whose writer refuses it then).
layer_model stored_model(array_kind array_type, const layer_model& model, const sounding& snd);
