// The ADSP-21xx core: state, variants, register groups, stacks, the
// instruction loop, the computation units and the interrupt logic.
#include "cpu/adsp2100/adsp2100.h"
#include "cpu/adsp2100/adsp2100dasm.h"

#include "debug/debugcpu.h"
#include "machine/machine.h"

#include <utility>

DEFINE_DEVICE_TYPE(ADSP2100, adsp2100_device, "adsp2100", "Analog Devices ADSP-2100")
DEFINE_DEVICE_TYPE(ADSP2101, adsp2101_device, "adsp2101", "Analog Devices ADSP-2101")
DEFINE_DEVICE_TYPE(ADSP2104, adsp2104_device, "adsp2104", "Analog Devices ADSP-2104")
DEFINE_DEVICE_TYPE(ADSP2105, adsp2105_device, "adsp2105", "Analog Devices ADSP-2105")
DEFINE_DEVICE_TYPE(ADSP2115, adsp2115_device, "adsp2115", "Analog Devices ADSP-2115")
DEFINE_DEVICE_TYPE(ADSP2181, adsp2181_device, "adsp2181", "Analog Devices ADSP-2181")

namespace {

// the ADSP-2181's ALU constants: 2^k and 0xFFFF - 2^k
constexpr u16 constants[32] =
{
	0x0001, 0xfffe, 0x0002, 0xfffd, 0x0004, 0xfffb, 0x0008, 0xfff7,
	0x0010, 0xffef, 0x0020, 0xffdf, 0x0040, 0xffbf, 0x0080, 0xff7f,
	0x0100, 0xfeff, 0x0200, 0xfdff, 0x0400, 0xfbff, 0x0800, 0xf7ff,
	0x1000, 0xefff, 0x2000, 0xdfff, 0x4000, 0xbfff, 0x8000, 0x7fff
};

// the MAC operands' signedness by function code: RND forms are SS, the others
// name X then Y; a square takes X's from its code
constexpr bool mac_x_signed(u32 code) { return code < 4 || (code & 3) < 2; }
// Codes 4 to 7 give signed by signed, signed by unsigned, unsigned by signed and unsigned by
// unsigned; bit 1 decides X and bit 0 decides Y. Codes 8 to 11 and 12 to 15 repeat the same
// pattern for the adding and subtracting forms.
constexpr bool mac_y_signed(u32 code) { return code < 4 || !(code & 1); }
constexpr bool mac_square_signed(u32 code) { return code < 6 || code == 8 || code == 9 || code == 12 || code == 13; }

constexpr s32 sign_extend(u32 value, int bits)
{
	// Moves the field's top bit to bit 31, then lets the arithmetic right shift copy it down. With
	// 14 bits, 0x3fff gives -1 and 0x1fff gives 8191. The width must be 1 to 32, since a shift by
	// 32 is undefined.
	return s32(value << (32 - bits)) >> (32 - bits);
}

// redundant sign bits of x placed in the high half (at most 15)
int redundant_signs(u32 x)
{
	s32 const v = s32(x << 16);
	// The first set bit of the probe below bit 31 is the first bit that differs from the sign. For
	// a negative value the inverted low half is all ones, and for the others 0x8000 is forced in,
	// so the count stops at bit 15 at the latest. 0x0001 gives 14, 0x4000 gives 0, and both 0x0000
	// and 0xffff give 15.
	u32 const probe = v < 0 ? ~u32(v) : (u32(v) | 0x8000);
	int n = 0;
	for (int bit = 30; bit >= 0 && !(probe & (1U << bit)); --bit)
		++n;
	return n;
}

} // anonymous namespace


//**************************************************************************
//  CONSTRUCTION
//**************************************************************************

adsp21xx_device::adsp21xx_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock, u32 variant)
	: cpu_device(mconfig, type, tag, owner, clock)
	, m_program_config("program", ENDIANNESS_LITTLE, 32, 14, -2)
	, m_data_config("data", ENDIANNESS_LITTLE, 16, 14, -1)
	, m_io_config("I/O", ENDIANNESS_LITTLE, 16, 11, -1)
	, m_variant(variant)
	, m_mstat_mask(variant ? 0x7f : 0x0f)
	, m_imask_mask(variant == 5 ? 0x3ff : variant ? 0x3f : 0x0f)
	, m_core{}, m_alt{}, m_i{}, m_m{}, m_l{}, m_lmask{}, m_base{}, m_px(0)
	, m_pc(0), m_ppc(0), m_loop(0), m_loop_condition(0), m_cntr(0)
	, m_astat(0), m_sstat(0), m_mstat(0), m_mstat_prev(0), m_astat_clear(0), m_idle(0)
	, m_loop_stack{}, m_cntr_stack{}, m_pc_stack{}, m_stat_stack{}
	, m_pc_sp(0), m_cntr_sp(0), m_stat_sp(0), m_loop_sp(0)
	, m_flagout(0), m_flagin(0), m_fl0(0), m_fl1(0), m_fl2(0)
	, m_idma_addr(0), m_idma_cache(0), m_idma_offs(0)
	, m_imask(0), m_icntl(0), m_ifc(0), m_irq_state{}, m_irq_latch{}
	, m_icount(0), m_debug_flags(nullptr)
	, m_program(nullptr), m_data(nullptr), m_io(nullptr)
	, m_serial_rx_cb(*this), m_serial_tx_cb(*this), m_timer_enable_cb(*this), m_dmovlay_cb(*this)
{
	// The operand tables hold addresses inside m_core and are filled once. They stay right after a
	// bank switch because update_mstat swaps the contents of m_core and m_alt and not the
	// structures themselves. The order is the group 0 register code and must match the cases of
	// write_reg0.
	const s16 *const group0[16] = {
		&m_core.ax0.s, &m_core.ax1.s, &m_core.mx0.s, &m_core.mx1.s, &m_core.ay0.s, &m_core.ay1.s, &m_core.my0.s, &m_core.my1.s,
		&m_core.si.s, &m_core.se.s, &m_core.ar.s, reinterpret_cast<const s16 *>(&m_core.mr.w.mr0), reinterpret_cast<const s16 *>(&m_core.mr.w.mr1),
		reinterpret_cast<const s16 *>(&m_core.mr.w.mr2), reinterpret_cast<const s16 *>(&m_core.sr.w.sr0), reinterpret_cast<const s16 *>(&m_core.sr.w.sr1) };
	for (int n = 0; n < 16; ++n)
		m_group0_read[n] = group0[n];
	for (int n = 0; n < 4; ++n)
	{
		m_group1_read[n] = &m_i[n];
		m_group1_read[4 + n] = reinterpret_cast<const u32 *>(&m_m[n]);
		// Codes 8 to 11 and 12 to 15 both read the L registers, so every 4-bit code has a pointer
		// to follow. Writes differ: write_reg1 and write_reg2 do not treat 12 to 15 as L
		// registers.
		m_group1_read[8 + n] = m_group1_read[12 + n] = &m_l[n];
		m_group2_read[n] = &m_i[4 + n];
		m_group2_read[4 + n] = reinterpret_cast<const u32 *>(&m_m[4 + n]);
		m_group2_read[8 + n] = m_group2_read[12 + n] = &m_l[4 + n];
	}
	const u16 *const common_x[6] = { &m_core.ar.u, &m_core.mr.w.mr0, &m_core.mr.w.mr1, &m_core.mr.w.mr2, &m_core.sr.w.sr0, &m_core.sr.w.sr1 };
	// X operand codes 2 to 7 name the same result registers for the ALU, the MAC and the shifter,
	// so a result can feed the next operation in any unit. Only codes 0 and 1 differ between them.
	for (int n = 0; n < 6; ++n)
		m_alu_xop[2 + n] = m_mac_xop[2 + n] = m_shift_xop[2 + n] = common_x[n];
	m_alu_xop[0] = &m_core.ax0.u;
	m_alu_xop[1] = &m_core.ax1.u;
	m_mac_xop[0] = &m_core.mx0.u;
	m_mac_xop[1] = &m_core.mx1.u;
	m_shift_xop[0] = m_shift_xop[1] = &m_core.si.u;
	m_alu_yop[0] = &m_core.ay0.u;
	m_alu_yop[1] = &m_core.ay1.u;
	m_alu_yop[2] = &m_core.af.u;
	// Y code 3 stands for the constant zero. It is a real bank member so that the operand fetch
	// needs no special case, which means it has to hold 0 in both banks; device_reset sees to
	// that.
	m_alu_yop[3] = &m_core.zero.u;
	m_mac_yop[0] = &m_core.my0.u;
	m_mac_yop[1] = &m_core.my1.u;
	m_mac_yop[2] = &m_core.mf.u;
	m_mac_yop[3] = &m_core.zero.u;
}

adsp21xx_device::~adsp21xx_device()
{
	// The notifiers registered in device_start capture this object, so they have to go before it
	// does. The pointers are still null if the device was never started.
	if (m_program && (m_program_notifier >= 0))
		m_program->remove_change_notifier(m_program_notifier);
	if (m_data && (m_data_notifier >= 0))
		m_data->remove_change_notifier(m_data_notifier);
}

// The variant number runs from 0 for the ADSP-2100 to 5 for the ADSP-2181. The tests on it in this
// code ask only whether it is zero, nonzero or 5, so a new variant takes the behaviour of one of
// these three groups.
adsp2100_device::adsp2100_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: adsp21xx_device(mconfig, ADSP2100, tag, owner, clock, 0)
{
}

adsp2101_device::adsp2101_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: adsp21xx_device(mconfig, ADSP2101, tag, owner, clock, 1)
{
}

// Lets the 2104, 2105 and 2115 pass their own type and variant while keeping the interrupt
// sources, priorities and vectors of the ADSP-2101. The ADSP-2181 has its own set and so derives
// from the common core.
adsp2101_device::adsp2101_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock, u32 variant)
	: adsp21xx_device(mconfig, type, tag, owner, clock, variant)
{
}

adsp2104_device::adsp2104_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: adsp2101_device(mconfig, ADSP2104, tag, owner, clock, 2)
{
}

adsp2105_device::adsp2105_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: adsp2101_device(mconfig, ADSP2105, tag, owner, clock, 3)
{
}

adsp2115_device::adsp2115_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: adsp2101_device(mconfig, ADSP2115, tag, owner, clock, 4)
{
}

