// SPDX-License-Identifier: Apache-2.0
// rova: interactive interpretation of a resistivity sounding.
//
//   rova DATA REPORT FORM [--guide SMOOTH_TABLE]
//
// The run, top to bottom: start-up checks on the console, the graphics
// display, the fitting screen, an earlier report read back when DATA is one,
// the fitting loop, and at QUIT the wait box and the report. Every failure
// ends the run with status 1; the report is written only at QUIT (or when the
// window is closed or a stop signal arrives), and never lost: while the loop
// runs, a recovery file of this session keeps the work of a run killed
// outright, and the window shows a notice of the files earlier sessions left.
// A display lost during the session (its server gone) saves the report too,
// and the run ends with status 1.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "failure_message.h"
#include "fitting_loop.h"
#include "guide.h"
#include "kit.h"
#include "recovery.h"
#include "report_read.h"
#include "report_steps.h"
#include "report_write.h"
#include "rova_help.h"
#include "run_signals.h"
#include "startup.h"

namespace {

// The run on the screen, for the save when the display is lost.
const run_store* run_on_screen = nullptr;
recovery_state* recovery_on_screen = nullptr;

// The display is gone (its server ended, an ssh link dropped): the report
// of the model on the screen is saved as QUIT saves it, with every
// calculated value computed afresh, and the console says where. The kit
// then ends the run with status 1, which tells the loss of the display.
void save_on_display_lost()
{
    hold_stop_signals();
    std::cerr << "rova: the display was lost (its server ended or the link to it broke)"
              << std::endl;
    if (!run_on_screen) return;
    if (run_quit(*run_on_screen, std::cout, std::cerr) != 0) return;
    if (recovery_on_screen) recovery_done(*recovery_on_screen);
    std::cout.flush();
    std::error_code ignored;
    const std::filesystem::path where = std::filesystem::absolute(run_on_screen->report_name, ignored);
    std::cerr << "rova: the report of the model on the screen is saved as "
              << (where.empty() ? run_on_screen->report_name : where.string()) << std::endl;
}

int fail(const std::string& message)
{
    end_graphics();
    std::cout.flush();
    std::cerr << "rova: " << message << "\n";
    return 1;
}

int run_rova(const std::vector<std::string>& args, const std::string& guide)
{
    run_store run;
    loop_state st;

    // 1 arguments, form file, data file, settings (console only); the guide
    step_result start = run_startup(args, run, std::cout, std::cerr);
    if (!start.go_on) return start.status;
    if (!guide.empty())
        if (const std::string problem = read_smooth_table(guide, run.guide); !problem.empty())
            return fail("--guide: " + problem);
    st.recovery.earlier = recovery_earlier(run, getpid());
    recovery_announce(run, st.recovery.earlier, std::cerr);

    // 2 graphics display; its loss, once the model is drawn, saves the report
    kit_on_display_lost(save_on_display_lost);
    display_choice display = display_for_monitor(run.set.monitor);
    select_device(display.device);
    if (!start_graphics(display.mode))
        return fail(kit_start_error());

    // 3 screen up to the buttons
    if (!build_screen(run, st)) {
        end_graphics();
        return 1;
    }

    // 4 an earlier report: its model and measurements
    if (run.data_source == source_report) {
        step_result read = run_read_earlier_report(run, std::cout, std::cerr);
        if (!read.go_on) {
            end_graphics();
            return read.status;
        }
    }

    // 5 markers, model, readouts
    finish_screen(run, st);
    run_on_screen = &run;
    recovery_on_screen = &st.recovery;

    // 6 fitting loop, until QUIT, the window is closed or a stop signal
    run_fitting_loop(run, st, std::cerr);

    // 7 wait box and report; the recovery file has served then
    int status = run_quit(run, std::cout, std::cerr);
    if (status == 0) recovery_done(st.recovery);
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    ignore_broken_pipe();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string guide;
    if (find_standard_request(args) == standard_request::none)
        if (const std::string problem = take_guide_option(args, guide); !problem.empty()) {
            std::cerr << "rova: " << problem << "\n";
            write_try_help("rova", std::cerr);
            return 1;
        }
    option_outcome options = read_standard_options(args, rova_help, std::cout, std::cerr);
    if (!options.go_on) return options.status;
    try {
        return run_rova(options.operands, guide);
    } catch (...) {
        return fail(failure_message(std::current_exception()));
    }
}
