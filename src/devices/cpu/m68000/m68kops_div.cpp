// The division handlers: instances of the division template.
#include "cpu/m68000/m68kops_div.h"

#define M68K_FAMILY_divu
#define M68K_FAMILY_divs
#define M68K_FAMILY_divl
#include "m68k_handler_rows.ipp"
