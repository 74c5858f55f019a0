// Whether two names stand for one file: the same device and inode, whatever
// the names, symbolic links followed, hard links alike.
#pragma once

#include <string>

// False when either name does not exist.
bool same_file(const std::string& a, const std::string& b);
