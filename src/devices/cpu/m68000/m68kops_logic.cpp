// The AND, OR, EOR, ANDI, ORI, EORI, NOT, CLR and TST handlers: instances of
// the logic template.
#include "cpu/m68000/m68kops_logic.h"

#define M68K_FAMILY_and
#define M68K_FAMILY_or
#define M68K_FAMILY_eor
#define M68K_FAMILY_andi
#define M68K_FAMILY_ori
#define M68K_FAMILY_eori
#define M68K_FAMILY_not
#define M68K_FAMILY_clr
#define M68K_FAMILY_tst
#include "m68k_handler_rows.ipp"
