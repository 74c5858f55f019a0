// SPDX-License-Identifier: Apache-2.0
#include "link_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

// Links followed at most, as the system itself does (its limit is 40).
constexpr int max_link_hops = 40;

// Whether the kernel's rule for sticky folders lets this user follow the
// link: its owner is the user or the folder's owner, or the folder is not
// sticky.
bool may_follow(const struct stat& link, const std::filesystem::path& folder)
{
    if (link.st_uid == geteuid()) return true;
    struct stat st {};
    const std::string f = folder.empty() ? "." : folder.string();
    if (stat(f.c_str(), &st) != 0) return false;
    return (st.st_mode & S_ISVTX) == 0 || st.st_uid == link.st_uid;
}

}  // namespace

std::string link_problem(const std::string& name, const std::string& what)
{
    std::filesystem::path p(name);
    bool own = true, linked = false, dangling = false;
    std::error_code ec;
    for (int hops = 0; hops < max_link_hops; ++hops) {
        struct stat st {};
        if (lstat(p.c_str(), &st) != 0) {
            dangling = true;
            break;
        }
        if (!S_ISLNK(st.st_mode)) return "";
        if (!may_follow(st, p.parent_path()))
            return what + " " + name + " is a symbolic link of another user in the shared folder " +
                   (p.has_parent_path() ? p.parent_path().string() : std::string(".")) +
                   ": it is not followed";
        own = own && st.st_uid == geteuid();
        linked = true;
        std::filesystem::path to = std::filesystem::read_symlink(p, ec);
        if (ec) return "";
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    if (linked && dangling && !own)
        return what + " " + name + " is a symbolic link of another user to " + p.string() +
               ", which does not exist: it is not followed";
    return "";
}
