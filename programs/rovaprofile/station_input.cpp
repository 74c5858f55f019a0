// SPDX-License-Identifier: Apache-2.0
#include "station_input.h"

#include "failure_message.h"
#include "file_error.h"
#include "file_tags.h"
#include "form_file.h"
#include "initial_model.h"
#include "report_read.h"
#include "sounding_file.h"
#include "text_lines.h"

namespace {

const char* const type_problem = "the input type or the array type of the form file cannot be used";

struct refusal {
    std::string message;
};

settings read_form(const std::string& name)
{
    text_file form = open_text_file(name);
    settings set;
    if (!form_read(form, set))
        throw_line_error(name, 1, "this is not a form file (no tag ROVAFORM in columns 7-14)");
    form_check_usable(name, set);
    return set;
}

void read_data(const std::string& name, station_input& in)
{
    text_file f = open_text_file(name);
    const text_line tag = require_line(f, "the data file tag");
    fit_request& r = in.request;
    if (has_tag(tag.text, input_tag)) {
        if (!sounding_read(f, r.set.input_type, r.set.array_type, r.snd))
            throw refusal{name + ": " + type_problem};
    } else if (has_tag(tag.text, report_tag)) {
        in.from_report = true;
        if (!report_read(f, r.set.array_type, report_layer_count(f), r.start, r.snd))
            throw refusal{name + ": " + type_problem};
    } else {
        throw_line_error(name, 1, "this is neither a sounding data file (ROVAINPT) nor a report "
                                  "(ROVAOUTP)");
    }
}

}  // namespace

station_input read_station(const profile& p, const profile_station& s, const std::string& form,
                           int nlayer)
{
    station_input in;
    try {
        const std::string form_name = s.form.empty() ? form : profile_path(p, s.form);
        if (form_name.empty())
            throw refusal{"the row names no form file and none was given with --form"};
        in.request.set = read_form(form_name);
        if (nlayer > 0) in.request.set.nlayer = nlayer;
        in.data_path = profile_path(p, s.data);
        read_data(in.data_path, in);
        // A report is continued with its own layer count unless one is given.
        if (in.from_report && nlayer == 0) in.request.set.nlayer = in.request.start.nl;
        if (!in.from_report || in.request.start.nl != in.request.set.nlayer)
            initial_model(in.request.set, in.request.start);
        const std::string held = parse_held_list(s.fix, in.request.set.nlayer, in.request.held);
        if (!held.empty()) throw refusal{"fix " + s.fix + ": " + held};
        const std::string problem = fit_problem(in.request);
        if (!problem.empty()) throw refusal{problem};
    } catch (const refusal& r) {
        in.problem = r.message;
    } catch (...) {
        in.problem = failure_message(std::current_exception());
    }
    return in;
}
