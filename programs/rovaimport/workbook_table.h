// SPDX-License-Identifier: Apache-2.0
// A sheet of a workbook as the rows the importer reads from delimited text:
// the sheet asked for (by name or number) or the first whose header names a
// column the importer knows. Cells the workbook stores as numbers come with
// a decimal point and are read so; a text cell may hold a decimal comma
// (it is read as the same number with a point), so that one sheet may hold
// both without guessing.
#pragma once

#include <string>
#include <vector>

#include "csv_rows.h"
#include "workbook_read.h"

// The rows of sheet s.
csv_table table_of_sheet(const workbook_sheet& s);

// Whether a row of s names a column the importer knows (a header).
bool has_known_header(const workbook_sheet& s);

// The index of the sheet of book named asked, or numbered asked (from 1);
// with asked empty the first sheet with a known header. Throws file_error
// naming the file and the sheets there are when there is none.
std::size_t chosen_sheet(const std::string& file, const std::vector<workbook_sheet>& book,
                         const std::string& asked);

// How messages and the file's notes name a sheet: "field.xlsx, sheet VES 1".
std::string sheet_source(const std::string& file, const workbook_sheet& s);

// The rows of file: its sheet (sheet as --sheet gives it) when file is a
// workbook, else its delimited text ("-" standard input). source is how
// messages name them: the file, with its sheet for a workbook.
csv_table read_input_table(const std::string& file, const std::string& sheet, std::string& source);
