// The packed-decimal handlers: instances of the BCD template.
#include "cpu/m68000/m68kops_bcd.h"

#define M68K_FAMILY_abcd
#define M68K_FAMILY_sbcd
#define M68K_FAMILY_nbcd
#define M68K_FAMILY_unpk
#define M68K_FAMILY_pack
#include "m68k_handler_rows.ipp"
