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

// A folder of this process under /tmp for the files the programs write,
// made on first use and removed when the process ends.
const std::string& fuzz_work_folder();

// Runs every file of the corpus folder `dir` through `entry`; returns how
// many were run (for the replay tests).
int fuzz_replay_folder(const std::string& dir, int (*entry)(const std::uint8_t*, std::size_t));
