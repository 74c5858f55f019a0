// SPDX-License-Identifier: Apache-2.0
#include "plot_tables.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "file_error.h"
#include "file_tags.h"
#include "fixed_field.h"
#include "fortran_write.h"
#include "free_format.h"
#include "link_check.h"

// Moves values[root] down the heap of values[0..end-1] until both children
// are not larger.
static void sift_down(std::span<float> values, int root, int end)
{
    for (;;) {
        // With indexes from 0, the children of i are 2i + 1 and 2i + 2. A first child at or past
        // `end` means root is a leaf and the move is over.
        int child = 2 * root + 1;
        if (child >= end) return;
        // Picks the larger child, so that after a swap it stands above its sibling correctly. The
        // last parent may have only one child, hence the test against `end` before the second is
        // read.
        if (child + 1 < end && values[child + 1] > values[child]) ++child;
        // Equal values stop the descent as well, which spares needless swaps.
        if (!(values[child] > values[root])) return;
        std::swap(values[root], values[child]);
        root = child;
    }
}

void sort_ascending(int n, std::span<float> values)
{
    if (n < 2) return;
    // Builds the heap from the last parent back to the top, so both subtrees of a root are already
    // heaps when it is sifted. For n = 5 the roots are 1 and then 0.
    for (int root = n / 2 - 1; root >= 0; --root) sift_down(values, root, n);
    // The largest value stands at index 0. It moves to the end of the shrinking heap, and the
    // value that took its place is sifted down among the rest: {3, 1, 2} becomes {2, 1, 3}, then
    // {1, 2, 3}.
    for (int end = n - 1; end > 0; --end) {
        std::swap(values[0], values[end]);
        sift_down(values, 0, end);
    }
}

bool report_tag_ok(text_file& report, std::ostream& out)
{
    if (has_tag(require_line(report, "the report's tag").text, report_tag)) return true;
    out << " It may be some error to set output_file of ROVA\n"
        << " You must check your output_file of ROVA \n";
    return false;
}

// The type is returned unchecked. It must pass array_type_ok before read_data_rows uses it as an
// index.
int read_array_type(text_file& report)
{
    int array_type = int_field(require_line(report, "the array type"), 25, 25);
    for (int i = 0; i < 5; ++i) require_line(report, "the heading of the layer table");
    return array_type;
}

std::ofstream create_output(const std::string& path)
{
    const std::string problem = link_problem(path, "the table");
    if (!problem.empty()) throw file_error(problem);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) throw_file_error(path, std::string("cannot be created: ") + std::strerror(errno));
    return file;
}

void close_output(std::ofstream& file, const std::string& path)
{
    // The writes themselves are not checked one by one. A failed one leaves the stream in a failed
    // state, and the flush brings out errors on data still buffered, so the state is taken here
    // and tested again after the close.
    file.flush();
    bool written = static_cast<bool>(file);
    file.close();
    if (!written || !file) throw_file_error(path, "could not be written completely");
}

static std::string in_folder(const std::string& folder, const char* name)
{
    // An empty folder gives the bare name; joining it with "/" would point to the root directory
    // instead.
    return folder.empty() ? std::string(name) : folder + "/" + name;
}

table_files create_tables(const std::string& folder)
{
    // The names are kept beside the streams so that close_tables can name the table that failed.
    // If a later table cannot be created, those created before it stay behind, empty.
    table_files t;
    t.outp1_name = in_folder(folder, "outp1.dat");
    t.outp2_name = in_folder(folder, "outp2.dat");
    t.outp3_name = in_folder(folder, "outp3.dat");
    t.outp1 = create_output(t.outp1_name);
    t.outp2 = create_output(t.outp2_name);
    t.outp3 = create_output(t.outp3_name);
    return t;
}

layer_model read_layer_table(text_file& report, std::ostream& out)
{
    layer_model model;
    // Layers are stored from index 1, with the depth in d and the resistivity in r. The first
    // number of a row is read but not used.
    for (int i = 1; i <= 9; ++i) {
        std::vector<float> row = read_free(report, 3, "layer row " + std::to_string(i));
        model.nl = i;
        model.d[static_cast<std::size_t>(i)] = row[1];
        model.r[static_cast<std::size_t>(i)] = row[2];
        // The row with depth 0 is the last layer. Its resistivity is stored before the loop ends,
        // so `nl` counts it too.
        if (row[1] == 0.0f) break;
    }
    // `nl` is 9 both when row 9 closed the table with depth 0 and when the loop ran out of rows.
    // Only in the second case does a tenth row follow.
    if (model.nl == 9 && model.d[9] != 0.0f) {
        // The tenth layer's row has no depth field.
        std::vector<float> row = read_free(report, 2, "layer row 10");
        model.nl = 10;
        model.r[10] = row[1];
    }
    out << "Number of Layer in your data file is" << free_record({free_integer(model.nl)}) << "\n";
    return model;
}

