// The bound-check handlers: instances of the bound template.
#include "cpu/m68000/m68kops_bound.h"

#define M68K_FAMILY_chk
#define M68K_FAMILY_chk2cmp2
#include "m68k_handler_rows.ipp"
