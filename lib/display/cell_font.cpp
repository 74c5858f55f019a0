// The 8 x 8 character-cell font of both devices; the bitmap table is
// generated into fonts/ from a console font (see fonts/README.md).
#include "kit_internal.h"

namespace {

const std::uint8_t cell_font_8x8[256][8] = {
#include "cell_8x8.inc"
};

}  // namespace

const std::uint8_t* cell_glyph(unsigned char code) { return cell_font_8x8[code]; }
