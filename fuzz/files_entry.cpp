// The readers of the files library: the sounding data file and the earlier
// report as rova reads them.
#include <string>

#include "file_error.h"
#include "file_tags.h"
#include "fuzz_entries.h"
#include "report_read.h"
#include "sounding_file.h"
#include "text_lines.h"

namespace {

text_file file_of(const std::uint8_t* data, std::size_t size)
{
    return text_file_from_string("fuzz.crd", std::string(reinterpret_cast<const char*>(data), size));
}

}  // namespace

int fuzz_sounding_file(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    int input_type = 1 + (data[0] & 1);
    int array_type = (data[0] >> 1) & 7;
    text_file f = file_of(data + 1, size - 1);
    try {
        // The tag line is read and checked by the start-up before the reader.
        text_line tag = require_line(f, "the file tag");
        if (!has_tag(tag.text, input_tag)) return 0;
        sounding s;
        sounding_read(f, input_type, array_type, s);
    } catch (const file_error&) {
    }
    return 0;
}

int fuzz_report_read(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    int array_type = 1 + (data[0] & 3);
    int nl = 3 + ((data[0] >> 2) & 7);
    text_file f = file_of(data + 1, size - 1);
    try {
        text_line tag = require_line(f, "the file tag");
        if (!has_tag(tag.text, report_tag)) return 0;
        layer_model model;
        sounding s;
        report_read(f, array_type, nl, model, s);
    } catch (const file_error&) {
    }
    return 0;
}
