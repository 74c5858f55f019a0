// SPDX-License-Identifier: Apache-2.0
// Where an install keeps the kit's data files (the fonts); the build defines
// the real folder of the prefix it installs to.
#pragma once

#ifndef ROVA_DATA_DIR
#define ROVA_DATA_DIR "/usr/local/share/rova"
#endif
