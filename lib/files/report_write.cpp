// SPDX-License-Identifier: Apache-2.0
#include "report_write.h"

#include "annotation.h"
#include "file_save.h"
#include "fortran_write.h"

namespace {

// Lays out a report in memory as one string, with saving as a separate step. report_values runs
// the forward model over the sounding and stores the calculated values and the misfit; report_text
// computes neither and prints what it is passed, so fresh numbers need report_values first. The
// row helpers return text without a line end, which report_text adds. Field positions are a
// contract with report_read, which finds the array type, the count and the misfit by column.
const std::string stars50(50, '*');

// The heading of the data table by array type; "Caculated" is spelled so.
const char* data_heading(array_kind array_type)
{
    switch (array_type) {
    case array_kind::pole_pole: return "*  Depth.        Observed.       Caculated.      *";
    case array_kind::four_pole: return "   Position     C+      C-         P+        P-  Observed   Calculated";
    default: return "* Outer Pole  Inner Pole  Observed.  Calculated. *";
    }
}

std::string layer_row(const layer_model& model, int i)
{
    std::string row = "   " + fortran_i(i, 2);
    if (i == 10) return row + std::string(16, ' ') + fortran_f_kept(model.r[10], 12, 3);
    // The half-space has no bottom: its depth field holds zero.
    float depth = i == model.nl ? 0.0f : model.d[static_cast<std::size_t>(i)];
    return row + "  " + fortran_f_kept(depth, 12, 3) + "  " +
           fortran_f_kept(model.r[static_cast<std::size_t>(i)], 12, 3);
}

std::string data_row(array_kind array_type, const measurement& m)
{
    switch (array_type) {
    case array_kind::pole_pole:
        return "   " + fortran_f_kept(m.spacing, 8, 2) + "      " + fortran_f_kept(m.observed, 9, 2) +
               "        " + fortran_f_kept(m.calculated, 9, 2);
    case array_kind::four_pole: {
        std::string row;
        for (float v : {m.spacing, m.c_plus, m.c_minus, m.p_plus, m.p_minus, m.observed,
                        m.calculated})
            row += " " + fortran_f_kept(v, 8, 2);
        return row;
    }
    default:
        return "  " + fortran_f_kept(m.spacing, 8, 2) + "   " + fortran_f_kept(m.inner, 8, 2) + "   " +
               fortran_f_kept(m.observed, 8, 2) + "   " + fortran_f_kept(m.calculated, 8, 2);
    }
}

}  // namespace

std::string report_text(array_kind array_type, const layer_model& model, const sounding& s, float rms)
{
    return report_text(array_type, model, s, rms, {});
}

std::string report_text(array_kind array_type, const layer_model& model, const sounding& s, float rms,
                        const std::vector<std::string>& words, const std::string& rms_words)
{
    std::string text;
    auto line = [&text](const std::string& l) { text += l + "\r\n"; };
    line("******ROVAOUTP*****************");
    line("      Type of Array |  " + fortran_i(array_digit(array_type), 2));
    line("      < Array Comment =  1:Pole-Pole, 2:Dipole-Dipole");
    line("      3:General (Wenner, Schlumberg), 4:Free Type 4 Pole>");
    line(stars50);
    line("*       Depth & Resistivity of Layer             *");
    line(stars50);
    for (int i = 1; i <= model.nl; ++i) line(layer_row(model, i) + layer_annotation(model, i));
    line("");
    line(" No of data =" + fortran_i(s.n, 3));
    line("");
    line(stars50);
    line(data_heading(array_type));
    line(stars50);
    for (int i = 1; i <= s.n; ++i) {
        const measurement& m = s.m[static_cast<std::size_t>(i)];
        std::string note = measurement_annotation(m);
        const std::size_t k = static_cast<std::size_t>(i);
        if (k < words.size() && !words[k].empty()) note += (note.empty() ? "  ! " : " ") + words[k];
        line(data_row(array_type, m) + note);
    }
    line(stars50);
    // With readings masked, the line says how many the misfit used, after
    // its field, where the readers of the field do not look.
    const int used = used_readings(s);
    std::string note = used < s.n ? "used=" + std::to_string(used) : std::string();
    if (!rms_words.empty()) note += (note.empty() ? "" : " ") + rms_words;
    line("     RMS VALUE:" + fortran_f(rms, 8, 1) + (note.empty() ? "" : "  ! " + note));
    line(stars50);
    return text;
}

bool report_can_be_created(const std::string& name, std::string& problem)
{
    return file_can_be_created(name, "the report", problem);
}

bool report_save(const std::string& text, const std::string& name, std::string& problem)
{
    return file_save(text, name, "the report", problem);
}
