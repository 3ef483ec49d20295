// The Z80 and NSC800 devices: start, reset, the debugger's state, the
// interrupts and the execute loop with the unprefixed instructions. The
// prefixed groups are in z80ops.cpp.
#include "cpu/z80/z80.h"
#include "cpu/z80/z80dasm.h"
#include "cpu/z80/z80ops.h"

#include "debug/debugcpu.h"
#include "machine/machine.h"
#include "machine/save.h"

// Emulates the Z80 and the NSC800 one instruction at a time. run_loop deals with the wait line, a
// prefix left from the last slice and then interrupts, and passes the fetched opcode to
// execute_main, charging cycles to m_icount until it is used up. Input lines are merely recorded
// by execute_set_input; the loop acts on them between instructions. The flag tables are global and
// built by the first device_start, so no instruction may run before it. The NSC800 reuses all this
// and adds three restart inputs that go before the ordinary interrupt.
DEFINE_DEVICE_TYPE(Z80, z80_device, "z80", "Zilog Z80")
DEFINE_DEVICE_TYPE(NSC800, nsc800_device, "nsc800", "National Semiconductor NSC800")

namespace z80 {

// Sign and zero of a result, plus its bits 3 and 5 copied into the X and Y flags.
u8 SZ[256];
// Differs from SZ in one entry: zero sets P as well as Z.
u8 SZ_BIT[256];
// SZ with P added for even parity.
u8 SZP[256];
// Indexed by the value after the increment, not before it.
u8 SZHV_inc[256];
// Indexed by the value after the decrement, with N set in each entry.
u8 SZHV_dec[256];
// Indexed by carry in, old accumulator and result, 131072 entries in all; the operand is not
// needed because those three determine it.
u8 SZHVC_add[2 * 256 * 256];
u8 SZHVC_sub[2 * 256 * 256];

namespace {

// Shared by all devices in the process, so a second CPU finds the tables ready and skips the work.
u8 tables_initialised = 0;

void build_flag_tables()
{
	for (int oldval = 0; oldval < 256; oldval++)
	{
		for (int newval = 0; newval < 256; newval++)
		{
			for (int c = 0; c < 2; c++)
			{
				// Old value 0x7f and result 0x80 without carry give index 0x7f80. The operand
				// works out as 1, and the addition entry gets S, H and V but no C.
				int const index = (c << 16) | (oldval << 8) | newval;

				// addition: operand = newval - oldval - c
				int val = newval - oldval - c;
				u8 f = newval ? (newval & SF) : ZF;
				f |= newval & YXF;
				// A result nibble below the old one means it wrapped. With carry in, an equal
				// nibble has wrapped too: 0x10 + 0xff + 1 gives 0x10 again, with both H and C set.
				if (c ? ((newval & 0x0f) <= (oldval & 0x0f)) : ((newval & 0x0f) < (oldval & 0x0f)))
					f |= HF;
				if (c ? (newval <= oldval) : (newval < oldval))
					f |= CF;
				// Overflow needs operands of equal sign and a result of the other sign. val may be
				// negative here, but bit 7 alone is tested and is right in either case.
				if ((val ^ oldval ^ 0x80) & (val ^ newval) & 0x80)
					f |= VF;
				SZHVC_add[index] = f;

				// subtraction: operand = oldval - newval - c
				val = oldval - newval - c;
				f = NF | (newval ? (newval & SF) : ZF);
				f |= newval & YXF;
				// For a subtraction the nibble wraps upward: from 0x10 to 0x0f the low digit grows
				// from 0 to 15, which is a half borrow.
				if (c ? ((newval & 0x0f) >= (oldval & 0x0f)) : ((newval & 0x0f) > (oldval & 0x0f)))
					f |= HF;
				if (c ? (newval >= oldval) : (newval > oldval))
					f |= CF;
				// Overflow needs operands of different sign and a result whose sign differs from
				// the old value, as in 0x80 - 1 = 0x7f.
				if ((val ^ oldval) & (oldval ^ newval) & 0x80)
					f |= VF;
				SZHVC_sub[index] = f;
			}
		}
	}

	for (int i = 0; i < 256; i++)
	{
		// Counts the set bits of i; an even count, zero included, gives P.
		int p = 0;
		for (int b = 0; b < 8; b++)
			p += (i >> b) & 1;
		SZ[i] = i ? (i & SF) : ZF;
		SZ[i] |= i & YXF;
		SZ_BIT[i] = i ? (i & SF) : (ZF | PF);
		SZ_BIT[i] |= i & YXF;
		SZP[i] = SZ[i] | ((p & 1) ? 0 : PF);
		SZHV_inc[i] = SZ[i];
		// The one increment that overflows is 0x7f to 0x80.
		if (i == 0x80)
			SZHV_inc[i] |= VF;
		// A low nibble of 0 after an increment means it wrapped from 15, so there was a carry out
		// of bit 3.
		if ((i & 0x0f) == 0x00)
			SZHV_inc[i] |= HF;
		SZHV_dec[i] = SZ[i] | NF;
		// The one decrement that overflows is 0x80 to 0x7f.
		if (i == 0x7f)
			SZHV_dec[i] |= VF;
		// A low nibble of 15 after a decrement means a borrow from bit 4, as in 0x10 to 0x0f.
		if ((i & 0x0f) == 0x0f)
			SZHV_dec[i] |= HF;
	}
}

} // anonymous namespace

// unprefixed opcodes with their fetch; conditionals at their not-taken count
const u8 cc_op[0x100] = {
	 4, 10,  7,  6,  4,  4,  7,  4,  4, 11,  7,  6,  4,  4,  7,  4,
	 8, 10,  7,  6,  4,  4,  7,  4, 12, 11,  7,  6,  4,  4,  7,  4,
	 7, 10, 16,  6,  4,  4,  7,  4,  7, 11, 16,  6,  4,  4,  7,  4,
	 7, 10, 13,  6, 11, 11, 10,  4,  7, 11, 13,  6,  4,  4,  7,  4,
	 4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
	 4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
	 4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
	 7,  7,  7,  7,  7,  7,  4,  7,  4,  4,  4,  4,  4,  4,  7,  4,
	 4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
	 4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
	 4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
	 4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,
	 5, 10, 10, 10, 10, 11,  7, 11,  5, 10, 10,  0, 10, 17,  7, 11,
	 5, 10, 10, 11, 10, 11,  7, 11,  5,  4, 10, 11, 10,  0,  7, 11,
	 5, 10, 10, 19, 10, 11,  7, 11,  5,  4, 10,  4, 10,  0,  7, 11,
	 5, 10, 10,  4, 10, 11,  7, 11,  5,  6, 10,  4, 10,  0,  7, 11,
};

// the byte after CB
const u8 cc_cb[0x100] = {
	 8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8,
	 8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8,
	 8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8,
	 8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8,
	 8,  8,  8,  8,  8,  8, 12,  8,  8,  8,  8,  8,  8,  8, 12,  8,
	 8,  8,  8,  8,  8,  8, 12,  8,  8,  8,  8,  8,  8,  8, 12,  8,
	 8,  8,  8,  8,  8,  8, 12,  8,  8,  8,  8,  8,  8,  8, 12,  8,
	 8,  8,  8,  8,  8,  8, 12,  8,  8,  8,  8,  8,  8,  8, 12,  8,
	 8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8,
	 8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8,
	 8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8,
	 8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8,
	 8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8,
	 8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8,
	 8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8,
	 8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8,
};

// the byte after ED
const u8 cc_ed[0x100] = {
	 8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
	 8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
	 8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
	 8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
	12, 12, 15, 20,  8, 14,  8,  9, 12, 12, 15, 20,  8, 14,  8,  9,
	12, 12, 15, 20,  8, 14,  8,  9, 12, 12, 15, 20,  8, 14,  8,  9,
	12, 12, 15, 20,  8, 14,  8, 18, 12, 12, 15, 20,  8, 14,  8, 18,
	12, 12, 15, 20,  8, 14,  8,  8, 12, 12, 15, 20,  8, 14,  8,  8,
	 8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
	 8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
	16, 16, 16, 16,  8,  8,  8,  8, 16, 16, 16, 16,  8,  8,  8,  8,
	16, 16, 16, 16,  8,  8,  8,  8, 16, 16, 16, 16,  8,  8,  8,  8,
	 8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
	 8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
	 8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
	 8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
};

// the byte after DD or FD, the prefix's 4 included
const u8 cc_xy[0x100] = {
	 8, 14, 11, 10,  8,  8, 11,  8,  8, 15, 11, 10,  8,  8, 11,  8,
	12, 14, 11, 10,  8,  8, 11,  8, 16, 15, 11, 10,  8,  8, 11,  8,
	11, 14, 20, 10,  8,  8, 11,  8, 11, 15, 20, 10,  8,  8, 11,  8,
	11, 14, 17, 10, 23, 23, 19,  8, 11, 15, 17, 10,  8,  8, 11,  8,
	 8,  8,  8,  8,  8,  8, 19,  8,  8,  8,  8,  8,  8,  8, 19,  8,
	 8,  8,  8,  8,  8,  8, 19,  8,  8,  8,  8,  8,  8,  8, 19,  8,
	 8,  8,  8,  8,  8,  8, 19,  8,  8,  8,  8,  8,  8,  8, 19,  8,
	19, 19, 19, 19, 19, 19,  8, 19,  8,  8,  8,  8,  8,  8, 19,  8,
	 8,  8,  8,  8,  8,  8, 19,  8,  8,  8,  8,  8,  8,  8, 19,  8,
	 8,  8,  8,  8,  8,  8, 19,  8,  8,  8,  8,  8,  8,  8, 19,  8,
	 8,  8,  8,  8,  8,  8, 19,  8,  8,  8,  8,  8,  8,  8, 19,  8,
	 8,  8,  8,  8,  8,  8, 19,  8,  8,  8,  8,  8,  8,  8, 19,  8,
	 9, 14, 14, 14, 14, 15, 11, 15,  9, 14, 14,  0, 14, 21, 11, 15,
	 9, 14, 14, 15, 14, 15, 11, 15,  9,  8, 14, 15, 14,  4, 11, 15,
	 9, 14, 14, 23, 14, 15, 11, 15,  9,  8, 14,  8, 14,  4, 11, 15,
	 9, 14, 14,  8, 14, 15, 11, 15,  9, 10, 14,  8, 14,  4, 11, 15,
};

// the sub-opcode of DD CB d op and FD CB d op
const u8 cc_xycb[0x100] = {
	23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
	23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
	23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
	23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
	20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20,
	20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20,
	20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20,
	20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20,
	23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
	23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
	23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
	23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
	23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
	23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
	23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
	23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
};

// taken branches, repeating block steps, and 0xff: the interrupt's latency
const u8 cc_ex[0x100] = {
	 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
	 5,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
	 5,  0,  0,  0,  0,  0,  0,  0,  5,  0,  0,  0,  0,  0,  0,  0,
	 5,  0,  0,  0,  0,  0,  0,  0,  5,  0,  0,  0,  0,  0,  0,  0,
	 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
	 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
	 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
	 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
	 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
	 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
	 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
	 5,  5,  5,  5,  0,  0,  0,  0,  5,  5,  5,  5,  0,  0,  0,  0,
	 6,  0,  0,  0,  7,  0,  0,  2,  6,  0,  0,  0,  7,  0,  0,  2,
	 6,  0,  0,  0,  7,  0,  0,  2,  6,  0,  0,  0,  7,  0,  0,  2,
	 6,  0,  0,  0,  7,  0,  0,  2,  6,  0,  0,  0,  7,  0,  0,  2,
	 6,  0,  0,  0,  7,  0,  0,  2,  6,  0,  0,  0,  7,  0,  0,  2,
};

} // namespace z80


