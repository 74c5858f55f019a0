// SPDX-License-Identifier: Apache-2.0
#include "outside_program.h"

#include <cerrno>
#include <cstdio>
#include <iostream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Finds a driver program by its bare name and runs it as a child process while the caller waits.
// The path is looked up again at each run.
std::string find_outside_program(const std::string& name)
{
    for (const char* ext : {"", ".COM", ".EXE"}) {
        std::string path = "./" + name + ext;
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0)
            return path;
    }
    return "";
}

void run_outside_program(const std::string& name, const std::vector<std::string>& args)
{
    std::string path = find_outside_program(name);
    if (path.empty()) return;

    std::vector<char*> argv;
    argv.push_back(path.data());
    // execv takes pointers to writable characters, so the arguments are copied out of the const
    // vector.
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    // What has been printed must come before the program's own output.
    std::cout.flush();
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid < 0) return;
    if (pid == 0) {
        execv(path.c_str(), argv.data());
        // _exit leaves the buffers and exit handlers inherited from the parent alone.
        _exit(127);
    }
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}
