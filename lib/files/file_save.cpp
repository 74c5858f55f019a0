// SPDX-License-Identifier: Apache-2.0
#include "file_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "link_check.h"
#include "same_file.h"

namespace {

std::string errno_text() { return std::strerror(errno); }

std::string folder_of(const std::string& path)
{
    std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// A new, empty file beside path, named after it with a random part, made by
// this call alone (never an existing name, never through a link); -1 when it
// cannot be made.
int make_temporary(const std::string& path, std::string& temp_name)
{
    std::filesystem::path p(path);
    temp_name = folder_of(path) + "/." + p.filename().string() + ".XXXXXX";
    return mkostemp(temp_name.data(), O_CLOEXEC | O_NOFOLLOW);
}

// The file a name stands for: symbolic links are followed one by one, also to
// a file that does not exist yet, so that the link stays and its file is
// written.
std::string save_target(const std::string& path) { return followed_links(path); }

// A name whose links never end at a file, or an existing file without write
// permission: a read-only file is the user's protection, and a rename would
// replace it regardless of its mode (even for the superuser, a file with no
// write permission at all is kept).
std::string not_writable_problem(const std::string& name, const std::string& path,
                                 const std::string& what)
{
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec))
        return what + " " + name + " is a loop of symbolic links";
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
    if ((st.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0)
        return what + " " + path + " exists and is read-only";
    return "";
}

// A name that exists as something else than a plain file: a folder (which a
// rename would refuse on its own) or a device such as /dev/null, a pipe or a
// socket (which a rename would replace).
std::string not_a_file_problem(const std::string& path, const std::string& what, bool folders_too)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
    if (S_ISDIR(st.st_mode)) return folders_too ? what + " " + path + " is a folder, not a file" : "";
    return what + " " + path + " exists and is not a plain file";
}

mode_t new_file_mode(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool file_can_be_created(const std::string& name, const std::string& what, std::string& problem)
{
    if (name.empty()) {
        problem = "the file name of " + what + " is empty";
        return false;
    }
    problem = link_problem(name, what);
    if (!problem.empty()) return false;
    std::string path = save_target(name);
    problem = not_a_file_problem(path, what, true);
    if (problem.empty()) problem = not_writable_problem(name, path, what);
    if (!problem.empty()) return false;
    struct stat st {};
    std::string folder = folder_of(path);
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        problem = what + " " + path + " cannot be created: there is no folder " + folder;
        return false;
    }
    std::string temp_name;
    int fd = make_temporary(path, temp_name);
    if (fd < 0) {
        problem = what + " " + path + " cannot be created in the folder " + folder + ": " +
                  errno_text();
        return false;
    }
    close(fd);
    unlink(temp_name.c_str());
    return true;
}

bool file_prepare(const std::string& text, const std::string& name, const std::string& what,
                  pending_file& out, std::string& problem)
{
    out = pending_file{};
    problem = link_problem(name, what);
    if (!problem.empty()) return false;
    std::string path = save_target(name);
    problem = not_a_file_problem(path, what, false);
    if (problem.empty()) problem = not_writable_problem(name, path, what);
    if (!problem.empty()) return false;
    std::string temp_name;
    int fd = make_temporary(path, temp_name);
    if (fd < 0) {
        problem = "cannot create a new file in the folder " + folder_of(path) + ": " + errno_text();
        return false;
    }
    auto fail = [&](const std::string& failed) {
        problem = failed + ": " + errno_text();
        if (fd >= 0) close(fd);
        unlink(temp_name.c_str());
        return false;
    };
    if (fchmod(fd, new_file_mode(path)) != 0) return fail("cannot set the mode of " + temp_name);
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t done = write(fd, p, left);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return fail("cannot write " + temp_name);
        p += done;
        left -= static_cast<std::size_t>(done);
    }
    if (fsync(fd) != 0) return fail("cannot write " + temp_name);
    int closed = close(fd);
    fd = -1;
    if (closed != 0) return fail("cannot write " + temp_name);
    out.temp_name = temp_name;
    out.path = path;
    return true;
}

bool file_commit(pending_file& p, std::string& problem)
{
    if (rename(p.temp_name.c_str(), p.path.c_str()) != 0) {
        problem = "cannot rename " + p.temp_name + " to " + p.path + ": " + errno_text();
        file_discard(p);
        return false;
    }
    p.temp_name.clear();
    return true;
}

void file_discard(pending_file& p)
{
    if (!p.temp_name.empty()) unlink(p.temp_name.c_str());
    p.temp_name.clear();
}

bool file_save(const std::string& text, const std::string& name, const std::string& what,
               std::string& problem)
{
    pending_file p;
    return file_prepare(text, name, what, p, problem) && file_commit(p, problem);
}

bool file_is_stream(const std::string& name)
{
    struct stat st {};
    return !name.empty() && stat(name.c_str(), &st) == 0 &&
           (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
}

bool output_can_be_created(const std::string& name, const std::string& what, std::string& problem)
{
    if (!file_is_stream(name)) return file_can_be_created(name, what, problem);
    problem = link_problem(name, what);
    if (!problem.empty()) return false;
    if (access(name.c_str(), W_OK) == 0) return true;
    problem = what + " " + name + " cannot be written: " + errno_text();
    return false;
}

bool output_save(const std::string& text, const std::string& name, const std::string& what,
                 std::string& problem)
{
    if (!file_is_stream(name)) return file_save(text, name, what, problem);
    problem = link_problem(name, what);
    if (!problem.empty()) return false;
    // Not blocking while it opens: a pipe without a reader fails at once.
    int fd = open(name.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = errno == ENXIO ? what + " " + name + " is a pipe that nobody reads"
                                 : what + " " + name + " cannot be opened: " + errno_text();
        return false;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        problem = what + " " + name + " cannot be written: " + errno_text();
        close(fd);
        return false;
    }
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t done = write(fd, p, left);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            problem = what + " " + name + " cannot be written: " + errno_text();
            close(fd);
            return false;
        }
        p += done;
        left -= static_cast<std::size_t>(done);
    }
    if (close(fd) != 0) {
        problem = what + " " + name + " cannot be written: " + errno_text();
        return false;
    }
    return true;
}