//**************************************************************************
//  DEVICE
//**************************************************************************

z80_device::z80_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: z80_device(mconfig, Z80, tag, owner, clock)
{
}

// Takes the device type as an argument so that nsc800_device can build on it. The spaces stay null
// until device_start looks them up.
z80_device::z80_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock)
	: cpu_device(mconfig, type, tag, owner, clock)
	, z80_daisy_chain_interface(mconfig, *this)
	, m_program_config("program", ENDIANNESS_LITTLE, 8, 16, 0)
	, m_opcodes_config("opcodes", ENDIANNESS_LITTLE, 8, 16, 0)
	, m_io_config("io", ENDIANNESS_LITTLE, 8, 16, 0)
	, m_program(nullptr)
	, m_opcodes(nullptr)
	, m_io(nullptr)
	, m_irqack_cb(*this)
	, m_refresh_cb(*this)
	, m_halt_cb(*this)
	, m_prvpc{}, PC{}, SP{}, AF{}, BC{}, DE{}, HL{}, IX{}, IY{}, WZ{}
	, m_af2{}, m_bc2{}, m_de2{}, m_hl2{}
	, m_r(0), m_r2(0), m_iff1(0), m_iff2(0), m_halt(0), m_im(0), m_i(0)
	, m_nmi_state(0), m_nmi_pending(0), m_irq_state(0), m_wait_state(0), m_busrq_state(0)
	, m_after_ei(false), m_after_ldair(false), m_ea(0), m_icount(0), m_r_debug(0)
	, m_q(0), m_prev_q(0), m_pending_prefix(0), m_refresh_bound(false), m_debug_flags(nullptr)
	, m_cc_op(z80::cc_op), m_cc_cb(z80::cc_cb), m_cc_ed(z80::cc_ed), m_cc_xy(z80::cc_xy), m_cc_xycb(z80::cc_xycb), m_cc_ex(z80::cc_ex)
{
}

