// SPDX-License-Identifier: Apache-2.0
// rovagrf's whole run: its report reader and its answers. The tables and the
// plot-description file go to the work folder.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_entries.h"
#include "run.h"

namespace {

// A report of type 3 with 5 layers and 8 readings.
const char* const fixed_report =
    "******ROVAOUTP*****************\r\n"
    "      Type of Array |   3\r\n"
    "      < Array Comment =  1:Pole-Pole, 2:Dipole-Dipole\r\n"
    "      3:General (Wenner, Schlumberg), 4:Free Type 4 Pole>\r\n"
    "**************************************************\r\n"
    "*       Depth & Resistivity of Layer             *\r\n"
    "**************************************************\r\n"
    "    1         2.000       100.000\r\n"
    "    2         5.000        20.000\r\n"
    "    3        12.000       300.000\r\n"
    "    4        30.000        50.000\r\n"
    "    5         0.000      1000.000\r\n"
    "\r\n"
    " No of data =  8\r\n"
    "\r\n"
    "**************************************************\r\n"
    "* Outer Pole  Inner Pole  Observed.  Calculated. *\r\n"
    "**************************************************\r\n"
    "      1.50       0.50      20.00      21.50\r\n"
    "      2.00       0.50      45.50      44.10\r\n"
    "      3.00       0.50      80.00      83.25\r\n"
    "      5.00       1.00     150.00     149.90\r\n"
    "     10.00       1.00     400.00     390.70\r\n"
    "     20.00       5.00     300.00     310.20\r\n"
    "     50.00       5.00     120.00     118.33\r\n"
    "    100.00      10.00      60.00      61.90\r\n"
    "**************************************************\r\n"
    "     RMS VALUE:    12.3\r\n"
    "**************************************************\r\n";

// Answers that most reports accept: a tiny minimum and a huge maximum for each
// axis, then the default layout. A refused answer takes the next line; the
// run ends when they are used up.
const char* const wide_answers = "1e-30\n1e30\n1e-30\n1e30\n\n1\n1e38\n1\n1e38\n\n";

void run_rovagrf(const std::string& report, const std::string& answers)
{
    const std::string& folder = fuzz_work_folder();
    std::string report_name = folder + "/report.crd";
    std::ofstream(report_name, std::ios::binary | std::ios::trunc) << report;
    std::istringstream in(answers);
    std::ostringstream out, err;
    console c{in, out, err};
    rovagrf_run({report_name, folder + "/plot.grf"}, folder, c);
}

}  // namespace

int fuzz_rovagrf_report(const std::uint8_t* data, std::size_t size)
{
    run_rovagrf(std::string(reinterpret_cast<const char*>(data), size), wide_answers);
    return 0;
}

int fuzz_rovagrf_answers(const std::uint8_t* data, std::size_t size)
{
    run_rovagrf(fixed_report, std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
