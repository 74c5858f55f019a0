// SPDX-License-Identifier: Apache-2.0
// Whether a real graphics display is reachable: SDL opens its video with the
// X11 or Wayland driver. SDL's offscreen and dummy drivers, which it falls back
// to quietly when no display is there, count as no display.
#pragma once

bool sdl_display_available();
