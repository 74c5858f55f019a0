/*
 * Turns a report into plot tables and a plot-description file, asking for the axis ranges and
 * layout on the way. The steps run in a fixed order because each uses what earlier ones read: the
 * report is read from front to back, its bounds feed the range questions, and the answers go into
 * both the model table and the description. A refused argument, tag or array type returns 1
 * directly, while file errors and ended input arrive as exceptions and become one line on c.err.
 */
#include "run.h"

#include <fstream>

#include "file_error.h"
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
    // 2 the report and its tag
    text_file report = open_text_file(args[0]);
    if (!report_tag_ok(report, c.out)) return 1;
    // 3 array type
    int array_type = read_array_type(report);
    // 4 the three tables
    table_files tables = create_tables(table_folder);
    // 5 layer table
    layer_model model = read_layer_table(report, c.out);
    // 6 number of measurements
    int count_line = 0;
    // count_line is filled in here and handed to the count test in step 7.
    int n = read_data_count(report, count_line);
    // 7 array type and count tests
    if (!array_type_ok(array_type, c.out)) return 1;
    // The count is tested before any data row is read, since n drives that reading.
    check_data_count(report, count_line, n);
    // 8 data rows into the observed and calculated tables
    plot_data data = read_data_rows(report, array_type, n, tables);
    data_bounds bounds = find_bounds(data, model);
    // 9 x range, with the model table around it
    axis_ranges ranges;
    ranges.xmin = ask_x_minimum(c, bounds, report.name);
    // The model table needs xmin at its start and xmax at its end, so its two writes sit between
    // the questions.
    write_model_start(tables, model, ranges.xmin);
    ranges.xmax = ask_x_maximum(c, bounds);
    write_model_end(tables, model, ranges.xmax);
    // 10 y range
    ranges.ymin = ask_y_minimum(c, bounds, report.name);
    ranges.ymax = ask_y_maximum(c, bounds);
    close_tables(tables);
    // 11 plot-description file
    std::ofstream description = create_output(args[1]);
    write_curve_blocks(description);
    plot_layout layout = ask_plot_layout(c);
    write_axis_blocks(description, ranges, layout);
    close_output(description, args[1]);
    return 0;
}

int rovagrf_run(const std::vector<std::string>& args, const std::string& table_folder, console& c)
{
    // Only these two exception types become messages; others pass on to the caller.
    try {
        return run_steps(args, table_folder, c);
    } catch (const file_error& e) {
        c.err << "rovagrf: " << e.what() << "\n";
    } catch (const input_ended& e) {
        c.err << "rovagrf: " << e.what() << "\n";
    }
    return 1;
}
