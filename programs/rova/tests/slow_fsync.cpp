// SPDX-License-Identifier: Apache-2.0
// Loaded with LD_PRELOAD by the end-to-end tests: an fsync that takes 1.5
// seconds, as slow storage does, so that a test can send signals while a
// file is being saved.
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

extern "C" int fsync(int fd)
{
    timespec left{1, 500000000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    return static_cast<int>(syscall(SYS_fsync, fd));
}
