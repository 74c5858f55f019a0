// SPDX-License-Identifier: Apache-2.0
// rovacfg --data DATA: the unit that the sounding data file DATA records
// (rovaimport writes it) proposed as the default answer of the input type
// question, so that the form made for the data reads it in its own unit.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Takes "--data FILE" or "--data=FILE" out of args (up to a "--") into data.
// "" or why the option cannot be used (no file name, given twice).
std::string take_data_option(std::vector<std::string>& args, std::string& data);

// The default key of the input type question for the data file data: '2'
// when it records apparent resistivities, '1' when it records resistances or
// says nothing (then a note on err says so). Throws file_error when data
// cannot be read.
char proposed_input_type(const std::string& data, std::ostream& err);
