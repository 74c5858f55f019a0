// SPDX-License-Identifier: Apache-2.0
#include "options.h"

#include <cfloat>

#include "chargeability_column.h"
#include "option_reader.h"
#include "gis_layers.h"
#include "workbook_read.h"
#include "standard_options.h"
#include "types.h"

// Turns the command line's arguments into an import_options, or into a one-line message saying why
// they cannot be used. A request for help or the version is looked for first and ends the work;
// otherwise getopt_long walks the arguments, and every other option it recognises goes through one
// function that checks and stores its value. The rules between options, and the two file names,
// are checked after the walk, because options may come in any order. An empty string means success
// throughout, and the first problem met is the one returned.
const char* const import_usage = "Usage: rovaimport CSV DATA [options]\n";

const char* const import_help =
    "Usage: rovaimport CSV DATA [options]\n"
    "\n"
    "Reads the readings of a sounding from CSV, delimited text exported from a\n"
    "spreadsheet or an instrument, or a sheet of a workbook (.xlsx, .ods, .xls),\n"
    "and writes DATA, a sounding data file for rova.\n"
    "\n"
    "  --form FORM       also write FORM, a form file for this sounding\n"
    "  --layers N        the form's number of layers, 2 to 10 (default 5)\n"
    "  --array NAME      schlumberger, wenner, pole-pole, dipole-dipole or four-pole\n"
    "                    (default: told by the columns)\n"
    "  --columns LIST    name every column in order, - skipping one, as in\n"
    "                    mn2,ab2,-,-,-,R; a first line that is not numbers is\n"
    "                    then skipped as a header\n"
    "  --decimal-comma   numbers have a decimal comma\n"
    "  --decimal-point   numbers have a decimal point (without either, the file's\n"
    "                    numbers tell; with commas as delimiter, a point)\n"
    "  --repeats HOW     mean (default) or median of a row's repeated readings\n"
    "  --merge-repeats   rows of the same geometry give one reading\n"
    "  --strict          refuse the file at the first reading that cannot be used\n"
    "                    (by default it is left out with a warning)\n"
    "  --title TEXT      the sounding's title (default: a title row above the\n"
    "                    header, else the CSV file's name)\n"
    "  --profile         the CSV holds a profile, its soundings told apart by a\n"
    "                    station column: DATA is then a profile file for\n"
    "                    rovaprofile, and each station's readings go to its own\n"
    "                    sounding data file STATION.crd beside it (one --form for all)\n"
    "  --position NAME   with --profile: the column of the stations' positions along\n"
    "                    the line in m (default: a column named position)\n"
    "  --spacing M       with --profile: the stations M metres apart in the order\n"
    "                    they first appear, instead of a position column\n"
    "  --sheet NAME|N    the sheet of a workbook to read, by name or number (default:\n"
    "                    the first whose header names a column this help lists)\n"
    "  --sheets all      with --profile: a workbook's sheets each a station, named\n"
    "                    after its sheet (or its station column)\n"
    "  --crs EPSG:N      with --profile: the coordinate reference system of the\n"
    "                    stations' x and y columns, kept in the profile file\n"
    "  --station NAME    the readings of station NAME alone, from a sheet whose\n"
    "                    station column names several (a sheet of several\n"
    "                    stations is refused without --station or --profile; a\n"
    "                    blank station cell belongs to the station above it)\n"
    "  --ip-unit UNIT    the unit of the chargeability columns (M, Ma, IP,\n"
    "                    chargeability, PFE): mV/V, ms or %, where the header\n"
    "                    names none (default mV/V, % for PFE); each reading's\n"
    "                    chargeability goes to its line as ! ma=... (repeats:\n"
    "                    their mean, the spread of the mean as ma_err=)\n"
    "  -h, --help        show this help and exit\n"
    "  -V, --version     show the version and exit\n"
    "  --                end of the options: a file name after it may start with '-'\n"
    "\n"
    "CSV may be -, standard input (a spreadsheet's export piped in); DATA and\n"
    "FORM are files. A workbook is read by GDAL: cells stored as numbers as\n"
    "they are stored, formula cells by their stored values, text cells with a\n"
    "decimal point or comma; the summary names the sheet read.\n"
    "\n"
    "The delimiter (tab, semicolon or comma) is found from the first line. The\n"
    "header names the columns; case, blanks, _ / . and a unit such as (m) after\n"
    "a name do not matter:\n"
    "  AB/2, MN/2          Schlumberger\n"
    "  a or spacing        Wenner spacing (AB/2 = 1.5 a, MN/2 = 0.5 a), or the\n"
    "                      pole-pole distance with --array pole-pole\n"
    "  outer, inner        dipole-dipole distances from the centre\n"
    "  c1 c2 p1 p2         four-pole positions (also c+ c- p+ p-, or a b m n)\n"
    "  rhoa, rho_a, app_res  apparent resistivity (ohm-m)\n"
    "  R, resistance       resistance (ohm)\n"
    "  V and I             a resistance V / I; V1 V2 .. with one I, I1 I2 .. with\n"
    "                      one V, or V1 I1 V2 I2 .. in pairs give repeated readings\n"
    "  R1 R2 .., rhoa1 .., m1 m2 ..  repeated readings of one value (so is R\n"
    "                      named several times in --columns)\n"
    "  station, date       where and when; written into the file's notes\n"
    "  position, elevation, x, y  with --profile: each station's place\n"
    "A unit in brackets after a name is applied: V, mV, uV; A, mA; ohm, mohm,\n"
    "kohm; m, ft (converted to m); ohm-m, ohm.m. Other columns are not read.\n"
    "Blank lines and lines starting with # are skipped.\n"
    "\n"
    "Repeats give one reading, their mean (or median) with their spread (the\n"
    "standard deviation of the mean) as its error. A reading that is not a\n"
    "number, not above 0 or beyond the suite's limits is left out with a\n"
    "warning naming line, column and value; a geometry that does not read\n"
    "refuses the file.\n"
    "\n"
    "Example:\n"
    "  rovaimport field.csv s.dat --form s.crd && rova s.dat s.rpt s.crd\n"
    "\n"
    "Exit status: 0 when the files are written, 1 on any failure, when no file\n"
    "is written or changed.\n"
    "\n"
    "More in the manual pages: man rovaimport, man rova-files\n";

