// SPDX-License-Identifier: Apache-2.0
#include "adapter_detect.h"

#include <fcntl.h>
#include <unistd.h>

#include "console_keys.h"
#include "display_probe.h"

namespace {

// The display libraries tried by the probe may print their own complaints
// (no Wayland socket, no X server) on standard error; the dialogue's console
// is not the place for them, so standard error is muted while probing.
bool probe_quietly()
{
    int saved = dup(STDERR_FILENO);
    int null_fd = open("/dev/null", O_WRONLY);
    if (saved >= 0 && null_fd >= 0) dup2(null_fd, STDERR_FILENO);
    if (null_fd >= 0) close(null_fd);
    bool found = sdl_display_available();
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    return found;
}

}  // namespace

void detect_adapter(std::int16_t& g_drv, std::int16_t& g_mode)
{
    g_drv = probe_quietly() ? adapter_vga : adapter_other;
    g_mode = 0;
    // Opening the video system may replace the SIGINT and SIGTERM handlers
    // for a while; make sure the terminal is still restored on a signal.
    console_install_signal_restore();
}
