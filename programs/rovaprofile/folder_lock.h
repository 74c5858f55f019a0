// SPDX-License-Identifier: Apache-2.0
// The output folder of a run held by that run alone: a second rovaprofile
// into the same folder is refused while the first one runs, so that the
// table and the reports of one folder always come from one run. The lock is
// the folder's own (flock on the folder), so it leaves no file behind and
// ends with the process, however it ends.
#pragma once

#include <string>

struct folder_lock {
    int fd = -1;
    folder_lock() = default;
    folder_lock(const folder_lock&) = delete;
    folder_lock& operator=(const folder_lock&) = delete;
    ~folder_lock();
};

// Takes the lock of folder (which exists) into lock. False with the reason
// in problem when another process holds it or the folder cannot be opened.
bool lock_folder(const std::string& folder, folder_lock& lock, std::string& problem);
