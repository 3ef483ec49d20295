// The SUB, SUBA, SUBI, SUBQ and SUBX handlers: instances of the arithmetic template.
#include "cpu/m68000/m68kops_arith.h"

#define M68K_FAMILY_sub
#define M68K_FAMILY_suba
#define M68K_FAMILY_subi
#define M68K_FAMILY_subq
#define M68K_FAMILY_subx
#include "m68k_handler_rows.ipp"
