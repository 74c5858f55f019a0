// SPDX-License-Identifier: Apache-2.0
#include "same_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

// Two names are compared first by the device and inode of the files they reach, which needs both
// files to exist. When that gives no match, same_place compares their save_place texts, which
// followed_links and a canonical folder make independent of spelling.
bool same_file(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Links followed at most, as the system itself does (its limit is 40).
constexpr int max_link_hops = 40;

std::string followed_links(const std::string& name)
{
    std::filesystem::path p(name);
    std::error_code ec;
    // A failed check also ends the loop, so a name that does not exist comes back unchanged.
    for (int hops = 0; hops < max_link_hops && std::filesystem::is_symlink(p, ec); ++hops) {
        std::filesystem::path to = std::filesystem::read_symlink(p, ec);
        if (ec) break;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p.string();
}

std::string save_place(const std::string& name)
{
    namespace fs = std::filesystem;
    const fs::path target(followed_links(name));
    std::error_code ec;
    const fs::path leaf = target.filename();
    // Names such as "out/" or ".." have no file name to set apart, so the whole path is made
    // canonical.
    if (leaf.empty() || leaf == "." || leaf == "..")
        return fs::weakly_canonical(fs::absolute(target, ec), ec).lexically_normal().string();
    const fs::path folder = fs::absolute(target.has_parent_path() ? target.parent_path() : ".", ec);
    fs::path real = fs::weakly_canonical(folder, ec);
    if (ec) real = folder.lexically_normal();
    return (real / leaf).string();
}

bool same_place(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty()) return false;
    return same_file(a, b) || save_place(a) == save_place(b);
}

file_place place_of(const std::string& name)
{
    file_place p;
    struct stat st {};
    if (stat(name.c_str(), &st) == 0) {
        p.exists = true;
        p.device = st.st_dev;
        p.inode = st.st_ino;
    }
    p.place = save_place(name);
    return p;
}

bool same_place(const file_place& a, const file_place& b)
{
    return (a.exists && b.exists && a.device == b.device && a.inode == b.inode) || a.place == b.place;
}

void add_place(place_index& index, const file_place& p, int number)
{
    if (p.exists) index.files[{p.device, p.inode}].push_back(number);
    index.places[p.place].push_back(number);
}

namespace {

// The first number of an increasing list that is not `except`; -1 when none.
int first_but(const std::vector<int>& numbers, int except)
{
    for (int n : numbers)
        if (n != except) return n;
    return -1;
}

int least(int a, int b) { return a < 0 ? b : b < 0 ? a : std::min(a, b); }

}  // namespace

int first_same_place(const place_index& index, const file_place& p, int except)
{
    int first = -1;
    if (p.exists)
        if (auto it = index.files.find({p.device, p.inode}); it != index.files.end())
            first = first_but(it->second, except);
    if (auto it = index.places.find(p.place); it != index.places.end())
        first = least(first, first_but(it->second, except));
    return first;
}

bool folder_ignores_case(const std::string& folder)
{
    std::string name = (folder.empty() ? std::string(".") : folder) + "/.rova-case-XXXXXX";
    const int fd = mkostemp(name.data(), O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    close(fd);
    std::string upper = name;
    const std::size_t leaf = upper.rfind('/') + 1;
    std::transform(upper.begin() + static_cast<long>(leaf), upper.end(), upper.begin() + static_cast<long>(leaf),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    struct stat a {}, b {};
    const bool same = upper != name && stat(name.c_str(), &a) == 0 && stat(upper.c_str(), &b) == 0 &&
                      a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    unlink(name.c_str());
    return same;
}

bool names_equal_but_case(const std::vector<std::string>& names, std::string& first,
                          std::string& second)
{
    std::map<std::string, std::string> seen;
    for (const std::string& n : names) {
        std::string key = n;
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const auto [it, added] = seen.try_emplace(key, n);
        if (!added && it->second != n) {
            first = it->second;
            second = n;
            return true;
        }
    }
    return false;
}