adsp2181_device::adsp2181_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: adsp21xx_device(mconfig, ADSP2181, tag, owner, clock, 5)
{
}

// bits 0-13 in reverse order, each entry from the one for its upper bits
constinit const std::array<u16, 0x4000> adsp21xx_device::s_bit_reverse_table = []
{
	std::array<u16, 0x4000> table{};
	// Entry n >> 1 is smaller than n and therefore already done. Shifting it right makes room for
	// bit 0 of n, which becomes bit 13: 1 gives 0x2000, 2 gives 0x1000 and 3 gives 0x3000.
	for (u32 n = 1; n < 0x4000; ++n)
		table[n] = u16((table[n >> 1] >> 1) | ((n & 1) << 13));
	return table;
}();

// the address bits a circular buffer of each length keeps fixed: those above
// the smallest power of two holding it
constinit const std::array<u16, 0x4000> adsp21xx_device::s_length_mask_table = []
{
	std::array<u16, 0x4000> table{};
	// Lengths 0 and 1 keep all 14 bits, so the base that set_ireg derives is the index itself.
	table[0] = table[1] = 0x3fff;
	u32 block = 1;
	for (u32 length = 2; length < 0x4000; ++length)
	{
		// One doubling per step is enough because the length grows by one each time. At length 5
		// the block goes from 4 to 8 and the mask is 0x3ff8; it stays so up to length 8.
		if (block < length)
			block <<= 1;
		table[length] = u16(~(block - 1) & 0x3fff);
	}
	return table;
}();

// whether each condition code holds under each ASTAT; code 14 stays 0
constinit const std::array<u8, 0x1000> adsp21xx_device::s_cond_table = []
{
	std::array<u8, 0x1000> table{};
	for (u32 astat = 0; astat < 0x100; ++astat)
	{
		bool const z = astat & ZFLAG, n = astat & NFLAG, v = astat & VFLAG, c = astat & CFLAG;
		bool const s = astat & SFLAG, mv = astat & MVFLAG;
		// Each row is found at code times 256 plus ASTAT, so a test in condition() is one lookup.
		// The comparisons use N against V because N alone gives the wrong order after a signed
		// overflow. With only N set, code 4 (less than) is true and code 5 is false.
		bool const rows[16] = { z, !z, !(z || (n != v)), z || (n != v), n != v, n == v, v, !v, c, !c, s, !s, mv, !mv, false, true };
		for (u32 code = 0; code < 16; ++code)
			if (code != 14)
				table[(code << 8) | astat] = rows[code] ? 1 : 0;
	}
	return table;
}();

device_memory_interface::space_config_vector adsp21xx_device::memory_space_config() const
{
	if (m_variant == 5)
	{
		// Only variant 5 has the I/O space. device_start leaves m_io null for the others, and the
		// I/O opcode 0x01 in execute_op checks the variant before it uses the pointer.
		return space_config_vector{
				std::make_pair(AS_PROGRAM, &m_program_config),
				std::make_pair(AS_DATA, &m_data_config),
				std::make_pair(AS_IO, &m_io_config) };
	}
	return space_config_vector{
			std::make_pair(AS_PROGRAM, &m_program_config),
			std::make_pair(AS_DATA, &m_data_config) };
}

u32 adsp21xx_device::execute_input_lines() const
{
	return m_variant == 5 ? 9 : m_variant ? 5 : 4;
}

std::unique_ptr<util::disasm_interface> adsp21xx_device::create_disassembler()
{
	return std::make_unique<adsp21xx_disassembler>();
}


//**************************************************************************
//  START AND RESET
//**************************************************************************

void adsp21xx_device::device_start()
{
	m_serial_rx_cb.resolve();
	m_serial_tx_cb.resolve();
	m_timer_enable_cb.resolve();
	m_dmovlay_cb.resolve();

	m_program = &space(AS_PROGRAM);
	m_program_cache.reset(m_program->cache<2, -2, ENDIANNESS_LITTLE>());
	m_data = &space(AS_DATA);
	// data accesses by the DAGs take the cached path, as the fetches do
	m_data_cache.reset(m_data->cache<1, -1, ENDIANNESS_LITTLE>());
	// the windows are found again on the next access outside the current ones
	auto const drop_windows = [this] (read_or_write)
	{
		// The windows hold direct pointers to memory words, which a change of the map can make
		// invalid. Emptying the current windows sends the next read to window_miss, and the stale
		// flag makes that rebuild its lists before it searches them.
		m_program_window = memory_window<u32>();
		m_data_window = memory_window<u16>();
		m_windows_stale = true;
	};
	m_program_notifier = m_program->add_change_notifier(drop_windows);
	m_data_notifier = m_data->add_change_notifier(drop_windows);
	m_io = has_space(AS_IO) ? &space(AS_IO) : nullptr;
	m_debug_flags = &machine().debug_flags;

	// Both banks are saved because a bank switch moves the register values between them: m_core
	// holds the bank in use, whichever that is. Caches and windows are not saved, being derived
	// from the address spaces.
	auto save_bank = [this] (bank &b, const char *prefix)
	{
		std::string const p(prefix);
		save_item(b.ax0.u, (p + ".ax0.u").c_str());
		save_item(b.ax1.u, (p + ".ax1.u").c_str());
		save_item(b.ay0.u, (p + ".ay0.u").c_str());
		save_item(b.ay1.u, (p + ".ay1.u").c_str());
		save_item(b.ar.u, (p + ".ar.u").c_str());
		save_item(b.af.u, (p + ".af.u").c_str());
		save_item(b.mx0.u, (p + ".mx0.u").c_str());
		save_item(b.mx1.u, (p + ".mx1.u").c_str());
		save_item(b.my0.u, (p + ".my0.u").c_str());
		save_item(b.my1.u, (p + ".my1.u").c_str());
		save_item(b.mr.mr, (p + ".mr.mr").c_str());
		save_item(b.mf.u, (p + ".mf.u").c_str());
		save_item(b.si.u, (p + ".si.u").c_str());
		save_item(b.se.u, (p + ".se.u").c_str());
		save_item(b.sb.u, (p + ".sb.u").c_str());
		save_item(b.sr.sr, (p + ".sr.sr").c_str());
		save_item(b.zero.u, (p + ".zero.u").c_str());
	};
	save_bank(m_core, "m_core");
	save_bank(m_alt, "m_alt");
	save_item(m_i, "m_i");
	save_item(m_m, "m_m");
	save_item(m_l, "m_l");
	save_item(m_lmask, "m_lmask");
	save_item(m_base, "m_base");
	save_item(m_px, "m_px");
	save_item(m_pc, "m_pc");
	save_item(m_ppc, "m_ppc");
	save_item(m_loop, "m_loop");
	save_item(m_loop_condition, "m_loop_condition");
	save_item(m_cntr, "m_cntr");
	save_item(m_astat, "m_astat");
	save_item(m_sstat, "m_sstat");
	save_item(m_mstat, "m_mstat");
	// Has to travel with m_mstat: update_mstat compares the two, and without the saved previous
	// value the first call after a load could swap banks that are already in place.
	save_item(m_mstat_prev, "m_mstat_prev");
	save_item(m_astat_clear, "m_astat_clear");
	save_item(m_idle, "m_idle");
	save_item(m_loop_stack, "m_loop_stack");
	save_item(m_cntr_stack, "m_cntr_stack");
	save_item(m_pc_stack, "m_pc_stack");
	save_item(m_stat_stack, "m_stat_stack");
	save_item(m_pc_sp, "m_pc_sp");
	save_item(m_cntr_sp, "m_cntr_sp");
	save_item(m_stat_sp, "m_stat_sp");
	save_item(m_loop_sp, "m_loop_sp");
	save_item(m_flagout, "m_flagout");
	save_item(m_flagin, "m_flagin");
	save_item(m_fl0, "m_fl0");
	save_item(m_fl1, "m_fl1");
	save_item(m_fl2, "m_fl2");
	save_item(m_idma_addr, "m_idma_addr");
	save_item(m_idma_cache, "m_idma_cache");
	save_item(m_idma_offs, "m_idma_offs");
	save_item(m_imask, "m_imask");
	save_item(m_icntl, "m_icntl");
	save_item(m_ifc, "m_ifc");
	save_item(m_irq_state, "m_irq_state");
	save_item(m_irq_latch, "m_irq_latch");

	state_add(STATE_GENERIC_PC, "PC", m_pc).set_import();
	state_add(STATE_GENERIC_PCBASE, "CURPC", m_ppc).set_hidden().set_import();
	state_add(STATE_GENERIC_FLAGS, "CURFLAGS", m_astat).set_mask(0xff).set_hidden().formatstr("%8s");

	auto add_bank = [this] (bank &b, int base, const char *suffix)
	{
		std::string const s(suffix);
		struct { const char *name; u16 *field; u64 mask; bool sext; } const regs[19] = {
			{ "AX0", &b.ax0.u, 0xffff, false }, { "AX1", &b.ax1.u, 0xffff, false }, { "AY0", &b.ay0.u, 0xffff, false },
			{ "AY1", &b.ay1.u, 0xffff, false }, { "AR", &b.ar.u, 0xffff, false }, { "AF", &b.af.u, 0xffff, false },
			{ "MX0", &b.mx0.u, 0xffff, false }, { "MX1", &b.mx1.u, 0xffff, false }, { "MY0", &b.my0.u, 0xffff, false },
			{ "MY1", &b.my1.u, 0xffff, false }, { "MR0", &b.mr.w.mr0, 0xffff, false }, { "MR1", &b.mr.w.mr1, 0xffff, false },
			{ "MR2", &b.mr.w.mr2, 0xff, true }, { "MF", &b.mf.u, 0xffff, false }, { "SI", &b.si.u, 0xffff, false },
			{ "SE", &b.se.u, 0xff, true }, { "SB", &b.sb.u, 0x1f, true }, { "SR0", &b.sr.w.sr0, 0xffff, false },
			{ "SR1", &b.sr.w.sr1, 0xffff, false } };
		for (int n = 0; n < 19; ++n)
		{
			device_state_entry &entry = state_add(base + n, (regs[n].name + s).c_str(), *regs[n].field).set_mask(regs[n].mask);
			// MR2, SE and SB are narrower than the 16-bit fields that hold them. A value typed in
			// the debugger is sign-extended so that the field looks as it would after write_reg0
			// or write_reg3.
			if (regs[n].sext)
				entry.set_import_sign_extend();
		}
	};
	add_bank(m_core, ADSP2100_AX0, "");
	for (int n = 0; n < 8; ++n)
		state_add(ADSP2100_I0 + n, util::string_format("I%d", n).c_str(), m_i[n]).set_mask(0x3fff).set_import();
	for (int n = 0; n < 8; ++n)
		state_add(ADSP2100_L0 + n, util::string_format("L%d", n).c_str(), m_l[n]).set_mask(0x3fff).set_import();
	for (int n = 0; n < 8; ++n)
		state_add(ADSP2100_M0 + n, util::string_format("M%d", n).c_str(), m_m[n]).set_mask(0x3fff).set_import_sign_extend();
	state_add(ADSP2100_PX, "PX", m_px).set_mask(0xff);
	state_add(ADSP2100_CNTR, "CNTR", m_cntr).set_mask(0x3fff);
	state_add(ADSP2100_ASTAT, "ASTAT", m_astat).set_mask(0xff);
	state_add(ADSP2100_SSTAT, "SSTAT", m_sstat).set_mask(0xff);
	state_add(ADSP2100_MSTAT, "MSTAT", m_mstat).set_mask(m_variant ? 0x7f : 0x0f).set_import();
	state_add(ADSP2100_PCSP, "PCSP", m_pc_sp).set_mask(0xff);
	state_add(STATE_GENERIC_SP, "CURSP", m_pc_sp).set_mask(0xff).set_hidden();
	state_add(ADSP2100_CNTRSP, "CNTRSP", m_cntr_sp).set_mask(0x0f);
	state_add(ADSP2100_STATSP, "STATSP", m_stat_sp).set_mask(0x0f);
	state_add(ADSP2100_LOOPSP, "LOOPSP", m_loop_sp).set_mask(0x0f);
	state_add(ADSP2100_IMASK, "IMASK", m_imask).set_mask(m_variant == 5 ? 0x3ff : m_variant ? 0x7f : 0x0f).set_import();
	state_add(ADSP2100_ICNTL, "ICNTL", m_icntl).set_mask(0x1f).set_import();
	for (int n = 0; n < 4; ++n)
		state_add(ADSP2100_IRQSTATE0 + n, util::string_format("IRQ%d", n).c_str(), m_irq_state[n]).set_mask(0x01).set_import();
	state_add(ADSP2100_FLAGIN, "FLAGIN", m_flagin).set_mask(0x01);
	state_add(ADSP2100_FLAGOUT, "FLAGOUT", m_flagout).set_mask(0x01);
	state_add(ADSP2100_FL0, "FL0", m_fl0).set_mask(0x01);
	state_add(ADSP2100_FL1, "FL1", m_fl1).set_mask(0x01);
	state_add(ADSP2100_FL2, "FL2", m_fl2).set_mask(0x01);
	add_bank(m_alt, ADSP2100_AX0_SEC, "_SEC");

	set_cycle_counter(m_icount);
}