// The pointers are kept and the tables are not copied, so they must outlive the device and be
// indexable by any byte. A null puts the built-in table back rather than keeping the current one.
// device_start calls this with six nulls, so tables chosen before it are replaced.
void z80_device::z80_set_cycle_tables(const u8 *op, const u8 *cb, const u8 *ed, const u8 *xy, const u8 *xycb, const u8 *ex)
{
	m_cc_op = op ? op : z80::cc_op;
	m_cc_cb = cb ? cb : z80::cc_cb;
	m_cc_ed = ed ? ed : z80::cc_ed;
	m_cc_xy = xy ? xy : z80::cc_xy;
	m_cc_xycb = xycb ? xycb : z80::cc_xycb;
	m_cc_ex = ex ? ex : z80::cc_ex;
}

device_memory_interface::space_config_vector z80_device::memory_space_config() const
{
	// The opcode space is announced only when a map for it exists. Without one, device_start
	// points opcode fetches at the program space.
	if (has_configured_map(AS_OPCODES))
	{
		return space_config_vector{
				std::make_pair(AS_PROGRAM, &m_program_config),
				std::make_pair(AS_OPCODES, &m_opcodes_config),
				std::make_pair(AS_IO, &m_io_config) };
	}
	return space_config_vector{
			std::make_pair(AS_PROGRAM, &m_program_config),
			std::make_pair(AS_IO, &m_io_config) };
}

std::unique_ptr<util::disasm_interface> z80_device::create_disassembler()
{
	return std::make_unique<z80_disassembler>();
}

// The flag tables come first and the callbacks last. State is registered for saving before it gets
// its initial values, and the spaces must be found before their caches are made.
void z80_device::device_start()
{
	if (!z80::tables_initialised)
	{
		z80::build_flag_tables();
		z80::tables_initialised = 1;
	}

	// The low words are enough for the register pairs, as register arithmetic works on 16 bits and
	// the upper halves stay zero.
	save_item(m_prvpc.w.l, "m_prvpc.w.l");
	save_item(PC.w.l, "PC");
	save_item(SP.w.l, "SP");
	save_item(AF.w.l, "AF");
	save_item(BC.w.l, "BC");
	save_item(DE.w.l, "DE");
	save_item(HL.w.l, "HL");
	save_item(IX.w.l, "IX");
	save_item(IY.w.l, "IY");
	save_item(WZ.w.l, "WZ");
	save_item(m_af2.w.l, "m_af2.w.l");
	save_item(m_bc2.w.l, "m_bc2.w.l");
	save_item(m_de2.w.l, "m_de2.w.l");
	save_item(m_hl2.w.l, "m_hl2.w.l");
	save_item(m_r, "m_r");
	save_item(m_r2, "m_r2");
	save_item(m_iff1, "m_iff1");
	save_item(m_iff2, "m_iff2");
	save_item(m_halt, "m_halt");
	save_item(m_im, "m_im");
	save_item(m_i, "m_i");
	save_item(m_nmi_state, "m_nmi_state");
	save_item(m_nmi_pending, "m_nmi_pending");
	save_item(m_irq_state, "m_irq_state");
	save_item(m_wait_state, "m_wait_state");
	save_item(m_busrq_state, "m_busrq_state");
	save_item(m_after_ei, "m_after_ei");
	save_item(m_after_ldair, "m_after_ldair");
	// Saved because the loop copies it into m_prev_q before the next instruction, where SCF and
	// CCF look at it.
	save_item(m_q, "m_q");
	// Saved so that a state taken in the middle of a prefix chain resumes with the right index
	// register.
	save_item(m_pending_prefix, "m_pending_prefix");

	m_prvpc.d = PC.d = SP.d = AF.d = BC.d = DE.d = HL.d = IX.d = IY.d = WZ.d = 0;
	m_af2.d = m_bc2.d = m_de2.d = m_hl2.d = 0;
	m_r = m_r2 = m_iff1 = m_iff2 = m_halt = m_im = m_i = 0;
	m_nmi_state = m_nmi_pending = m_irq_state = 0;
	m_wait_state = m_busrq_state = 0;
	m_after_ei = m_after_ldair = false;
	m_ea = 0;
	m_q = m_prev_q = m_pending_prefix = 0;
	// Starting values that device_reset does not set again: Z alone in F, and all ones in both
	// index registers.
	AF.b.l = z80::ZF;
	IX.w.l = IY.w.l = 0xffff;

	m_program = &space(AS_PROGRAM);
	// One pointer serves both cases, so the fetch code need not ask whether opcodes have a space
	// of their own.
	m_opcodes = has_space(AS_OPCODES) ? &space(AS_OPCODES) : m_program;
	m_program_cache.reset(m_program->cache<0, 0, ENDIANNESS_LITTLE>());
	m_opcodes_cache.reset(m_opcodes->cache<0, 0, ENDIANNESS_LITTLE>());
	m_io = &space(AS_IO);
	m_debug_flags = &machine().debug_flags;

	state_add(STATE_GENERIC_PC, "PC", PC.w.l).set_import();
	state_add(STATE_GENERIC_PCBASE, "CURPC", m_prvpc.w.l).set_hidden().set_import();
	state_add(Z80_SP, "SP", SP.w.l);
	state_add(STATE_GENERIC_SP, "GENSP", SP.w.l).set_hidden();
	state_add(STATE_GENERIC_FLAGS, "GENFLAGS", AF.b.l).set_hidden().formatstr("%8s");
	state_add(Z80_A, "A", AF.b.h).set_hidden();
	state_add(Z80_B, "B", BC.b.h).set_hidden();
	state_add(Z80_C, "C", BC.b.l).set_hidden();
	state_add(Z80_D, "D", DE.b.h).set_hidden();
	state_add(Z80_E, "E", DE.b.l).set_hidden();
	state_add(Z80_H, "H", HL.b.h).set_hidden();
	state_add(Z80_L, "L", HL.b.l).set_hidden();
	state_add(Z80_AF, "AF", AF.w.l);
	state_add(Z80_BC, "BC", BC.w.l);
	state_add(Z80_DE, "DE", DE.w.l);
	state_add(Z80_HL, "HL", HL.w.l);
	state_add(Z80_IX, "IX", IX.w.l);
	state_add(Z80_IY, "IY", IY.w.l);
	state_add(Z80_AF2, "AF2", m_af2.w.l);
	state_add(Z80_BC2, "BC2", m_bc2.w.l);
	state_add(Z80_DE2, "DE2", m_de2.w.l);
	state_add(Z80_HL2, "HL2", m_hl2.w.l);
	state_add(Z80_WZ, "WZ", WZ.w.l);
	// R is held in two parts, so the debugger works on m_r_debug, and state_import and
	// state_export convert it in each direction.
	state_add(Z80_R, "R", m_r_debug).set_import().set_export();
	state_add(Z80_I, "I", m_i);
	state_add(Z80_IM, "IM", m_im).set_mask(0x3);
	state_add(Z80_IFF1, "IFF1", m_iff1).set_mask(0x1);
	state_add(Z80_IFF2, "IFF2", m_iff2).set_mask(0x1);
	state_add(Z80_HALT, "HALT", m_halt).set_mask(0x1);

	// Hands the framework the counter that the loop and the instructions count down.
	set_cycle_counter(m_icount);

	z80_set_cycle_tables(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);

	// an unbound refresh costs one predictable branch per fetch, not a call
	m_refresh_bound = !m_refresh_cb.isnull();
	// Resolving this way lets halt, leave_halt and take_interrupt call their callbacks without
	// testing whether anything is bound.
	m_irqack_cb.resolve_safe();
	m_refresh_cb.resolve_safe();
	m_halt_cb.resolve_safe();
}