data_count read_data_count(text_file& report)
{
    require_line(report, "the line below the layer table");
    text_line line = require_line(report, "the number of measurements");
    // The line number is kept because check_data_count runs after the report has moved on past the
    // headings, yet its messages must name this line.
    data_count count{int_field(line, 14, 16), line.number};
    for (int i = 0; i < 4; ++i) require_line(report, "the heading of the data table");
    return count;
}

bool array_type_ok(int array_type, std::ostream& out)
{
    if (array_type >= 1 && array_type <= 4) return true;
    out << "There may be some errors in setting array type\n";
    return false;
}

void check_data_count(const text_file& report, const data_count& count)
{
    int n = count.n, count_line = count.line;
    if (n < 0)
        throw_line_error(report.name, count_line,
                         "the number of measurements is " + std::to_string(n));
    // find_bounds takes the first and last of the sorted values, which needs at least one
    // measurement.
    if (n == 0)
        throw_line_error(report.name, count_line,
                         "the report holds no measurements, so the axes have no bounds");
    if (n > max_measurements)
        throw_line_error(report.name, count_line,
                         std::to_string(n) + " measurements, more than the " +
                             std::to_string(max_measurements) + " this program can hold");
}

std::string table_line(float x, float y)
{
    return free_record({free_number(x), free_number(y)}) + "\r\n";
}

plot_data read_data_rows(text_file& report, int array_type, int n, table_files& tables)
{
    // Numbers in a row, and the places of x, observed and calculated (from 0).
    struct row_layout { int count, x, observed, calculated; };
    static constexpr row_layout layouts[] = {
        {3, 0, 1, 2},  // 1 pole-pole: spacing, observed, calculated
        {4, 0, 2, 3},  // 2 dipole-dipole: outer, inner, observed, calculated
        {4, 0, 2, 3},  // 3 general: AB/2, MN/2, observed, calculated
        {7, 0, 5, 6},  // 4 free: spacing, C+, C-, P+, P-, observed, calculated
    };
    // There is no range check here: `array_type` must be 1 to 4, as array_type_ok tests.
    const row_layout& layout = layouts[array_type - 1];
    plot_data data;
    for (int i = 1; i <= n; ++i) {
        std::vector<float> row = read_free(
            report, layout.count, "measurement " + std::to_string(i) + " of " + std::to_string(n));
        float x = row[static_cast<std::size_t>(layout.x)];
        if (array_type == 2) x = (row[0] + row[1]) * 0.5f;  // the dipole-dipole plotting distance
        // Two finite spacings can still overflow when added: 3e38 + 3e38 is infinite in single
        // precision. The test comes before the row is written, so no such x reaches the tables or
        // the bounds.
        if (!std::isfinite(x))
            throw_line_error(report.name, last_line_number(report),
                             "measurement " + std::to_string(i) + " of " + std::to_string(n) +
                                 ": the x value (" + free_number(row[0]) + " + " +
                                 free_number(row[1]) + ") * 0.5 is beyond single precision");
        float observed = row[static_cast<std::size_t>(layout.observed)];
        float calculated = row[static_cast<std::size_t>(layout.calculated)];
        tables.outp2 << table_line(x, observed);
        tables.outp3 << table_line(x, calculated);
        // Only x and the observed value are kept, as find_bounds uses no calculated values.
        data.x.push_back(x);
        data.observed.push_back(observed);
    }
    return data;
}

data_bounds find_bounds(const plot_data& data, const layer_model& model)
{
    // Sorts copies, so that `data` stays in report order.
    std::vector<float> x = data.x, observed = data.observed;
    // Copies r[1] to r[nl] only; index 0 and the places after the last layer hold no layer and
    // would distort the bounds.
    std::vector<float> rho(model.r.begin() + 1, model.r.begin() + 1 + model.nl);
    int n = static_cast<int>(x.size());
    sort_ascending(n, x);
    sort_ascending(n, observed);
    sort_ascending(model.nl, rho);
    data_bounds b;
    b.x_low = x.front();
    b.x_high = x.back();
    b.obs_low = observed.front();
    b.obs_high = observed.back();
    b.rho_low = rho.front();
    b.rho_high = rho.back();
    // A report with a single layer has depth 0 here, since that row ended the table.
    // check_x_minimum_bound then refuses it.
    b.first_depth = model.d[1];
    return b;
}

