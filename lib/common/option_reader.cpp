// SPDX-License-Identifier: Apache-2.0
#include "option_reader.h"

#include <charconv>
#include <cmath>

namespace {

// The entries a long name (without "--") names: the one of exactly that
// name, else every one it is a prefix of.
std::vector<const option_entry*> entries_named(std::string_view name,
                                               std::span<const option_entry> table)
{
    std::vector<const option_entry*> found;
    for (const option_entry& e : table) {
        if (name == e.name) return {&e};
        if (std::string_view(e.name).starts_with(name)) found.push_back(&e);
    }
    return found;
}

// The help and version options shortened ("--hel"), which getopt_long
// also answers.
standard_request shortened_request(std::string_view name)
{
    if (std::string_view("help").starts_with(name)) return standard_request::help;
    if (std::string_view("version").starts_with(name)) return standard_request::version;
    return standard_request::none;
}

// Reads the option at args[i]; i is left at its last word. "" or the mistake.
std::string read_one(const std::vector<std::string>& args, std::size_t& i,
                     std::span<const option_entry> table, option_line& line)
{
    const std::string& arg = args[i];
    const std::size_t eq = arg.find('=');
    const bool joined = arg.starts_with("--") && eq != std::string::npos;
    option_word w;
    w.written = joined ? arg.substr(0, eq) : arg;
    if (!arg.starts_with("--") || arg.size() == 2) return "unknown option '" + arg + "'";
    const std::string_view name = std::string_view(w.written).substr(2);
    const std::vector<const option_entry*> found = entries_named(name, table);
    if (found.empty()) {
        line.request = shortened_request(name);
        return line.request == standard_request::none ? "unknown option '" + w.written + "'" : "";
    }
    if (found.size() > 1) {
        std::string names;
        for (const option_entry* e : found) names += (names.empty() ? "--" : ", --") + std::string(e->name);
        return "option '" + w.written + "' is ambiguous (" + names + ")";
    }
    const option_entry& e = *found.front();
    w.code = e.code;
    w.name = "--" + std::string(e.name);
    if (e.takes == option_takes::nothing) {
        if (joined) return "the option " + w.name + " takes no value";
    } else {
        if (joined) {
            w.value = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            w.value = args[++i];
        } else {
            return "the option " + w.name + " needs a value";
        }
        if (e.takes == option_takes::two_values) {
            if (i + 1 >= args.size()) return "the option " + w.name + " needs two values";
            w.second = args[++i];
        }
    }
    line.options.push_back(w);
    return "";
}

bool all_digits(std::string_view text)
{
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

option_line read_option_line(const std::vector<std::string>& args,
                             std::span<const option_entry> table)
{
    option_line line;
    line.request = find_standard_request(args);
    if (line.request != standard_request::none) return line;
    bool options_end = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options_end || arg.size() < 2 || arg[0] != '-') {
            line.operands.push_back(arg);
        } else if (arg == "--") {
            options_end = true;
        } else {
            line.error = read_one(args, i, table, line);
            if (line.request != standard_request::none) return {line.request, {}, {}, ""};
            if (!line.error.empty()) return line;
        }
    }
    return line;
}

std::string take_options(const option_line& line,
                         const std::function<std::string(const option_word&)>& take)
{
    for (const option_word& w : line.options)
        if (std::string problem = take(w); !problem.empty()) return problem;
    return line.error;
}

std::string option_needs(const option_word& word, const std::string& what)
{
    return word.name + " needs " + what + ", not \"" + word.value + "\"";
}

bool parse_number(std::string_view text, double& out)
{
    if (text.empty() || text.front() == '+') return false;
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool parse_whole(std::string_view text, int low, int high, int& out)
{
    if (!all_digits(text)) return false;
    int v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    if (v < low || v > high) return false;
    out = v;
    return true;
}

bool parse_whole_range(std::string_view text, int low, int high, int& first, int& last)
{
    const std::size_t dash = text.find('-');
    int a = 0, b = 0;
    if (dash == std::string_view::npos) {
        if (!parse_whole(text, low, high, a)) return false;
        b = a;
    } else if (!parse_whole(text.substr(0, dash), low, high, a) ||
               !parse_whole(text.substr(dash + 1), low, high, b) || b < a) {
        return false;
    }
    first = a;
    last = b;
    return true;
}

std::vector<std::string> split_list(std::string_view list, char separator)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = list.find(separator, start);
        out.emplace_back(list.substr(start, end - start));
        if (end == std::string_view::npos) return out;
        start = end + 1;
    }
}