// SP and the general registers keep their values, and so do the recorded line levels. A latched
// NMI is dropped, and a line still held high gives no new one until it has gone low and risen
// again.
void z80_device::device_reset()
{
	// The callback reports changes, so it is called only if the CPU was really halted.
	if (m_halt)
	{
		m_halt = 0;
		m_halt_cb(0);
	}
	m_i = 0;
	PC.d = 0;
	m_nmi_pending = 0;
	m_after_ei = false;
	m_after_ldair = false;
	m_r = m_r2 = 0;
	m_iff1 = m_iff2 = 0;
	// Without this the first opcode after reset could be run as the continuation of an old DD or
	// FD prefix.
	m_pending_prefix = 0;
	WZ.d = PC.d;
}

void z80_device::state_import(const device_state_entry &entry)
{
	switch (entry.index())
	{
	case STATE_GENERIC_PC:
		// A PC edited in the debugger also becomes the current instruction's address; the case
		// below does the reverse.
		m_prvpc.d = PC.d;
		break;

	case STATE_GENERIC_PCBASE:
		PC.d = m_prvpc.d;
		break;

	case Z80_R:
		// Bit 7 of R lives apart from the seven bits that refresh counts: 0x85 is split into 5 in
		// m_r and 0x80 in m_r2.
		m_r = m_r_debug & 0x7f;
		m_r2 = m_r_debug & 0x80;
		break;

	default:
		fatalerror("CPU_IMPORT_STATE() called for unexpected value\n");
	}
}

void z80_device::state_export(const device_state_entry &entry)
{
	switch (entry.index())
	{
	case Z80_R:
		// Masking both halves means m_r may count past 0x7f without spilling into bit 7 of the
		// value shown.
		m_r_debug = (m_r & 0x7f) | (m_r2 & 0x80);
		break;

	default:
		fatalerror("CPU_EXPORT_STATE() called for unexpected value\n");
	}
}

void z80_device::state_string_export(const device_state_entry &entry, std::string &str) const
{
	// Leaves str as it is for entries other than the flags.
	if (entry.index() != STATE_GENERIC_FLAGS)
		return;
	u8 const f = AF.b.l;
	// One letter per flag from bit 7 down, with a dot for a clear one: 0x44 reads ".Z...P..".
	str = util::string_format("%c%c%c%c%c%c%c%c",
			(f & 0x80) ? 'S' : '.',
			(f & 0x40) ? 'Z' : '.',
			(f & 0x20) ? 'Y' : '.',
			(f & 0x10) ? 'H' : '.',
			(f & 0x08) ? 'X' : '.',
			(f & 0x04) ? 'P' : '.',
			(f & 0x02) ? 'N' : '.',
			(f & 0x01) ? 'C' : '.');
}

void z80_device::execute_set_input(int line, int state)
{
	switch (line)
	{
	case LINE_NMI:
		// NMI is edge triggered: a rise from zero latches one request, and holding the line or
		// releasing it adds none.
		if (!m_nmi_state && state)
			m_nmi_pending = 1;
		m_nmi_state = u8(state);
		break;

	case 0:
		// The ordinary interrupt is a level and stays requested for as long as the line is held.
		m_irq_state = u8(state);
		// A device on the daisy chain that still wants service keeps the request up even when the
		// caller passes a cleared state.
		if (daisy_chain_present() && daisy_update_irq_state())
			m_irq_state = LINE_ASSERT;
		break;

	case Z80_LINE_WAIT:
		m_wait_state = state;
		break;

	case Z80_LINE_BUSRQ:
		m_busrq_state = state;
		break;

	default:
		break;
	}
}


//**************************************************************************
//  INTERRUPTS
//**************************************************************************

void z80_device::leave_halt()
{
	// halt left PC on the HALT opcode. Stepping past it before the caller pushes PC makes the
	// handler return to the next instruction; otherwise the CPU would halt again.
	if (m_halt)
	{
		m_halt = 0;
		m_halt_cb(0);
		PC.w.l++;
	}
}

void z80_device::halt()
{
	// PC goes back to the HALT itself, so the loop fetches it again and spends cycles until an
	// interrupt. A HALT at 0x1234 leaves PC at 0x1234, and leave_halt makes it 0x1235.
	PC.w.l--;
	// HALT is executed over and over, but the callback hears of it once.
	if (!m_halt)
	{
		m_halt = 1;
		m_halt_cb(1);
	}
}

void z80_device::take_nmi()
{
	leave_halt();
	// m_iff2 is left alone here, so the enable state from before the NMI can be put back on
	// return.
	m_iff1 = 0;
	push(PC);
	m_icount -= 11;
	PC.d = 0x0066;
	WZ.d = PC.d;
	// Clearing the latch makes one edge give one NMI, even if the line stays high.
	m_nmi_pending = 0;
}

void z80_device::take_interrupt()
{
	leave_halt();
	// Both flip-flops are cleared, so no further maskable interrupt is taken until the program
	// enables them again.
	m_iff1 = m_iff2 = 0;
	m_irqack_cb(1);

	int irq_vector;
	// A requesting device on the chain supplies the vector. Without a chain, or when none of its
	// devices answers, the standard callback does.
	device_z80daisy_interface *const intf = daisy_chain_present() ? daisy_get_irq_device() : nullptr;
	if (intf)
		irq_vector = intf->z80daisy_acknowledge();
	else
		irq_vector = standard_irq_callback(0);

	if (m_im == 2)
	{
		push(PC);
		u16 const table = u16((m_i << 8) | (irq_vector & 0xff));
		rm16(table, PC);
		// With the built-in tables this is 17 + 2 = 19 cycles.
		m_icount -= m_cc_op[0xcd] + m_cc_ex[0xff];
		WZ.d = PC.d;
	}
	else if (m_im == 1)
	{
		push(PC);
		PC.d = 0x0038;
		// A restart plus two cycles: 11 + 2 = 13 with the built-in table.
		m_icount -= m_cc_op[0xff] + 2;
		WZ.d = PC.d;
	}
	else
	{
		// the vector stands for the instruction on the data bus
		if (irq_vector != 0)
		{
			// Bits 16 to 23 hold the opcode and the low word its operand: 0xcd1234 calls 0x1234
			// and 0xc31234 jumps there without a push. A zero vector skips the switch, so
			// execution goes on at PC with just the latency charged below.
			switch (irq_vector & 0xff0000)
			{
			case 0xcd0000:
				push(PC);
				PC.d = irq_vector & 0xffff;
				m_icount -= m_cc_op[0xcd];
				break;
			case 0xc30000:
				PC.d = irq_vector & 0xffff;
				m_icount -= m_cc_op[0xc3];
				break;
			default:
				push(PC);
				// Bits 3 to 5 of a restart opcode are its target address, so 0xcf goes to 0x0008
				// and 0xff to 0x0038.
				PC.d = irq_vector & 0x0038;
				m_icount -= m_cc_op[0xff];
				break;
			}
		}
		WZ.d = PC.d;
		m_icount -= m_cc_ex[0xff];
	}
}


