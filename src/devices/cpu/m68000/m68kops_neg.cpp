// The NEG and NEGX handlers: instances of the arithmetic template.
#include "cpu/m68000/m68kops_arith.h"

#define M68K_FAMILY_neg
#define M68K_FAMILY_negx
#include "m68k_handler_rows.ipp"
