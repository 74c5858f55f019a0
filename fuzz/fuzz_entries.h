// SPDX-License-Identifier: Apache-2.0
// The entry functions of the fuzz targets, one for each reader of outside
// input. Each takes any bytes, feeds them to its reader and returns 0; the
// refusal of a bad input (file_error, the end of the answers) is an ordinary
// outcome. A crash, an undefined operation, a leak or an escaping exception
// of another kind is a fault. The libFuzzer executables and the tests that
// replay the corpora call the same functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The form file.
int fuzz_form_file(const std::uint8_t* data, std::size_t size);
// The sounding data file. The first byte chooses the form file's input type
// (bit 0: 1 or 2) and array type (bits 1-3: 0 to 7, so that types the reader
// refuses are tried too); the rest is the file.
int fuzz_sounding_file(const std::uint8_t* data, std::size_t size);
// The earlier report as rova reads it. The first byte chooses the form file's
// array type (bits 0-1: 1 to 4) and number of layers (bits 2-4: 3 to 10); the
// rest is the file.
int fuzz_report_read(const std::uint8_t* data, std::size_t size);
// rovagrf's whole run on a report of these bytes, with answers that most
// reports accept (a tiny minimum and a huge maximum for each axis).
int fuzz_rovagrf_report(const std::uint8_t* data, std::size_t size);
// rovagrf's whole run on a fixed report, with these bytes as the answers.
int fuzz_rovagrf_answers(const std::uint8_t* data, std::size_t size);
// rovacfg's whole dialogue with these bytes as its standard input. The first
// byte chooses what the adapter detection finds (0 other, 1 Hercules, 2 VGA,
// by its value modulo 3).
int fuzz_rovacfg_answers(const std::uint8_t* data, std::size_t size);
// rovaimport's reading of delimited text. The first byte chooses the array
// (modulo 6: from the columns, then the five arrays) and the decimal mark
// (divided by 6, modulo 3: from the delimiter, comma, point); the rest is
// the text. An accepted table must give a sounding data file that rova's
// reader accepts with the same readings.
int fuzz_csv_import(const std::uint8_t* data, std::size_t size);
// The ranges table. The first byte chooses the number of layers (2 + its
// value modulo 9); the rest is the table. An accepted table must be written
// again as a table that reads back the same.
int fuzz_ranges_table(const std::uint8_t* data, std::size_t size);
// rovaplot's reading of a report and its figure drawn into memory. The
// first byte chooses the figure's size and whether it has a title.
int fuzz_rovaplot_report(const std::uint8_t* data, std::size_t size);
// The fit engine on a sounding of 1 to 8 readings and a start model of 2 to
// 5 layers made from the bytes (fit_entry.cpp tells how). Its model must
// be one that the report writes and reads back unchanged.
int fuzz_fit_engine(const std::uint8_t* data, std::size_t size);

// The profile file. An accepted profile must have station names fit to be
// file names, and the profile written of its stations must read back as
// the same stations.
int fuzz_profile_file(const std::uint8_t* data, std::size_t size);
// The profile table and its section drawn into memory. The first byte
// chooses the picture's size and whether it has the misfit panel; the rest
// is the table. An accepted table must be written again as one that reads
// back the same, and be drawn.
int fuzz_profile_section(const std::uint8_t* data, std::size_t size);
// The readings' annotations (any bytes as one line) and the report round
// trip: an accepted report written again as at QUIT must read back, be a
// fixed point of reading and writing and keep every reading's annotation.
int fuzz_annotation_report(const std::uint8_t* data, std::size_t size);

// A folder of this process under /tmp for the files the programs write,
// made on first use and removed when the process ends.
const std::string& fuzz_work_folder();

// Runs every file of the corpus folder `dir` through `entry`; returns how
// many were run (for the replay tests).
int fuzz_replay_folder(const std::string& dir, int (*entry)(const std::uint8_t*, std::size_t));

// The smooth model table; an accepted table must be written again as one
// that reads back with the same layers.
int fuzz_smooth_table(const std::uint8_t* data, std::size_t size);
// The smooth section table, likewise.
int fuzz_smooth_section(const std::uint8_t* data, std::size_t size);
