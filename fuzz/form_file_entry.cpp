// SPDX-License-Identifier: Apache-2.0
// The form file reader.
#include <string>

#include "file_error.h"
#include "form_file.h"
#include "fuzz_entries.h"
#include "text_lines.h"

// An accepted file and one refused with file_error both return 0; any other exception leaves the
// function and so shows as a fault.
int fuzz_form_file(const std::uint8_t* data, std::size_t size)
{
    text_file f = text_file_from_string("fuzz.crd", std::string(reinterpret_cast<const char*>(data), size));
    settings s;
    try {
        form_read(f, s);
    } catch (const file_error&) {
    }
    return 0;
}
