// SPDX-License-Identifier: Apache-2.0
#include "output_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "file_error.h"
#include "same_file.h"

// Refuses clashing or impossible output names by looking only, without creating or changing a
// file. Each table path is compared with the report and the description, then the description with
// the report, and last the description's own name and folder are probed. The first check that
// fails leaves by an exception, so a plain return means that all passed.
static std::string folder_of(const std::string& path)
{
    std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

static void check_creatable(const std::string& path)
{
    // An empty name would get past the folder checks below, because folder_of turns it into ".".
    if (path.empty()) throw file_error("the plot-description file name is empty");
    struct stat st {};
    // A failed stat is no error here, since the file need not exist yet.
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw_file_error(path, "cannot be created: it is a folder");
    std::string folder = folder_of(path);
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw_file_error(path, "cannot be created: there is no folder " + folder);
    // Making a new entry in a folder takes both write and search permission on it.
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        throw_file_error(path, "cannot be created in the folder " + folder + ": " +
                                   std::strerror(errno));
}

void check_outputs(const std::string& report, const std::string& table_folder,
                   const std::string& description)
{
    for (const char* table : {"outp1.dat", "outp2.dat", "outp3.dat"}) {
        // "out" gives "out/outp1.dat"; "" gives plain "outp1.dat", since a leading slash would
        // point at the root folder.
        std::string path = table_folder.empty() ? std::string(table) : table_folder + "/" + table;
        if (same_place(path, report))
            throw_file_error(path, "the plot table " + std::string(table) + " is the report " +
                                       report + "; it would replace it (rename the report or run "
                                       "in another folder)");
        // The description is written after the tables and would replace one.
        if (same_place(path, description))
            throw_file_error(description, "the plot-description file is the plot table " + path +
                                              "; it would replace it (give another name)");
    }
    if (same_place(description, report))
        throw_file_error(description, "the plot-description file is the report " + report +
                                          "; it would replace it (give another name)");
    check_creatable(description);
}