//**************************************************************************
//  EXECUTION
//**************************************************************************

template <bool Nsc800>
Z80_INLINE void z80_device::run_loop()
{
	// The test comes at the end, so unless the CPU is waiting, a call runs at least one step even
	// if m_icount is already zero.
	do
	{
		if (m_wait_state)
		{
			// Gives up the rest of the slice, so a waiting CPU executes nothing while time still
			// passes.
			m_icount = 0;
			return;
		}

		// a prefix chain goes on where the last slice left it, without interrupts
		if (m_pending_prefix)
		{
			u8 const prefix = m_pending_prefix;
			// Cleared before the call, so a prefix recorded during the call survives for the next
			// pass.
			m_pending_prefix = 0;
			if (prefix == 0xdd)
				op_dd();
			else
				op_fd();
			// In a do-while loop this jumps to the cycle test, so a long prefix chain still ends
			// with the slice.
			continue;
		}

		// The NMI comes first and ignores m_iff1 and m_after_ei, unlike the interrupts tested
		// after it.
		if (m_nmi_pending)
		{
			take_nmi();
		}
		else if constexpr (Nsc800)
		{
			// The cast is valid because run_loop<true> is started from nsc800_device::execute_run.
			nsc800_device &self = static_cast<nsc800_device &>(*this);
			if (self.m_nsc800_irq_state[NSC800_LINE_RSTA] || self.m_nsc800_irq_state[NSC800_LINE_RSTB] || self.m_nsc800_irq_state[NSC800_LINE_RSTC])
			{
				if (m_iff1 && !m_after_ei)
					self.take_interrupt_nsc800();
			}
			else if (m_irq_state && m_iff1 && !m_after_ei)
			{
				take_interrupt();
			}
		}
		else if (m_irq_state && m_iff1 && !m_after_ei)
		{
			take_interrupt();
		}

		// Cleared after the interrupt test and before the instruction runs, so an EI in this pass
		// blocks interrupts for exactly one more instruction. EI followed by RET therefore returns
		// before the next handler starts.
		m_after_ei = false;
		m_after_ldair = false;
		// Flag-setting instructions put F into m_q. Zeroing it here makes m_prev_q tell SCF and
		// CCF whether the instruction before them did so.
		m_prev_q = m_q;
		m_q = 0;
		// Recorded after any interrupt was taken, so it names the instruction about to run and not
		// the interrupted one.
		m_prvpc.d = PC.d;
		if (*m_debug_flags & DEBUG_FLAG_CALL_HOOK)
		{
			if (device_debug *const debugger = debug())
				debugger->instruction_hook(PC.w.l);
		}
		// rop takes the table to charge the opcode from. After an interrupt, the handler's first
		// instruction runs in this same pass.
		execute_main(rop(m_cc_op));
	} while (m_icount > 0);
}

void z80_device::execute_run()
{
	run_loop<false>();
}

