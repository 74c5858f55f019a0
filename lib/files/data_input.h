// SPDX-License-Identifier: Apache-2.0
// The inputs a fit is made of, read as the fitting programs read them: a
// form file that can be used, and a data file that is either a sounding data
// file or an earlier report (whose model is then the start).
#pragma once

#include <string>

#include "types.h"

// The form file name, checked as usable; file_error when it is not a form
// file or cannot be used.
settings read_form_file(const std::string& name);

// The readings of name, a sounding data file or a report (then its model
// as well, and from_report set), read with set's input and array types.
// "" or why the types cannot read it; file_error for a file of neither kind.
std::string read_data_file(const std::string& name, const settings& set, sounding& snd,
                           layer_model& model, bool& from_report);

// Why a file's input or array type cannot be used, as read_data_file says it.
inline constexpr const char* data_type_problem =
    "the input type or the array type of the form file cannot be used";
