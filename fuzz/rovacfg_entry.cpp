// SPDX-License-Identifier: Apache-2.0
// rovacfg's whole dialogue with the fuzz input as its standard input. The
// dialogue reads the descriptor itself, so the bytes are put in a memory file
// on descriptor 0 for the run; its texts go to a stream that keeps nothing,
// the form file to the work folder.
#include <sys/mman.h>
#include <unistd.h>

#include <iostream>
#include <streambuf>
#include <string>

#include "console_keys.h"
#include "dialogue.h"
#include "fuzz_entries.h"

namespace {

std::int16_t found_adapter = adapter_other;
void stand_in_detector(std::int16_t& g_drv, std::int16_t& g_mode)
{
    g_drv = found_adapter;
    g_mode = 0;
}

struct null_buffer : std::streambuf {
    int overflow(int c) override { return c; }
};

}  // namespace

int fuzz_rovacfg_answers(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    found_adapter = static_cast<std::int16_t>(data[0] % 3);
    int input = memfd_create("rovacfg_answers", 0);
    if (input < 0) return 0;
    std::size_t done = 0;
    while (done < size - 1) {
        ssize_t w = write(input, data + 1 + done, size - 1 - done);
        if (w <= 0) break;
        done += static_cast<std::size_t>(w);
    }
    lseek(input, 0, SEEK_SET);
    int saved_stdin = dup(STDIN_FILENO);
    dup2(input, STDIN_FILENO);
    close(input);

    null_buffer nothing;
    std::streambuf* saved_out = std::cout.rdbuf(&nothing);
    std::streambuf* saved_err = std::cerr.rdbuf(&nothing);
    console_discard_line();
    run_dialogue((fuzz_work_folder() + "/form.crd").c_str(), stand_in_detector);
    std::cout.rdbuf(saved_out);
    std::cerr.rdbuf(saved_err);

    dup2(saved_stdin, STDIN_FILENO);
    close(saved_stdin);
    return 0;
}
