// SPDX-License-Identifier: Apache-2.0
// The sheets of a workbook (.xlsx, .ods, .xls), read through GDAL's
// spreadsheet drivers: every sheet by its name, every row in the order of
// the sheet with its row number, every cell as text. A cell that the
// workbook stores as a number comes as GDAL writes it (a decimal point, the
// digits the number needs); a formula cell comes as the value the workbook
// stored for it; a text cell as typed.
#pragma once

#include <string>
#include <vector>

struct workbook_row {
    int number = 0;                  // the sheet's row number, from 1
    std::vector<std::string> cells;  // blanks at both ends removed
};

struct workbook_sheet {
    std::string name;
    std::vector<workbook_row> rows;  // rows whose cells are all empty are left out
};

// Whether name ends in .xlsx, .ods or .xls (in any case).
bool is_workbook_name(const std::string& name);

// Every sheet of the workbook path, in the workbook's order. Throws
// file_error naming the file when it cannot be opened as a workbook.
std::vector<workbook_sheet> workbook_read(const std::string& path);
