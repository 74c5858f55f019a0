// SPDX-License-Identifier: Apache-2.0
#include "run.h"

#include <fstream>

#include "file_error.h"
#include "output_check.h"
#include "plot_description.h"
#include "plot_tables.h"
#include "text_lines.h"

// Exactly two arguments: the report to read and the plot-description file.
static bool arguments_ok(const std::vector<std::string>& args, std::ostream& out)
{
    if (args.size() == 2) return true;
    out << "       +------------------------------------------+\n"
        << "       | You must set output_file_name of ROVA    |\n"
        << "       | Usage:> ROVAGRF <output_ROVA> <file_grf> |\n"
        << "       | Ex)  C>ROVAGRF lout.crd rova.grf         |\n"
        << "       |------------------------------------------|\n"
        << "       | If you have any problem, Read your help  |\n"
        << "       | file : ROVA092.HWP using HWP program     |\n"
        << "       | Made by the ROVA suite developers        |\n"
        << "       +------------------------------------------+\n";
    return false;
}

static int run_steps(const std::vector<std::string>& args, const std::string& table_folder,
                     console& c)
{
    // 1 arguments
    if (!arguments_ok(args, c.out)) return 1;
    // 2 the report
    if (args[0].empty()) throw file_error("the report file name is empty");
    text_file report = open_text_file(args[0]);
    // 3 its tag
    if (!report_tag_ok(report, c.out)) return 1;
    // No output may replace the report, and the description must be
    // creatable, before anything is written or asked.
    check_outputs(report.name, table_folder, args[1]);
    // 4 array type
    int array_type = read_array_type(report);
    // 5 the three tables
    table_files tables = create_tables(table_folder);
    // 6 layer table
    layer_model model = read_layer_table(report, c.out);
    // 7 number of measurements
    data_count count = read_data_count(report);
    // 8 array type test
    if (!array_type_ok(array_type, c.out)) return 1;
    // 9 count test
    check_data_count(report, count);
    // 10 data rows, written to the observed and calculated tables
    plot_data data = read_data_rows(report, array_type, count.n, tables);
    // 11 bounds of the data
    data_bounds bounds = find_bounds(data, model);
    check_minimum_bounds(bounds, report.name);
    // 12 x minimum
    axis_ranges ranges;
    ranges.xmin = ask_x_minimum(c, bounds, report.name);
    // 13 model table but its last line
    write_model_start(tables, model, ranges.xmin);
    // 14 x maximum
    ranges.xmax = ask_x_maximum(c, bounds);
    // 15 last line of the model table
    write_model_end(tables, model, ranges.xmax);
    // 16 y minimum
    ranges.ymin = ask_y_minimum(c, bounds, report.name);
    // 17 y maximum
    ranges.ymax = ask_y_maximum(c, bounds);
    // 18 the tables complete
    close_tables(tables);
    // 19 plot-description file, records 1 to 23
    std::ofstream description = start_description(args[1]);
    // 20 physical origin and lengths
    plot_layout layout = ask_plot_layout(c);
    // 21 the four axis blocks
    write_axis_blocks(description, ranges, layout);
    // 22 the file complete
    close_output(description, args[1]);
    return 0;
}

int rovagrf_run(const std::vector<std::string>& args, const std::string& table_folder, console& c)
{
    try {
        return run_steps(args, table_folder, c);
    } catch (const file_error& e) {
        c.err << "rovagrf: " << e.what() << "\n";
    } catch (const input_ended& e) {
        c.err << "rovagrf: " << e.what() << "\n";
    }
    return 1;
}