void adsp21xx_device::device_reset()
{
	m_core.zero.u = m_alt.zero.u = 0;
	for (int n = 0; n < 8; ++n)
	{
		set_lreg(n, m_l[n]);
		set_ireg(n, m_i[n]);
	}

	// On the ADSP-2100 the words 0 to 3 are the interrupt vectors, so execution starts at 4. The
	// other variants start at 0 and have their vectors from 4 upwards.
	m_pc = m_ppc = m_variant ? 0x0000 : 0x0004;
	// Loop ends are 14-bit addresses, so 0xffff stands for no active loop and the end test in
	// run_loop does not match any of them.
	m_loop = 0xffff;
	m_loop_condition = 0;

	m_sstat = 0x55;
	m_mstat = 0;
	m_astat_clear = ~u32(CFLAG | VFLAG | NFLAG | ZFLAG);
	m_idle = 0;
	// m_mstat_prev still holds the mode from before the reset. The call therefore swaps the
	// primary bank back in if the alternate one was in use, and reports the timer as stopped if it
	// was running. Setting m_mstat_prev to 0 first would lose both.
	update_mstat();

	m_pc_sp = m_cntr_sp = m_stat_sp = m_loop_sp = 0;
	m_flagout = m_flagin = m_fl0 = m_fl1 = m_fl2 = 0;

	// a line held through reset stays held (a board may pulse reset while
	// its level interrupt waits); only the edges seen before are forgotten
	m_imask = 0;
	for (u8 &latch : m_irq_latch)
		latch = 0;
}


//**************************************************************************
//  REGISTER GROUPS
//**************************************************************************

void adsp21xx_device::set_ireg(int n, u32 value)
{
	m_i[n] = value & 0x3fff;
	// The base is the index with its in-buffer bits removed: with length 5 the mask is 0x3ff8, so
	// index 0x0123 gives base 0x0120. Writing m_i directly would leave the base of the old buffer.
	m_base[n] = m_i[n] & m_lmask[n];
}

void adsp21xx_device::set_lreg(int n, u32 value)
{
	m_l[n] = value & 0x3fff;
	m_lmask[n] = s_length_mask_table[m_l[n]];
	m_base[n] = m_i[n] & m_lmask[n];
}

void adsp21xx_device::update_mstat()
{
	// Works on the difference from the last mode seen, so a second call without a change does
	// nothing. Every write to m_mstat needs this call after it, or the bank in use, the timer
	// callback and m_astat_clear no longer agree with the mode.
	if ((m_mstat ^ m_mstat_prev) & MSTAT_BANK)
		std::swap(m_core, m_alt);
	if (((m_mstat ^ m_mstat_prev) & MSTAT_TIMER) && !m_timer_enable_cb.isnull())
		m_timer_enable_cb((m_mstat & MSTAT_TIMER) ? 1 : 0);
	// The complement keeps the flags that an ALU operation does not recompute. In sticky mode V is
	// left out of the cleared set, so once an operation has overflowed it stays set until ASTAT is
	// written or restored.
	m_astat_clear = ~u32((m_mstat & MSTAT_STICKYV) ? (CFLAG | NFLAG | ZFLAG) : (CFLAG | VFLAG | NFLAG | ZFLAG));
	m_mstat_prev = m_mstat;
}

void adsp21xx_device::write_reg0(int reg, s32 value)
{
	switch (reg)
	{
	case 0: m_core.ax0.u = u16(value); break;
	case 1: m_core.ax1.u = u16(value); break;
	case 2: m_core.mx0.u = u16(value); break;
	case 3: m_core.mx1.u = u16(value); break;
	case 4: m_core.ay0.u = u16(value); break;
	case 5: m_core.ay1.u = u16(value); break;
	case 6: m_core.my0.u = u16(value); break;
	case 7: m_core.my1.u = u16(value); break;
	case 8: m_core.si.u = u16(value); break;
	case 9: m_core.se.s = s16(sign_extend(u32(value), 8)); break;
	case 10: m_core.ar.u = u16(value); break;
	case 11: m_core.mr.w.mr0 = u16(value); break;
	case 12:
		// Loading MR1 also fills MR2 with its sign: 0x8000 gives 0xffff and 0x7fff gives 0x0000. A
		// program that wants another MR2 has to write it after MR1.
		m_core.mr.w.mr1 = u16(value);
		m_core.mr.w.mr2 = (value & 0x8000) ? 0xffff : 0x0000;
		break;
	case 13: m_core.mr.w.mr2 = u16(sign_extend(u32(value), 8)); break;
	case 14: m_core.sr.w.sr0 = u16(value); break;
	case 15: m_core.sr.w.sr1 = u16(value); break;
	}
}

void adsp21xx_device::write_reg1(int reg, s32 value)
{
	int const n = reg & 3;
	switch (reg >> 2)
	{
	case 0: set_ireg(n, u32(value)); break;
	case 1: m_m[n] = sign_extend(u32(value), 14); break;
	case 2: set_lreg(n, u32(value)); break;
	case 3:
		// Only code 15 goes to the overlay callback, with the value cut to 14 bits. Codes 12 to
		// 14, and code 15 when no callback is set, are logged and change nothing.
		if (reg == 15 && !m_dmovlay_cb.isnull())
			m_dmovlay_cb(0, u16(value & 0x3fff));
		else
			logerror("ADSP %04x: Writing to an invalid register! RGP=01 RegCode=%1X Val=%04X\n", m_ppc, reg, value);
		break;
	}
}

void adsp21xx_device::write_reg2(int reg, s32 value)
{
	int const n = 4 + (reg & 3);
	switch (reg >> 2)
	{
	case 0: set_ireg(n, u32(value)); break;
	case 1: m_m[n] = sign_extend(u32(value), 14); break;
	case 2: set_lreg(n, u32(value)); break;
	case 3: logerror("ADSP %04x: Writing to an invalid register!\n", m_ppc); break;
	}
}

void adsp21xx_device::write_reg3(int reg, s32 value)
{
	switch (reg)
	{
	case 0: m_astat = u32(value) & 0xff; break;
	case 1: m_mstat = u32(value) & m_mstat_mask; update_mstat(); break;
	// The new mask can let a waiting interrupt in at once. run_loop has already advanced m_pc, so
	// the address that take_irq pushes is that of the instruction after this write.
	case 3: m_imask = u16(u32(value) & m_imask_mask); check_irqs(); break;
	case 4: m_icntl = u8(value & 0x1f); check_irqs(); break;
	// Loading the counter saves the old count first, so an inner loop can use CNTR without
	// destroying the outer one. Code 13 below replaces the count without a push.
	case 5: cntr_stack_push(); m_cntr = u32(value) & 0x3fff; break;
	case 6: m_core.sb.s = s16(sign_extend(u32(value), 5)); break;
	case 7: m_px = u8(value); break;
	case 9:
	case 11:
		if (!m_serial_tx_cb.isnull())
			m_serial_tx_cb(reg == 9 ? 0 : 1, u32(value), 0xffff);
		break;
	case 12:
	{
		m_ifc = u16(value);
		if (m_variant == 5)
		{
			static constexpr int lines[7] = { 0, 1, 7, 6, 3, 4, 2 };
			for (int n = 0; n < 7; ++n)
				if (m_ifc & (0x0002 << n))
					m_irq_latch[lines[n]] = 0;
			for (int n = 0; n < 7; ++n)
				if (m_ifc & (0x0200 << n))
					m_irq_latch[lines[n]] = 1;
		}
		else
		{
			static constexpr int lines[5] = { 0, 1, 3, 4, 2 };
			for (int n = 0; n < 5; ++n)
				if (m_ifc & (0x0002 << n))
					m_irq_latch[lines[n]] = 0;
			for (int n = 0; n < 5; ++n)
				if (m_ifc & (0x0080 << n))
					m_irq_latch[lines[n]] = 1;
		}
		check_irqs();
		break;
	}
	case 13: m_cntr = u32(value) & 0x3fff; break;
	case 15: pc_stack_push_val(u32(value) & 0x3fff); break;
	default: logerror("ADSP %04x: Writing to an invalid register!\n", m_ppc); break;
	}
}

