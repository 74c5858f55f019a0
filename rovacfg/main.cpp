// rovacfg: asks the operator for the settings of a run of rova and writes
// them, answer by answer, into the form file named on the command line.
#include "adapter_detect.h"
#include "console_keys.h"
#include "dialogue.h"
#include "failure_message.h"

#include <iostream>

int main(int argc, char** argv)
{
    // 1 command line  2 the dialogue, which writes the form file
    if (argc != 2) write_msg();
    console_install_signal_restore();
    try {
        return run_dialogue(argv[1], detect_adapter);
    } catch (...) {
        std::cerr << "rovacfg: " << failure_message(std::current_exception()) << "\n";
        return 1;
    }
}