namespace {

const option_entry option_table[] = {
    {"columns", option_takes::value, 'c'},
    {"array", option_takes::value, 'a'},
    {"decimal-comma", option_takes::nothing, 'C'},
    {"decimal-point", option_takes::nothing, 'P'},
    {"form", option_takes::value, 'f'},
    {"layers", option_takes::value, 'l'},
    {"repeats", option_takes::value, 'r'},
    {"merge-repeats", option_takes::nothing, 'M'},
    {"strict", option_takes::nothing, 'S'},
    {"title", option_takes::value, 't'},
    {"profile", option_takes::nothing, 'p'},
    {"position", option_takes::value, 'x'},
    {"spacing", option_takes::value, 'g'},
    {"station", option_takes::value, 's'},
    {"sheet", option_takes::value, 'k'},
    {"sheets", option_takes::value, 'K'},
    {"crs", option_takes::value, 'R'},
    {"ip-unit", option_takes::value, 'u'},
};

std::string option_value(const option_word& w, import_options& out)
{
    const std::string& v = w.value;
    std::string problem;
    switch (w.code) {
    case 'c':
        out.request.have_columns = true;
        if (!parse_column_list(v, out.request.columns, problem)) return problem;
        return "";
    case 'a':
        if (!parse_array_name(v, out.request.array))
            return option_needs(w, "schlumberger, wenner, pole-pole, dipole-dipole or four-pole");
        return "";
    case 'C':
    case 'P': {
        char mark = w.code == 'C' ? ',' : '.';
        if (out.request.decimal && out.request.decimal != mark)
            return "--decimal-comma and --decimal-point cannot both be given";
        out.request.decimal = mark;
        return "";
    }
    case 'f':
        if (v.empty()) return "--form needs a file name";
        if (is_standard_stream(v)) return standard_stream_refused("the form file");
        out.form = v;
        return "";
    case 'l':
        if (!parse_whole(v, min_layers, max_layers, out.nlayer))
            return option_needs(w, "a whole number from " + std::to_string(min_layers) + " to " +
                                       std::to_string(max_layers));
        return "";
    case 'r':
        if (v != "mean" && v != "median") return option_needs(w, "mean or median");
        out.request.median = v == "median";
        return "";
    case 'u':
        if (!parse_ip_unit(v, out.request.ip_unit_asked)) return option_needs(w, "mV/V, ms or %");
        out.request.ip_unit_given = true;
        return "";
    case 'M': out.request.merge_repeats = true; return "";
    case 'S': out.request.strict = true; return "";
    case 't': out.request.title = v; return "";
    case 'p': out.profile = true; return "";
    case 'k':
        if (v.empty()) return "--sheet needs the name or the number of a sheet";
        out.sheet = v;
        return "";
    case 'R':
        if (const std::string why = crs_problem(v); !why.empty()) return "--crs " + v + ": " + why;
        out.crs = v;
        return "";
    case 'K':
        if (v != "all") return option_needs(w, "all");
        out.all_sheets = true;
        return "";
    case 's':
        if (v.empty()) return "--station needs the name of a station";
        out.request.station = v;
        return "";
    case 'x':
        if (v.empty()) return "--position needs a column name";
        out.position_column = v;
        return "";
    case 'g': {
        double g = 0;
        if (!parse_number(v, g) || !(g > 0) || g > FLT_MAX)
            return option_needs(w, "the distance between stations, a number above 0");
        out.spacing = static_cast<float>(g);
        return "";
    }
    }
    return "";
}

}  // namespace