s32 adsp21xx_device::read_reg3(int reg)
{
	switch (reg)
	{
	case 0: return s32(m_astat);
	case 1: return s32(m_mstat);
	case 2: return s32(m_sstat);
	case 3: return m_imask;
	case 4: return m_icntl;
	case 5: return s32(m_cntr);
	case 6: return m_core.sb.s;
	case 7: return m_px;
	case 8:
	case 10:
		return m_serial_rx_cb.isnull() ? 0 : s32(m_serial_rx_cb(reg == 8 ? 0 : 1, 0xffffffff));
	// This read has a side effect: it takes the top entry off the PC stack. It must be made just
	// once per instruction.
	case 15: return s32(pc_stack_pop_val());
	default:
		logerror("ADSP %04x: Reading from an invalid register! RGP=b11 RegCode=%1X\n", m_ppc, reg);
		return 0;
	}
}

s32 adsp21xx_device::read_reg(int group, int reg)
{
	switch (group)
	{
	case 0: return read_reg0(reg);
	case 1: return read_reg1(reg);
	case 2: return read_reg2(reg);
	default: return read_reg3(reg);
	}
}

void adsp21xx_device::write_reg(int group, int reg, s32 value)
{
	switch (group)
	{
	case 0: write_reg0(reg, value); break;
	case 1: write_reg1(reg, value); break;
	case 2: write_reg2(reg, value); break;
	default: write_reg3(reg, value); break;
	}
}


//**************************************************************************
//  STACKS
//**************************************************************************

void adsp21xx_device::pc_stack_push_val(u32 value)
{
	// A push onto a full stack is dropped and the older entries stay as they are. The overflow bit
	// then remains in SSTAT: popping does not clear it, a reset does.
	if (m_pc_sp >= PC_STACK_DEPTH)
	{
		m_sstat |= PC_OVERFLOW;
		return;
	}
	m_pc_stack[m_pc_sp++] = value;
	m_sstat &= ~PC_EMPTY;
}

u32 adsp21xx_device::pc_stack_pop_val()
{
	// The pointer moves down first and then names the entry to return. On an empty stack it stays
	// at 0, so the result is whatever entry 0 last held and nothing underflows.
	if (m_pc_sp > 0 && --m_pc_sp == 0)
		m_sstat |= PC_EMPTY;
	return m_pc_stack[m_pc_sp];
}

void adsp21xx_device::cntr_stack_push()
{
	if (m_cntr_sp >= CNTR_STACK_DEPTH)
	{
		m_sstat |= COUNT_OVERFLOW;
		return;
	}
	m_cntr_stack[m_cntr_sp++] = m_cntr;
	m_sstat &= ~COUNT_EMPTY;
}

void adsp21xx_device::cntr_stack_pop()
{
	// Popping an empty stack does not move the pointer but still reloads CNTR from entry 0.
	if (m_cntr_sp > 0 && --m_cntr_sp == 0)
		m_sstat |= COUNT_EMPTY;
	m_cntr = m_cntr_stack[m_cntr_sp];
}

void adsp21xx_device::stat_stack_push()
{
	if (m_stat_sp >= STAT_STACK_DEPTH)
	{
		m_sstat |= STATUS_OVERFLOW;
		return;
	}
	// MSTAT, IMASK and ASTAT are kept in this order, and stat_stack_pop relies on it. take_irq
	// pushes before it narrows the mask, so the return from the handler brings the earlier mask
	// back.
	m_stat_stack[m_stat_sp][0] = u16(m_mstat);
	m_stat_stack[m_stat_sp][1] = m_imask;
	m_stat_stack[m_stat_sp][2] = u16(m_astat);
	++m_stat_sp;
	m_sstat &= ~STATUS_EMPTY;
}

void adsp21xx_device::stat_stack_pop()
{
	if (m_stat_sp > 0 && --m_stat_sp == 0)
		m_sstat |= STATUS_EMPTY;
	m_mstat = m_stat_stack[m_stat_sp][0];
	// The restored mode may belong to the other register bank, so the swap happens here and a
	// handler can switch banks without switching back.
	update_mstat();
	m_imask = m_stat_stack[m_stat_sp][1];
	m_astat = m_stat_stack[m_stat_sp][2];
	// Comes last because the restored mask may admit another interrupt at once, and take_irq would
	// then push MSTAT, IMASK and ASTAT again. All three must already hold the restored values.
	check_irqs();
}

void adsp21xx_device::loop_stack_push(u32 value)
{
	if (m_loop_sp >= LOOP_STACK_DEPTH)
	{
		m_sstat |= LOOP_OVERFLOW;
		return;
	}
	// The value packs the last address of the loop in bits 4 to 17 and its condition in bits 0 to
	// 3: 0x0123e means a loop ending at 0x0123 with condition 14, the counter. The top entry is
	// also unpacked into m_loop and m_loop_condition, so run_loop need not look at the stack.
	m_loop_stack[m_loop_sp++] = value;
	m_loop = (value >> 4) & 0x3fff;
	m_loop_condition = value & 15;
	m_sstat &= ~LOOP_EMPTY;
}

void adsp21xx_device::loop_stack_pop()
{
	if (m_loop_sp <= 0)
		return;
	if (--m_loop_sp == 0)
	{
		m_sstat |= LOOP_EMPTY;
		m_loop = 0xffff;
		m_loop_condition = 0;
		return;
	}
	// The entry now on top is the enclosing loop, whose end and condition become current again.
	u32 const top = m_loop_stack[m_loop_sp - 1];
	m_loop = (top >> 4) & 0x3fff;
	m_loop_condition = top & 15;
}


//**************************************************************************
//  DEBUGGER STATE
//**************************************************************************

void adsp21xx_device::state_import(const device_state_entry &entry)
{
	// Runs after the debugger has stored a raw value and rebuilds what depends on it. An entry
	// registered with set_import in device_start needs a branch here, as an unknown index throws.
	int const index = entry.index();
	if (index >= ADSP2100_I0 && index <= ADSP2100_I7)
		set_ireg(index - ADSP2100_I0, m_i[index - ADSP2100_I0]);
	else if (index >= ADSP2100_L0 && index <= ADSP2100_L7)
		set_lreg(index - ADSP2100_L0, m_l[index - ADSP2100_L0]);
	else if (index == ADSP2100_MSTAT)
		update_mstat();
	else if (index == ADSP2100_IMASK || index == ADSP2100_ICNTL || (index >= ADSP2100_IRQSTATE0 && index <= ADSP2100_IRQSTATE3))
		check_irqs();
	else if (index == STATE_GENERIC_PCBASE)
		m_pc = m_ppc;
	else if (index == STATE_GENERIC_PC)
		m_ppc = m_pc;
	else
		throw emu_fatalerror("CPU_IMPORT_STATE(adsp21xx) called for unexpected value\n");
}

void adsp21xx_device::state_string_export(const device_state_entry &entry, std::string &str) const
{
	if (entry.index() != STATE_GENERIC_FLAGS)
		return;
	str = util::string_format("%c%c%c%c%c%c%c%c",
			(m_astat & 0x80) ? 'X' : '.', (m_astat & 0x40) ? 'M' : '.', (m_astat & 0x20) ? 'Q' : '.', (m_astat & 0x10) ? 'S' : '.',
			(m_astat & 0x08) ? 'C' : '.', (m_astat & 0x04) ? 'V' : '.', (m_astat & 0x02) ? 'N' : '.', (m_astat & 0x01) ? 'Z' : '.');
}


//**************************************************************************
//  EXECUTION
//**************************************************************************

void adsp21xx_device::execute_run()
{
	if (line_state(LINE_HALT))
	{
		// Using up the slice while halted lets the scheduler move on; no instruction runs and no
		// interrupt is taken.
		m_icount = 0;
		return;
	}

	bool const debugging = *m_debug_flags & DEBUG_FLAG_CALL_HOOK;
	// execute_set_input only records line changes, so this is where they are noticed. It has to
	// come before the idle test because taking an interrupt is what clears m_idle.
	check_irqs();

	// waiting for an interrupt: nothing runs until one is taken
	if (m_idle)
	{
		m_icount = 0;
		return;
	}

	// The debugger flag is read once per slice and picks one of two compiled loops, so normal
	// running has no test for it at each instruction.
	if (debugging)
		run_loop<true>();
	else
		run_loop<false>();
}

template <bool Debugging>
void adsp21xx_device::run_loop()
{
	do
	{
		m_ppc = m_pc;
		if constexpr (Debugging)
		{
			if (device_debug *const debugger = debug())
				debugger->instruction_hook(m_pc);
		}

		u32 const op = program_read(m_pc & 0x3fff) & 0xffffff;

		// m_pc moves on before the instruction runs, so calls and interrupts can push it as the
		// return address and a jump can simply overwrite it. The loop end is decided here too,
		// from the flags as they were before the last instruction of the loop.
		if (m_pc != m_loop)
			++m_pc;
		else if (condition(m_loop_condition))
			m_pc = pc_stack_top();
		else
		{
			// A finished loop drops both things the DO instruction pushed: its end and condition,
			// and the address of its first instruction.
			loop_stack_pop();
			pc_stack_pop_val();
			++m_pc;
		}

		// the dual-read group first: a FIR's inner loop is made of it
		if (op >= 0xc00000)
			dual_read(op);
		else
			execute_op(op);
		// Each instruction costs one cycle. Idle and a jump to itself set m_icount to 0, so this
		// takes it to -1 and the loop stops.
		--m_icount;
	} while (m_icount > 0);
}

bool adsp21xx_device::slow_condition()
{
	// Testing the counter also changes it. With CNTR at 3 the end of the first pass leaves 2 and
	// the second 1, both true; the third reaches 0, restores the outer count and returns false, so
	// the body has run three times.
	--m_cntr;
	if (s32(m_cntr) > 0)
		return true;
	cntr_stack_pop();
	return false;
}