Z80_INLINE void z80_device::execute_main(u8 op)
{
	switch (op)
	{
	case 0x00: break;
	case 0x01: BC.w.l = arg16(); break;
	// WZ gets C + 1 without a carry into its high byte, which takes A instead: BC = 0x12ff with A
	// = 0x56 leaves WZ at 0x5600.
	case 0x02: wm(BC.w.l, Z80_A); WZ.b.l = u8(BC.b.l + 1); WZ.b.h = Z80_A; break;
	case 0x03: BC.w.l++; break;
	case 0x04: BC.b.h = inc(BC.b.h); break;
	case 0x05: BC.b.h = dec(BC.b.h); break;
	case 0x06: BC.b.h = arg(); break;
	// After the rotation the old bit 7 sits in bit 0, which is where C lies in F, so one mask
	// picks up carry, X and Y. S, Z and P are kept.
	case 0x07: Z80_A = u8((Z80_A << 1) | (Z80_A >> 7)); m_q = Z80_F = (Z80_F & (z80::SF | z80::ZF | z80::PF)) | (Z80_A & (z80::YXF | z80::CF)); break;
	case 0x08: std::swap(AF.d, m_af2.d); break;
	case 0x09: add16(HL, BC); break;
	// A load, unlike the store above, puts the full BC + 1 in WZ, with the carry.
	case 0x0a: Z80_A = rm(BC.w.l); WZ.w.l = BC.w.l + 1; break;
	case 0x0b: BC.w.l--; break;
	case 0x0c: BC.b.l = inc(BC.b.l); break;
	case 0x0d: BC.b.l = dec(BC.b.l); break;
	case 0x0e: BC.b.l = arg(); break;
	// C must be taken before the rotation moves bit 0 to bit 7, while X and Y come from the
	// rotated value, hence the two steps.
	case 0x0f: m_q = Z80_F = (Z80_F & (z80::SF | z80::ZF | z80::PF)) | (Z80_A & z80::CF); Z80_A = u8((Z80_A >> 1) | (Z80_A << 7)); m_q = Z80_F |= Z80_A & z80::YXF; break;

	// B is decremented without touching the flags. Starting from 0 it wraps to 0xff, so the loop
	// runs 256 times. The opcode passed along is the index of the extra cycles for a taken jump.
	case 0x10: BC.b.h--; jr_cond(BC.b.h != 0, 0x10); break;
	case 0x11: DE.w.l = arg16(); break;
	case 0x12: wm(DE.w.l, Z80_A); WZ.b.l = u8(DE.b.l + 1); WZ.b.h = Z80_A; break;
	case 0x13: DE.w.l++; break;
	case 0x14: DE.b.h = inc(DE.b.h); break;
	case 0x15: DE.b.h = dec(DE.b.h); break;
	case 0x16: DE.b.h = arg(); break;
	// res is built first because it needs the old carry, which the next statement overwrites: A =
	// 0x80 with C set gives 0x01 and C set.
	case 0x17: { u8 const res = u8((Z80_A << 1) | (Z80_F & z80::CF)); m_q = Z80_F = (Z80_F & (z80::SF | z80::ZF | z80::PF)) | (Z80_A >> 7) | (res & z80::YXF); Z80_A = res; break; }
	case 0x18: jr(); break;
	case 0x19: add16(HL, DE); break;
	case 0x1a: Z80_A = rm(DE.w.l); WZ.w.l = DE.w.l + 1; break;
	case 0x1b: DE.w.l--; break;
	case 0x1c: DE.b.l = inc(DE.b.l); break;
	case 0x1d: DE.b.l = dec(DE.b.l); break;
	case 0x1e: DE.b.l = arg(); break;
	// Shifting F left by 7 moves its carry into bit 7, and the cast to u8 drops the other flags.
	case 0x1f: { u8 const res = u8((Z80_A >> 1) | (Z80_F << 7)); m_q = Z80_F = (Z80_F & (z80::SF | z80::ZF | z80::PF)) | (Z80_A & z80::CF) | (res & z80::YXF); Z80_A = res; break; }

	case 0x20: jr_cond(!(Z80_F & z80::ZF), 0x20); break;
	case 0x21: HL.w.l = arg16(); break;
	case 0x22: m_ea = arg16(); wm16(u16(m_ea), HL); WZ.w.l = u16(m_ea + 1); break;
	case 0x23: HL.w.l++; break;
	case 0x24: HL.b.h = inc(HL.b.h); break;
	case 0x25: HL.b.h = dec(HL.b.h); break;
	case 0x26: HL.b.h = arg(); break;
	case 0x27: daa(); break;
	case 0x28: jr_cond(Z80_F & z80::ZF, 0x28); break;
	case 0x29: add16(HL, HL); break;
	case 0x2a: m_ea = arg16(); rm16(u16(m_ea), HL); WZ.w.l = u16(m_ea + 1); break;
	case 0x2b: HL.w.l--; break;
	case 0x2c: HL.b.l = inc(HL.b.l); break;
	case 0x2d: HL.b.l = dec(HL.b.l); break;
	case 0x2e: HL.b.l = arg(); break;
	case 0x2f: Z80_A ^= 0xff; m_q = Z80_F = (Z80_F & (z80::SF | z80::ZF | z80::PF | z80::CF)) | z80::HF | z80::NF | (Z80_A & z80::YXF); break;

	case 0x30: jr_cond(!(Z80_F & z80::CF), 0x30); break;
	case 0x31: SP.w.l = arg16(); break;
	case 0x32: m_ea = arg16(); wm(u16(m_ea), Z80_A); WZ.b.l = u8(m_ea + 1); WZ.b.h = Z80_A; break;
	case 0x33: SP.w.l++; break;
	case 0x34: wm(HL.w.l, inc(rm(HL.w.l))); break;
	case 0x35: wm(HL.w.l, dec(rm(HL.w.l))); break;
	case 0x36: wm(HL.w.l, arg()); break;
	// If the previous instruction set flags, m_prev_q equals F, the XOR is zero, and X and Y come
	// from A alone. If it did not, m_prev_q is zero and they come from F or A: with F holding 0x28
	// and A zero, the result is 0 or 0x28.
	case 0x37: m_q = Z80_F = (Z80_F & (z80::SF | z80::ZF | z80::PF)) | z80::CF | (((m_prev_q ^ Z80_F) | Z80_A) & z80::YXF); break;
	case 0x38: jr_cond(Z80_F & z80::CF, 0x38); break;
	case 0x39: add16(HL, SP); break;
	case 0x3a: m_ea = arg16(); Z80_A = rm(u16(m_ea)); WZ.w.l = u16(m_ea + 1); break;
	case 0x3b: SP.w.l--; break;
	case 0x3c: Z80_A = inc(Z80_A); break;
	case 0x3d: Z80_A = dec(Z80_A); break;
	case 0x3e: Z80_A = arg(); break;
	// The old carry is copied to H by the shift of 4, and the final XOR then inverts C: C set
	// gives H set and C clear.
	case 0x3f: m_q = Z80_F = ((Z80_F & (z80::SF | z80::ZF | z80::PF | z80::CF)) | ((Z80_F & z80::CF) << 4) | (((m_prev_q ^ Z80_F) | Z80_A) & z80::YXF)) ^ z80::CF; break;


	// From here to 0x7f, bits 3 to 5 select the destination and bits 0 to 2 the source, in the
	// order B, C, D, E, H, L, (HL), A. A register loaded from itself does nothing.
	case 0x40: break;
	case 0x41: BC.b.h = BC.b.l; break;
	case 0x42: BC.b.h = DE.b.h; break;
	case 0x43: BC.b.h = DE.b.l; break;
	case 0x44: BC.b.h = HL.b.h; break;
	case 0x45: BC.b.h = HL.b.l; break;
	case 0x46: BC.b.h = rm(HL.w.l); break;
	case 0x47: BC.b.h = Z80_A; break;
	case 0x48: BC.b.l = BC.b.h; break;
	case 0x49: break;
	case 0x4a: BC.b.l = DE.b.h; break;
	case 0x4b: BC.b.l = DE.b.l; break;
	case 0x4c: BC.b.l = HL.b.h; break;
	case 0x4d: BC.b.l = HL.b.l; break;
	case 0x4e: BC.b.l = rm(HL.w.l); break;
	case 0x4f: BC.b.l = Z80_A; break;
	case 0x50: DE.b.h = BC.b.h; break;
	case 0x51: DE.b.h = BC.b.l; break;
	case 0x52: break;
	case 0x53: DE.b.h = DE.b.l; break;
	case 0x54: DE.b.h = HL.b.h; break;
	case 0x55: DE.b.h = HL.b.l; break;
	case 0x56: DE.b.h = rm(HL.w.l); break;
	case 0x57: DE.b.h = Z80_A; break;
	case 0x58: DE.b.l = BC.b.h; break;
	case 0x59: DE.b.l = BC.b.l; break;
	case 0x5a: DE.b.l = DE.b.h; break;
	case 0x5b: break;
	case 0x5c: DE.b.l = HL.b.h; break;
	case 0x5d: DE.b.l = HL.b.l; break;
	case 0x5e: DE.b.l = rm(HL.w.l); break;
	case 0x5f: DE.b.l = Z80_A; break;
	case 0x60: HL.b.h = BC.b.h; break;
	case 0x61: HL.b.h = BC.b.l; break;
	case 0x62: HL.b.h = DE.b.h; break;
	case 0x63: HL.b.h = DE.b.l; break;
	case 0x64: break;
	case 0x65: HL.b.h = HL.b.l; break;
	// The whole HL is used as the address before H is replaced, so the load may overwrite half of
	// its own pointer.
	case 0x66: HL.b.h = rm(HL.w.l); break;
	case 0x67: HL.b.h = Z80_A; break;
	case 0x68: HL.b.l = BC.b.h; break;
	case 0x69: HL.b.l = BC.b.l; break;
	case 0x6a: HL.b.l = DE.b.h; break;
	case 0x6b: HL.b.l = DE.b.l; break;
	case 0x6c: HL.b.l = HL.b.h; break;
	case 0x6d: break;
	case 0x6e: HL.b.l = rm(HL.w.l); break;
	case 0x6f: HL.b.l = Z80_A; break;
	case 0x70: wm(HL.w.l, BC.b.h); break;
	case 0x71: wm(HL.w.l, BC.b.l); break;
	case 0x72: wm(HL.w.l, DE.b.h); break;
	case 0x73: wm(HL.w.l, DE.b.l); break;
	case 0x74: wm(HL.w.l, HL.b.h); break;
	case 0x75: wm(HL.w.l, HL.b.l); break;
	case 0x77: wm(HL.w.l, Z80_A); break;
	case 0x78: Z80_A = BC.b.h; break;
	case 0x79: Z80_A = BC.b.l; break;
	case 0x7a: Z80_A = DE.b.h; break;
	case 0x7b: Z80_A = DE.b.l; break;
	case 0x7c: Z80_A = HL.b.h; break;
	case 0x7d: Z80_A = HL.b.l; break;
	case 0x7e: Z80_A = rm(HL.w.l); break;
	case 0x7f: break;
	// From here to 0xbf, bits 3 to 5 select the operation and bits 0 to 2 the operand in the same
	// order as the loads: 0x9e is operation 3, sbc_a, on (HL).
	case 0x80: add_a(BC.b.h); break;
	case 0x81: add_a(BC.b.l); break;
	case 0x82: add_a(DE.b.h); break;
	case 0x83: add_a(DE.b.l); break;
	case 0x84: add_a(HL.b.h); break;
	case 0x85: add_a(HL.b.l); break;
	case 0x86: add_a(rm(HL.w.l)); break;
	case 0x87: add_a(Z80_A); break;
	case 0x88: adc_a(BC.b.h); break;
	case 0x89: adc_a(BC.b.l); break;
	case 0x8a: adc_a(DE.b.h); break;
	case 0x8b: adc_a(DE.b.l); break;
	case 0x8c: adc_a(HL.b.h); break;
	case 0x8d: adc_a(HL.b.l); break;
	case 0x8e: adc_a(rm(HL.w.l)); break;
	case 0x8f: adc_a(Z80_A); break;
	case 0x90: sub(BC.b.h); break;
	case 0x91: sub(BC.b.l); break;
	case 0x92: sub(DE.b.h); break;
	case 0x93: sub(DE.b.l); break;
	case 0x94: sub(HL.b.h); break;
	case 0x95: sub(HL.b.l); break;
	case 0x96: sub(rm(HL.w.l)); break;
	case 0x97: sub(Z80_A); break;
	case 0x98: sbc_a(BC.b.h); break;
	case 0x99: sbc_a(BC.b.l); break;
	case 0x9a: sbc_a(DE.b.h); break;
	case 0x9b: sbc_a(DE.b.l); break;
	case 0x9c: sbc_a(HL.b.h); break;
	case 0x9d: sbc_a(HL.b.l); break;
	case 0x9e: sbc_a(rm(HL.w.l)); break;
	case 0x9f: sbc_a(Z80_A); break;
	case 0xa0: and_a(BC.b.h); break;
	case 0xa1: and_a(BC.b.l); break;
	case 0xa2: and_a(DE.b.h); break;
	case 0xa3: and_a(DE.b.l); break;
	case 0xa4: and_a(HL.b.h); break;
	case 0xa5: and_a(HL.b.l); break;
	case 0xa6: and_a(rm(HL.w.l)); break;
	case 0xa7: and_a(Z80_A); break;
	case 0xa8: xor_a(BC.b.h); break;
	case 0xa9: xor_a(BC.b.l); break;
	case 0xaa: xor_a(DE.b.h); break;
	case 0xab: xor_a(DE.b.l); break;
	case 0xac: xor_a(HL.b.h); break;
	case 0xad: xor_a(HL.b.l); break;
	case 0xae: xor_a(rm(HL.w.l)); break;
	case 0xaf: xor_a(Z80_A); break;
	case 0xb0: or_a(BC.b.h); break;
	case 0xb1: or_a(BC.b.l); break;
	case 0xb2: or_a(DE.b.h); break;
	case 0xb3: or_a(DE.b.l); break;
	case 0xb4: or_a(HL.b.h); break;
	case 0xb5: or_a(HL.b.l); break;
	case 0xb6: or_a(rm(HL.w.l)); break;
	case 0xb7: or_a(Z80_A); break;
	case 0xb8: cp(BC.b.h); break;
	case 0xb9: cp(BC.b.l); break;
	case 0xba: cp(DE.b.h); break;
	case 0xbb: cp(DE.b.l); break;
	case 0xbc: cp(HL.b.h); break;
	case 0xbd: cp(HL.b.l); break;
	case 0xbe: cp(rm(HL.w.l)); break;
	case 0xbf: cp(Z80_A); break;
	// Sits where the pattern of the loads would put a move from (HL) to (HL).
	case 0x76: halt(); break;

	// The opcode is passed for the extra cost when taken: with the built-in tables 5 cycles become
	// 5 + 6 = 11.
	case 0xc0: ret_cond(!(Z80_F & z80::ZF), 0xc0); break;
	case 0xc1: pop(BC); break;
	case 0xc2: jp_cond(!(Z80_F & z80::ZF)); break;
	case 0xc3: PC.w.l = arg16(); WZ.w.l = PC.w.l; break;
	case 0xc4: call_cond(!(Z80_F & z80::ZF), 0xc4); break;
	case 0xc5: push(BC); break;
	case 0xc6: add_a(arg()); break;
	case 0xc7: rst(0x00); break;
	case 0xc8: ret_cond(Z80_F & z80::ZF, 0xc8); break;
	case 0xc9: pop(PC); WZ.w.l = PC.w.l; break;
	case 0xca: jp_cond(Z80_F & z80::ZF); break;
	// The prefixes CB, DD, ED and FD cost 0 in cc_op, because the table for the byte that follows
	// covers both: a CB operation on a register is charged 8 there.
	case 0xcb: op_cb(); break;
	case 0xcc: call_cond(Z80_F & z80::ZF, 0xcc); break;
	// The operand is read before the push so that PC is already past it: a CALL at 0x1000 pushes
	// 0x1003.
	case 0xcd: m_ea = arg16(); WZ.w.l = u16(m_ea); push(PC); PC.w.l = u16(m_ea); break;
	case 0xce: adc_a(arg()); break;
	case 0xcf: rst(0x08); break;

	case 0xd0: ret_cond(!(Z80_F & z80::CF), 0xd0); break;
	case 0xd1: pop(DE); break;
	case 0xd2: jp_cond(!(Z80_F & z80::CF)); break;
	// A appears on the upper half of the port address: A = 0x12 and n = 0xff write to port 0x12ff.
	// WZ becomes 0x1200, as its low byte wraps on its own.
	case 0xd3: { u8 const n = arg(); m_io->write_byte(n | (Z80_A << 8), Z80_A); WZ.b.l = u8(n + 1); WZ.b.h = Z80_A; break; }
	case 0xd4: call_cond(!(Z80_F & z80::CF), 0xd4); break;
	case 0xd5: push(DE); break;
	case 0xd6: sub(arg()); break;
	case 0xd7: rst(0x10); break;
	case 0xd8: ret_cond(Z80_F & z80::CF, 0xd8); break;
	// AF is not part of this exchange; opcode 0x08 swaps it separately.
	case 0xd9: std::swap(BC.d, m_bc2.d); std::swap(DE.d, m_de2.d); std::swap(HL.d, m_hl2.d); break;
	case 0xda: jp_cond(Z80_F & z80::CF); break;
	// The port is computed before A is overwritten, since A forms its upper half. Here WZ takes
	// the carry, so port 0x12ff leaves 0x1300.
	case 0xdb: { u16 const port = u16(arg() | (Z80_A << 8)); Z80_A = m_io->read_byte(port); WZ.w.l = u16(port + 1); break; }
	case 0xdc: call_cond(Z80_F & z80::CF, 0xdc); break;
	case 0xdd: op_dd(); break;
	case 0xde: sbc_a(arg()); break;
	case 0xdf: rst(0x18); break;

	case 0xe0: ret_cond(!(Z80_F & z80::PF), 0xe0); break;
	case 0xe1: pop(HL); break;
	case 0xe2: jp_cond(!(Z80_F & z80::PF)); break;
	// The stack word is read into tmp before HL replaces it, and SP does not move.
	case 0xe3: { PAIR tmp; rm16(SP.w.l, tmp); wm16(SP.w.l, HL); HL.w.l = tmp.w.l; WZ.w.l = HL.w.l; break; }
	case 0xe4: call_cond(!(Z80_F & z80::PF), 0xe4); break;
	case 0xe5: push(HL); break;
	case 0xe6: and_a(arg()); break;
	case 0xe7: rst(0x20); break;
	case 0xe8: ret_cond(Z80_F & z80::PF, 0xe8); break;
	// The target is HL itself and not the word it points to; WZ is left unchanged.
	case 0xe9: PC.w.l = HL.w.l; break;
	case 0xea: jp_cond(Z80_F & z80::PF); break;
	case 0xeb: std::swap(DE.d, HL.d); break;
	case 0xec: call_cond(Z80_F & z80::PF, 0xec); break;
	case 0xed: op_ed(); break;
	case 0xee: xor_a(arg()); break;
	case 0xef: rst(0x28); break;

	case 0xf0: ret_cond(!(Z80_F & z80::SF), 0xf0); break;
	case 0xf1: pop(AF); break;
	case 0xf2: jp_cond(!(Z80_F & z80::SF)); break;
	case 0xf3: m_iff1 = m_iff2 = 0; break;
	case 0xf4: call_cond(!(Z80_F & z80::SF), 0xf4); break;
	case 0xf5: push(AF); break;
	case 0xf6: or_a(arg()); break;
	case 0xf7: rst(0x30); break;
	case 0xf8: ret_cond(Z80_F & z80::SF, 0xf8); break;
	case 0xf9: SP.w.l = HL.w.l; break;
	case 0xfa: jp_cond(Z80_F & z80::SF); break;
	// m_after_ei holds off maskable interrupts until the next instruction has run.
	case 0xfb: m_iff1 = m_iff2 = 1; m_after_ei = true; break;
	case 0xfc: call_cond(Z80_F & z80::SF, 0xfc); break;
	case 0xfd: op_fd(); break;
	case 0xfe: cp(arg()); break;
	case 0xff: rst(0x38); break;
	}
}


