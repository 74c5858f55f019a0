// SPDX-License-Identifier: Apache-2.0
// The stop signals the kit watches while the display is up: SIGHUP (the
// terminal was closed) and SIGQUIT end the display as a window close does,
// as SIGINT and SIGTERM do through SDL's quit event, so that the run goes on
// to write its report instead of dying with it.
#include "kit_internal.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t s_stop = 0;

extern "C" void note_stop(int) { s_stop = 1; }

const int watched[] = {SIGHUP, SIGQUIT};

}  // namespace

// A signal that is ignored (a run under nohup) stays ignored.
void watch_stop_signals() {
    s_stop = 0;
    for (int sig : watched) {
        struct sigaction now {};
        if (sigaction(sig, nullptr, &now) != 0 || now.sa_handler == SIG_IGN)
            continue;
        struct sigaction act {};
        act.sa_handler = note_stop;
        sigemptyset(&act.sa_mask);
        act.sa_flags = SA_RESTART;
        sigaction(sig, &act, nullptr);
    }
}

// Only a handler of the kit's own is taken back: whatever the program set
// meanwhile (ignoring the signals while the report is saved) stays.
void unwatch_stop_signals() {
    for (int sig : watched) {
        struct sigaction now {};
        if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler == note_stop) {
            now.sa_handler = SIG_DFL;
            sigaction(sig, &now, nullptr);
        }
    }
}

bool stop_signal_arrived() { return s_stop != 0; }
