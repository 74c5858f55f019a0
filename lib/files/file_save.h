// SPDX-License-Identifier: Apache-2.0
// Saving a whole text file so that an earlier file of that name stays whole
// until the new one is complete: the text goes to a new temporary file in the
// same folder, is flushed to disk and renamed over the name. The new file
// takes the mode of the file it replaces; a symbolic link is followed and
// stays (one whose file does not exist yet makes that file when the link is
// the user's own); a link that another user planted in a sticky folder is
// refused, as the kernel refuses to open through it (see link_check.h); a
// name that exists as something else than a plain file (a folder, a device,
// a pipe) or as a read-only file is not replaced.
//
// `what` names the kind of file in messages ("the report" gives "the report
// out.crd is a folder, not a file").
#pragma once

#include <string>

// A temporary file written whole and waiting to be renamed over its target.
struct pending_file {
    std::string temp_name;  // "" when there is nothing pending
    std::string path;       // the file it replaces (a link's target)
};

// Writes text to a temporary file beside name. False with a message in
// problem on any failure; nothing is left behind then.
bool file_prepare(const std::string& text, const std::string& name, const std::string& what,
                  pending_file& out, std::string& problem);
// Renames a prepared file over its target. False with a message in problem;
// the temporary file is then removed.
bool file_commit(pending_file& p, std::string& problem);
// Removes a prepared file that is not to be committed.
void file_discard(pending_file& p);

// file_prepare and file_commit in one.
bool file_save(const std::string& text, const std::string& name, const std::string& what,
               std::string& problem);

// Whether name can be saved, tried without touching the file itself: its
// folder must exist and take a new file, and name must not exist as
// something else than a plain file. False with a message in problem.
bool file_can_be_created(const std::string& name, const std::string& what, std::string& problem);

// Tables and figures may also go to a pipe or a character device (such as
// /dev/stdout into a pipe, /dev/tty or /dev/null): they are written straight
// into it, with no temporary file beside it, which a device's folder could
// not take and a pipe could not be renamed over. Reports and data files are
// not written so: they are the interpretation and are read back.
bool file_is_stream(const std::string& name);
// file_can_be_created, or for a stream whether it may be written.
bool output_can_be_created(const std::string& name, const std::string& what, std::string& problem);
// file_save, or for a stream the text written into it. A pipe that nobody
// reads is refused at once rather than waited on.
bool output_save(const std::string& text, const std::string& name, const std::string& what,
                 std::string& problem);
