// SPDX-License-Identifier: Apache-2.0
// Reading an interpretation report and writing its plot tables: "outp1.dat"
// the layer model, "outp2.dat" the observed and "outp3.dat" the calculated
// apparent resistivities, one (x, y) point a line in free format. Also the
// four axis-range questions, checked against the data.
#pragma once

#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "console_input.h"
#include "text_lines.h"
#include "types.h"

// The three table files, created in `folder` ("" is the current directory).
struct table_files {
    std::string outp1_name, outp2_name, outp3_name;
    std::ofstream outp1, outp2, outp3;
};

// The measurements as the tables and the bounds need them, in report order.
struct plot_data {
    std::vector<float> x;
    std::vector<float> observed;
};

// The bounds the axis answers are checked against.
struct data_bounds {
    float x_low = 0, x_high = 0;      // smallest and largest x value
    float obs_low = 0, obs_high = 0;  // smallest and largest observed value
    float rho_low = 0, rho_high = 0;  // smallest and largest layer resistivity
    float first_depth = 0;            // depth of the bottom of layer 1
};

struct axis_ranges {
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

// Sorts values[0..n-1] into ascending order, heap sort in its sift-down form.
// Fewer than two values are left as they are.
void sort_ascending(int n, std::span<float> values);

// Line 1: true when columns 7 to 14 hold the report's tag. Otherwise the two
// tag messages are written on `out`.
bool report_tag_ok(text_file& report, std::ostream& out);
// Column 25 of line 2, then lines 3 to 7 passed over.
int read_array_type(text_file& report);

// Creates (or replaces) the three tables; throws file_error when one cannot
// be created.
table_files create_tables(const std::string& folder);

// The layer rows up to the one with depth 0, or ten rows; NL is the number of
// rows read. The count of layers is written on `out`.
layer_model read_layer_table(text_file& report, std::ostream& out);
// The line below the layer table passed over, the count of measurements from
// columns 14 to 16 of the next line, the four heading lines passed over.
struct data_count {
    int n = 0;
    int line = 0;  // the line it was read from, for messages
};
data_count read_data_count(text_file& report);
// False, with the message on `out`, when the type is not 1 to 4.
bool array_type_ok(int array_type, std::ostream& out);
// Throws file_error when the count is negative, zero (no bounds for the axes)
// or more than the measurements that can be stored.
void check_data_count(const text_file& report, const data_count& count);

// Reads the n data rows; writes (x, observed) to "outp2.dat" and (x,
// calculated) to "outp3.dat" after each row.
plot_data read_data_rows(text_file& report, int array_type, int n, table_files& tables);

data_bounds find_bounds(const plot_data& data, const layer_model& model);

// Throws file_error naming the report when no x minimum or no y minimum could
// be accepted (a bound not above 0), so the run ends before its first question.
void check_minimum_bounds(const data_bounds& b, const std::string& report_name);

// The axis questions, each asked until its answer is accepted. A minimum
// question that no answer could pass (a bound not above 0) throws file_error
// naming the report instead of asking without end.
float ask_x_minimum(console& c, const data_bounds& b, const std::string& report_name);
float ask_x_maximum(console& c, const data_bounds& b);
float ask_y_minimum(console& c, const data_bounds& b, const std::string& report_name);
float ask_y_maximum(console& c, const data_bounds& b);

// The model table: its first 2 NL - 1 lines once the x minimum is known, its
// last line once the x maximum is.
void write_model_start(table_files& tables, const layer_model& model, float xmin);
void write_model_end(table_files& tables, const layer_model& model, float xmax);

// Flushes and closes the tables; throws file_error when one could not be written.
void close_tables(table_files& tables);

// One table line: " x y" and CR LF.
std::string table_line(float x, float y);

// Output files shared by the tables and the plot-description file.
std::ofstream create_output(const std::string& path);
void close_output(std::ofstream& file, const std::string& path);
