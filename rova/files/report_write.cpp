/*
 * Turns a layer model and its sounding into a report with fixed columns and puts that on disk so
 * that the old report stays until the new one is complete. report_values computes the calculated
 * values and the RMS misfit that report_text prints, so it has to run first when the model has
 * changed. report_text only builds a string. report_can_be_created tries the destination without
 * touching an existing report, and report_save writes a temporary file beside the target and
 * renames it over it. Both follow symbolic links and share the helpers for names and temporaries.
 */
#include "report_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "arrays.h"
#include "fortran_write.h"
#include "misfit.h"
#include "resistivity_transform.h"

namespace {

const std::string stars50(50, '*');

// The heading of the data table by array type; "Caculated" is spelled so.
const char* data_heading(int array_type)
{
    switch (array_type) {
    case 1: return "*  Depth.        Observed.       Caculated.      *";
    case 4: return "   Position     C+      C-         P+        P-  Observed   Calculated";
    default: return "* Outer Pole  Inner Pole  Observed.  Calculated. *";
    }
}

std::string layer_row(const layer_model& model, int i)
{
    std::string row = "   " + fortran_i(i, 2);
    // Row 10 never reads a depth. The 16 blanks stand for the two gaps of 2 and the depth field of
    // 12, so the resistivity stays in its column.
    if (i == 10) return row + std::string(16, ' ') + fortran_f(model.r[10], 12, 3);
    // The half-space has no bottom: its depth field holds zero.
    float depth = i == model.nl ? 0.0f : model.d[static_cast<std::size_t>(i)];
    return row + "  " + fortran_f(depth, 12, 3) + "  " +
           fortran_f(model.r[static_cast<std::size_t>(i)], 12, 3);
}

// Formats one measurement under the heading chosen by data_heading; the two switches have to agree
// on their cases. Types without a case of their own print spacing and inner pole.
std::string data_row(int array_type, const measurement& m)
{
    switch (array_type) {
    case 1:
        return "   " + fortran_f(m.spacing, 8, 2) + "      " + fortran_f(m.observed, 9, 2) +
               "        " + fortran_f(m.calculated, 9, 2);
    case 4: {
        std::string row;
        for (float v : {m.spacing, m.c_plus, m.c_minus, m.p_plus, m.p_minus, m.observed,
                        m.calculated})
            row += " " + fortran_f(v, 8, 2);
        return row;
    }
    default:
        return "  " + fortran_f(m.spacing, 8, 2) + "   " + fortran_f(m.inner, 8, 2) + "   " +
               fortran_f(m.observed, 8, 2) + "   " + fortran_f(m.calculated, 8, 2);
    }
}

std::string errno_text() { return std::strerror(errno); }

std::string folder_of(const std::string& path)
{
    // A bare name such as "S01.crd" has no parent path and stands for the working directory.
    std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// A new, empty file beside path, named after it; -1 when it cannot be made.
int make_temporary(const std::string& path, std::string& temp_name)
{
    std::filesystem::path p(path);
    // Kept in the target's folder because rename works only within one file system. "out/S01.crd"
    // gives "out/.S01.crd.XXXXXX", and mkstemp replaces the six X in temp_name itself, so the
    // caller gets the real name.
    temp_name = folder_of(path) + "/." + p.filename().string() + ".XXXXXX";
    return mkstemp(temp_name.data());
}

// The file a report name stands for: a symbolic link is followed, so that the
// link stays and its file is replaced.
std::string report_target(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_symlink(path, ec)) return path;
    // The weak form also accepts a link whose file does not exist yet. On an error the given path
    // is used as it stands.
    std::filesystem::path real = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : real.string();
}

// A name that exists as something else than a plain file: a folder (which a
// rename would refuse on its own) or a device such as /dev/null, a pipe or a
// socket (which a rename would replace).
std::string not_a_file_problem(const std::string& path, bool folders_too)
{
    struct stat st {};
    // A name that cannot be examined, for one because nothing has it yet, is no problem here; an
    // empty text means no objection.
    if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
    if (S_ISDIR(st.st_mode))
        return folders_too ? "the report " + path + " is a folder, not a file" : "";
    return "the report " + path + " exists and is not a plain file";
}

mode_t new_file_mode(const std::string& path)
{
    struct stat st {};
    // An existing report keeps its permission bits.
    if (stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
    // The mask can be read only by setting it, so it is put back at once. With a mask of 022 a new
    // report gets 0666 & ~022 = 0644.
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::string report_text(int array_type, const layer_model& model, const sounding& s, float rms)
{
    std::string text;
    // Every line ends in CR and LF, whatever the platform.
    auto line = [&text](const std::string& l) { text += l + "\r\n"; };
    line("******ROVAOUTP*****************");
    line("      Type of Array |  " + fortran_i(array_type, 2));
    line("      < Array Comment =  1:Pole-Pole, 2:Dipole-Dipole");
    line("      3:General (Wenner, Schlumberg), 4:Free Type 4 Pole>");
    line(stars50);
    line("*       Depth & Resistivity of Layer             *");
    line(stars50);
    for (int i = 1; i <= model.nl; ++i) line(layer_row(model, i));
    line("");
    line(" No of data =" + fortran_i(s.n, 3));
    line("");
    line(stars50);
    line(data_heading(array_type));
    line(stars50);
    for (int i = 1; i <= s.n; ++i) line(data_row(array_type, s.m[static_cast<std::size_t>(i)]));
    line(stars50);
    line("     RMS VALUE:" + fortran_f(rms, 8, 1));
    line(stars50);
    return text;
}

void report_values(const settings& set, const layer_model& model, sounding& s, float& rms)
{
    // Built once, as the model is the same for all measurements.
    const forward_model calc_model = make_forward_model(model);
    for (int i = 1; i <= s.n; ++i) {
        measurement& m = s.m[static_cast<std::size_t>(i)];
        m.calculated = calculated_rho(calc_model, set.array_type, m);
    }
    // Follows the loop so that the misfit is taken with the new calculated values in s. The zero
    // gives rms a defined start.
    rms = 0.0f;
    rms_misfit(s, set.rms_method, rms);
}

bool report_can_be_created(const std::string& name, std::string& problem)
{
    if (name.empty()) {
        problem = "the report file name is empty";
        return false;
    }
    std::string path = report_target(name);
    problem = not_a_file_problem(path, true);
    if (!problem.empty()) return false;
    struct stat st {};
    std::string folder = folder_of(path);
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        problem = "the report " + path + " cannot be created: there is no folder " + folder;
        return false;
    }
    // Creating a file and deleting it again tests the permissions for real, and leaves a report
    // already there alone.
    std::string temp_name;
    int fd = make_temporary(path, temp_name);
    if (fd < 0) {
        problem = "the report " + path + " cannot be created in the folder " + folder + ": " +
                  errno_text();
        return false;
    }
    close(fd);
    unlink(temp_name.c_str());
    return true;
}

// On failure problem holds the reason and the existing report is unchanged, as nothing before the
// final rename touches it.
bool report_save(const std::string& text, const std::string& name, std::string& problem)
{
    std::string path = report_target(name);
    problem = not_a_file_problem(path, false);
    if (!problem.empty()) return false;
    std::string temp_name;
    int fd = make_temporary(path, temp_name);
    if (fd < 0) {
        problem = "cannot create a new file in the folder " + folder_of(path) + ": " + errno_text();
        return false;
    }
    auto fail = [&](const std::string& what) {
        // errno is turned into text first, because close and unlink may overwrite it. The
        // temporary file is removed on each of these failures.
        problem = what + ": " + errno_text();
        if (fd >= 0) close(fd);
        unlink(temp_name.c_str());
        return false;
    };
    // mkstemp creates files readable by their owner alone, and the rename would carry that mode
    // over to the report.
    if (fchmod(fd, new_file_mode(path)) != 0) return fail("cannot set the mode of " + temp_name);
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        // write may take only part of the text, so the loop goes on from where it stopped. An
        // interruption by a signal before anything was written is simply tried again.
        ssize_t done = write(fd, p, left);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return fail("cannot write " + temp_name);
        p += done;
        left -= static_cast<std::size_t>(done);
    }
    // The data must reach the disk before the name does; otherwise a crash after the rename could
    // leave an empty or partial report.
    if (fsync(fd) != 0) return fail("cannot write " + temp_name);
    int closed = close(fd);
    // The descriptor is given up even if close failed, so fail must not close it a second time.
    fd = -1;
    if (closed != 0) return fail("cannot write " + temp_name);
    // Replaces the old report in one step: a reader finds either the old file or the complete new
    // one.
    if (rename(temp_name.c_str(), path.c_str()) != 0)
        return fail("cannot rename " + temp_name + " to " + path);
    return true;
}
