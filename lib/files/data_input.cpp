// SPDX-License-Identifier: Apache-2.0
#include "data_input.h"

#include "file_error.h"
#include "file_tags.h"
#include "form_file.h"
#include "report_read.h"
#include "sounding_file.h"
#include "text_lines.h"

settings read_form_file(const std::string& name)
{
    text_file form = open_text_file(name);
    settings set;
    if (!form_read(form, set))
        throw_line_error(name, 1, "this is not a form file (no tag ROVAFORM in columns 7-14)");
    form_check_usable(name, set);
    return set;
}

// The tag on the first line picks the reader. A sounding data file leaves model untouched; a
// report is read without set's input type. from_report is set before the readings are read, so it
// holds even when a problem is returned.
std::string read_data_file(const std::string& name, const settings& set, sounding& snd,
                           layer_model& model, bool& from_report)
{
    text_file f = open_text_file(name);
    const text_line tag = require_line(f, "the data file tag");
    if (has_tag(tag.text, input_tag)) {
        from_report = false;
        return sounding_read(f, set.input_type, set.array_type, snd) ? "" : data_type_problem;
    }
    if (has_tag(tag.text, report_tag)) {
        from_report = true;
        return report_read(f, set.array_type, report_layer_count(f), model, snd) ? ""
                                                                                   : data_type_problem;
    }
    // Neither tag matched, so from_report still has the caller's value.
    throw_line_error(name, 1, "this is neither a sounding data file (ROVAINPT) nor a report "
                              "(ROVAOUTP)");
}
