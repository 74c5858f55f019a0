// SPDX-License-Identifier: Apache-2.0
#include "dialogue.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "console_keys.h"
#include "file_save.h"
#include "form_file.h"
#include "message_quote.h"
#include "number_scan.h"
#include "outside_program.h"

const char* const usage_box[11] = {
    "",
    "     +-----------------------------------------------------+",
    "     | ROVACFG Ver 0.1 1996. 6.29   Form file configurator |",
    "     |   Part of the ROVA resistivity sounding suite       |",
    "     | ROVACFG is used for setting formfile of ROVA.       |",
    "     | If you can edit the file, you can use any editor    |",
    "     |    to modify formfile in stead of this program.     |",
    "     |-----------------------------------------------------|",
    "     |     Usage: ROVACFG <output_form_filename>           |",
    "     +-----------------------------------------------------+",
    "        Please retry again by using correct file_argument ! ",
};

void write_msg()
{
    for (const char* line : usage_box) std::cout << line << '\n';
    std::cout.flush();
    std::exit(1);
}

namespace {

// Asks with "? " until a key in `accepted` comes; Enter stands for
// `enter_means`, or is refused when that is 0. The question's texts are
// printed by the caller, once.
char ask_key(const char* accepted, char enter_means, const std::string& what)
{
    for (;;) {
        char chin = console_read_key("? ", what);
        if (chin == key_enter) {
            if (enter_means != 0) return enter_means;
        } else if (chin != key_unlisted && std::strchr(accepted, chin) != nullptr) {
            return chin;
        }
    }
}

// Y, y and Enter mean yes; N and n mean no.
bool ask_yes_no(const std::string& what)
{
    char chin = ask_key("YyNn", 'y', what);
    return chin == 'Y' || chin == 'y';
}

// The answers, line by line as the form file holds them, and the file's
// name. The text is kept until the dialogue ends and only then saved over
// the name (a temporary file in the same folder renamed over it), so that an
// interrupted dialogue or a failed write leaves an earlier form file whole.
struct form_out {
    std::ostringstream outfile;
    std::string name;
};

// Saves the answers as the form file with the signals that end the dialogue
// held back, so that none can cut the save short; false with the message.
bool save_form(const form_out& f, std::string& problem)
{
    sigset_t block, before;
    sigemptyset(&block);
    for (int sig : {SIGINT, SIGTERM, SIGQUIT, SIGHUP}) sigaddset(&block, sig);
    sigprocmask(SIG_BLOCK, &block, &before);
    bool saved = file_save(f.outfile.str(), f.name, "the form file", problem);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return saved;
}

void check_written(form_out& f)
{
    if (!f.outfile) throw rovacfg_stop{"rovacfg: cannot write the form file " + f.name};
}

void write_digit(form_out& f, int digit)
{
    form_write_digit(f.outfile, digit);
    check_written(f);
}

void next_label(form_out& f, int line)
{
    form_write_next_label(f.outfile, line);
    check_written(f);
}

// Reads one range value; asks again (the prompt without its leading line
// end) after an entry that is not a number or does not fit the form file's
// 18 columns with 8 decimals, dropping the rest of that line.
float read_range_value(const char* prompt, const std::string& what)
{
    for (;;) {
        std::string item = console_read_item(what);
        float dist = 0;
        if (!scan_real(item, 0, dist)) {
            std::cerr << "rovacfg: " << quoted_text(item) << " is not a number; type " << what << " again\n";
        } else if (!form_range_fits(dist)) {
            std::cerr << "rovacfg: " << item << " does not fit the form file's 18 columns with 8 decimals"
                      << " (it must be below 999999968 and above -99999996); type " << what << " again\n";
        } else {
            return dist;
        }
        console_discard_line();
        std::cout << prompt;
    }
}

void ask_range(form_out& f, const char* first_prompt, const char* prompt, bool is_max, const std::string& what)
{
    std::cout << first_prompt;
    float dist = read_range_value(prompt, what);
    if (is_max) form_write_range_max(f.outfile, dist);
    else form_write_range_min(f.outfile, dist);
    check_written(f);
}

// Asks with "? " until a whole number from 4 to 10 is entered.
std::int16_t ask_layers()
{
    const std::string what = "the number of layers";
    for (;;) {
        std::cout << "? ";
        std::string item = console_read_item(what);
        int v = 0;
        if (!scan_int(item, v)) {
            std::cerr << "rovacfg: " << quoted_text(item) << " is not a whole number; type " << what << " again\n";
            console_discard_line();
        } else if (v >= 4 && v <= 10) {
            return static_cast<std::int16_t>(v);
        }
    }
}

void ask_mouse()
{
    std::cout << "\nDo you want to loading MOUSE Driver (Y,n)";
    if (!ask_yes_no("the mouse question")) return;
    std::cout << "\n        You selected yes! What kind of your mouse "
              << "\n(MS Mouse = 1,PC Mouse or MS compatable Mouse = 2)";
    char chin = ask_key("12", 0, "the mouse type question");
    if (chin == '1') {
        std::cout << "\n        You selected MS Mouse\n";
        run_outside_program("MOUSE", {});
    } else {
        std::cout << "\n You selected PC Mouse or MS compatable Mouse\n";
        run_outside_program("MSCMOUSE", {});
    }
}

void ask_input_type(form_out& f, char input_default)
{
    std::cout << "\nInput your resistivity data type !" << "\n(Ohm = 1, Ohm-m = 2 <default=" << input_default
              << ">) ";
    char chin = ask_key("12", input_default, "the data type question");
    std::cout << (chin == '1' ? "\n        You selected Ohm type\n" : "\n        You selected Ohm-m type\n");
    write_digit(f, chin - '0');
    next_label(f, 5);
}

void ask_array_type(form_out& f)
{
    std::cout << "\nInput your Array type !" << "\n(1P=1, 2P=2, GP=3, 4P=4) <default=3>)";
    char chin = ask_key("1234", '3', "the array type question");
    static const char* const names[] = {"1P", "2P", "GP", "4P"};
    std::cout << "\n        You selected " << names[chin - '1'] << " type\n";
    write_digit(f, chin - '0');
    next_label(f, 6);
}

// False when the operator declares an adapter the suite does not support.
bool ask_adapter(form_out& f, adapter_detector detect)
{
    std::int16_t g_drv = adapter_other, g_mode = 0;
    // A one-key question follows the check whatever it finds.
    std::cout.flush();
    console_hold_keys();
    detect(g_drv, g_mode);
    if (g_drv != adapter_hercules && g_drv != adapter_vga) {
        // The described dialogue asks nothing here and leaves the monitor
        // selection blank; say so rather than write silently a form that
        // rova will refuse.
        std::cout.flush();
        std::cerr << "\nrovacfg: no display could be opened, so the graphic adapter cannot be checked; "
                     "the monitor selection (line 6) stays blank and rova will refuse this form file "
                     "(\"Check Your Monitor Selection\") until line 6 holds 1 (Hercules) or 2 (VGA)\n";
        return true;
    }

    const char* found = g_drv == adapter_hercules ? "Hercules" : "VGA";
    std::cout << "\nMy Program detected your graphic mode as " << found << " !" << "\n Is this correct (Y/n) ";
    char chin;
    if (ask_yes_no("the graphic mode question")) {
        chin = g_drv == adapter_hercules ? '1' : '2';
    } else {
        std::cout << "\nInput Your Graphic Mode" << "\n(Hercules=1, VGA=2, Other=3) ";
        chin = ask_key("123", 0, "the graphic mode question");
    }
    if (chin == '3') {
        std::cout << "\nSorry this program supports only Hercules and VGA";
        std::cout.flush();
        return false;
    }
    if (chin == '1') {
        std::cout << "\nYour graphic mode is Hercules\n";
        write_digit(f, 1);
        load_hgc();
    } else {
        std::cout << "\nYour graphic mode is VGA\n";
        write_digit(f, 2);
    }
    return true;
}

void ask_rms_method(form_out& f)
{
    std::cout << "\nSelect your RMS method !" << "\n(log-scale=1, linear-scale=2 <default=1>) ";
    char chin = ask_key("12", '1', "the RMS method question");
    std::cout << (chin == '1' ? "\nYou selected log-scale !\n" : "\nYou selected linear-scale !\n");
    write_digit(f, chin - '0');
    next_label(f, 13);
}

void ask_ranges(form_out& f)
{
    ask_range(f, "\nInput Minimum distance of electrod ! --> ", "Input Minimum distance of electrod ! --> ", false,
              "the minimum distance");
    ask_range(f, "Input Maximum distance of electrod ! --> ", "Input Maximum distance of electrod ! --> ", true,
              "the maximum distance");
    next_label(f, 14);
    ask_range(f, "Input Minimum Resistivity (Ohm-m) ! --> ", "Input Minimum Resistivity (Ohm-m) ! --> ", false,
              "the minimum resistivity");
    ask_range(f, "Input Maximum Resistivity (Ohm-m) ! --> ", "Input Maximum Resistivity (Ohm-m) ! --> ", true,
              "the maximum resistivity");
    next_label(f, 18);
}

void ask_layers(form_out& f)
{
    std::cout << "Input Number of Layers ( 4<= Nlayer <=10)";
    std::int16_t nlay = ask_layers();
    form_write_layers(f.outfile, nlay);
    check_written(f);
    form_write_end(f.outfile);
    check_written(f);
}

}  // namespace

