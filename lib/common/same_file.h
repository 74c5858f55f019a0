// SPDX-License-Identifier: Apache-2.0
// Whether two names stand for one file: the same device and inode, whatever
// the names, symbolic links followed, hard links alike.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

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

// What same_place compares of one name, found once: the file it stands for
// (device and inode) when it exists, and its save_place. Many names are
// compared through a place_index, each made canonical once.
struct file_place {
    bool exists = false;
    unsigned long long device = 0, inode = 0;
    std::string place;
};

// The place of a name that is not empty.
file_place place_of(const std::string& name);

// same_place of the two names.
bool same_place(const file_place& a, const file_place& b);

// Places, each with a number (its owner's, such as a station's), looked up
// by place; numbers are added in increasing order.
struct place_index {
    std::map<std::pair<unsigned long long, unsigned long long>, std::vector<int>> files;
    std::unordered_map<std::string, std::vector<int>> places;
};

void add_place(place_index& index, const file_place& p, int number);

// The least number in the index whose place is one place with p, other
// than `except`; -1 when there is none.
int first_same_place(const place_index& index, const file_place& p, int except = -1);

// Whether the folder (which exists and takes new files) does not tell upper
// from lower case in file names, as on a FAT or exFAT card or a folder shared
// from another system: tried with a new file of its own, which is removed.
bool folder_ignores_case(const std::string& folder);

// The first name of names that another one before it equals but for the
// case of its letters (ASCII), with that other one; false when there is none.
bool names_equal_but_case(const std::vector<std::string>& names, std::string& first,
                          std::string& second);
