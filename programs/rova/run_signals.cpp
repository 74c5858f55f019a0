// SPDX-License-Identifier: Apache-2.0
#include "run_signals.h"

#include <csignal>
#include <initializer_list>

// Ignores the four signals process-wide; nothing here restores earlier handlers.
void hold_stop_signals()
{
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(sig, SIG_IGN);
}
