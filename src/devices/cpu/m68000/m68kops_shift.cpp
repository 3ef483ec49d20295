// The memory shift and rotate handlers: instances of the shift template.
#include "cpu/m68000/m68kops_shift.h"

#define M68K_FAMILY_asl
#define M68K_FAMILY_asr
#define M68K_FAMILY_lsl
#define M68K_FAMILY_lsr
#define M68K_FAMILY_roxl
#define M68K_FAMILY_roxr
#define M68K_FAMILY_rol
#define M68K_FAMILY_ror
#include "m68k_handler_rows.ipp"
