// SPDX-License-Identifier: Apache-2.0
// Ctrl-C, SIGTERM and SIGHUP during a run of rovafit or rovaprofile: the run
// is asked to stop, not killed, so that finished fits are written and no
// file is left half made.
#pragma once

#include <atomic>

// The flag the three signals set, from the moment the handlers are taken.
const std::atomic<bool>& stop_requested();

// Takes SIGINT, SIGTERM and SIGHUP: each sets the flag of stop_requested.
void take_stop_signals();