// Runs an opcode that the caller has already fetched and charged, since execute_main does neither
// for the opcode byte. Operands are still read at PC.
void z80_device::execute_op(u8 op)
{
	execute_main(op);
}


//**************************************************************************
//  NSC800
//**************************************************************************

nsc800_device::nsc800_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: nsc800_device(mconfig, NSC800, tag, owner, clock)
{
}

nsc800_device::nsc800_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock)
	: z80_device(mconfig, type, tag, owner, clock)
	, m_nsc800_irq_state{}
{
}

void nsc800_device::device_start()
{
	z80_device::device_start();
	// Stored as four elements of one byte. The counts are literals, so they have to be changed
	// along with the array.
	machine().save().save_memory(this, shortname(), tag(), 0, "m_nsc800_irq_state", m_nsc800_irq_state, 1, 4, 1, 1);
}

void nsc800_device::device_reset()
{
	z80_device::device_reset();
	// The restart inputs are forgotten on reset, while the base class keeps its own line levels. A
	// device still asserting one has to set it again.
	std::fill(std::begin(m_nsc800_irq_state), std::end(m_nsc800_irq_state), 0);
}

void nsc800_device::execute_run()
{
	// Selects the loop with the restart inputs at compile time, so the plain Z80 pays nothing for
	// testing them.
	run_loop<true>();
}

