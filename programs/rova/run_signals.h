// Signals around a run of rova, so that nothing but SIGKILL costs the report.
#pragma once

// A standard output nobody reads (a pipe whose reader ended) must not end the
// run: a failed console write is a lost console line, no more.
void ignore_broken_pipe();

// Once the fitting loop has ended, the report is being saved: SIGINT,
// SIGTERM, SIGHUP and SIGQUIT are ignored from then on, so that a second
// Ctrl-C or a closed terminal cannot cut the save short or leave its
// temporary file behind.
void hold_stop_signals();
