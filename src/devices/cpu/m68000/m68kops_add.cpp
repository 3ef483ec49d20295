// The ADD, ADDA, ADDI, ADDQ and ADDX handlers: instances of the arithmetic template.
#include "cpu/m68000/m68kops_arith.h"

#define M68K_FAMILY_add
#define M68K_FAMILY_adda
#define M68K_FAMILY_addi
#define M68K_FAMILY_addq
#define M68K_FAMILY_addx
#include "m68k_handler_rows.ipp"
