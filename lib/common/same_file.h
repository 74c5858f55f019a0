// SPDX-License-Identifier: Apache-2.0
// Whether two names stand for one file: the same device and inode, whatever
// the names, symbolic links followed, hard links alike.
#pragma once

#include <string>

// False when either name does not exist.
bool same_file(const std::string& a, const std::string& b);

// The file a name stands for: symbolic links followed one by one, also to a
// file that does not exist yet (a relative link counts from the link's own
// folder); a loop of links is given back as a link.
std::string followed_links(const std::string& name);

// Where name is saved to: the canonical path of the folder of the file it
// stands for (links followed, a dangling one to the file it would make) plus
// that file's name. Two names with one place are one output, however they
// are spelled and whether or not the file exists yet.
std::string save_place(const std::string& name);

// Whether two names stand for one file: one existing file (hard links
// alike) or one place to save to. False when either name is empty.
bool same_place(const std::string& a, const std::string& b);