bool adsp21xx_device::condition(u32 code)
{
	// Code 14 is the only condition with a side effect, so an instruction should test its
	// condition once.
	if (code == 14)
		return slow_condition();
	return s_cond_table[(code << 8) | (m_astat & 0xff)];
}

u16 adsp21xx_device::data_read_dag2(u32 op)
{
	// Bits 2 and 3 choose I4 to I7, bits 0 and 1 choose M4 to M7. The access uses the address
	// before modification, and bit reversal does not apply to this generator.
	int const ireg = 4 + ((op >> 2) & 3);
	u16 const value = data_read(m_i[ireg]);
	modify_address(ireg, 4 + (op & 3));
	return value;
}

void adsp21xx_device::data_write_dag1(u32 op, u16 value)
{
	int const ireg = (op >> 2) & 3;
	u32 address = m_i[ireg];
	if (m_mstat & MSTAT_REVERSE)
		address = s_bit_reverse_table[address & 0x3fff];
	m_data_cache->write_word(address, value);
	modify_address(ireg, op & 3);
}

void adsp21xx_device::data_write_dag2(u32 op, u16 value)
{
	int const ireg = 4 + ((op >> 2) & 3);
	m_data_cache->write_word(m_i[ireg], value);
	modify_address(ireg, 4 + (op & 3));
}

void adsp21xx_device::pgm_write(int ireg, int mreg, u16 value)
{
	// A program word has 24 bits: the value fills bits 8 to 23 and PX the low byte. Writing 0x1234
	// with PX at 0x56 stores 0x123456.
	m_program_cache->write_dword(m_i[ireg], ((u32(value) << 8) & 0xffffff) | m_px);
	modify_address(ireg, mreg);
}

namespace {

// Every plain-memory leaf of a space's read map, whole words only; taps,
// banks and devices stay with the access cache.
template <int Width, int AddrShift, typename Window>
void collect_windows(const address_space &space, std::vector<Window> &windows)
{
	using read_leaf = handler_entry_read<Width, AddrShift, ENDIANNESS_LITTLE>;

	std::vector<memory_entry> read_map, write_map;
	space.dump_maps(read_map, write_map);
	windows.clear();
	for (const memory_entry &entry : read_map)
	{
		if (entry.end < entry.start)
			continue;
		// The result is null for anything but plain memory, so such ranges get no window. Start
		// and length count words of the space, not bytes.
		auto *const words = emu::detail::memory_window_words(static_cast<const read_leaf *>(entry.entry), entry.start, entry.end);
		if (words)
			windows.push_back(Window{ entry.start, entry.end - entry.start + 1, words });
	}
}

} // anonymous namespace

void adsp21xx_device::rebuild_windows()
{
	// The numbers must match the space configurations, 32 bits with shift -2 and 16 bits with
	// shift -1, because collect_windows casts each map entry to a handler of that width.
	collect_windows<2, -2>(*m_program, m_program_windows);
	collect_windows<1, -1>(*m_data, m_data_windows);
	m_windows_stale = false;
}

// a read leaving its window: the window holding the address, or the space's
// cache for an address outside plain memory
template <typename Word, typename Read>
Word adsp21xx_device::window_miss(const std::vector<memory_window<Word> > &windows, memory_window<Word> &window, u32 address, Read &&read)
{
	if (m_windows_stale)
		rebuild_windows();
	// A match becomes the current window, so later reads from the same range do not come back
	// here. An address in no window is read through the cache and leaves the current window alone,
	// which keeps a single device access from costing the next memory read a search.
	for (const memory_window<Word> &candidate : windows)
	{
		if (candidate.holds(address))
		{
			window = candidate;
			return window.word(address);
		}
	}
	return read(address);
}

u32 adsp21xx_device::program_miss(u32 address)
{
	return window_miss(m_program_windows, m_program_window, address, [this] (u32 a) { return m_program_cache->read_dword(a); });
}

u16 adsp21xx_device::data_miss(u32 address)
{
	return window_miss(m_data_windows, m_data_window, address, [this] (u32 a) { return m_data_cache->read_word(a); });
}

// the operation of the combined groups: bit 17 the unit, bit 18 the result
void adsp21xx_device::operation(u32 op)
{
	switch ((op >> 17) & 3)
	{
	case 0: mac_op_mr(op); break;
	case 1: alu_op_ar(op); break;
	case 2: mac_op_mf(op); break;
	case 3: alu_op_af(op); break;
	}
}

// MAC or ALU, then x = DM(I0-3, M0-3), y = PM(I4-7, M4-7): the destinations
// are plain data registers, written in place
inline void adsp21xx_device::dual_read(u32 op)
{
	// Bits 18 and 19 choose the X destination, bits 20 and 21 the Y destination. The operation
	// runs first and so uses the operands loaded by an earlier instruction, while the two reads
	// fetch those for the next one. Reading first would feed it the wrong pair.
	static constexpr reg16 bank::*dual_x[4] = { &bank::ax0, &bank::ax1, &bank::mx0, &bank::mx1 };
	static constexpr reg16 bank::*dual_y[4] = { &bank::ay0, &bank::ay1, &bank::my0, &bank::my1 };
	if (op & 0x20000)
		alu_op_ar(op);
	else
		mac_op_mr_code<false>(op);
	(m_core.*dual_x[(op >> 18) & 3]).u = data_read_dag1(op);
	(m_core.*dual_y[(op >> 20) & 3]).u = pgm_read(4 + ((op >> 6) & 3), 4 + ((op >> 4) & 3));
}

void adsp21xx_device::mode_control(u32 op)
{
	// Each mode has two bits: the upper says whether to change it and the lower gives the new
	// value. 0x0c0030 turns the alternate bank on, 0x0c0020 turns it off and 0x0c0000 leaves it.
	// The first three modes do not exist on the ADSP-2100.
	if (m_variant)
	{
		if (op & 0x000008) m_mstat = (m_mstat & ~MSTAT_GOMODE) | ((op & 0x000004) ? MSTAT_GOMODE : 0);
		if (op & 0x002000) m_mstat = (m_mstat & ~MSTAT_INTEGER) | ((op & 0x001000) ? MSTAT_INTEGER : 0);
		if (op & 0x008000) m_mstat = (m_mstat & ~MSTAT_TIMER) | ((op & 0x004000) ? MSTAT_TIMER : 0);
	}
	if (op & 0x000020) m_mstat = (m_mstat & ~MSTAT_BANK) | ((op & 0x000010) ? MSTAT_BANK : 0);
	if (op & 0x000080) m_mstat = (m_mstat & ~MSTAT_REVERSE) | ((op & 0x000040) ? MSTAT_REVERSE : 0);
	if (op & 0x000200) m_mstat = (m_mstat & ~MSTAT_STICKYV) | ((op & 0x000100) ? MSTAT_STICKYV : 0);
	if (op & 0x000800) m_mstat = (m_mstat & ~MSTAT_SATURATE) | ((op & 0x000400) ? MSTAT_SATURATE : 0);
	// Called once after all fields, so one instruction swaps the banks at most once.
	update_mstat();
}

namespace {

// one two-bit flag field: the high bit clears, then the low bit toggles
inline void flag_field(u8 &flag, u32 bits)
{
	// So 0 leaves the flag, 1 toggles it, 2 clears it and 3 sets it.
	if (bits & 2)
		flag = 0;
	if (bits & 1)
		flag ^= 1;
}

} // anonymous namespace

