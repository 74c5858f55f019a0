// SPDX-License-Identifier: Apache-2.0
#include "data_default.h"

#include "data_unit.h"
#include "file_tags.h"
#include "text_lines.h"

std::string take_data_option(std::vector<std::string>& args, std::string& data)
{
    std::vector<std::string> kept;
    bool given = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            kept.insert(kept.end(), args.begin() + static_cast<long>(i), args.end());
            break;
        }
        const bool joined = a.rfind("--data=", 0) == 0;
        if (a != "--data" && !joined) {
            kept.push_back(a);
            continue;
        }
        if (given) return "--data is given twice";
        given = true;
        if (joined) {
            data = a.substr(7);
        } else if (i + 1 < args.size()) {
            data = args[++i];
        } else {
            data.clear();
        }
        if (data.empty()) return "--data needs the name of a sounding data file";
    }
    args = kept;
    return "";
}

char proposed_input_type(const std::string& data, std::ostream& err)
{
    const text_file f = open_text_file(data);
    const std::string first = f.lines.empty() ? "" : f.lines[0];
    if (!has_tag(first, input_tag)) {
        err << "rovacfg: " << data << " is not a sounding data file (no tag ROVAINPT in columns 7-14); "
            << "the input type keeps its default 1\n";
        return '1';
    }
    const int recorded = recorded_input_type(data, first);
    if (recorded == 0) {
        err << "rovacfg: " << data << " does not record the unit of its values; "
            << "the input type keeps its default 1\n";
        return '1';
    }
    err << "rovacfg: " << data << " holds " << input_type_words(recorded) << "; Enter at the input type "
        << "question answers " << recorded << "\n";
    return recorded == 1 ? '1' : '2';
}
