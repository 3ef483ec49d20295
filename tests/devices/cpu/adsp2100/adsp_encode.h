// Instruction words for the tests, built from the group and field layout.
#ifndef VEXO_TESTS_DEVICES_CPU_ADSP2100_ADSP_ENCODE_H
#define VEXO_TESTS_DEVICES_CPU_ADSP2100_ADSP_ENCODE_H

#include "coretypes.h"

namespace adsp_encode {

// Builds instruction words by or-ing a fixed opcode with shifted fields, usable in constant
// expressions. Addresses and immediate values are mostly cut to their field width, while register,
// group, condition and code arguments go in as given, so a value too large spills into the next
// field. unit() yields the operation in bits 8 to 18; compute() completes it with a condition, and
// the data-move builders take such a value as op.
constexpr u32 ALWAYS = 15, EQ = 0, NE = 1, NOT_CE = 14;
// group-0 register numbers
enum : u32 { AX0, AX1, MX0, MX1, AY0, AY1, MY0, MY1, SI, SE, AR, MR0, MR1, MR2, SR0, SR1 };
// operation kinds: bit 17 the unit, bit 18 the result
enum : u32 { TO_MR = 0, TO_AR = 1, TO_MF = 2, TO_AF = 3 };

constexpr u32 nop() { return 0x000000; }
constexpr u32 idle() { return 0x028000; }
constexpr u32 load(u32 group, u32 reg, u32 value) { return 0x300000 | (group << 18) | ((value & 0x3fff) << 4) | reg; }
constexpr u32 load16(u32 reg, u32 value) { return 0x400000 | ((value & 0xffff) << 4) | reg; }
// The destination register goes above the source: move(0, AR, 0, AX0) is 0x0d00a0.
constexpr u32 move(u32 dgroup, u32 dreg, u32 sgroup, u32 sreg) { return 0x0d0000 | (dgroup << 10) | (sgroup << 8) | (dreg << 4) | sreg; }
constexpr u32 jump(u32 address, u32 cond = ALWAYS) { return 0x180000 | ((address & 0x3fff) << 4) | cond; }
// Bit 18 is what sets a call apart from a jump; call(0x10) gives 0x1c010f.
constexpr u32 call(u32 address, u32 cond = ALWAYS) { return 0x1c0000 | ((address & 0x3fff) << 4) | cond; }
constexpr u32 do_until(u32 end, u32 cond) { return 0x140000 | ((end & 0x3fff) << 4) | cond; }
constexpr u32 rts(u32 cond = ALWAYS) { return 0x0a0000 | cond; }
constexpr u32 rti(u32 cond = ALWAYS) { return 0x0a0010 | cond; }
constexpr u32 unit(u32 kind, u32 code, u32 x, u32 y) { return (kind << 17) | (code << 13) | (y << 11) | (x << 8); }
// IF cond: operation (groups 0x20-0x27)
constexpr u32 compute(u32 kind, u32 code, u32 x, u32 y, u32 cond = ALWAYS) { return 0x200000 | unit(kind, code, x, y) | cond; }
constexpr u32 dm_read(u32 group, u32 reg, u32 address) { return 0x800000 | (group << 18) | ((address & 0x3fff) << 4) | reg; }
constexpr u32 dm_write(u32 group, u32 reg, u32 address) { return 0x900000 | (group << 18) | ((address & 0x3fff) << 4) | reg; }
// operation with a data read through DAG1 (i 0-3, m 0-3) or DAG2 (i, m 4-7)
constexpr u32 dm_read_dag(u32 op, u32 dreg, u32 i, u32 m) { return (i >= 4 ? 0x700000 : 0x600000) | op | (dreg << 4) | ((i & 3) << 2) | (m & 3); }
// The index alone picks the DAG and both numbers keep two bits, so m has to belong to the same DAG
// as i: i 4 with m 1 encodes the same as i 4 with m 5.
constexpr u32 dm_write_dag(u32 op, u32 dreg, u32 i, u32 m) { return (i >= 4 ? 0x780000 : 0x680000) | op | (dreg << 4) | ((i & 3) << 2) | (m & 3); }
constexpr u32 pm_read(u32 op, u32 dreg, u32 i, u32 m) { return 0x500000 | op | (dreg << 4) | ((i & 3) << 2) | (m & 3); }
constexpr u32 pm_write(u32 op, u32 dreg, u32 i, u32 m) { return 0x580000 | op | (dreg << 4) | ((i & 3) << 2) | (m & 3); }
// operation, x = DM(I0-3, M0-3), y = PM(I4-7, M4-7)
constexpr u32 dual(u32 op, u32 xreg, u32 di, u32 dm, u32 yreg, u32 pi, u32 pm)
{
	// pi and pm are reduced to two bits; di and dm are not and must be 0 to 3. yreg counts from 0
	// for AY0, not by the group-0 number 4: dual(0, AX0, 0, 0, 0, 4, 4) is 0xc00000.
	return 0xc00000 | op | (xreg << 18) | (yreg << 20) | ((pi & 3) << 6) | ((pm & 3) << 4) | (di << 2) | dm;
}
// A negative count keeps its low byte: -1 becomes 0xff.
constexpr u32 shift_imm(u32 code, u32 x, int count) { return 0x0f0000 | (code << 11) | (x << 8) | (u32(count) & 0xff); }
constexpr u32 shift(u32 code, u32 x, u32 cond = ALWAYS) { return 0x0e0000 | (code << 11) | (x << 8) | cond; }
constexpr u32 mode(u32 bits) { return 0x0c0000 | bits; }
// The address must stay below 0x800, as its bit 11 would land on bit 15, which marks a write.
constexpr u32 io_read(u32 reg, u32 address) { return 0x010000 | (address << 4) | reg; }
constexpr u32 io_write(u32 reg, u32 address) { return 0x018000 | (address << 4) | reg; }

} // namespace adsp_encode

#endif // VEXO_TESTS_DEVICES_CPU_ADSP2100_ADSP_ENCODE_H
