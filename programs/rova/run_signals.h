// SPDX-License-Identifier: Apache-2.0
// Signals around a run of rova, so that nothing but SIGKILL costs the report.
#pragma once

#include "broken_pipe.h"  // ignore_broken_pipe, as every program of the suite

// Once the fitting loop has ended, the report is being saved: SIGINT,
// SIGTERM, SIGHUP and SIGQUIT are ignored from then on, so that a second
// Ctrl-C or a closed terminal cannot cut the save short or leave its
// temporary file behind.
void hold_stop_signals();
