// SPDX-License-Identifier: Apache-2.0
#include "broken_pipe.h"

#include <csignal>

// Changes the signal setting for the whole process, so it has to run before the first write that
// may meet a closed pipe.
void ignore_broken_pipe() { std::signal(SIGPIPE, SIG_IGN); }
