// SPDX-License-Identifier: Apache-2.0
// A standard output nobody reads (a pipe whose reader ended, as with
// "| head") must not end a program of the suite: a console line that cannot
// be written is lost, never the files the program writes.
#pragma once

// SIGPIPE ignored: a write to a closed pipe fails with EPIPE instead.
void ignore_broken_pipe();
