// SPDX-License-Identifier: Apache-2.0
// rovacfg: asks the operator for the settings of a run of rova and writes
// them, answer by answer, into the form file named on the command line.
#include <iostream>
#include <string>
#include <vector>

#include "broken_pipe.h"
#include "adapter_detect.h"
#include "console_keys.h"
#include "data_default.h"
#include "dialogue.h"
#include "failure_message.h"
#include "rovacfg_help.h"

int main(int argc, char** argv)
{
    ignore_broken_pipe();
    // 1 command line  2 the dialogue, which writes the form file
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string data;  // --data DATA: its unit proposed as the input type's default
    if (const std::string problem = take_data_option(args, data);
        !problem.empty() && find_standard_request(args) == standard_request::none) {
        std::cerr << "rovacfg: " << problem << "\n";
        write_try_help("rovacfg", std::cerr);
        return 1;
    }
    option_outcome options = read_standard_options(args, rovacfg_help, std::cout, std::cerr);
    if (!options.go_on) return options.status;
    if (options.operands.size() != 1) write_msg();
    console_install_signal_restore();
    try {
        const char input_default = data.empty() ? '1' : proposed_input_type(data, std::cerr);
        return run_dialogue(options.operands[0].c_str(), detect_adapter, input_default);
    } catch (...) {
        std::cerr << "rovacfg: " << failure_message(std::current_exception()) << "\n";
        return 1;
    }
}
