// SPDX-License-Identifier: Apache-2.0
// Display adapter detection: the adapter code and graphics mode found, as the
// dialogue's g_drv and g_mode. The dialogue takes the detector as an argument
// so that tests can stand in for the display.
#pragma once

#include <cstdint>

constexpr std::int16_t adapter_other = 0;
constexpr std::int16_t adapter_hercules = 1;
constexpr std::int16_t adapter_vga = 2;

using adapter_detector = void (*)(std::int16_t& g_drv, std::int16_t& g_mode);

// On Linux: VGA when a graphical display can be opened with a real video
// driver, anything else otherwise. A Hercules adapter is never found; the
// operator chooses it by hand.
void detect_adapter(std::int16_t& g_drv, std::int16_t& g_mode);
