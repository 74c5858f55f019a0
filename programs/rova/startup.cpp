// SPDX-License-Identifier: Apache-2.0
#include "startup.h"

#include "console_texts.h"
#include "data_unit.h"
#include "file_error.h"
#include "file_tags.h"
#include "form_file.h"
#include "report_read.h"
#include "report_write.h"
#include "same_file.h"
#include "sounding_file.h"

namespace {

constexpr step_result stop{false, 1};

// The report is written over its name at QUIT: it must not be the form file
// or the field data (by name or through a link). An earlier report continued
// into itself is allowed; it is read whole before the run goes on.
std::string report_replaces_problem(const run_store& run)
{
    if (same_place(run.report_name, run.form_name))
        return "the report " + run.report_name + " is the form file " + run.form_name +
               "; writing it would replace the form file";
    if (run.data_source == source_sounding && same_place(run.report_name, run.data_name))
        return "the report " + run.report_name + " is the sounding data file " + run.data_name +
               "; writing it would replace the field data";
    return "";
}

}  // namespace

display_choice display_for_monitor(int monitor)
{
    if (monitor == 1) return {"HERC.DEV", 0, 65};
    return {"IBMV.DEV", 7, 60};
}

step_result run_startup(const std::vector<std::string>& args, run_store& run, std::ostream& out,
                        std::ostream& err)
{
    try {
        // 1-2 the three file names
        if (args.size() != 3) {
            write_usage_box(out);
            return stop;
        }
        run.data_name = args[0];
        run.report_name = args[1];
        run.form_name = args[2];

        // 3-4 the form file and its settings
        if (run.form_name.empty()) throw file_error("the form file name is empty");
        text_file form = open_text_file(run.form_name);
        if (!form_read(form, run.set)) {
            out << text_form_error_1 << '\n' << text_form_error_2 << '\n';
            return stop;
        }

        // 5 the data file's tag
        if (run.data_name.empty()) throw file_error("the data file name is empty");
        run.data_file = open_text_file(run.data_name);
        text_line tag = require_line(run.data_file, "the data file tag");
        if (has_tag(tag.text, input_tag)) {
            run.data_source = source_sounding;
        } else if (has_tag(tag.text, report_tag)) {
            run.data_source = source_report;
        } else {
            out << text_data_tag_error << '\n';
            return stop;
        }

        // A sounding data file that records its unit must be read in it.
        if (run.data_source == source_sounding) {
            const int recorded = recorded_input_type(run.data_name, tag.text);
            const std::string contradiction = unit_contradiction(
                run.data_name, recorded, run.form_name, run.set.input_type,
                "answer " + std::to_string(recorded) +
                    " to the form's input type question (line 4, column 61 of the form file; "
                    "rovacfg --data " + run.data_name + " proposes it)");
            if (!contradiction.empty()) {
                err << "rova: " << contradiction << '\n';
                return stop;
            }
        }

        // 6 the measurements of a sounding data file
        if (run.data_source == source_sounding &&
            !sounding_read(run.data_file, run.set.input_type, run.set.array_type, run.snd)) {
            out << text_type_error << '\n';
            return stop;
        }

        // 7 the monitor selection
        if (run.set.monitor != 1 && run.set.monitor != 2) {
            out << text_monitor_error << '\n';
            return stop;
        }

        // Nothing unusable may reach the display.
        form_check_usable(run.form_name, run.set);
        if (run.data_source == source_report) {
            text_file check = run.data_file;
            layer_model model;
            sounding s;
            if (!report_read(check, run.set.array_type, report_layer_count(check), model, s)) {
                out << text_type_error << '\n';
                return stop;
            }
        }
        std::string problem = report_replaces_problem(run);
        if (!problem.empty() || !report_can_be_created(run.report_name, problem)) {
            err << "rova: " << problem << '\n';
            return stop;
        }
    } catch (const file_error& e) {
        err << "rova: " << e.what() << '\n';
        return stop;
    }
    return {true, 0};
}
