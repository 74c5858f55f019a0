// SPDX-License-Identifier: Apache-2.0
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "fuzz_entries.h"

namespace {

// Makes a temporary folder on the first call of fuzz_work_folder, gives later calls the same path
// and removes the folder with its contents at normal exit; the path is empty if mkdtemp failed.
struct work_folder {
    std::string path;
    work_folder()
    {
        char name[] = "/tmp/rova_fuzz_XXXXXX";
        if (mkdtemp(name) != nullptr) path = name;
    }
    ~work_folder()
    {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

const std::string& fuzz_work_folder()
{
    static const work_folder folder;
    return folder.path;
}
