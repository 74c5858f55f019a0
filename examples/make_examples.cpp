// SPDX-License-Identifier: Apache-2.0
// Writes the example sounding data files and form files of this folder.
// The observed values are the forward model's response of a chosen layered
// earth with a few percent of reproducible noise, so they look like field
// data and the model can be found again with rova.
//
//   cmake --build build --target make_examples && (cd examples && ../build/examples/make_examples)
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "apparent_chargeability.h"
#include "arrays.h"
#include "form_file.h"
#include "fortran_write.h"
#include "resistivity_transform.h"

// The model the computations below use.
static forward_model calc_model;

namespace {

struct earth {
    std::vector<float> rho, thk;
};

void use_earth(const earth& e)
{
    layer_model m;
    m.nl = static_cast<int>(e.rho.size());
    float depth = 0;
    for (int i = 1; i <= m.nl; ++i) {
        m.r[static_cast<std::size_t>(i)] = e.rho[static_cast<std::size_t>(i - 1)];
        if (i < m.nl) {
            depth += e.thk[static_cast<std::size_t>(i - 1)];
            m.d[static_cast<std::size_t>(i)] = depth;
        }
    }
    calc_model = make_forward_model(m);
}

std::mt19937 noise_source(19960608);

float noisy(float v, float percent)
{
    std::normal_distribution<float> n(0.0f, percent / 100.0f);
    return v * std::exp(n(noise_source));
}

std::string fixed(float v, int w, int d) { return fortran_f(static_cast<double>(v), w, d); }

// Line 1 the tag, line 2 the count in columns 41-43, lines 3-7 free text.
void write_file(const char* name, const std::string& title, const std::vector<std::string>& notes,
                const std::vector<std::string>& rows, const char* eol)
{
    std::ofstream out(name, std::ios::binary);
    std::string count_line = title;
    count_line.resize(40, ' ');
    count_line += fortran_i(static_cast<long>(rows.size()), 3);
    out << "******ROVAINPT******************************************" << eol;
    out << count_line << eol;
    for (int i = 0; i < 5; ++i)
        out << (i < static_cast<int>(notes.size()) ? notes[static_cast<std::size_t>(i)] : "")
            << eol;
    for (const std::string& r : rows) out << r << eol;
    std::printf("%s: %zu measurements\n", name, rows.size());
}

void write_form(const char* name, int input_type, array_kind array_type, float xmin, float xmax,
                float ymin, float ymax, int nlayer)
{
    settings s;
    s.input_type = input_type;
    s.array_type = array_type;
    s.monitor = 2;
    s.rms_method = 1;
    s.xmin = xmin, s.xmax = xmax, s.ymin = ymin, s.ymax = ymax;
    s.nlayer = nlayer;
    std::ofstream(name, std::ios::binary) << form_text(s);
    std::printf("%s\n", name);
}

// Schlumberger, apparent resistivities, three MN/2 segments: where MN/2
// changes, the same AB/2 is read with both MN/2, one after the other.
void schlumberger()
{
    use_earth({{120, 30, 260, 12}, {1.8f, 7.5f, 35}});
    const float ab2[] = {1.0f,  1.5f,  2.0f,  2.5f,  3.0f,  4.0f,  5.0f,   6.0f,   8.0f,
                         10.0f, 10.0f, 15.0f, 20.0f, 25.0f, 30.0f, 40.0f,  50.0f,  60.0f,
                         80.0f, 80.0f, 100.0f, 150.0f, 200.0f, 300.0f, 400.0f};
    const float mn2[] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
                         0.5f, 5.0f, 5.0f, 5.0f, 5.0f, 5.0f, 5.0f, 5.0f, 5.0f,
                         5.0f, 25.0f, 25.0f, 25.0f, 25.0f, 25.0f, 25.0f};
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < std::size(ab2); ++i) {
        float rho = noisy(general_rho(calc_model, ab2[i], mn2[i]), 3);
        rows.push_back(fixed(ab2[i], 9, 2) + fixed(mn2[i], 9, 2) + fixed(rho, 11, 2));
    }
    write_file("schlumberger.crd", "VES 7, Schlumberger, line B, 1996-06-03",
               {"Station B-14, river terrace, gravel pit road",
                "Apparent resistivity in ohm-m; AB/2 10 and 80 read with both MN/2",
                "", "    AB/2     MN/2   App.Res.", "     (m)      (m)    (ohm-m)"},
               rows, "\r\n");
    write_form("form_schlumberger.crd", 2, array_kind::symmetric, 1, 1000, 1, 1000, 5);
}

