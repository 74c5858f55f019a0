/*
 * Chooses between two adapter codes by probing for a display.
 */
#include "adapter_detect.h"

#include "display_probe.h"

void detect_adapter(std::int16_t& g_drv, std::int16_t& g_mode)
{
    g_drv = sdl_display_available() ? adapter_vga : adapter_other;
    g_mode = 0;
}
