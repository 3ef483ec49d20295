// The CMP, CMPA, CMPI and CMPM handlers: instances of the arithmetic template.
#include "cpu/m68000/m68kops_arith.h"

#define M68K_FAMILY_cmp
#define M68K_FAMILY_cmpa
#define M68K_FAMILY_cmpi
#define M68K_FAMILY_cmpm
#include "m68k_handler_rows.ipp"