void load_hgc()
{
    std::cout << "\n" << " Do you want to load HGC graphic mode driver (Y/n) ";
    if (!ask_yes_no("the HGC driver question")) return;
    std::cout << "\nLoading... HGC Driver....\n";
    run_outside_program("hgc", {"full"});
}

int run_dialogue(const char* form_name, adapter_detector detect, char input_default)
{
    form_out f;
    f.name = form_name;
    try {
        // 1 mouse  2 form file  3 input type  4 array type  5 adapter
        // 6 RMS method  7 ranges  8 number of layers
        ask_mouse();
        std::string problem;
        if (!file_can_be_created(f.name, "the form file", problem))
            throw rovacfg_stop{"rovacfg: " + problem};
        form_write_start(f.outfile);
        check_written(f);
        ask_input_type(f, input_default);
        ask_array_type(f);
        // A refused adapter leaves the form file as far as it was written.
        if (!ask_adapter(f, detect)) {
            std::cout.flush();
            if (!save_form(f, problem)) std::cerr << "\nrovacfg: " << problem << '\n';
            return 1;
        }
        next_label(f, 7);
        ask_rms_method(f);
        ask_ranges(f);
        ask_layers(f);
        std::cout.flush();
        if (!save_form(f, problem)) throw rovacfg_stop{"rovacfg: " + problem};
        return 0;
    } catch (const rovacfg_stop& stop) {
        std::cout << '\n';
        std::cout.flush();
        std::cerr << stop.message << '\n';
        return 1;
    }
}
