// The built-in fonts in their cached form, made from a script at build time.
#ifndef VEXO_EMU_UIFONTDATA_H
#define VEXO_EMU_UIFONTDATA_H

#include "coretypes.h"

// the UI font, used when no other source loads
extern const u8 font_uismall[];
extern const u32 font_uismall_size;
// the command glyphs of U+E000-U+E095
extern const u8 font_uicmd14[];
extern const u32 font_uicmd14_size;

#endif // VEXO_EMU_UIFONTDATA_H