void adsp21xx_device::execute_op(u32 op)
{
	// The top byte selects the instruction form. m_pc already holds the address of the next
	// instruction and m_ppc that of this one.
	switch (op >> 16)
	{
	case 0x00:
	case 0x08:
		break;
	case 0x01:
		if (m_variant != 5)
			break;
		if (op & 0x8000)
			m_io->write_word((op >> 4) & 0x7ff, u16(read_reg0(op & 15)));
		else
			write_reg0(op & 15, m_io->read_word((op >> 4) & 0x7ff));
		break;
	case 0x02:
		if (op & 0x8000)
		{
			// Ends the slice, and execute_run runs nothing more until take_irq clears m_idle. m_pc
			// is already past this instruction, so the handler returns to the one after it.
			m_idle = 1;
			m_icount = 0;
			break;
		}
		if (!condition(op & 15))
			break;
		flag_field(m_flagout, op >> 4);
		if (m_variant)
		{
			flag_field(m_fl0, op >> 6);
			flag_field(m_fl1, op >> 8);
			flag_field(m_fl2, op >> 10);
		}
		break;
	case 0x03:
		// Bit 1 gives the FLAGIN level to act on and bit 0 makes it a call. The low 12 address
		// bits are in bits 4 to 15 and the top two in bits 2 and 3: 0x031236 jumps to 0x1123 when
		// FLAGIN is 1, without a push.
		if (bool(op & 2) == bool(m_flagin))
		{
			if (op & 1)
				pc_stack_push_val(m_pc);
			m_pc = ((op >> 4) & 0x0fff) | ((op << 10) & 0x3000);
		}
		break;
	case 0x04:
		// The fields are independent, so one instruction can pop several stacks.
		if (op & 0x10) pc_stack_pop_val();
		if (op & 0x08) loop_stack_pop();
		if (op & 0x04) cntr_stack_pop();
		if (op & 0x02)
		{
			if (op & 0x01)
				stat_stack_pop();
			else
				stat_stack_push();
		}
		break;
	case 0x05:
		// Replaces an overflowed MR by the nearest 32-bit limit. The sign comes from bit 7 of MR2,
		// the top of the 40-bit result, as bit 31 is not reliable after an overflow. Without MV
		// the value already fits and stays.
		if (!(m_astat & MVFLAG))
			break;
		if (m_core.mr.w.mr2 & 0x80)
		{
			m_core.mr.w.mr0 = 0x0000;
			m_core.mr.w.mr1 = 0x8000;
			m_core.mr.w.mr2 = 0xffff;
		}
		else
		{
			m_core.mr.w.mr0 = 0xffff;
			m_core.mr.w.mr1 = 0x7fff;
			m_core.mr.w.mr2 = 0x0000;
		}
		break;
	case 0x06: divs(op); break;
	case 0x07: divq(op); break;
	case 0x09:
	{
		int const dag = (op & 0x10) ? 4 : 0;
		modify_address(dag + ((op >> 2) & 3), dag + (op & 3));
		break;
	}
	case 0x0a:
		if (!condition(op & 15))
			break;
		// m_pc must be set before the status is popped: stat_stack_pop can take a waiting
		// interrupt, which pushes m_pc as its return address and then replaces it.
		m_pc = pc_stack_pop_val();
		if (op & 0x10)
			stat_stack_pop();
		break;
	case 0x0b:
		if (!condition(op & 15))
			break;
		if (op & 0x10)
			pc_stack_push_val(m_pc);
		m_pc = m_i[4 + ((op >> 6) & 3)] & 0x3fff;
		break;
	case 0x0c: mode_control(op); break;
	case 0x0d:
		// The source is read in full before the destination is written, so side effects come in
		// that order: reading the PC stack register pops it, and then the write may push.
		write_reg((op >> 10) & 3, (op >> 4) & 15, read_reg((op >> 8) & 3, op & 15));
		break;
	case 0x0e:
		if (condition(op & 15))
			shift_op(op);
		break;
	case 0x0f: shift_op_imm(op); break;
	case 0x10:
		shift_op(op);
		write_reg0((op >> 4) & 15, read_reg0(op & 15));
		break;
	case 0x11:
		// A store takes its register before the shift, so SR goes out with its old value. A load
		// lands after the shift, so the shift still sees the old SI, and a load into SR wins over
		// the shift result.
		if (op & 0x8000)
		{
			pgm_write_dag2(op, u16(read_reg0((op >> 4) & 15)));
			shift_op(op);
		}
		else
		{
			shift_op(op);
			write_reg0((op >> 4) & 15, pgm_read_dag2(op));
		}
		break;
	case 0x12:
		if (op & 0x8000)
		{
			data_write_dag1(op, u16(read_reg0((op >> 4) & 15)));
			shift_op(op);
		}
		else
		{
			shift_op(op);
			write_reg0((op >> 4) & 15, data_read_dag1(op));
		}
		break;
	case 0x13:
		if (op & 0x8000)
		{
			data_write_dag2(op, u16(read_reg0((op >> 4) & 15)));
			shift_op(op);
		}
		else
		{
			shift_op(op);
			write_reg0((op >> 4) & 15, data_read_dag2(op));
		}
		break;
	case 0x14: case 0x15: case 0x16: case 0x17:
		loop_stack_push(op & 0x3ffff);
		// m_pc is the first instruction of the body, which is where run_loop returns to at the end
		// of each pass.
		pc_stack_push_val(m_pc);
		break;
	case 0x18: case 0x19: case 0x1a: case 0x1b:
		if (!condition(op & 15))
			break;
		m_pc = (op >> 4) & 0x3fff;
		// a jump to itself waits for an interrupt: give up the slice
		if (m_pc == m_ppc)
			m_icount = 0;
		break;
	case 0x1c: case 0x1d: case 0x1e: case 0x1f:
		if (!condition(op & 15))
			break;
		pc_stack_push_val(m_pc);
		m_pc = (op >> 4) & 0x3fff;
		break;
	case 0x20: case 0x21:
		if (!condition(op & 15))
			break;
		// On variant 5 this bit pattern means X times X in place of X times Y, and the signedness
		// then comes from the X rule alone.
		if (m_variant == 5 && (op & 0x18f0) == 0x0010)
			mac_op_mr_xop(op);
		else
			mac_op_mr(op);
		break;
	case 0x22: case 0x23:
		if (!condition(op & 15))
			break;
		if (m_variant == 5 && (op & 0x10))
			alu_op_ar_const(op);
		else
			alu_op_ar(op);
		break;
	case 0x24: case 0x25:
		if (!condition(op & 15))
			break;
		if (m_variant == 5 && (op & 0x18f0) == 0x0010)
			mac_op_mf_xop(op);
		else
			mac_op_mf(op);
		break;
	case 0x26: case 0x27:
		if (!condition(op & 15))
			break;
		if (m_variant == 5 && (op & 0x10))
			alu_op_af_const(op);
		else
			alu_op_af(op);
		break;
	case 0x28: case 0x29:
	{
		// The source is read before the operation and written after it, as both happen in one
		// cycle. With AR = AX0 + AY0 and AX0 = AR together, the sum uses the old AX0 and AX0 gets
		// the old AR.
		s32 const value = read_reg0(op & 15);
		mac_op_mr(op);
		write_reg0((op >> 4) & 15, value);
		break;
	}
	case 0x2a: case 0x2b:
	{
		// 0xaa would move AR to itself. Variant 5 uses that code for an operation that only sets
		// the flags and leaves AR alone.
		if (m_variant == 5 && (op & 0xff) == 0xaa)
		{
			alu_op_none(op);
			break;
		}
		s32 const value = read_reg0(op & 15);
		alu_op_ar(op);
		write_reg0((op >> 4) & 15, value);
		break;
	}
	case 0x2c: case 0x2d:
	{
		s32 const value = read_reg0(op & 15);
		mac_op_mf(op);
		write_reg0((op >> 4) & 15, value);
		break;
	}
	case 0x2e: case 0x2f:
	{
		s32 const value = read_reg0(op & 15);
		alu_op_af(op);
		write_reg0((op >> 4) & 15, value);
		break;
	}
	case 0x30: case 0x31: case 0x32: case 0x33: case 0x34: case 0x35: case 0x36: case 0x37:
	case 0x38: case 0x39: case 0x3a: case 0x3b: case 0x3c: case 0x3d: case 0x3e: case 0x3f:
		// A 14-bit constant with its sign extended, for a register of any group: 0x37fff4 has
		// group 1, code 4 and value 0x3fff, so M0 becomes -1.
		write_reg((op >> 18) & 3, op & 15, sign_extend((op >> 4) & 0x3fff, 14));
		break;
	case 0x40: case 0x41: case 0x42: case 0x43: case 0x44: case 0x45: case 0x46: case 0x47:
	case 0x48: case 0x49: case 0x4a: case 0x4b: case 0x4c: case 0x4d: case 0x4e: case 0x4f:
		write_reg0(op & 15, s32((op >> 4) & 0xffff));
		break;
	case 0x50: case 0x51: case 0x52: case 0x53: case 0x54: case 0x55: case 0x56: case 0x57:
		operation(op);
		write_reg0((op >> 4) & 15, pgm_read_dag2(op));
		break;
	case 0x58: case 0x59: case 0x5a: case 0x5b: case 0x5c: case 0x5d: case 0x5e: case 0x5f:
		// The register is stored before the operation can change it, whereas the load forms run
		// the operation first and then write the loaded value.
		pgm_write_dag2(op, u16(read_reg0((op >> 4) & 15)));
		operation(op);
		break;
	case 0x60: case 0x61: case 0x62: case 0x63: case 0x64: case 0x65: case 0x66: case 0x67:
		operation(op);
		write_reg0((op >> 4) & 15, data_read_dag1(op));
		break;
	case 0x68: case 0x69: case 0x6a: case 0x6b: case 0x6c: case 0x6d: case 0x6e: case 0x6f:
		data_write_dag1(op, u16(read_reg0((op >> 4) & 15)));
		operation(op);
		break;
	case 0x70: case 0x71: case 0x72: case 0x73: case 0x74: case 0x75: case 0x76: case 0x77:
		operation(op);
		write_reg0((op >> 4) & 15, data_read_dag2(op));
		break;
	case 0x78: case 0x79: case 0x7a: case 0x7b: case 0x7c: case 0x7d: case 0x7e: case 0x7f:
		data_write_dag2(op, u16(read_reg0((op >> 4) & 15)));
		operation(op);
		break;
	default:
		if (op < 0x900000)
			write_reg((op >> 18) & 3, op & 15, data_read((op >> 4) & 0x3fff));
		else if (op < 0xa00000)
			m_data_cache->write_word((op >> 4) & 0x3fff, u16(read_reg((op >> 18) & 3, op & 15)));
		else if (op < 0xb00000)
			data_write_dag1(op, u16(op >> 4));
		else if (op < 0xc00000)
			data_write_dag2(op, u16(op >> 4));
		else
			dual_read(op);
		break;
	}
}


//**************************************************************************
//  ALU
//**************************************************************************

u32 adsp21xx_device::alu_compute(u32 op, u32 x, u32 y)
{
	u32 const carry = (m_astat & CFLAG) ? 1 : 0;
	u32 astat = m_astat & m_astat_clear;
	s32 r;
	auto add_flags = [&astat] (u32 a, u32 b, s32 res)
	{
		// Both operands are 16-bit values without sign extension, so bit 16 of the sum is the
		// carry. Overflow is a carry into bit 15 that differs from the carry out of it: 0x7fff + 1
		// carries in but not out, so V is set and C is clear.
		astat |= (u32(res) >> 13) & CFLAG;
		astat |= ((a ^ b ^ u32(res) ^ (u32(res) >> 1)) >> 13) & VFLAG;
	};
	auto sub_flags = [&astat] (u32 a, u32 b, s32 res)
	{
		// For a subtraction C means no borrow. 5 - 3 leaves bit 16 clear and sets C; 3 - 5 goes
		// negative, sets bit 16 and clears C.
		astat |= (~u32(res) >> 13) & CFLAG;
		astat |= ((a ^ b ^ u32(res) ^ (u32(res) >> 1)) >> 13) & VFLAG;
	};

	switch ((op >> 13) & 15)
	{
	case 0: r = s32(y); break;
	case 1:
		r = s32(y + 1);
		if (y == 0x7fff) astat |= VFLAG;
		else if (y == 0xffff) astat |= CFLAG;
		break;
	case 2: r = s32(x + y + carry); add_flags(x, y + carry, r); break;
	case 3: r = s32(x + y); add_flags(x, y, r); break;
	case 4: r = s32(~y); break;
	case 5:
		r = -s32(y);
		if (y == 0x8000) astat |= VFLAG;
		else if (y == 0) astat |= CFLAG;
		break;
	// C from the lower word's subtraction carries its borrow into this one. With C clear, 5 - 3
	// gives 1; with C set it gives 2.
	case 6: r = s32(x) - s32(y) + s32(carry) - 1; sub_flags(x, y, r); break;
	case 7: r = s32(x) - s32(y); sub_flags(x, y, r); break;
	case 8:
		r = s32(y) - 1;
		if (y == 0x8000) astat |= VFLAG;
		else if (y == 0) astat |= CFLAG;
		break;
	case 9: r = s32(y) - s32(x); sub_flags(y, x, r); break;
	case 10: r = s32(y) - s32(x) + s32(carry) - 1; sub_flags(y, x, r); break;
	case 11: r = s32(~x); break;
	case 12: r = s32(x & y); break;
	case 13: r = s32(x | y); break;
	case 14: r = s32(x ^ y); break;
	default:
		r = s32(x);
		if (x & 0x8000)
		{
			r = -s32(x);
			astat |= SFLAG;
			if (x == 0x8000)
				astat |= VFLAG;
		}
		break;
	}
	// Z and N look at the low 16 bits only, so 0xffff + 1 counts as zero although r is 0x10000.
	if (!(r & 0xffff))
		astat |= ZFLAG;
	if (r & 0x8000)
		astat |= NFLAG;
	m_astat = astat;
	return u32(r) & 0xffff;
}

