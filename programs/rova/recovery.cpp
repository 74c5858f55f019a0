#include "recovery.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <ctime>
#include <filesystem>

#include "file_save.h"
#include "report_write.h"
#include "same_file.h"

namespace {

// A file name as a shell reads it back: quoted unless it is plain.
std::string shell_word(const std::string& s)
{
    bool plain = !s.empty();
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) &&
            std::string("/._-+,:=@%").find(c) == std::string::npos)
            plain = false;
    if (plain) return s;
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

std::string recovery_name(const std::string& report_name)
{
    const std::filesystem::path p(report_name);
    const std::string hidden = "." + p.filename().string() + ".recovery";
    return p.has_parent_path() ? (p.parent_path() / hidden).string() : hidden;
}

void recovery_announce(const run_store& run, std::ostream& err)
{
    const std::string name = recovery_name(run.report_name);
    struct stat st {};
    if (stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || same_file(name, run.data_name))
        return;
    char when[32] = "?";
    std::tm local {};
    if (localtime_r(&st.st_mtime, &local))
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    err << "rova: an interrupted session of the report " << run.report_name
        << " left the recovery file " << name << " (saved " << when << ")\n"
        << "rova: to continue from it: rova " << shell_word(name) << ' '
        << shell_word(run.report_name) << ' ' << shell_word(run.form_name) << '\n'
        << "rova: it is kept until this session changes the model" << std::endl;
}

void recovery_start(const run_store& run, recovery_state& rec)
{
    rec.name = recovery_name(run.report_name);
    rec.saved = run.model;
    rec.continued = same_file(rec.name, run.data_name);
}

void recovery_keep(const run_store& run, recovery_state& rec, std::ostream& err)
{
    if (same_model(run.model, rec.saved)) return;
    const auto now = std::chrono::steady_clock::now();
    const bool tried = rec.last != std::chrono::steady_clock::time_point{};
    if (tried && now - rec.last < std::chrono::seconds(1)) return;
    rec.last = now;
    sounding values = run.snd;
    float rms = 0.0f;
    report_values(run.set, run.model, values, rms);
    std::string problem;
    if (file_save(report_text(run.set.array_type, run.model, values, rms), rec.name,
                  "the recovery file", problem)) {
        rec.saved = run.model;
        rec.written = true;
        return;
    }
    if (!rec.warned)
        err << "rova: the recovery file was not written (" << problem << ")" << std::endl;
    rec.warned = true;
}

void recovery_done(const recovery_state& rec)
{
    if ((rec.written || rec.continued) && !rec.name.empty()) unlink(rec.name.c_str());
}
