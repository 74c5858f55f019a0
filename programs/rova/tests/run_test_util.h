// SPDX-License-Identifier: Apache-2.0
// Helpers of the run's tests: settings, and sounding data files as text.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "form_file.h"
#include "test_files.h"
#include "types.h"

inline settings test_settings(int input_type, int type_digit, int nlayer = 5)
{
    const array_kind array_type = array_of_digit(type_digit);
    settings s;
    s.input_type = input_type;
    s.array_type = array_type;
    s.monitor = 2;
    s.rms_method = 1;
    s.xmin = 1, s.xmax = 1000, s.ymin = 1, s.ymax = 10000;
    s.nlayer = nlayer;
    return s;
}

// A sounding data file: tag, the count in columns 41-43, five heading lines
// and the given measurement lines.
inline std::string data_text(int n, const std::string& rows)
{
    char count[4];
    std::snprintf(count, sizeof count, "%3d", n);
    std::string line2 = "       number of measurements";
    line2.resize(40, ' ');
    return "      ROVAINPT sounding\r\n" + line2 + count + "\r\n" +
           "title\r\n\r\nheading\r\nheading\r\nheading\r\n" + rows;
}
