// SPDX-License-Identifier: Apache-2.0
// The one catch of a run that keeps a finished fit. A fit takes long and is
// the run's work: a failure in a step after it (a refused request of the
// chargeabilities, a file that cannot be written, memory) must not end the
// run with the fit thrown away and no word of it.
#pragma once

#include <functional>
#include <string>

// Runs steps. Whatever they throw is caught and its message
// (failure_message) handed to failed, which keeps what was fitted by then
// and says the failure: a run of one sounding prints the fitted model, a
// profile names the station with the reason and goes on with the others.
// True when the steps ran through.
bool keep_fit(const std::function<void()>& steps, const std::function<void(const std::string& failure)>& failed);
