// The layouts compiled into the program, made at build time from the .lay
// sources beside this header.
#ifndef VEXO_EMU_LAYOUT_BUILTIN_H
#define VEXO_EMU_LAYOUT_BUILTIN_H

#include "render/rendlayint.h"

// shown when no loaded file gives a usable view
extern const internal_layout layout_noscreens;

// two screens: side by side, screen 0 over screen 1, screen 1 over screen 0
extern const internal_layout layout_dualhsxs;
extern const internal_layout layout_dualhovu;
extern const internal_layout layout_dualhuov;

// three and four screens side by side; four also two by two
extern const internal_layout layout_triphsxs;
extern const internal_layout layout_quadhsxs;

#endif // VEXO_EMU_LAYOUT_BUILTIN_H
