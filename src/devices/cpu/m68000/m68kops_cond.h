// The sixteen 680x0 conditions on the held flags (N and V at bit 7, C at
// bit 8, Z as a not-zero value), for every conditional handler.
#ifndef VEXO_DEVICES_CPU_M68000_M68KOPS_COND_H
#define VEXO_DEVICES_CPU_M68000_M68KOPS_COND_H

#include "cpu/m68000/m68kops.h"

namespace m68k_flags {

// condition field 0 (T) to 15 (LE) of an instruction's bits 11-8
constexpr bool condition(u32 cond, u32 n, u32 notz, u32 v, u32 c)
{
	bool const fn = n & 0x80, fz = !notz, fv = v & 0x80, fc = c & 0x100;
	switch (cond & 15)
	{
	case 0x0: return true;
	case 0x1: return false;
	case 0x2: return !fc && !fz;
	case 0x3: return fc || fz;
	case 0x4: return !fc;
	case 0x5: return fc;
	case 0x6: return !fz;
	case 0x7: return fz;
	case 0x8: return !fv;
	case 0x9: return fv;
	case 0xa: return !fn;
	case 0xb: return fn;
	case 0xc: return fn == fv;
	case 0xd: return fn != fv;
	case 0xe: return (fn == fv) && !fz;
	default: return fz || (fn != fv);
	}
}

} // namespace m68k_flags

#endif // VEXO_DEVICES_CPU_M68000_M68KOPS_COND_H