void adsp21xx_device::set_ar(u32 result)
{
	// After an overflow C tells the direction: 0x7fff + 1 leaves it clear and gives 0x7fff, 0x8000
	// + 0x8000 sets it and gives 0x8000. The flags still describe the result before this limit,
	// and AF is not limited at all.
	if ((m_mstat & MSTAT_SATURATE) && (m_astat & VFLAG))
		result = (m_astat & CFLAG) ? 0x8000 : 0x7fff;
	m_core.ar.u = u16(result);
}

void adsp21xx_device::alu_op_ar(u32 op)
{
	set_ar(alu_compute(op, *m_alu_xop[(op >> 8) & 7], *m_alu_yop[(op >> 11) & 3]));
}

void adsp21xx_device::alu_op_af(u32 op)
{
	m_core.af.u = u16(alu_compute(op, *m_alu_xop[(op >> 8) & 7], *m_alu_yop[(op >> 11) & 3]));
}

void adsp21xx_device::alu_op_none(u32 op)
{
	alu_compute(op, *m_alu_xop[(op >> 8) & 7], *m_alu_yop[(op >> 11) & 3]);
}

void adsp21xx_device::alu_op_ar_const(u32 op)
{
	// Bits 11 and 12 give the upper part of the index and bits 5 to 7 the lower: with bit 11 set
	// and the rest clear the index is 8 and the constant 0x0010.
	set_ar(alu_compute(op, *m_alu_xop[(op >> 8) & 7], constants[((op >> 8) & 0x18) | ((op >> 5) & 7)]));
}

void adsp21xx_device::alu_op_af_const(u32 op)
{
	m_core.af.u = u16(alu_compute(op, *m_alu_xop[(op >> 8) & 7], constants[((op >> 8) & 0x18) | ((op >> 5) & 7)]));
}

void adsp21xx_device::divs(u32 op)
{
	u32 const x = *m_alu_xop[(op >> 8) & 7];
	u32 const y = *m_alu_yop[(op >> 11) & 3];
	u32 const ay0 = m_core.ay0.u;
	// The first step of a signed division produces the quotient's sign, set when the operand signs
	// differ. Y and AY0 form the 32-bit dividend, which shifts left by one into AF and AY0 while
	// the new bit enters at the bottom. Operands are copied first because Y may be AF.
	u32 const q = ((x ^ y) >> 15) & 1;
	m_astat = (m_astat & ~QFLAG) | (q ? QFLAG : 0);
	m_core.af.u = u16((y << 1) | (ay0 >> 15));
	m_core.ay0.u = u16((ay0 << 1) | q);
}

void adsp21xx_device::divq(u32 op)
{
	u32 const x = *m_alu_xop[(op >> 8) & 7];
	u32 const ay0 = m_core.ay0.u;
	// One step of non-restoring division: Q from the step before decides between adding and
	// subtracting the divisor, so a step that went too far is made good by the next. The inverted
	// Q is the quotient bit. With Q clear, AF = 4, X = 3 and AY0 = 0, r is 1, AY0 becomes 1 and AF
	// 2.
	u32 const r = (m_astat & QFLAG) ? u32(m_core.af.u) + x : u32(m_core.af.u) - x;
	u32 const q = ((x ^ r) >> 15) & 1;
	m_astat = (m_astat & ~QFLAG) | (q ? QFLAG : 0);
	m_core.ay0.u = u16((ay0 << 1) | (q ^ 1));
	m_core.af.u = u16((r << 1) | (ay0 >> 15));
}


//**************************************************************************
//  MAC
//**************************************************************************

// formed in 64 bits with each operand's own signedness, so that unsigned
// and fractional products at 2^31 and above keep their value
s64 adsp21xx_device::mac_product(u32 x, u32 y, bool xsigned, bool ysigned) const
{
	s64 const xv = xsigned ? s64(s16(x)) : s64(u16(x));
	s64 const yv = ysigned ? s64(s16(y)) : s64(u16(y));
	s64 product = xv * yv;
	// In fractional mode the product of two 1.15 numbers has two sign bits, and doubling removes
	// one: 0x4000 times 0x4000 gives 0x20000000, so 0.5 times 0.5 leaves 0.25 in MR1 as 0x2000.
	if (!(m_mstat & MSTAT_INTEGER))
		product *= 2;
	return product;
}

s64 adsp21xx_device::mac_op_product(u32 op, bool square) const
{
	u32 const code = (op >> 13) & 15;
	u32 const x = *m_mac_xop[(op >> 8) & 7];
	if (square)
		return mac_product(x, x, mac_square_signed(code), mac_square_signed(code));
	return mac_product(x, *m_mac_yop[(op >> 11) & 3], mac_x_signed(code), mac_y_signed(code));
}

template <u32 Code, bool Square>
inline void adsp21xx_device::mac_to_mr(u32 x, u32 y)
{
	constexpr bool xsigned = Square ? mac_square_signed(Code) : mac_x_signed(Code);
	constexpr bool ysigned = Square ? xsigned : mac_y_signed(Code);
	s64 const product = mac_product(x, Square ? x : y, xsigned, ysigned);
	u64 r;
	// Codes 1 and 4 to 7 replace MR, 2 and 8 to 11 add to it, and 3 and 12 to 15 subtract from it.
	// The code is a template argument, so these choices cost nothing at run time.
	if constexpr (Code == 1 || (Code >= 4 && Code <= 7))
		r = u64(product);
	else if constexpr (Code == 2 || (Code >= 8 && Code <= 11))
		r = m_core.mr.mr + u64(product);
	else
		r = m_core.mr.mr - u64(product);
	if constexpr (Code <= 3)
	{
		// Adds half of MR1's lowest bit. For code 1, an exact half goes to the even neighbour:
		// 0x8000 becomes 0x10000 and then 0, while 0x18000 becomes 0x20000.
		r += 0x8000;
		if ((u64(product) & 0xffff) == 0x8000)
			r &= ~u64(0x10000);
	}
	m_core.mr.mr = r;
	// MV unless bits 31-39 are all one sign
	u32 const guard = u32(r >> 31) & 0x1ff;
	// The nine guard bits are 0 or 0x1ff when MR fits in 32 bits, and adding 1 turns these into 1
	// and 0. 0x8000 squared as a signed fraction gives 0x80000000, a guard of 1 and so MV.
	m_astat = (m_astat & ~MVFLAG) | (((guard + 1) & 0x1ff) > 1 ? MVFLAG : 0);
}

template <bool Square>
inline void adsp21xx_device::mac_op_mr_code(u32 op)
{
	// X and Y are copied before the accumulate because both selections are made from registers,
	// and X may be a part of MR itself. Code 0 does nothing and leaves MV as it was.
	u32 const x = *m_mac_xop[(op >> 8) & 7];
	u32 const y = Square ? x : *m_mac_yop[(op >> 11) & 3];
	switch ((op >> 13) & 15)
	{
	case 0: break;
	case 1: mac_to_mr<1, Square>(x, y); break;
	case 2: mac_to_mr<2, Square>(x, y); break;
	case 3: mac_to_mr<3, Square>(x, y); break;
	case 4: mac_to_mr<4, Square>(x, y); break;
	case 5: mac_to_mr<5, Square>(x, y); break;
	case 6: mac_to_mr<6, Square>(x, y); break;
	case 7: mac_to_mr<7, Square>(x, y); break;
	case 8: mac_to_mr<8, Square>(x, y); break;
	case 9: mac_to_mr<9, Square>(x, y); break;
	case 10: mac_to_mr<10, Square>(x, y); break;
	case 11: mac_to_mr<11, Square>(x, y); break;
	case 12: mac_to_mr<12, Square>(x, y); break;
	case 13: mac_to_mr<13, Square>(x, y); break;
	case 14: mac_to_mr<14, Square>(x, y); break;
	case 15: mac_to_mr<15, Square>(x, y); break;
	}
}

void adsp21xx_device::mac_to_mf(u32 code, s64 product)
{
	// MF keeps bits 16 to 31 only, so 32-bit arithmetic is enough: what wraps off the top cannot
	// reach them. MR is read but neither it nor MV changes.
	u32 const mr = u32(m_core.mr.mr);
	u32 r;
	if (code == 1 || (code >= 4 && code <= 7))
		r = u32(product);
	else if (code == 2 || (code >= 8 && code <= 11))
		r = mr + u32(product);
	else
		r = mr - u32(product);
	if (code <= 3)
	{
		r += 0x8000;
		if ((u32(product) & 0xffff) == 0x8000)
			r &= ~u32(0x10000);
	}
	m_core.mf.u = u16(r >> 16);
}

void adsp21xx_device::mac_op_mr(u32 op)
{
	mac_op_mr_code<false>(op);
}

void adsp21xx_device::mac_op_mf(u32 op)
{
	u32 const code = (op >> 13) & 15;
	if (code)
		mac_to_mf(code, mac_op_product(op, false));
}

void adsp21xx_device::mac_op_mr_xop(u32 op)
{
	mac_op_mr_code<true>(op);
}

void adsp21xx_device::mac_op_mf_xop(u32 op)
{
	u32 const code = (op >> 13) & 15;
	if (code)
		mac_to_mf(code, mac_op_product(op, true));
}


//**************************************************************************
//  SHIFTER
//**************************************************************************

void adsp21xx_device::shift_op(u32 op)
{
	// Codes 12 to 15 measure an exponent and write SE or SB. The others shift by the low byte of
	// SE taken as signed, so the SE that an exponent instruction leaves is ready for the
	// normalising shift.
	u32 const code = (op >> 11) & 15;
	u32 const x = *m_shift_xop[(op >> 8) & 7];
	if (code >= 12)
		exponent(code, x);
	else
		shift_by(code, x, s8(m_core.se.u & 0xff));
}

