// SPDX-License-Identifier: Apache-2.0
#include "recovery.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "file_save.h"
#include "report_steps.h"
#include "same_file.h"

namespace {

// The part of a recovery file's name that its creation draws at random, so
// that no other user can know the name before the file is there.
const std::string random_part = "XXXXXX";
const std::string recovery_tail = ".recovery";

// A file name as a shell reads it back: quoted unless it is plain.
std::string shell_word(const std::string& s)
{
    // An empty name counts as not plain and becomes '', so that it still stands as an argument.
    bool plain = !s.empty();
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) &&
            std::string("/._-+,:=@%").find(c) == std::string::npos)
            plain = false;
    if (plain) return s;
    std::string q = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the word, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string folder_of(const std::string& report_name)
{
    // A bare file name has no parent path; "." then gives the directory scan a folder to open.
    const std::filesystem::path p(report_name);
    return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

std::string in_folder_of(const std::string& report_name, const std::string& leaf)
{
    const std::filesystem::path p(report_name);
    return p.has_parent_path() ? (p.parent_path() / leaf).string() : leaf;
}

// Whether a process of that id runs rova now (its recovery file is in use).
bool rova_runs(long pid)
{
    // Signal 0 sends nothing and only tests whether the process exists; EPERM means that it does,
    // under another user. Ids of 0 or less are refused first, as kill would take them for process
    // groups.
    if (pid <= 0 || (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)) return false;
    // The name is checked because an id can be in use again by another program. If the entry
    // cannot be read, the session counts as ended.
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    return std::getline(comm, name) && name == "rova";
}

// The session id of a recovery file name of this report: -1 for another
// file, 0 for the earlier form without an id.
long session_of(const std::string& leaf, const std::string& report_leaf)
{
    const std::string head = "." + report_leaf + ".", tail = "recovery";
    if (leaf.size() < head.size() + tail.size() || leaf.compare(0, head.size(), head) != 0 ||
        leaf.compare(leaf.size() - tail.size(), tail.size(), tail) != 0)
        return -1;
    std::string middle = leaf.substr(head.size(), leaf.size() - head.size() - tail.size());
    if (middle.empty()) return 0;
    // The random part after the id (".XXXXXX"); the earlier form has none.
    const std::size_t random = random_part.size() + 1;
    if (middle.size() > random + 1 && middle[middle.size() - random - 1] == '.') {
        for (std::size_t i = middle.size() - random; i + 1 < middle.size(); ++i)
            if (!std::isalnum(static_cast<unsigned char>(middle[i]))) return -1;
        middle.erase(middle.size() - random);
    }
    if (middle.size() < 2 || middle.size() > 11 || middle.back() != '.') return -1;
    long id = 0;
    for (std::size_t i = 0; i + 1 < middle.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(middle[i]))) return -1;
        id = id * 10 + (middle[i] - '0');
    }
    return id > 0 ? id : -1;
}

std::string time_text(std::time_t t)
{
    char when[32] = "?";
    std::tm local {};
    if (localtime_r(&t, &local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    return when;
}

std::string continue_command(const run_store& run, const std::string& name)
{
    // The recovery file takes the place of DATA; the report and the form stay those of this run.
    return "rova " + shell_word(name) + ' ' + shell_word(run.report_name) + ' ' +
           shell_word(run.form_name);
}

// Words into rows of at most width characters; a word longer than a row is
// broken across rows.
void wrap_into(std::vector<std::string>& rows, const std::string& text, std::size_t width)
{
    std::string row;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        // The 1 is the blank between words. At width 10, "alpha beta" fits exactly and "gamma"
        // starts a new row.
        if (!row.empty() && row.size() + 1 + word.size() > width) {
            rows.push_back(row);
            row.clear();
        }
        // The width must be at least 1, or this loop would not end. A word of 25 characters at
        // width 10 gives two full rows, and its last 5 characters begin a row that later words may
        // join.
        while (word.size() > width) {
            if (!row.empty()) {
                rows.push_back(row);
                row.clear();
            }
            rows.push_back(word.substr(0, width));
            word.erase(0, width);
        }
        row += (row.empty() ? "" : " ") + word;
    }
    if (!row.empty()) rows.push_back(row);
}

// Which readings are masked, m[1..n].
std::array<bool, max_measurements + 1> masks_of(const sounding& snd)
{
    // Entries outside 1..n stay false, so two whole arrays can be compared directly.
    std::array<bool, max_measurements + 1> masks{};
    for (int i = 1; i <= snd.n; ++i)
        masks[static_cast<std::size_t>(i)] = snd.m[static_cast<std::size_t>(i)].masked;
    return masks;
}

}  // namespace

std::string recovery_name(const std::string& report_name, long session)
{
    const std::string leaf = std::filesystem::path(report_name).filename().string();
    return in_folder_of(report_name, "." + leaf + "." + std::to_string(session) + "." +
                                         random_part + recovery_tail);
}

