// Built-in layouts: documents compiled into the program. The record itself,
// internal_layout, lives with the machine configuration that names a
// system's default layout; this header is what layout loading includes.
#ifndef VEXO_EMU_RENDLAYINT_H
#define VEXO_EMU_RENDLAYINT_H

#include "device/mconfig.h"

#endif // VEXO_EMU_RENDLAYINT_H
