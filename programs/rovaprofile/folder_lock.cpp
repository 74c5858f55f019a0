// SPDX-License-Identifier: Apache-2.0
#include "folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

folder_lock::~folder_lock()
{
    if (fd >= 0) close(fd);
}

bool lock_folder(const std::string& folder, folder_lock& lock, std::string& problem)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        problem = "the output folder " + folder + " cannot be opened: " + std::strerror(errno);
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        problem = errno == EWOULDBLOCK
                      ? "another rovaprofile is writing into the output folder " + folder +
                            "; wait for it to end or give another OUTDIR"
                      : "the output folder " + folder + " cannot be locked: " + std::strerror(errno);
        close(fd);
        return false;
    }
    lock.fd = fd;
    return true;
}