// Wenner, resistances: s = 1.5a, t = 0.5a.
void wenner()
{
    use_earth({{45, 180, 20}, {4, 25}});
    std::vector<std::string> rows;
    for (float a : {1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 6.0f, 8.0f, 10.0f, 15.0f, 20.0f, 30.0f, 40.0f, 60.0f, 80.0f, 100.0f, 150.0f}) {
        float s = 1.5f * a, t = 0.5f * a;
        float rho = noisy(general_rho(calc_model, s, t), 2.5f);
        float g = (t * 4) / ((s - t) * (s + t));
        float r = rho * g / two_pi;
        rows.push_back(fixed(s, 9, 2) + " " + fixed(t, 9, 2) + "  " + fixed(r, 12, 5));
    }
    write_file("wenner.crd", "VES 3, Wenner expansion",
               {"Station A-3, measured resistance dV/I in ohm",
                "Columns: 1.5 a, 0.5 a, resistance", "", "", ""},
               rows, "\n");
    write_form("form_wenner.crd", 1, array_kind::symmetric, 1, 1000, 1, 1000, 4);
}

// Pole-pole, resistances.
void pole_pole()
{
    use_earth({{250, 60, 600}, {6, 20}});
    std::vector<std::string> rows;
    for (float x : {1.0f, 1.5f, 2.0f, 3.0f, 5.0f, 7.0f, 10.0f, 15.0f, 20.0f, 30.0f, 50.0f, 70.0f, 100.0f, 150.0f, 200.0f, 300.0f}) {
        float rho = noisy(pole_pole_rho(calc_model, x), 3);
        rows.push_back(fixed(x, 8, 2) + "  " + fixed(rho / (x * two_pi), 12, 5));
    }
    write_file("pole_pole.crd", "Pole-pole sounding P-2", {"Resistance dV/I (ohm)", "", "",
               "  Dist.(m)   R (ohm)", ""}, rows, "\n");
    write_form("form_pole_pole.crd", 1, array_kind::pole_pole, 0.5f, 500, 10, 1000, 4);
}

// Dipole-dipole with three dipole lengths: s = (N + 2) a / 2, t = N a / 2.
void dipole_dipole()
{
    use_earth({{90, 15, 400}, {5, 15}});
    std::vector<std::string> rows;
    for (float a : {2.0f, 10.0f, 40.0f})
        for (int n = 1; n <= 6; ++n) {
            float s = (static_cast<float>(n) + 2) * a / 2, t = static_cast<float>(n) * a / 2;
            float rho = noisy(dipole_dipole_rho(calc_model, s, t), 4);
            rows.push_back(fixed(s, 8, 2) + "," + fixed(t, 8, 2) + "," + fixed(rho, 10, 2));
        }
    write_file("dipole_dipole.crd", "Dipole-dipole, a = 2, 10 and 40 m",
               {"Outer-pole and inner-pole distances, apparent resistivity (ohm-m)",
                "comma separated", "", "", ""}, rows, "\n");
    write_form("form_dipole_dipole.crd", 2, array_kind::dipole_dipole, 1, 1000, 1, 1000, 4);
}

// Free four-pole layout, resistances: the current pair and the potential pair
// placed asymmetrically about the centre.
void four_pole()
{
    use_earth({{60, 200, 25, 300}, {2.5f, 10, 40}});
    std::vector<std::string> rows;
    for (float l : {2.0f, 3.0f, 5.0f, 7.0f, 10.0f, 15.0f, 20.0f, 30.0f, 50.0f, 70.0f, 100.0f, 150.0f, 200.0f}) {
        float cp = -l, cm = 1.1f * l, pp = -0.15f * l, pm = 0.2f * l;
        float rho = noisy(four_pole_rho(calc_model, cp, cm, pp, pm), 3);
        float am = std::fabs(cp - pp), bm = std::fabs(cm - pp), an = std::fabs(cp - pm),
              bn = std::fabs(cm - pm);
        float g = 1 / am - 1 / bm - 1 / an + 1 / bn;
        float r = rho * g / two_pi;
        rows.push_back(fixed(cp, 9, 2) + fixed(cm, 9, 2) + fixed(pp, 9, 2) + fixed(pm, 9, 2) +
                       fixed(r, 12, 5));
    }
    write_file("four_pole.crd", "Free four-pole layout, line C",
               {"Positions of C+, C-, P+, P- (m) and resistance (ohm)", "", "", "", ""}, rows,
               "\n");
    write_form("form_four_pole.crd", 1, array_kind::four_pole, 1, 1000, 1, 1000, 5);
}