void nsc800_device::execute_set_input(int line, int state)
{
	switch (line)
	{
	case NSC800_LINE_RSTA:
	case NSC800_LINE_RSTB:
	case NSC800_LINE_RSTC:
		// The line number is itself the index, so these three constants must stay within the
		// array. The level stays until the caller clears it; taking the interrupt does not.
		m_nsc800_irq_state[line] = u8(state);
		break;

	default:
		// NMI, the ordinary interrupt, wait and bus request behave as on the Z80.
		z80_device::execute_set_input(line, state);
		break;
	}
}

void nsc800_device::take_interrupt_nsc800()
{
	// As in take_interrupt, this must come before the push so that the return address lies after a
	// HALT.
	leave_halt();
	m_iff1 = m_iff2 = 0;
	push(PC);
	// RSTA wins over RSTB and RSTB over RSTC. The last branch needs no test, because run_loop
	// calls this only when at least one of the three is set. The targets are fixed, so no vector
	// is fetched and no acknowledge callback is made.
	if (m_nsc800_irq_state[NSC800_LINE_RSTA])
		PC.d = 0x003c;
	else if (m_nsc800_irq_state[NSC800_LINE_RSTB])
		PC.d = 0x0034;
	else
		PC.d = 0x002c;
	WZ.d = PC.d;
	// The same charge as interrupt mode 1: 11 + 2 = 13 cycles with the built-in table.
	m_icount -= m_cc_op[0xff] + 2;
}
