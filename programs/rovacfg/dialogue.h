// SPDX-License-Identifier: Apache-2.0
// The configurator dialogue: the questions in the order of the form file's
// lines, each answer written to the form file as soon as it is settled.
#pragma once

#include "adapter_detect.h"

// Prints the usage box and ends the program with status 1.
[[noreturn]] void write_msg();

// The usage box, line by line (each printed with a line end).
extern const char* const usage_box[11];

// The Hercules driver question; starts "hgc full" on yes.
void load_hgc();

// The whole dialogue after the command line: mouse question, form file
// `form_name` created, then the settings. Returns the exit status: 0 when the
// form file was written and closed cleanly, 1 after the refusal of an
// unsupported adapter, and 1 with a message on standard error when the file
// cannot be created or written or the input ends. input_default is the key
// that Enter answers at the input type question ('1', or '2' proposed for
// data in ohm-m by --data).
int run_dialogue(const char* form_name, adapter_detector detect, char input_default = '1');