void adsp21xx_device::shift_op_imm(u32 op)
{
	u32 const code = (op >> 11) & 15;
	if (code < 12)
		shift_by(code, *m_shift_xop[(op >> 8) & 7], s8(op & 0xff));
}

void adsp21xx_device::shift_by(u32 code, u32 x, int count)
{
	// Bit 1 clear places the input in the upper half of the 32-bit field, set places it in the
	// lower half. Bits 2 and 3 choose logical, arithmetic or normalising. Counts are limited in
	// each branch because C++ leaves shifts of 32 or more undefined.
	bool const hi = !(code & 2);
	u32 r;
	switch (code >> 2)
	{
	case 0:
	{
		u32 const v = hi ? x << 16 : x;
		if (count > 0)
			r = count >= 32 ? 0 : v << count;
		else
			r = count < -31 ? 0 : v >> -count;
		break;
	}
	case 1:
	{
		u32 const v = hi ? x << 16 : u32(s32(s16(x)));
		if (count > 0)
			r = count >= 32 ? 0 : v << count;
		else
			r = u32(s32(v) >> (count < -31 ? 31 : -count));
		// Right shifts copy the sign, and counts beyond 31 are held at 31 so that only sign bits
		// remain. 0x8001 in the upper half with count -4 gives 0xf8001000, where the logical shift
		// gives 0x08001000.
		break;
	}
	default:
	{
		u32 const v = hi ? x << 16 : x;
		// The count is an exponent here, so its direction is reversed and a negative one shifts
		// left: 0x0001 measures as -14, and 0x00010000 shifted by 14 is 0x40000000.
		if (count > 0)
		{
			if (hi)
			{
				// A positive exponent follows an ALU overflow, when the true sign is in the carry.
				// It is put in at bit 31: 0x7fff + 1 leaves 0x8000 with C clear, and exponent 1
				// gives 0x40000000.
				u32 const w = (v >> 1) | ((m_astat & CFLAG) ? 0x80000000 : 0);
				r = u32(s32(w) >> ((count - 1) & 31));
			}
			else
				r = count >= 32 ? 0 : v >> count;
		}
		else
			r = count < -31 ? 0 : v << -count;
		break;
	}
	}
	// The OR form merges into SR, so the two halves of a 32-bit value can be shifted by two
	// instructions, the first one replacing SR.
	if (code & 1)
		m_core.sr.sr |= r;
	else
		m_core.sr.sr = r;
}

void adsp21xx_device::exponent(u32 code, u32 x)
{
	int const n = redundant_signs(x);
	bool const negative = x & 0x8000;
	switch (code)
	{
	case 12:
		m_astat = (m_astat & ~SSFLAG) | (negative ? SSFLAG : 0);
		m_core.se.s = s16(-n);
		break;
	case 13:
		// After an overflow bit 15 holds the wrong sign, so the opposite is recorded, and exponent
		// 1 asks for one shift to the right.
		if (m_astat & VFLAG)
		{
			m_core.se.s = 1;
			m_astat = (m_astat & ~SSFLAG) | (negative ? 0 : SSFLAG);
		}
		else
		{
			m_astat = (m_astat & ~SSFLAG) | (negative ? SSFLAG : 0);
			m_core.se.s = s16(-n);
		}
		break;
	case 14:
	{
		// The low word counts only if the high word was all sign bits, which the earlier high-word
		// step left as -15. If bit 15 also matches the sign, counting goes on: high 0x0000 and low
		// 0x0001 give -30. The high word must therefore be measured first.
		if (m_core.se.s != -15)
			break;
		bool const ss = m_astat & SSFLAG;
		if (ss != negative)
			break;
		int count = 0;
		for (int bit = 14; bit >= 0 && bool(x & (1U << bit)) == ss; --bit)
			++count;
		m_core.se.s = s16(-(16 + count));
		break;
	}
	default:
		// Keeps the smallest number of redundant bits over a block, the most by which all its
		// values can be shifted. With SB at -16, inputs with 5, 3 and 7 redundant bits leave -5,
		// then -3, then still -3.
		if (u32(n) < u32(-s32(m_core.sb.s)))
			m_core.sb.s = s16(-n);
		break;
	}
}


//**************************************************************************
//  INTERRUPTS
//**************************************************************************

void adsp21xx_device::execute_set_input(int line, int state)
{
	if (line < 0 || line >= IRQ_LINES)
		return;
	// Only a change from inactive to active sets the latch, so holding a line does not request
	// again. The level is stored apart for level-triggered sources.
	if (state && !m_irq_state[line])
		m_irq_latch[line] = 1;
	m_irq_state[line] = u8(state);
}

// pushes the return address and status, jumps and masks this source (and,
// when nesting is on, only those of lower priority; otherwise every source)
bool adsp21xx_device::take_irq(int which, u32 bit, u32 vector, u32 nested_mask, u32 all_mask)
{
	// Refusing a masked source lets check_sources go on to the next one, and its latch stays set
	// until the mask allows it.
	if (!(m_imask & bit))
		return false;
	m_irq_latch[which] = 0;
	pc_stack_push_val(m_pc);
	// Has to precede the change of m_imask, or the return from the handler would restore the
	// narrowed mask.
	stat_stack_push();
	m_pc = vector;
	m_idle = 0;
	m_imask &= ~((m_icntl & 0x10) ? nested_mask : all_mask);
	return true;
}

void adsp21xx_device::check_sources(const irq_source *sources, int count)
{
	for (int indx = 0; indx < count; ++indx)
	{
		int const line = sources[indx].line;
		int const trigger = sources[indx].trigger;
		// A trigger of 0 or more names the ICNTL bit that selects edge or level for that line;
		// IRQ_LATCH sources use the latch whatever ICNTL says. The first source accepted ends the
		// search, so table order is priority and one call takes at most one interrupt.
		bool const latched = trigger == IRQ_LATCH || (trigger >= 0 && (m_icntl & (1 << trigger)));
		u8 const pending = latched ? m_irq_latch[line] : m_irq_state[line];
		if (pending && generate_irq(line, indx))
			return;
	}
}

bool adsp2100_device::generate_irq(int which, int indx)
{
	(void)indx;
	return take_irq(which, 1U << which, u32(which), (2U << which) - 1, 0x0f);
}

void adsp2100_device::check_irqs()
{
	static constexpr irq_source sources[4] = { { 3, 3 }, { 2, 2 }, { 1, 1 }, { 0, 0 } };
	check_sources(sources, 4);
}

bool adsp2101_device::generate_irq(int which, int indx)
{
	return take_irq(which, 0x20U >> indx, u32(4 + 4 * indx), 0x3fU >> indx, 0x3f);
}

void adsp2101_device::check_irqs()
{
	static constexpr irq_source sources[6] = { { 2, 2 }, { 4, IRQ_LATCH }, { 3, IRQ_LATCH }, { 1, 1 }, { 0, 0 }, { 5, IRQ_LATCH } };
	check_sources(sources, 6);
}

bool adsp2181_device::generate_irq(int which, int indx)
{
	return take_irq(which, 0x200U >> indx, u32(4 + 4 * indx), 0x3ffU >> indx, 0x3ff);
}

void adsp2181_device::check_irqs()
{
	static constexpr irq_source sources[10] = {
		{ 2, 2 }, { 8, IRQ_STATE }, { 9, IRQ_STATE }, { 4, IRQ_LATCH }, { 3, IRQ_LATCH },
		{ 6, IRQ_LATCH }, { 7, IRQ_LATCH }, { 1, 1 }, { 0, 0 }, { 5, IRQ_LATCH } };
	check_sources(sources, 10);
}


//**************************************************************************
//  IDMA AND BOOT PAGES
//**************************************************************************

void adsp2181_device::idma_addr_w(u16 data)
{
	m_idma_addr = data;
	// A new address also drops a half-finished program word, so the next access starts with its
	// upper 16 bits.
	m_idma_offs = 0;
}

u16 adsp2181_device::idma_addr_r()
{
	return m_idma_addr;
}

void adsp2181_device::idma_data_w(u16 data)
{
	// Bit 14 selects data memory, where each access moves one whole word. Program words take two,
	// the upper 16 bits and then the low byte: 0x1234 followed by 0x0056 stores 0x123456. Nothing
	// reaches program memory until the second write.
	if (m_idma_addr & 0x4000)
	{
		m_data->write_word(m_idma_addr & 0x3fff, data);
		++m_idma_addr;
		return;
	}
	if (!m_idma_offs)
	{
		m_idma_cache = data;
		m_idma_offs = 1;
		return;
	}
	m_program->write_dword(m_idma_addr & 0x3fff, (u32(m_idma_cache) << 8) | (data & 0xff));
	++m_idma_addr;
	m_idma_offs = 0;
}

u16 adsp2181_device::idma_data_r()
{
	if (m_idma_addr & 0x4000)
		return m_data->read_word(m_idma_addr++ & 0x3fff);
	u32 const word = m_program->read_dword(m_idma_addr & 0x3fff);
	// The word is fetched again for its second half, and the address advances only then. Reads and
	// writes share m_idma_offs, so a host should finish a word or set the address again before it
	// changes direction.
	if (!m_idma_offs)
	{
		m_idma_offs = 1;
		return u16(word >> 8);
	}
	++m_idma_addr;
	m_idma_offs = 0;
	return u16(word & 0xff);
}

std::size_t adsp21xx_device::load_boot_data(std::span<const u8> src, std::span<u32> dst) const
{
	if (src.size() < 4)
		return 0;
	// The fourth byte gives the page length in units of eight words, less one: 0 means 8 words
	// from 32 bytes, 255 means 2048 words. If the source or the destination is too short, the
	// result is 0 and nothing is written.
	std::size_t const words = 8 * (std::size_t(src[3]) + 1);
	if (src.size() < 4 * words || dst.size() < words)
		return 0;
	// Each word is three bytes with the highest first. The fourth byte of every group is skipped,
	// and only the first group's carries the length.
	for (std::size_t i = 0; i < words; ++i)
		dst[i] = (u32(src[4 * i]) << 16) | (u32(src[4 * i + 1]) << 8) | src[4 * i + 2];
	return words;
}
