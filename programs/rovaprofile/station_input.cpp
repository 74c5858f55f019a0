// SPDX-License-Identifier: Apache-2.0
#include "station_input.h"

#include "data_input.h"
#include "data_unit.h"
#include "failure_message.h"
#include "file_error.h"
#include "initial_model.h"

namespace {

// Carries a reason from any step of read_station to its end, where it becomes the station's
// problem; it does not leave this code.
struct refusal {
    std::string message;
};

void read_data(const std::string& name, station_input& in)
{
    fit_request& r = in.request;
    // An empty string means the data were read. The form's settings must be in r.set by now, since
    // they are passed along.
    if (const std::string problem = read_data_file(name, r.set, r.snd, r.start, in.from_report);
        !problem.empty())
        throw refusal{name + ": " + problem};
}

}  // namespace

station_input read_station(const profile& p, const profile_station& s, const std::string& form,
                           int nlayer, int input_type)
{
    station_input in;
    try {
        const std::string form_name = s.form.empty() ? form : profile_path(p, s.form);
        if (form_name.empty())
            throw refusal{"the row names no form file and none was given with --form"};
        in.request.set = read_form_file(form_name);
        if (nlayer > 0) in.request.set.nlayer = nlayer;
        in.data_path = profile_path(p, s.data);
        if (input_type != 0) {
            in.request.set.input_type = input_type;
        } else {
            const int recorded = recorded_input_type_of_file(in.data_path);
            const std::string contradiction = unit_contradiction(
                in.data_path, recorded, form_name, in.request.set.input_type, input_type_fix(recorded));
            if (!contradiction.empty()) {
                in.unit_refused = true;
                throw refusal{contradiction};
            }
        }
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