// A profile of 15 Schlumberger soundings 25 m apart over sand on clay on
// bedrock, the clay thinning and thickening along the line, as a
// spreadsheet holds it: one row per reading, the station, its position and
// its elevation in every row.
void profile()
{
    const float ab2[] = {1.5f, 2.0f, 3.0f, 4.0f, 5.0f, 7.0f, 10.0f, 15.0f,
                         20.0f, 30.0f, 40.0f, 50.0f, 70.0f, 100.0f, 150.0f};
    std::ofstream out("profile.csv", std::ios::binary);
    out << "Station,Position (m),Elevation (m),AB/2 (m),MN/2 (m),App. Res. (ohm-m)\n";
    for (int k = 0; k < 15; ++k) {
        const float x = 25.0f * static_cast<float>(k);
        const float clay = 8.0f + 5.0f * std::sin(x / 60.0f);
        const float elevation = 212.0f - 0.02f * x + 1.5f * std::cos(x / 90.0f);
        use_earth({{180, 18, 600}, {3.0f + 0.5f * std::sin(x / 40.0f), clay}});
        char station[8];
        std::snprintf(station, sizeof station, "P%02d", k + 1);
        for (float a : ab2) {
            const float mn2 = a < 10 ? 0.5f : 2.5f;
            const float rho = noisy(general_rho(calc_model, a, mn2), 3);
            char row[160];
            std::snprintf(row, sizeof row, "%s,%.0f,%.1f,%g,%g,%.2f\n", station, x, elevation, a, mn2, rho);
            out << row;
        }
    }
    std::printf("profile.csv: 15 stations\n");
}

// Schlumberger with the induced polarisation of every reading: a chargeable
// clay under dry sand, the apparent chargeability in mV/V with 0.5 mV/V of
// noise, each reading's annotation giving it and its error.
void schlumberger_ip()
{
    use_earth({{150, 25, 400, 40}, {2, 12, 40}});
    const layer_chargeabilities m = {0, 0.003f, 0.045f, 0.005f, 0.010f};
    const float ab2[] = {1.0f,  1.5f,  2.0f,  2.5f,  3.0f,  4.0f,  5.0f,   6.0f,   8.0f,
                         10.0f, 12.0f, 15.0f, 20.0f, 25.0f, 30.0f, 40.0f,  50.0f,  60.0f,
                         80.0f, 100.0f, 120.0f, 150.0f, 200.0f, 300.0f, 400.0f};
    std::normal_distribution<float> ip_noise(0.0f, 0.5f);
    std::vector<std::string> rows;
    for (float a : ab2) {
        const float mn2 = a < 10 ? 0.5f : 5.0f;
        measurement x;
        x.spacing = a;
        x.inner = mn2;
        const float rho = noisy(general_rho(calc_model, a, mn2), 2);
        const float ma = 1000.0f * apparent_chargeability(calc_model, m, array_kind::symmetric, x) + ip_noise(noise_source);
        // To a tenth of a mV/V, in the shortest form, as the suite writes it.
        char word[32];
        std::snprintf(word, sizeof word, "%g", std::round(ma * 10.0f) / 10.0f);
        rows.push_back(fixed(a, 9, 2) + fixed(mn2, 9, 2) + fixed(rho, 11, 2) + "  ! ma=" + word + " ma_err=0.5");
    }
    write_file("schlumberger_ip.crd", "VES 12, Schlumberger with IP, line D",
               {"Station D-4, clay under dry sand; chargeability in mV/V",
                "Apparent resistivity in ohm-m, the chargeability after ! on each row", "",
                "    AB/2     MN/2   App.Res.", "     (m)      (m)    (ohm-m)"},
               rows, "\r\n");
}

}  // namespace

int main()
{
    schlumberger();
    wenner();
    pole_pole();
    dipole_dipole();
    four_pole();
    profile();
    schlumberger_ip();
}
