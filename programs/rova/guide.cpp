// SPDX-License-Identifier: Apache-2.0
#include "guide.h"

#include <algorithm>
#include <cmath>

#include "kit.h"

namespace {

// Dots from (x0, y0) to (x1, y1), a horizontal or vertical run, carrying the
// distance walked since the last dot in `walked`.
void dots(float x0, float y0, float x1, float y1, float& walked)
{
    const float length = std::fabs(x1 - x0) + std::fabs(y1 - y0);
    if (!(length > 0)) return;
    for (float at = guide_step - walked; at <= length; at += guide_step) {
        const float f = at / length;
        const float x = x0 + (x1 - x0) * f, y = y0 + (y1 - y0) * f;
        move_to(x, y);
        line_to(x, y);
        walked = 0;
    }
    walked = std::fmod(walked + length, guide_step);
}

}  // namespace

std::string take_guide_option(std::vector<std::string>& args, std::string& guide)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") break;
        if (a == "--guide") {
            if (i + 1 >= args.size() || args[i + 1].empty())
                return "the option --guide needs a value";
            guide = args[i + 1];
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                       args.begin() + static_cast<std::ptrdiff_t>(i + 2));
            --i;
        } else if (a.starts_with("--guide=")) {
            guide = a.substr(8);
            if (guide.empty()) return "the option --guide needs a value";
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
            --i;
        }
    }
    return "";
}

int guide_colour() { return max_colour() >= 12 ? 12 : max_colour(); }

void draw_guide(const smooth_table& t, const plot_mapping& map)
{
    if (t.top.empty()) return;
    auto x_of = [&](double depth) {
        return std::clamp(plot_x(map, static_cast<float>(depth)), plot_left, plot_right);
    };
    auto y_of = [&](double log_rho) {
        return std::clamp(plot_y(map, static_cast<float>(std::pow(10.0, log_rho))), plot_bottom, plot_top);
    };
    set_colour(guide_colour());
    set_line_width(1);
    float walked = 0;
    float x = plot_left, y = y_of(t.log_rho[0]);
    for (std::size_t k = 1; k < t.top.size(); ++k) {
        const float xk = t.top[k] > 0 ? x_of(t.top[k]) : plot_left;
        dots(x, y, xk, y, walked);
        const float yk = y_of(t.log_rho[k]);
        dots(xk, y, xk, yk, walked);
        x = xk;
        y = yk;
    }
    dots(x, y, plot_right, y, walked);
    set_colour(max_colour());
}