static std::string bound_message(const char* text, float bound)
{
    return std::string(text) + free_record({free_number(bound)}) + "\n";
}

static const char* lower_text = "Sorry you must input value lower than :";
static const char* greater_text = "Sorry you must input value greater than :";

static void check_x_minimum_bound(const data_bounds& b, const std::string& report_name)
{
    if (!(std::min(b.x_low, b.first_depth) > 0.0f))
        throw_file_error(report_name,
                         "no X-axis minimum can be accepted: it must be above 0 and not above the "
                         "smallest x value" + free_record({free_number(b.x_low)}) +
                             " nor the depth of layer 1" + free_record({free_number(b.first_depth)}));
}

static void check_y_minimum_bound(const data_bounds& b, const std::string& report_name)
{
    if (!(std::min(b.obs_low, b.rho_low) > 0.0f))
        throw_file_error(report_name,
                         "no Y-axis minimum can be accepted: it must be above 0 and not above the "
                         "smallest observed value" + free_record({free_number(b.obs_low)}) +
                             " nor the smallest layer resistivity" +
                             free_record({free_number(b.rho_low)}));
}

void check_minimum_bounds(const data_bounds& b, const std::string& report_name)
{
    // The x check throws first, so a report that fails both is reported for x alone.
    check_x_minimum_bound(b, report_name);
    check_y_minimum_bound(b, report_name);
}

float ask_x_minimum(console& c, const data_bounds& b, const std::string& report_name)
{
    // Repeated here so that the loop below cannot run without an acceptable answer, even if
    // check_minimum_bounds was not called first.
    check_x_minimum_bound(b, report_name);
    float bound = std::min(b.x_low, b.first_depth);
    for (;;) {
        float v = ask_number(c, "Input Your X-axis minimum value(m) :", "the X-axis minimum value");
        // The bound itself is accepted. With a smallest x of 2 and a first depth of 5, answers
        // above 0 up to 2 pass.
        if (v > 0.0f && v <= b.x_low && v <= b.first_depth) return v;
        c.out << bound_message(lower_text, bound);
    }
}

float ask_x_maximum(console& c, const data_bounds& b)
{
    for (;;) {
        float v = ask_number(c, "Input Your X-axis maximum value(m)  :", "the X-axis maximum value");
        // As the x minimum is at most the smallest x, this also keeps the maximum from falling
        // below the minimum.
        if (v >= b.x_high) return v;
        c.out << bound_message(greater_text, b.x_high);
    }
}

float ask_y_minimum(console& c, const data_bounds& b, const std::string& report_name)
{
    check_y_minimum_bound(b, report_name);
    float bound = std::min(b.obs_low, b.rho_low);
    for (;;) {
        float v = ask_number(c, "Input Your Y-axis minimum value(ohm-m)  :",
                             "the Y-axis minimum value");
        if (v > 0.0f && v <= b.obs_low && v <= b.rho_low) return v;
        c.out << bound_message(lower_text, bound);
    }
}

float ask_y_maximum(console& c, const data_bounds& b)
{
    // The larger of the two bounds is the one to show, because an answer that reaches it passes
    // both tests.
    float bound = std::max(b.obs_high, b.rho_high);
    for (;;) {
        float v = ask_number(c, "Input Your Y-axis maximum value(ohm-m)  :",
                             "the Y-axis maximum value");
        if (v >= b.obs_high && v >= b.rho_high) return v;
        c.out << bound_message(greater_text, bound);
    }
}

void write_model_start(table_files& tables, const layer_model& model, float xmin)
{
    // The model is drawn as a staircase, with two points at each layer boundary. For depth 5,
    // resistivities 100 and 20 and xmin 1, the lines are (1, 100), (5, 100), (5, 20). An xmin
    // above the first depth would make the curve run backwards; ask_x_minimum rules that out.
    tables.outp1 << table_line(xmin, model.r[1]);
    for (std::size_t i = 1; i < static_cast<std::size_t>(model.nl); ++i) {
        tables.outp1 << table_line(model.d[i], model.r[i]);
        tables.outp1 << table_line(model.d[i], model.r[i + 1]);
    }
}

void write_model_end(table_files& tables, const layer_model& model, float xmax)
{
    // Extends the last layer's resistivity to the right edge. It must follow write_model_start,
    // since the points are joined in file order.
    tables.outp1 << table_line(xmax, model.r[static_cast<std::size_t>(model.nl)]);
}

void close_tables(table_files& tables)
{
    // The first failure throws, so the tables after it are not checked.
    close_output(tables.outp1, tables.outp1_name);
    close_output(tables.outp2, tables.outp2_name);
    close_output(tables.outp3, tables.outp3_name);
}
