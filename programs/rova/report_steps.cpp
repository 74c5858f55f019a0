// SPDX-License-Identifier: Apache-2.0
#include "report_steps.h"

#include "console_texts.h"
#include "file_error.h"
#include "fortran_write.h"
#include "report_read.h"
#include "report_write.h"
#include "report_values.h"
#include "stored_report.h"

// The earlier report fills the run's model and sounding; at QUIT these two are turned into values,
// then text, then a file. A file_error from the read ends here as a message and status 1. When the
// save fails, the text already built is printed instead.
step_result run_read_earlier_report(run_store& run, std::ostream& out, std::ostream& err)
{
    try {
        // run_startup does its check read on a copy of data_file, so this read still begins just
        // after the tag line.
        if (!report_read(run.data_file, run.set.array_type, report_layer_count(run.data_file),
                         run.model, run.snd)) {
            out << text_type_error << '\n';
            return {false, 1};
        }
    } catch (const file_error& e) {
        err << "rova: " << e.what() << '\n';
        return {false, 1};
    }
    return {true, 0};
}

std::string run_report_text(const run_store& run)
{
    layer_model model = run.model;
    sounding values = run.snd;  // the report's values, apart from the screen's
    stored_report(run.set.array_type, run.model, run.snd, model, values);
    float rms = 0.0f;
    report_values(run.set, model, values, rms);
    return report_text(run.set.array_type, model, values, rms);
}

int run_write_report(const run_store& run, std::ostream& out, std::ostream& err)
{
    long stars_before = fields_written_as_stars();
    std::string text = run_report_text(run);
    if (std::string stars = stars_message(stars_before, "the report " + run.report_name);
        !stars.empty())
        err << "rova: " << stars << '\n';
    std::string problem;
    if (report_save(text, run.report_name, problem)) return 0;
    err << "rova: the report " << run.report_name << " was not written (" << problem
        << "); it follows on standard output\n";
    out << text << std::flush;
    return 1;
}

int run_quit(const run_store& run, std::ostream& out, std::ostream& err)
{
    write_wait_box(out);
    out.flush();
    return run_write_report(run, out, err);
}