std::string parse_import_options(const std::vector<std::string>& args, import_options& out)
{
    out = import_options{};
    const option_line line = read_option_line(args, option_table);
    out.help = line.request == standard_request::help;
    out.version = line.request == standard_request::version;
    if (out.help || out.version) return "";
    if (std::string problem = take_options(line, [&out](const option_word& w) { return option_value(w, out); });
        !problem.empty())
        return problem;
    const std::vector<std::string>& files = line.operands;
    if (files.size() != 2)
        return "expected two file names, CSV and DATA, and got " + std::to_string(files.size());
    if (!out.profile && (out.spacing > 0 || !out.position_column.empty()))
        return "--position and --spacing go with --profile";
    if (out.profile && !out.request.station.empty())
        return "--station imports one station as a sounding; --profile imports every station";
    if (out.spacing > 0 && !out.position_column.empty())
        return "--position and --spacing cannot both be given";
    out.csv = files[0];
    out.data = files[1];
    const bool workbook = is_workbook_name(out.csv);
    if ((!out.sheet.empty() || out.all_sheets) && !workbook)
        return "--sheet and --sheets go with a workbook (.xlsx, .ods, .xls)";
    if (!out.sheet.empty() && out.all_sheets) return "--sheet and --sheets all cannot both be given";
    if (!out.crs.empty() && !out.profile) return "--crs goes with --profile: the profile file keeps it";
    if (out.all_sheets && !out.profile)
        return "--sheets all imports a sheet per station as a profile; give --profile";
    if (workbook && out.request.decimal)
        return "--decimal-comma and --decimal-point go with delimited text: a workbook's numbers are read as it "
               "stores them";
    if (out.data.empty()) return "the name of the data file is empty";
    if (is_standard_stream(out.data)) return standard_stream_refused("the data file");
    return "";
}
