// The multiplication handlers: instances of the multiplication template.
#include "cpu/m68000/m68kops_mul.h"

#define M68K_FAMILY_mulu
#define M68K_FAMILY_muls
#define M68K_FAMILY_mull
#include "m68k_handler_rows.ipp"
