// What the graphics viewer's fixture systems hold, for the tests to compute
// the expected cells and read-outs from.
#ifndef VEXO_TESTS_FRONTEND_UI_VIEWGFX_FIXTURE_H
#define VEXO_TESTS_FRONTEND_UI_VIEWGFX_FIXTURE_H

#include "emucore.h"

namespace ui_test {

inline constexpr int GFX_MEMORY_ENTRIES = 300;
inline constexpr int GFX_SMALL_CODES = 40;
inline constexpr int GFX_LARGE_CODES = 12;

// the palette memory's word at an index (xRGB 555)
u16 gfx_palette_word(int index);
// the pixels of the 8 x 8 and 16 x 16 sets
u8 gfx_small_pixel(int code, int x, int y);
u8 gfx_large_pixel(int code, int x, int y);
// the indirect colour a pen of the indirect palette shows
constexpr int gfx_indirect_of(int pen) { return (pen * 7) % 16; }

} // namespace ui_test

#endif // VEXO_TESTS_FRONTEND_UI_VIEWGFX_FIXTURE_H
