// The AND, OR and EOR handlers: instances of the logic template.
#include "cpu/m68000/m68kops_logic.h"

#define M68K_FAMILY_and
#define M68K_FAMILY_or
#define M68K_FAMILY_eor
#include "m68k_handler_rows.ipp"
