// The single-bit handlers on memory: instances of the bit template.
#include "cpu/m68000/m68kops_bit.h"

#define M68K_FAMILY_btst
#define M68K_FAMILY_bchg
#define M68K_FAMILY_bclr
#define M68K_FAMILY_bset
#include "m68k_handler_rows.ipp"