std::string recovery_create(const std::string& report_name, long session, std::string& problem)
{
    std::string name = recovery_name(report_name, session);
    const int fd = mkostemps(name.data(), static_cast<int>(recovery_tail.size()),
                             O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 || close(fd) != 0) {
        problem = "cannot create a new file in the folder " + folder_of(report_name) + ": " +
                  std::strerror(errno);
        return "";
    }
    return name;
}

std::vector<earlier_recovery> recovery_earlier(const run_store& run, long session)
{
    std::vector<earlier_recovery> found;
    const std::string report_leaf = std::filesystem::path(run.report_name).filename().string();
    std::error_code ec;
    // With the error code, a folder that cannot be read ends the scan without an exception, and
    // the files found so far are still returned.
    for (std::filesystem::directory_iterator it(folder_of(run.report_name), ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string leaf = it->path().filename().string();
        const long id = session_of(leaf, report_leaf);
        // This session's own file and those of sessions still running are left out. An id of 0
        // names no process, so such a file is kept in the list.
        if (id < 0 || id == session || (id > 0 && rova_runs(id))) continue;
        const std::string name = in_folder_of(run.report_name, leaf);
        struct stat st {};
        // The file this run reads as DATA is not offered again.
        if (stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || same_file(name, run.data_name))
            continue;
        found.push_back({name, st.st_mtime});
    }
    // Newest first, as recovery_notice shows only the front entry; the name settles equal times.
    std::sort(found.begin(), found.end(), [](const earlier_recovery& a, const earlier_recovery& b) {
        return a.saved != b.saved ? a.saved > b.saved : a.name < b.name;
    });
    return found;
}

void recovery_announce(const run_store& run, const std::vector<earlier_recovery>& earlier,
                       std::ostream& err)
{
    for (const earlier_recovery& e : earlier)
        err << "rova: an interrupted session of the report " << run.report_name
            << " left the recovery file " << e.name << " (saved " << time_text(e.saved) << ")\n"
            << "rova: to continue from it: " << continue_command(run, e.name) << '\n';
    if (!earlier.empty())
        err << "rova: " << (earlier.size() == 1 ? "it is" : "they are")
            << " kept; this session keeps its work in a recovery file of its own" << std::endl;
}

std::vector<std::string> recovery_notice(const run_store& run,
                                         const std::vector<earlier_recovery>& earlier,
                                         std::size_t width)
{
    std::vector<std::string> rows;
    if (earlier.empty()) return rows;
    const earlier_recovery& e = earlier.front();
    wrap_into(rows, "An interrupted session left its work in", width);
    wrap_into(rows, e.name, width);
    wrap_into(rows, "(saved " + time_text(e.saved) + "). It is kept. To continue from it, QUIT and run:",
              width);
    wrap_into(rows, continue_command(run, e.name), width);
    // The window gives the command for the newest file only; recovery_announce has listed every
    // one on the console.
    if (earlier.size() > 1)
        wrap_into(rows, "(" + std::to_string(earlier.size() - 1) + " more: see the console)", width);
    wrap_into(rows, "Press a key or a button to go on.", width);
    return rows;
}

void recovery_start(const run_store& run, recovery_state& rec, long session)
{
    rec.name.clear();
    rec.session = session;
    rec.saved = run.model;
    rec.saved_masks = masks_of(run.snd);
    const std::string report_leaf = std::filesystem::path(run.report_name).filename().string();
    const std::string data_leaf = std::filesystem::path(run.data_name).filename().string();
    const bool continued = run.data_source == source_report &&
                           session_of(data_leaf, report_leaf) >= 0 &&
                           same_place(folder_of(run.data_name), folder_of(run.report_name));
    rec.continued_from = continued ? run.data_name : "";
}

void recovery_keep(const run_store& run, recovery_state& rec, std::ostream& err)
{
    const std::array<bool, max_measurements + 1> masks = masks_of(run.snd);
    if (same_model(run.model, rec.saved) && masks == rec.saved_masks) return;
    const auto now = std::chrono::steady_clock::now();
    const bool tried = rec.last != std::chrono::steady_clock::time_point{};
    if (tried && now - rec.last < std::chrono::seconds(1)) return;
    rec.last = now;
    std::string problem;
    // The first save makes the file (mode 0600, under a name of its own);
    // each save replaces it whole and keeps its mode.
    const bool made = rec.name.empty();
    if (made) rec.name = recovery_create(run.report_name, rec.session, problem);
    if (!rec.name.empty() && file_save(run_report_text(run),
                                       rec.name, "the recovery file", problem)) {
        rec.saved = run.model;
        rec.saved_masks = masks;
        rec.written = true;
        return;
    }
    if (made && !rec.name.empty()) {
        unlink(rec.name.c_str());
        rec.name.clear();
    }
    if (!rec.warned)
        err << "rova: the recovery file was not written (" << problem << ")" << std::endl;
    rec.warned = true;
}

void recovery_done(const recovery_state& rec)
{
    // To be called only once the report is written, because this removes both this session's file
    // and the one it continued from.
    if (rec.written && !rec.name.empty()) unlink(rec.name.c_str());
    if (!rec.continued_from.empty()) unlink(rec.continued_from.c_str());
}
