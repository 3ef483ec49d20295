// The MN10200 core: execution loop, instruction pages, interrupt controller,
// timers and the on-chip register window.
#include "cpu/mn10200/mn10200.h"
#include "cpu/mn10200/mn10200dasm.h"

#include "debug/debugcpu.h"
#include "machine/machine.h"
#include "machine/schedule.h"

#include <algorithm>

// Interprets instructions until the cycle budget runs out, while scheduler timers, input pins and
// register writes raise interrupt requests on the side. The main loop decodes the first opcode
// byte and hands the prefixed pages to the execute_f methods, which share the registers, the PSW
// and the budget. Whatever may make an interrupt acceptable sets m_possible_irq, and the loop then
// runs check_irq before the next instruction; without that flag a pending request goes unnoticed.
// Program writes to the on-chip window arrive at io_control_w, which updates the request bits,
// rearms the timers and drives the ports. Start must come before reset, because reset works by
// writing through the program space.
DEFINE_DEVICE_TYPE(MN1020012A, mn1020012a_device, "mn1020012a", "Panasonic MN1020012A")

namespace {

// PSW bits
constexpr u16 FLAG_Z = 0x0001;
constexpr u16 FLAG_N = 0x0002;
constexpr u16 FLAG_C = 0x0004;
constexpr u16 FLAG_V = 0x0008;
constexpr u16 FLAG_ZX = 0x0010;
constexpr u16 FLAG_NX = 0x0020;
constexpr u16 FLAG_CX = 0x0040;
constexpr u16 FLAG_VX = 0x0080;
constexpr u16 FLAG_IE = 0x0800;

constexpr u32 RESET_PC = 0x080000;
constexpr u32 IRQ_ENTRY_PC = 0x080008;

constexpr u32 sext8(u8 v) { return u32(s32(s8(v))); }
constexpr u32 sext16(u16 v) { return u32(s32(s16(v))); }

// The low byte of the PSW from a 24-bit result r (its bit 24 the carry or
// borrow), the overflow bits o and the 16-bit result r16, without branches.
inline u16 arith_flags(u32 r, u32 o, u32 r16)
{
	// Each shift drops a sign, carry or overflow bit onto its flag: bit 23 of o lands on VX, bits
	// 24 and 23 of r on CX and NX, bit 15 of o on V, bit 16 of r16 on C, bit 15 of r on N. For
	// 0x7fff + 1, r is 0x8000 and o is 0x8001, which gives V and N, 0x0a.
	return u16(((o >> 16) & FLAG_VX) | ((r >> 18) & (FLAG_CX | FLAG_NX)) | (((r & 0xffffff) == 0) ? FLAG_ZX : 0)
			| ((o >> 12) & FLAG_V) | ((r16 >> 14) & FLAG_C) | ((r >> 14) & FLAG_N) | (((r & 0xffff) == 0) ? FLAG_Z : 0));
}

// For each branch condition, the bit set of the flag nibbles (Z bit 0, N bit
// 1, C bit 2, V bit 3, of either the 16-bit or the 24-bit flags) that take it.
constexpr u16 condition_mask(int code)
{
	// Bit number flags of the mask answers for that flag combination. Code 0x8 needs Z, bit 0, so
	// every odd position is set and the mask is 0xaaaa; code 0x0 gives 0x33cc.
	u16 mask = 0;
	for (int flags = 0; flags < 16; flags++)
	{
		const bool z = flags & 1, n = flags & 2, c = flags & 4, v = flags & 8;
		// Codes without a case, 0xa and 0xb, keep this value and yield 0xffff. Opcode 0xea relies
		// on it to branch unconditionally.
		bool taken = true;
		switch (code)
		{
		// After a subtraction a - b, codes 0x0 to 0x3 compare the operands as signed numbers,
		// through N and V, and codes 0x4 to 0x7 as unsigned ones, through the borrow in C.
		case 0x0: taken = n != v; break;
		case 0x1: taken = !z && n == v; break;
		case 0x2: taken = n == v; break;
		case 0x3: taken = z || n != v; break;
		case 0x4: taken = c; break;
		case 0x5: taken = !c && !z; break;
		case 0x6: taken = !c; break;
		case 0x7: taken = c || z; break;
		case 0x8: taken = z; break;
		case 0x9: taken = !z; break;
		case 0xc: taken = !v; break;
		case 0xd: taken = v; break;
		case 0xe: taken = !n; break;
		case 0xf: taken = n; break;
		default: break;
		}
		if (taken)
			mask |= 1 << flags;
	}
	return mask;
}

// Indexed by the low nibble of a branch opcode. The masks are built at compile time, so a branch
// costs one lookup and one shift.
constexpr u16 s_conditions[16] = {
	condition_mask(0x0), condition_mask(0x1), condition_mask(0x2), condition_mask(0x3),
	condition_mask(0x4), condition_mask(0x5), condition_mask(0x6), condition_mask(0x7),
	condition_mask(0x8), condition_mask(0x9), condition_mask(0xa), condition_mask(0xb),
	condition_mask(0xc), condition_mask(0xd), condition_mask(0xe), condition_mask(0xf) };

} // anonymous namespace

mn10200_device::mn10200_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock, address_map_constructor internal_map)
	: cpu_device(mconfig, type, tag, owner, clock)
	, m_program_config("program", ENDIANNESS_LITTLE, 16, 24, 0, internal_map)
	, m_program(nullptr)
	, m_port_read_cb{ devcb_read8(*this), devcb_read8(*this), devcb_read8(*this), devcb_read8(*this), devcb_read8(*this) }
	, m_port_write_cb{ devcb_write8(*this), devcb_write8(*this), devcb_write8(*this), devcb_write8(*this), devcb_write8(*this) }
	, m_icount(0)
	, m_pc(0)
	, m_psw(0)
	, m_mdr(0)
	, m_nmicr(0)
	, m_iagr(0)
	, m_extmdl(0)
	, m_extmdh(0)
	, m_possible_irq(false)
	, m_sysclock_period(attotime::zero)
	, m_pplul(0)
	, m_ppluh(0)
	, m_p3md(0)
	, m_p4(0)
{
}

mn10200_device::~mn10200_device()
{
	// A device destroyed before device_start has no program space and nothing to remove. Otherwise
	// the notifier must go, since its lambda holds a pointer to this device.
	if (m_program && (m_map_notifier >= 0))
		m_program->remove_change_notifier(m_map_notifier);
}

mn1020012a_device::mn1020012a_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: mn10200_device(mconfig, MN1020012A, tag, owner, clock,
			address_map_constructor(&mn1020012a_device::mn1020012a_internal_map, "mn1020012a_device::mn1020012a_internal_map", this))
{
}

void mn10200_device::mn1020012a_internal_map(address_map &map)
{
	// The handlers work in bytes, so they receive the byte distance from 0xfc00, 0 to 0x3ff.
	map(0x00fc00, 0x00ffff).r(FUNC(mn10200_device::io_control_r)).w(FUNC(mn10200_device::io_control_w));
}

device_memory_interface::space_config_vector mn10200_device::memory_space_config() const
{
	return space_config_vector{ std::make_pair(AS_PROGRAM, &m_program_config) };
}

std::unique_ptr<util::disasm_interface> mn10200_device::create_disassembler()
{
	return std::make_unique<mn10200_disassembler>();
}


//**************************************************************************
//  LIFECYCLE
//**************************************************************************

void mn10200_device::device_start()
{
	m_program = &space(AS_PROGRAM);
	m_fetch_cache.reset(m_program->cache<1, 0, ENDIANNESS_LITTLE>());
	m_data_cache.reset(m_program->cache<1, 0, ENDIANNESS_LITTLE>());
	// A map change can leave the current window pointing at memory that is no longer mapped there.
	// Dropping the window and marking the list stale makes fetch_miss collect the windows again
	// before it uses one.
	m_map_notifier = m_program->add_change_notifier([this] (read_or_write)
	{
		m_fetch = fetch_window();
		m_fetch_windows_stale = true;
	});
	// Keeping the address rather than the value lets the loop see flag changes at the next
	// instruction.
	m_debug_flags = &machine().debug_flags;

	// An input port with nothing bound to it reads as all ones.
	for (auto &cb : m_port_read_cb)
		cb.resolve_safe(0xff);
	for (auto &cb : m_port_write_cb)
		cb.resolve_safe();

	save_item(m_pc, "m_pc");
	save_item(m_d, "m_d");
	save_item(m_a, "m_a");
	save_item(m_psw, "m_psw");
	save_item(m_mdr, "m_mdr");
	std::fill(std::begin(m_icrl), std::end(m_icrl), 0);
	std::fill(std::begin(m_icrh), std::end(m_icrh), 0);
	save_item(m_nmicr, "m_nmicr");
	save_item(m_iagr, "m_iagr");
	save_item(m_extmdl, "m_extmdl");
	save_item(m_extmdh, "m_extmdh");
	save_item(m_icrl, "m_icrl");
	save_item(m_icrh, "m_icrh");
	save_item(m_possible_irq, "m_possible_irq");

	// one timer tick before prescaling lasts a period of half the clock
	const u32 half = clock() / 2;
	// The attosecond part of a time must stay below one second, so a half clock of 1 needs the
	// whole-second form, and a half clock of 0 must not reach the division. A 24 MHz clock gives
	// 12,000,000 ticks per second, about 83.3 ns each.
	if (half >= 2)
		m_sysclock_period = attotime(0, ATTOSECONDS_PER_SECOND / half);
	else if (half == 1)
		m_sysclock_period = attotime(1, 0);
	else
		m_sysclock_period = attotime::never;

	// The timer number travels as the callback parameter, so one callback serves all ten. The
	// handles must exist before reset, whose register writes reach refresh_timer.
	for (int tmr = 0; tmr < 10; tmr++)
	{
		m_timer_handles[tmr] = machine().scheduler().timer_alloc(timer_expired_delegate(FUNC(mn10200_device::simple_timer_cb), this));
		m_timer_handles[tmr]->adjust(attotime::never, tmr);
	}

	for (int i = 0; i < 10; i++)
	{
		m_simple_timer[i] = simple_timer{ };
		save_item(m_simple_timer[i].mode, "m_simple_timer[i].mode", i);
		save_item(m_simple_timer[i].base, "m_simple_timer[i].base", i);
		save_item(m_simple_timer[i].cur, "m_simple_timer[i].cur", i);
	}
	for (int i = 0; i < 2; i++)
	{
		m_prescaler[i] = simple_timer{ };
		save_item(m_prescaler[i].mode, "m_prescaler[i].mode", i);
		save_item(m_prescaler[i].base, "m_prescaler[i].base", i);
		save_item(m_prescaler[i].cur, "m_prescaler[i].cur", i);
	}
	for (int i = 0; i < 8; i++)
	{
		m_dma[i] = dma_channel{ };
		save_item(m_dma[i].adr, "m_dma[i].adr", i);
		save_item(m_dma[i].count, "m_dma[i].count", i);
		save_item(m_dma[i].iadr, "m_dma[i].iadr", i);
		save_item(m_dma[i].ctrll, "m_dma[i].ctrll", i);
		save_item(m_dma[i].ctrlh, "m_dma[i].ctrlh", i);
		save_item(m_dma[i].irq, "m_dma[i].irq", i);
	}
	for (int i = 0; i < 2; i++)
	{
		m_serial[i] = serial_channel{ };
		save_item(m_serial[i].ctrll, "m_serial[i].ctrll", i);
		save_item(m_serial[i].ctrlh, "m_serial[i].ctrlh", i);
		save_item(m_serial[i].buf, "m_serial[i].buf", i);
		save_item(m_serial[i].recv, "m_serial[i].recv", i);
	}

	// all four external interrupt pins released
	m_p4 = 0x0f;
	save_item(m_pplul, "m_pplul");
	save_item(m_ppluh, "m_ppluh");
	save_item(m_p3md, "m_p3md");
	save_item(m_p4, "m_p4");

	for (int i = 0; i < 4; i++)
	{
		m_port[i] = io_port{ };
		save_item(m_port[i].out, "m_port[i].out", i);
		save_item(m_port[i].dir, "m_port[i].dir", i);
	}

	state_add(MN10200_PC, "PC", m_pc).set_mask(0xffffff).formatstr("%06X");
	state_add(MN10200_MDR, "MDR", m_mdr).set_mask(0xffff).formatstr("%04X");
	for (int i = 0; i < 4; i++)
		state_add(MN10200_D0 + i, util::string_format("D%d", i).c_str(), m_d[i]).set_mask(0xffffff).formatstr("%06X");
	for (int i = 0; i < 4; i++)
		state_add(MN10200_A0 + i, util::string_format("A%d", i).c_str(), m_a[i]).set_mask(0xffffff).formatstr("%06X");
	state_add(MN10200_NMICR, "MNICR", m_nmicr).set_mask(0xff).formatstr("%02X");
	state_add(MN10200_IAGR, "IAGR", m_iagr).set_mask(0xff).formatstr("%02X");
	state_add(STATE_GENERIC_PC, "GENPC", m_pc).set_hidden();
	state_add(STATE_GENERIC_PCBASE, "CURPC", m_pc).set_hidden();
	state_add(STATE_GENERIC_FLAGS, "GENFLAGS", m_psw).set_mask(0xffff).formatstr("%26s").set_hidden();

	set_cycle_counter(m_icount);
}

// The levels of the external pins in m_p4 are left alone, since they belong to the outside world
// and not to the core.
void mn10200_device::device_reset()
{
	m_nmicr = 0;
	m_iagr = 0;
	std::fill(std::begin(m_d), std::end(m_d), 0);
	std::fill(std::begin(m_a), std::end(m_a), 0);
	m_psw = 0;
	m_mdr = 0;
	m_pc = RESET_PC;

	// the window ignores both of these
	m_program->write_word(0xfc00, 0x8000);
	m_program->write_word(0xfc02, 0x0737);

	// every on-chip register back to zero, each byte four times over
	for (int pass = 0; pass < 2; pass++)
		for (u32 address = 0xfc04; address < 0x10000; address++)
			m_program->write_word(address & ~1, 0);

	// Must follow the register writes, because writes to the interrupt registers set the flag. The
	// second pass over the window matters too: in the first, group 8 is cleared while the old pin
	// modes still apply and may latch again, and the ports are driven with their old directions.
	m_possible_irq = false;
}

void mn10200_device::state_string_export(const device_state_entry &entry, std::string &str) const
{
	// Entries other than the flags are formatted by their own format strings.
	if (entry.index() != STATE_GENERIC_FLAGS)
		return;
	// Capitals show the 24-bit flags and small letters the 16-bit ones. A PSW of 0x080a prints
	// S=0, interrupts on, im=0, then ---- and v-n-. The padding in "on " keeps the text at the 26
	// characters that the state entry asks for.
	str = util::string_format("S=%d irq=%s im=%d %c%c%c%c %c%c%c%c",
			(m_psw >> 12) & 3,
			(m_psw & FLAG_IE) ? "on " : "off",
			(m_psw >> 8) & 7,
			(m_psw & FLAG_VX) ? 'V' : '-',
			(m_psw & FLAG_CX) ? 'C' : '-',
			(m_psw & FLAG_NX) ? 'N' : '-',
			(m_psw & FLAG_ZX) ? 'Z' : '-',
			(m_psw & FLAG_V) ? 'v' : '-',
			(m_psw & FLAG_C) ? 'c' : '-',
			(m_psw & FLAG_N) ? 'n' : '-',
			(m_psw & FLAG_Z) ? 'z' : '-');
}

void mn10200_device::debugger_instruction_hook()
{
	if (device_debug *const debugger = debug())
		debugger->instruction_hook(m_pc);
}


//**************************************************************************
//  MEMORY AND FLAGS
//**************************************************************************

// Every plain-memory leaf of the program space, whole words only; taps,
// banks and devices stay with the access cache.
void mn10200_device::rebuild_fetch_windows()
{
	using read_leaf = handler_entry_read<1, 0, ENDIANNESS_LITTLE>;

	std::vector<memory_entry> read_map, write_map;
	m_program->dump_maps(read_map, write_map);
	m_fetch_windows.clear();
	for (const memory_entry &entry : read_map)
	{
		// Windows are read as 16-bit words, so a range must start on an even address and end on an
		// odd one. Reversed ranges are dropped here as well.
		if ((entry.end < entry.start) || (entry.start & 1) || !(entry.end & 1))
			continue;
		const u16 *const words = emu::detail::memory_window_words(static_cast<const read_leaf *>(entry.entry), entry.start, entry.end);
		// The length counts both ends: 0x080000 to 0x0fffff gives 0x80000 bytes.
		if (words)
			m_fetch_windows.push_back(fetch_window{ entry.start, entry.end - entry.start + 1, words });
	}
	m_fetch_windows_stale = false;
}

// Code leaving its window: the window holding the byte, or the access cache
// for a byte outside plain memory.
u8 mn10200_device::fetch_miss(u32 address)
{
	// Must come before the search, or the loop could match a window of the previous map.
	if (m_fetch_windows_stale)
		rebuild_fetch_windows();
	for (const fetch_window &window : m_fetch_windows)
	{
		if (window.holds(address))
		{
			// Making the hit the current window lets the bytes that follow be fetched without
			// another search.
			m_fetch = window;
			return m_fetch.byte(address);
		}
	}
	// The current window is left as it was, so code that returns to it from here needs no new
	// search.
	return m_fetch_cache->read_byte(address);
}

inline u32 mn10200_device::read_mem24(u32 address)
{
	// Bit 0 of the address is ignored. Address 0x1003 reads the word at 0x1002 and the byte at
	// 0x1004, and the result fits in 24 bits.
	const u32 even = address & ~1;
	const u32 low = m_data_cache->read_word(even);
	return low | (u32(m_data_cache->read_byte(even + 2)) << 16);
}

inline void mn10200_device::write_mem24(u32 address, u32 data)
{
	// Aligns as read_mem24 does, so a value written through an odd address reads back through the
	// same one. Bits 24 to 31 of the data are dropped.
	const u32 even = address & ~1;
	m_data_cache->write_word(even, u16(data));
	m_data_cache->write_byte(even + 2, u8(data >> 16));
}

inline u32 mn10200_device::do_add(u32 a, u32 b, u32 c)
{
	// Registers may carry sign extension above bit 23; loading the word 0x8000, for example,
	// leaves 0xffff8000. Cutting both operands to 24 bits leaves bit 24 of the sum free to show
	// the carry. The result is returned uncut, so callers may store that extra bit.
	const u32 r = (a & 0xffffff) + (b & 0xffffff) + c;
	// A bit is set where both operands differ from the result, which at a sign bit means signed
	// overflow. The low 16 bits do not depend on the upper ones, so one value serves both widths.
	const u32 o = (a ^ r) & (b ^ r);
	const u32 r16 = (a & 0xffff) + (b & 0xffff) + c;
	// The high byte, with the interrupt enable and level, survives arithmetic.
	m_psw = (m_psw & 0xff00) | arith_flags(r, o, r16);
	return r;
}

inline u32 mn10200_device::do_sub(u32 a, u32 b, u32 c)
{
	const u32 r = (a & 0xffffff) - (b & 0xffffff) - c;
	// A subtraction overflows when the operands differ in sign and the result differs from a.
	// 0x8000 - 1 gives 0x7fff with V set and N clear. 0 - 1 wraps through bit 24 and sets CX, NX,
	// C and N, 0x66, without overflow.
	const u32 o = (a ^ b) & (a ^ r);
	const u32 r16 = (a & 0xffff) - (b & 0xffff) - c;
	m_psw = (m_psw & 0xff00) | arith_flags(r, o, r16);
	return r;
}

void mn10200_device::test_nz16(u16 v)
{
	// The 24-bit flags in the upper nibble stay as they are. C is cleared here, so a shift must
	// set its carry after this call.
	m_psw &= ~(FLAG_Z | FLAG_N | FLAG_C | FLAG_V);
	if (v & 0x8000)
		m_psw |= FLAG_N;
	else if (!v)
		m_psw |= FLAG_Z;
}

void mn10200_device::do_jsr(u32 to, u32 ret)
{
	// A return address takes a four-byte slot although three bytes are written; opcode 0xfe gives
	// the same four back.
	m_a[3] -= 4;
	write_mem24(m_a[3], ret);
	m_pc = to & 0xffffff;
}

void mn10200_device::do_branch(bool state)
{
	if (!state)
		return;
	m_icount--;
	// m_pc stands on the displacement byte and the caller steps over it afterwards, so the target
	// is relative to the next instruction. A two-byte branch at 0x080100 with displacement 0xfe
	// goes to 0x0800ff here, and the caller's increment brings it back to 0x080100.
	m_pc = (m_pc + sext8(read_arg8(m_pc))) & 0xffffff;
}

// a branch condition over one nibble of flags, the 16-bit or the 24-bit ones
inline bool mn10200_device::condition(int code, int flags) const
{
	// Both arguments must be within 0 to 15.
	return (s_conditions[code] >> flags) & 1;
}

void mn10200_device::illegal(u8 prefix, u8 op)
{
	logerror("MN10200: illegal opcode %x %x @ PC=%x\n", prefix, op, m_pc);
	// Records a request that check_irq takes regardless of the interrupt enable bit. The caller
	// must also set m_possible_irq for the loop to look.
	m_nmicr |= 2;
}


//**************************************************************************
//  EXECUTION
//**************************************************************************

void mn10200_device::execute_run()
{
	// Instructions are not split, so a long one can take the budget below zero before the loop
	// ends.
	while (m_icount > 0)
	{
		// Checking between instructions means the address saved by take_irq is that of an
		// instruction not yet begun.
		if (m_possible_irq)
			check_irq();

		if (*m_debug_flags & DEBUG_FLAG_CALL_HOOK)
			debugger_instruction_hook();

		// Charges the first cycle of any opcode; longer instructions subtract the rest in their
		// own case.
		m_icount--;
		// Relative jumps and calls count from the opcode, while m_pc moves on.
		const u32 start = m_pc;
		const u8 op = read_arg8(m_pc);
		m_pc++;
		// The low two bits and the next two pick registers. Opcode 0x1b has n = 3 and m = 2, so it
		// stores the low byte of m_d[3] at the address in m_a[2].
		const int n = op & 3;
		const int m = (op >> 2) & 3;

		switch (op)
		{
		case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07:
		case 0x08: case 0x09: case 0x0a: case 0x0b: case 0x0c: case 0x0d: case 0x0e: case 0x0f:
			write_mem16(m_a[m], u16(m_d[n]));
			break;
		case 0x10: case 0x11: case 0x12: case 0x13: case 0x14: case 0x15: case 0x16: case 0x17:
		case 0x18: case 0x19: case 0x1a: case 0x1b: case 0x1c: case 0x1d: case 0x1e: case 0x1f:
			write_mem8(m_a[m], u8(m_d[n]));
			break;
		case 0x20: case 0x21: case 0x22: case 0x23: case 0x24: case 0x25: case 0x26: case 0x27:
		case 0x28: case 0x29: case 0x2a: case 0x2b: case 0x2c: case 0x2d: case 0x2e: case 0x2f:
			// Word loads extend the sign. The byte loads of this page fill with zeros instead, and
			// the sign-extending byte loads sit on the prefixed pages.
			m_d[n] = sext16(read_mem16(m_a[m]));
			break;
		case 0x30: case 0x31: case 0x32: case 0x33: case 0x34: case 0x35: case 0x36: case 0x37:
		case 0x38: case 0x39: case 0x3a: case 0x3b: case 0x3c: case 0x3d: case 0x3e: case 0x3f:
			m_d[n] = read_mem8(m_a[m]);
			break;
		case 0x40: case 0x41: case 0x42: case 0x43: case 0x44: case 0x45: case 0x46: case 0x47:
		case 0x48: case 0x49: case 0x4a: case 0x4b: case 0x4c: case 0x4d: case 0x4e: case 0x4f:
			// The displacement is signed: 0xfe becomes 0xfffffffe, and the unsigned addition wraps
			// to two bytes below the base.
			write_mem16(m_a[m] + sext8(read_arg8(m_pc)), u16(m_d[n]));
			m_pc++;
			break;
		case 0x50: case 0x51: case 0x52: case 0x53: case 0x54: case 0x55: case 0x56: case 0x57:
		case 0x58: case 0x59: case 0x5a: case 0x5b: case 0x5c: case 0x5d: case 0x5e: case 0x5f:
			m_icount--;
			write_mem24(m_a[m] + sext8(read_arg8(m_pc)), m_a[n]);
			m_pc++;
			break;
		case 0x60: case 0x61: case 0x62: case 0x63: case 0x64: case 0x65: case 0x66: case 0x67:
		case 0x68: case 0x69: case 0x6a: case 0x6b: case 0x6c: case 0x6d: case 0x6e: case 0x6f:
			m_d[n] = sext16(read_mem16(m_a[m] + sext8(read_arg8(m_pc))));
			m_pc++;
			break;
		case 0x70: case 0x71: case 0x72: case 0x73: case 0x74: case 0x75: case 0x76: case 0x77:
		case 0x78: case 0x79: case 0x7a: case 0x7b: case 0x7c: case 0x7d: case 0x7e: case 0x7f:
			m_icount--;
			m_a[n] = read_mem24(m_a[m] + sext8(read_arg8(m_pc)));
			m_pc++;
			break;
		case 0x80: case 0x85: case 0x8a: case 0x8f:
			// In these four encodings n equals m, which would copy a register to itself, so they
			// load a signed immediate byte instead.
			m_d[n] = sext8(read_arg8(m_pc));
			m_pc++;
			break;
		case 0x81: case 0x82: case 0x83: case 0x84: case 0x86: case 0x87:
		case 0x88: case 0x89: case 0x8b: case 0x8c: case 0x8d: case 0x8e:
			m_d[n] = m_d[m];
			break;
		case 0x90: case 0x91: case 0x92: case 0x93: case 0x94: case 0x95: case 0x96: case 0x97:
		case 0x98: case 0x99: case 0x9a: case 0x9b: case 0x9c: case 0x9d: case 0x9e: case 0x9f:
			m_d[n] = do_add(m_d[n], m_d[m]);
			break;
		case 0xa0: case 0xa1: case 0xa2: case 0xa3: case 0xa4: case 0xa5: case 0xa6: case 0xa7:
		case 0xa8: case 0xa9: case 0xaa: case 0xab: case 0xac: case 0xad: case 0xae: case 0xaf:
			m_d[n] = do_sub(m_d[n], m_d[m]);
			break;
		case 0xb0: case 0xb1: case 0xb2: case 0xb3:
			m_d[n] = sext16(u16(m_d[n]));
			break;
		case 0xb4: case 0xb5: case 0xb6: case 0xb7:
			m_d[n] &= 0xffff;
			break;
		case 0xb8: case 0xb9: case 0xba: case 0xbb:
			m_d[n] = sext8(u8(m_d[n]));
			break;
		case 0xbc: case 0xbd: case 0xbe: case 0xbf:
			m_d[n] &= 0xff;
			break;
		case 0xc0: case 0xc1: case 0xc2: case 0xc3:
			// The 16-bit absolute address is not sign extended. It reaches 0x000000 to 0x00ffff,
			// which takes in the register window.
			write_mem16(read_arg16(m_pc), u16(m_d[n]));
			m_pc += 2;
			break;
		case 0xc4: case 0xc5: case 0xc6: case 0xc7:
			write_mem8(read_arg16(m_pc), u8(m_d[n]));
			m_pc += 2;
			break;
		case 0xc8: case 0xc9: case 0xca: case 0xcb:
			m_d[n] = sext16(read_mem16(read_arg16(m_pc)));
			m_pc += 2;
			break;
		case 0xcc: case 0xcd: case 0xce: case 0xcf:
			m_d[n] = read_mem8(read_arg16(m_pc));
			m_pc += 2;
			break;
		case 0xd0: case 0xd1: case 0xd2: case 0xd3:
			m_a[n] = do_add(m_a[n], sext8(read_arg8(m_pc)));
			m_pc++;
			break;
		case 0xd4: case 0xd5: case 0xd6: case 0xd7:
			m_d[n] = do_add(m_d[n], sext8(read_arg8(m_pc)));
			m_pc++;
			break;
		case 0xd8: case 0xd9: case 0xda: case 0xdb:
			// The result is dropped; a compare is a subtraction kept for its flags.
			do_sub(m_d[n], sext8(read_arg8(m_pc)));
			m_pc++;
			break;
		case 0xdc: case 0xdd: case 0xde: case 0xdf:
			m_a[n] = read_arg16(m_pc);
			m_pc += 2;
			break;
		case 0xe0: case 0xe1: case 0xe2: case 0xe3: case 0xe4: case 0xe5: case 0xe6: case 0xe7:
		case 0xe8: case 0xe9: case 0xea:
			// The displacement is stepped over whether or not the branch is taken, which is what
			// do_branch counts on.
			do_branch(condition(op & 0xf, m_psw & 0xf));
			m_pc++;
			break;
		case 0xeb:
		{
			m_icount -= 5;
			// Unwinds the six-byte frame of take_irq, PSW at the bottom and return address two
			// bytes above. The restored PSW may enable interrupts or raise the level, hence the
			// new check.
			m_psw = read_mem16(m_a[3]);
			m_pc = read_mem24(m_a[3] + 2);
			m_a[3] += 6;
			m_possible_irq = true;
			break;
		}
		case 0xec: case 0xed: case 0xee: case 0xef:
			do_sub(m_a[n], read_arg16(m_pc));
			m_pc += 2;
			break;
		case 0xf0:
			execute_f0(read_arg8(m_pc));
			break;
		case 0xf1:
			execute_f1(read_arg8(m_pc));
			break;
		case 0xf2:
			execute_f2(read_arg8(m_pc));
			break;
		case 0xf3:
			execute_f3(read_arg8(m_pc));
			break;
		case 0xf4:
			execute_f4(read_arg8(m_pc));
			break;
		case 0xf5:
			execute_f5(read_arg8(m_pc));
			break;
		case 0xf6:
			// Does nothing beyond the cycle already charged.
			break;
		case 0xf7:
			execute_f7(read_arg8(m_pc));
			break;
		case 0xf8: case 0xf9: case 0xfa: case 0xfb:
			m_d[n] = sext16(read_arg16(m_pc));
			m_pc += 2;
			break;
		case 0xfc:
			m_icount--;
			// The instruction is three bytes long, so a displacement of 0 goes to the next one and
			// 0xfffd jumps back to the opcode itself.
			m_pc = (start + 3 + sext16(read_arg16(m_pc))) & 0xffffff;
			break;
		case 0xfd:
			m_icount -= 3;
			do_jsr(start + 3 + sext16(read_arg16(m_pc)), start + 3);
			break;
		case 0xfe:
			m_icount -= 4;
			m_pc = read_mem24(m_a[3]);
			m_a[3] += 4;
			break;
		case 0xff:
			illegal(0x00, 0xff);
			// Lets the loop notice the request that illegal has just recorded.
			m_possible_irq = true;
			break;
		}
	}
}

// Each page handler is entered with m_pc on the sub-opcode and the opcode
// cycle already taken.
void mn10200_device::execute_f0(u8 op)
{
	m_pc++;
	m_icount--;
	const int n = op & 3, m = (op >> 2) & 3, i = (op >> 4) & 3;
	// The tests run from the top down, so each range is bounded by the one before it. From 0x40
	// up, bits 4 and 5 choose the index register; below that they belong to the operation.
	if (op >= 0xc0)
		write_mem8(m_d[i] + m_a[m], u8(m_d[n]));
	else if (op >= 0x80)
		m_d[n] = read_mem8(m_d[i] + m_a[m]);
	else if (op >= 0x40)
		m_d[n] = sext8(read_mem8(m_d[i] + m_a[m]));
	else if (op >= 0x20)
	{
		m_icount -= 3;
		const u8 v = read_mem8(m_a[m]);
		// The flags describe the selected bits as they were before the write. With 0x0f in memory
		// and 0x18 in the register the test sees 0x08, so Z is clear; setting then stores 0x1f and
		// clearing stores 0x07.
		test_nz16(v & m_d[n] & 0xff);
		write_mem8(m_a[m], (op & 0x10) ? u8(v & ~m_d[n]) : u8(v | m_d[n]));
	}
	else if ((op & 0xf3) == 0x00)
	{
		m_icount--;
		m_pc = m_a[m] & 0xffffff;
	}
	else if ((op & 0xf3) == 0x01)
	{
		m_icount -= 3;
		// m_pc has already passed both bytes, so it is the return address.
		do_jsr(m_a[m], m_pc);
	}
	else
	{
		illegal(0xf0, op);
		m_possible_irq = true;
	}
}

void mn10200_device::execute_f1(u8 op)
{
	m_pc++;
	m_icount--;
	const int n = op & 3, m = (op >> 2) & 3, i = (op >> 4) & 3;
	const u32 address = m_d[i] + m_a[m];
	// The top two bits choose the operation and leave three register fields. The 24-bit transfers
	// cost a cycle more than the 16-bit ones.
	switch (op >> 6)
	{
	case 0: m_icount--; m_a[n] = read_mem24(address); break;
	case 1: m_d[n] = sext16(read_mem16(address)); break;
	case 2: m_icount--; write_mem24(address, m_a[n]); break;
	case 3: write_mem16(address, u16(m_d[n])); break;
	}
}

void mn10200_device::execute_f2(u8 op)
{
	m_pc++;
	m_icount--;
	const int n = op & 3, m = (op >> 2) & 3;
	// The high nibble selects the operation. The register moves among these leave the flags alone.
	switch (op >> 4)
	{
	case 0x0: m_a[n] = do_add(m_a[n], m_d[m]); break;
	case 0x1: m_a[n] = do_sub(m_a[n], m_d[m]); break;
	case 0x2: do_sub(m_a[n], m_d[m]); break;
	case 0x3: m_a[n] = m_d[m]; break;
	case 0x4: m_a[n] = do_add(m_a[n], m_a[m]); break;
	case 0x5: m_a[n] = do_sub(m_a[n], m_a[m]); break;
	case 0x6: do_sub(m_a[n], m_a[m]); break;
	case 0x7: m_a[n] = m_a[m]; break;
	case 0x8:
	case 0x9:
	{
		// Both flags must be read before the arithmetic replaces them.
		const u16 oldz = m_psw & FLAG_Z;
		const u32 carry = (m_psw & FLAG_C) ? 1 : 0;
		m_d[n] = (op & 0x10) ? do_sub(m_d[n], m_d[m], carry) : do_add(m_d[n], m_d[m], carry);
		// Z survives only if it was set before and this result is zero too. A chain of additions
		// thus ends with Z set when every part was zero: a nonzero low part keeps it clear even if
		// the high part comes out as 0.
		m_psw &= ~FLAG_Z | oldz;
		break;
	}
	case 0xc: m_d[n] = do_add(m_d[n], m_a[m]); break;
	case 0xd: m_d[n] = do_sub(m_d[n], m_a[m]); break;
	case 0xe: do_sub(m_d[n], m_a[m]); break;
	case 0xf: m_d[n] = m_a[m]; break;
	default:
		illegal(0xf2, op);
		m_possible_irq = true;
		break;
	}
}

void mn10200_device::execute_f3(u8 op)
{
	m_pc++;
	m_icount--;
	const int n = op & 3, m = (op >> 2) & 3;
	// The operand and carry from before the operation. The shifts need them after the register is
	// overwritten and test_nz16 has cleared C.
	const u32 v = m_d[n];
	const u16 carry = m_psw & FLAG_C;
	switch (op)
	{
	case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07:
	case 0x08: case 0x09: case 0x0a: case 0x0b: case 0x0c: case 0x0d: case 0x0e: case 0x0f:
		// ORing in 0xff0000 protects bits 16 to 23: the logical operations of this page change the
		// low 16 bits and leave that byte as it was.
		m_d[n] &= m_d[m] | 0xff0000;
		test_nz16(u16(m_d[n]));
		return;
	case 0x10: case 0x11: case 0x12: case 0x13: case 0x14: case 0x15: case 0x16: case 0x17:
	case 0x18: case 0x19: case 0x1a: case 0x1b: case 0x1c: case 0x1d: case 0x1e: case 0x1f:
		m_d[n] |= m_d[m] & 0xffff;
		test_nz16(u16(m_d[n]));
		return;
	case 0x20: case 0x21: case 0x22: case 0x23: case 0x24: case 0x25: case 0x26: case 0x27:
	case 0x28: case 0x29: case 0x2a: case 0x2b: case 0x2c: case 0x2d: case 0x2e: case 0x2f:
		m_d[n] ^= m_d[m] & 0xffff;
		test_nz16(u16(m_d[n]));
		return;
	case 0x30: case 0x31: case 0x32: case 0x33:
		// Rotates the low 16 bits through the carry. 0x8001 with C set becomes 0x0003, and the old
		// bit 15 becomes the new carry.
		m_d[n] = (v & 0xff0000) | ((v << 1) & 0xffff) | (carry ? 1 : 0);
		test_nz16(u16(m_d[n]));
		if (v & 0x8000)
			m_psw |= FLAG_C;
		// Leaves early because the shared ending takes the carry from bit 0, which suits the right
		// shifts.
		return;
	case 0x34: case 0x35: case 0x36: case 0x37:
		// Rotates right through the carry: 0x0003 with C set becomes 0x8001 and C stays set from
		// the old bit 0.
		m_d[n] = (v & 0xff0000) | (carry ? 0x8000 : 0) | ((v >> 1) & 0x7fff);
		break;
	case 0x38: case 0x39: case 0x3a: case 0x3b:
		// Bit 15 is both kept and copied down, so 0x8002 becomes 0xc001. The next case fills with
		// zero and gives 0x4001.
		m_d[n] = (v & 0xff8000) | ((v >> 1) & 0x7fff);
		break;
	case 0x3c: case 0x3d: case 0x3e: case 0x3f:
		m_d[n] = (v & 0xff0000) | ((v >> 1) & 0x7fff);
		break;
	case 0x40: case 0x41: case 0x42: case 0x43: case 0x44: case 0x45: case 0x46: case 0x47:
	case 0x48: case 0x49: case 0x4a: case 0x4b: case 0x4c: case 0x4d: case 0x4e: case 0x4f:
	{
		m_icount -= 10;
		const s32 p = s32(s16(m_d[n])) * s32(s16(m_d[m]));
		// The register takes the low 24 bits and m_mdr the upper 16, so bits 16 to 23 of the
		// product appear in both. 0x4000 times 0x0100 leaves 0x400000 in the register and 0x0040
		// in m_mdr.
		m_d[n] = u32(p) & 0xffffff;
		m_mdr = u16(u32(p) >> 16);
		// Clears all eight flags, the 24-bit ones included.
		m_psw &= 0xff00;
		if (p < 0)
			m_psw |= FLAG_N;
		else if (p == 0)
			m_psw |= FLAG_Z;
		return;
	}
	case 0x50: case 0x51: case 0x52: case 0x53: case 0x54: case 0x55: case 0x56: case 0x57:
	case 0x58: case 0x59: case 0x5a: case 0x5b: case 0x5c: case 0x5d: case 0x5e: case 0x5f:
	{
		m_icount -= 10;
		// Widened to unsigned 32 bits before multiplying, since 0xffff times 0xffff, 0xfffe0001,
		// would not fit a signed int.
		const u32 p = u32(u16(m_d[n])) * u32(u16(m_d[m]));
		m_d[n] = p & 0xffffff;
		m_mdr = u16(p >> 16);
		m_psw &= 0xff00;
		if (p == 0)
			m_psw |= FLAG_Z;
		return;
	}
	case 0x60: case 0x61: case 0x62: case 0x63: case 0x64: case 0x65: case 0x66: case 0x67:
	case 0x68: case 0x69: case 0x6a: case 0x6b: case 0x6c: case 0x6d: case 0x6e: case 0x6f:
	{
		m_icount -= 11;
		m_psw &= 0xff00;
		const u32 divisor = u16(m_d[m]);
		// Division by zero sets V and leaves the register and m_mdr untouched.
		if (!divisor)
		{
			m_psw |= FLAG_V;
			return;
		}
		// m_mdr supplies the upper half of the dividend, so code must set it before dividing. With
		// m_mdr = 1, 0x0005 in the register and a divisor of 0x0010, 0x10005 gives quotient 0x1000
		// and leaves remainder 5 in m_mdr.
		const u32 dividend = (u32(m_mdr) << 16) | u16(m_d[n]);
		const u32 q = dividend / divisor;
		// A quotient beyond 16 bits is refused like a zero divisor, with both operands kept.
		// Dividing the same 0x10005 by 1 ends here.
		if (q > 0xffff)
		{
			m_psw |= FLAG_V;
			return;
		}
		m_d[n] = q;
		m_mdr = u16(dividend % divisor);
		if (!q)
			m_psw |= FLAG_Z | FLAG_ZX;
		if (q & 0x8000)
			m_psw |= FLAG_N;
		return;
	}
	case 0x90: case 0x91: case 0x92: case 0x93: case 0x94: case 0x95: case 0x96: case 0x97:
	case 0x98: case 0x99: case 0x9a: case 0x9b: case 0x9c: case 0x9d: case 0x9e: case 0x9f:
		do_sub(m_d[n], m_d[m]);
		return;
	case 0xc0: case 0xc4: case 0xc8: case 0xcc:
		m_mdr = u16(m_d[m]);
		return;
	case 0xc1: case 0xc5: case 0xc9: case 0xcd:
		m_icount--;
		// Spreads bit 15 over all of m_mdr, making it the upper half of the sign-extended 16-bit
		// value.
		m_mdr = (m_d[m] & 0x8000) ? 0xffff : 0;
		return;
	case 0xd0: case 0xd4: case 0xd8: case 0xdc:
		m_icount--;
		m_psw = u16(m_d[m]);
		// The new PSW may enable interrupts or raise the level, so requests that were held back
		// need another look.
		m_possible_irq = true;
		return;
	case 0xe0: case 0xe1: case 0xe2: case 0xe3:
		m_d[n] = m_mdr;
		return;
	case 0xe4: case 0xe5: case 0xe6: case 0xe7:
		m_d[n] ^= 0xffff;
		test_nz16(u16(m_d[n]));
		return;
	case 0xf0: case 0xf1: case 0xf2: case 0xf3:
		m_d[n] = m_psw;
		return;
	default:
		illegal(0xf3, op);
		m_possible_irq = true;
		return;
	}
	// the right shifts: the carry takes bit 0
	test_nz16(u16(m_d[n]));
	if (v & 1)
		m_psw |= FLAG_C;
}

void mn10200_device::execute_f4(u8 op)
{
	// Entered with m_pc on the second byte, so this is the address of the prefix.
	const u32 start = m_pc - 1;
	m_pc++;
	m_icount -= 2;
	const int n = op & 3, m = (op >> 2) & 3;
	// The whole page carries a 24-bit operand, so it is fetched before the operation is known and
	// every instruction here is five bytes long.
	const u32 imm = read_arg24(m_pc);
	m_pc += 3;
	switch (op)
	{
	case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07:
	case 0x08: case 0x09: case 0x0a: case 0x0b: case 0x0c: case 0x0d: case 0x0e: case 0x0f:
		write_mem16(m_a[m] + imm, u16(m_d[n]));
		break;
	case 0x10: case 0x11: case 0x12: case 0x13: case 0x14: case 0x15: case 0x16: case 0x17:
	case 0x18: case 0x19: case 0x1a: case 0x1b: case 0x1c: case 0x1d: case 0x1e: case 0x1f:
		m_icount--;
		write_mem24(m_a[m] + imm, m_a[n]);
		break;
	case 0x20: case 0x21: case 0x22: case 0x23: case 0x24: case 0x25: case 0x26: case 0x27:
	case 0x28: case 0x29: case 0x2a: case 0x2b: case 0x2c: case 0x2d: case 0x2e: case 0x2f:
		write_mem8(m_a[m] + imm, u8(m_d[n]));
		break;
	case 0x30: case 0x31: case 0x32: case 0x33: case 0x34: case 0x35: case 0x36: case 0x37:
	case 0x38: case 0x39: case 0x3a: case 0x3b: case 0x3c: case 0x3d: case 0x3e: case 0x3f:
		m_icount--;
		write_mem24(m_a[m] + imm, m_d[n]);
		break;
	case 0x40: case 0x41: case 0x42: case 0x43:
		write_mem16(imm, u16(m_d[n]));
		break;
	case 0x44: case 0x45: case 0x46: case 0x47:
		write_mem8(imm, u8(m_d[n]));
		break;
	case 0x50: case 0x51: case 0x52: case 0x53:
		m_icount--;
		write_mem24(imm, m_a[n]);
		break;
	case 0x60: case 0x61: case 0x62: case 0x63:
		m_d[n] = do_add(m_d[n], imm);
		break;
	case 0x64: case 0x65: case 0x66: case 0x67:
		m_a[n] = do_add(m_a[n], imm);
		break;
	case 0x68: case 0x69: case 0x6a: case 0x6b:
		m_d[n] = do_sub(m_d[n], imm);
		break;
	case 0x6c: case 0x6d: case 0x6e: case 0x6f:
		m_a[n] = do_sub(m_a[n], imm);
		break;
	case 0x70: case 0x71: case 0x72: case 0x73:
		m_d[n] = imm;
		break;
	case 0x74: case 0x75: case 0x76: case 0x77:
		m_a[n] = imm;
		break;
	case 0x78: case 0x79: case 0x7a: case 0x7b:
		do_sub(m_d[n], imm);
		break;
	case 0x7c: case 0x7d: case 0x7e: case 0x7f:
		do_sub(m_a[n], imm);
		break;
	case 0x80: case 0x81: case 0x82: case 0x83: case 0x84: case 0x85: case 0x86: case 0x87:
	case 0x88: case 0x89: case 0x8a: case 0x8b: case 0x8c: case 0x8d: case 0x8e: case 0x8f:
		m_d[n] = sext16(read_mem16(m_a[m] + imm));
		break;
	case 0x90: case 0x91: case 0x92: case 0x93: case 0x94: case 0x95: case 0x96: case 0x97:
	case 0x98: case 0x99: case 0x9a: case 0x9b: case 0x9c: case 0x9d: case 0x9e: case 0x9f:
		m_d[n] = read_mem8(m_a[m] + imm);
		break;
	case 0xa0: case 0xa1: case 0xa2: case 0xa3: case 0xa4: case 0xa5: case 0xa6: case 0xa7:
	case 0xa8: case 0xa9: case 0xaa: case 0xab: case 0xac: case 0xad: case 0xae: case 0xaf:
		m_d[n] = sext8(read_mem8(m_a[m] + imm));
		break;
	case 0xb0: case 0xb1: case 0xb2: case 0xb3: case 0xb4: case 0xb5: case 0xb6: case 0xb7:
	case 0xb8: case 0xb9: case 0xba: case 0xbb: case 0xbc: case 0xbd: case 0xbe: case 0xbf:
		m_icount--;
		m_d[n] = read_mem24(m_a[m] + imm);
		break;
	case 0xc0: case 0xc1: case 0xc2: case 0xc3:
		m_d[n] = sext16(read_mem16(imm));
		break;
	case 0xc4: case 0xc5: case 0xc6: case 0xc7:
		m_d[n] = sext8(read_mem8(imm));
		break;
	case 0xc8: case 0xc9: case 0xca: case 0xcb:
		m_d[n] = read_mem8(imm);
		break;
	case 0xd0: case 0xd1: case 0xd2: case 0xd3:
		m_icount--;
		m_a[n] = read_mem24(imm);
		break;
	case 0xe0:
		m_icount--;
		// Adds up to start + 5 + imm, a displacement from the next instruction.
		m_pc = ((start + 2 + imm) & 0xffffff) + 3;
		break;
	case 0xe1:
		m_icount -= 2;
		do_jsr(((start + 2 + imm) & 0xffffff) + 3, start + 5);
		break;
	case 0xf0: case 0xf1: case 0xf2: case 0xf3: case 0xf4: case 0xf5: case 0xf6: case 0xf7:
	case 0xf8: case 0xf9: case 0xfa: case 0xfb: case 0xfc: case 0xfd: case 0xfe: case 0xff:
		m_icount--;
		m_a[n] = read_mem24(m_a[m] + imm);
		break;
	default:
		// Puts m_pc just past the sub-opcode so that the log shows the same position as on the
		// other pages; the operand is skipped afterwards.
		m_pc = start + 2;
		illegal(0xf4, op);
		m_possible_irq = true;
		m_pc = start + 5;
		break;
	}
}

void mn10200_device::execute_f5(u8 op)
{
	const u32 start = m_pc - 1;
	m_pc++;
	m_icount--;
	const int n = op & 3, m = (op >> 2) & 3;
	// m_pc stays on this byte through the switch, because do_branch reads its displacement there.
	// The increment at the end steps over it.
	const u8 imm = read_arg8(m_pc);
	switch (op)
	{
	case 0x00: case 0x01: case 0x02: case 0x03:
		// The immediate has no bits above 7, so bits 8 to 15 are cleared while 16 to 23 are kept:
		// 0x123456 with 0x0f gives 0x120006.
		m_d[n] &= imm | 0xff0000;
		test_nz16(u16(m_d[n]));
		break;
	case 0x04: case 0x05: case 0x06: case 0x07:
		test_nz16(imm & m_d[n] & 0xffff);
		break;
	case 0x08: case 0x09: case 0x0a: case 0x0b:
		m_d[n] |= imm;
		test_nz16(u16(m_d[n]));
		break;
	case 0x0c: case 0x0d: case 0x0e: case 0x0f:
		// A plain addition, unlike the do_add forms, so the flags stay as they were.
		m_a[n] += sext8(imm);
		break;
	case 0x10: case 0x11: case 0x12: case 0x13: case 0x14: case 0x15: case 0x16: case 0x17:
	case 0x18: case 0x19: case 0x1a: case 0x1b: case 0x1c: case 0x1d: case 0x1e: case 0x1f:
		write_mem8(m_a[m] + sext8(imm), u8(m_d[n]));
		break;
	case 0x20: case 0x21: case 0x22: case 0x23: case 0x24: case 0x25: case 0x26: case 0x27:
	case 0x28: case 0x29: case 0x2a: case 0x2b: case 0x2c: case 0x2d: case 0x2e: case 0x2f:
		m_d[n] = sext8(read_mem8(m_a[m] + sext8(imm)));
		break;
	case 0x30: case 0x31: case 0x32: case 0x33: case 0x34: case 0x35: case 0x36: case 0x37:
	case 0x38: case 0x39: case 0x3a: case 0x3b: case 0x3c: case 0x3d: case 0x3e: case 0x3f:
		m_d[n] = read_mem8(m_a[m] + sext8(imm));
		break;
	case 0x50: case 0x51: case 0x52: case 0x53: case 0x54: case 0x55: case 0x56: case 0x57:
	case 0x58: case 0x59: case 0x5a: case 0x5b: case 0x5c: case 0x5d: case 0x5e: case 0x5f:
		m_icount--;
		write_mem24(m_a[m] + sext8(imm), m_d[n]);
		break;
	case 0x70: case 0x71: case 0x72: case 0x73: case 0x74: case 0x75: case 0x76: case 0x77:
	case 0x78: case 0x79: case 0x7a: case 0x7b: case 0x7c: case 0x7d: case 0x7e: case 0x7f:
		m_icount--;
		m_d[n] = read_mem24(m_a[m] + sext8(imm));
		break;
	case 0xe0: case 0xe1: case 0xe2: case 0xe3: case 0xe4: case 0xe5: case 0xe6: case 0xe7:
	case 0xe8: case 0xe9: case 0xec: case 0xed: case 0xee: case 0xef:
		// The shift selects the 24-bit flags, giving the conditions of the main page at the wider
		// size.
		do_branch(condition(op & 0xf, (m_psw >> 4) & 0xf));
		break;
	case 0xfc: case 0xfd: case 0xfe: case 0xff:
		// The main page has no room for the N and V tests on the 16-bit flags, as 0xec to 0xef are
		// compares there, so they live here.
		do_branch(condition(op & 0xf, m_psw & 0xf));
		break;
	default:
		illegal(0xf5, op);
		m_possible_irq = true;
		// Together with the shared increment this skips three bytes, the operand included.
		m_pc = start + 2;
		break;
	}
	m_pc++;
}

void mn10200_device::execute_f7(u8 op)
{
	const u32 start = m_pc - 1;
	m_pc++;
	m_icount--;
	const int n = op & 3, m = (op >> 2) & 3;
	// Fetched ahead for the whole page, so its instructions are four bytes long.
	const u16 imm = read_arg16(m_pc);
	m_pc += 2;
	switch (op)
	{
	case 0x00: case 0x01: case 0x02: case 0x03:
		m_d[n] &= imm | 0xff0000;
		test_nz16(u16(m_d[n]));
		break;
	case 0x04: case 0x05: case 0x06: case 0x07:
		test_nz16(imm & m_d[n] & 0xffff);
		break;
	case 0x08: case 0x09: case 0x0a: case 0x0b:
		m_a[n] = do_add(m_a[n], sext16(imm));
		break;
	case 0x0c: case 0x0d: case 0x0e: case 0x0f:
		m_a[n] = do_sub(m_a[n], sext16(imm));
		break;
	case 0x10:
		m_icount--;
		// Clearing bits can only disable interrupts or lower the level, and a request needs a
		// priority below the level. Nothing new becomes acceptable, so no check is asked for.
		m_psw &= imm;
		break;
	case 0x14:
		m_icount--;
		// Setting bits can enable interrupts or raise the level, so pending requests must be
		// looked at again.
		m_psw |= imm;
		m_possible_irq = true;
		break;
	case 0x18: case 0x19: case 0x1a: case 0x1b:
		m_d[n] = do_add(m_d[n], sext16(imm));
		break;
	case 0x1c: case 0x1d: case 0x1e: case 0x1f:
		m_d[n] = do_sub(m_d[n], sext16(imm));
		break;
	case 0x20: case 0x21: case 0x22: case 0x23:
		m_icount--;
		// An absolute address, zero extended, whereas the displacements of this page are sign
		// extended.
		write_mem24(imm, m_a[n]);
		break;
	case 0x30: case 0x31: case 0x32: case 0x33:
		m_icount--;
		m_a[n] = read_mem24(imm);
		break;
	case 0x40: case 0x41: case 0x42: case 0x43:
		m_d[n] |= imm;
		test_nz16(u16(m_d[n]));
		break;
	case 0x48: case 0x49: case 0x4a: case 0x4b:
		do_sub(m_d[n], sext16(imm));
		break;
	case 0x4c: case 0x4d: case 0x4e: case 0x4f:
		m_d[n] ^= imm;
		test_nz16(u16(m_d[n]));
		break;
	case 0x50: case 0x51: case 0x52: case 0x53: case 0x54: case 0x55: case 0x56: case 0x57:
	case 0x58: case 0x59: case 0x5a: case 0x5b: case 0x5c: case 0x5d: case 0x5e: case 0x5f:
		m_d[n] = read_mem8(m_a[m] + sext16(imm));
		break;
	case 0x60: case 0x61: case 0x62: case 0x63: case 0x64: case 0x65: case 0x66: case 0x67:
	case 0x68: case 0x69: case 0x6a: case 0x6b: case 0x6c: case 0x6d: case 0x6e: case 0x6f:
		m_icount--;
		write_mem24(m_a[m] + sext16(imm), m_d[n]);
		break;
	case 0x70: case 0x71: case 0x72: case 0x73: case 0x74: case 0x75: case 0x76: case 0x77:
	case 0x78: case 0x79: case 0x7a: case 0x7b: case 0x7c: case 0x7d: case 0x7e: case 0x7f:
		m_icount--;
		m_d[n] = read_mem24(m_a[m] + sext16(imm));
		break;
	case 0x80: case 0x81: case 0x82: case 0x83: case 0x84: case 0x85: case 0x86: case 0x87:
	case 0x88: case 0x89: case 0x8a: case 0x8b: case 0x8c: case 0x8d: case 0x8e: case 0x8f:
		write_mem16(m_a[m] + sext16(imm), u16(m_d[n]));
		break;
	case 0x90: case 0x91: case 0x92: case 0x93: case 0x94: case 0x95: case 0x96: case 0x97:
	case 0x98: case 0x99: case 0x9a: case 0x9b: case 0x9c: case 0x9d: case 0x9e: case 0x9f:
		write_mem8(m_a[m] + sext16(imm), u8(m_d[n]));
		break;
	case 0xa0: case 0xa1: case 0xa2: case 0xa3: case 0xa4: case 0xa5: case 0xa6: case 0xa7:
	case 0xa8: case 0xa9: case 0xaa: case 0xab: case 0xac: case 0xad: case 0xae: case 0xaf:
		m_icount--;
		write_mem24(m_a[m] + sext16(imm), m_a[n]);
		break;
	case 0xb0: case 0xb1: case 0xb2: case 0xb3: case 0xb4: case 0xb5: case 0xb6: case 0xb7:
	case 0xb8: case 0xb9: case 0xba: case 0xbb: case 0xbc: case 0xbd: case 0xbe: case 0xbf:
		m_icount--;
		m_a[n] = read_mem24(m_a[m] + sext16(imm));
		break;
	case 0xc0: case 0xc1: case 0xc2: case 0xc3: case 0xc4: case 0xc5: case 0xc6: case 0xc7:
	case 0xc8: case 0xc9: case 0xca: case 0xcb: case 0xcc: case 0xcd: case 0xce: case 0xcf:
		m_d[n] = sext16(read_mem16(m_a[m] + sext16(imm)));
		break;
	case 0xd0: case 0xd1: case 0xd2: case 0xd3: case 0xd4: case 0xd5: case 0xd6: case 0xd7:
	case 0xd8: case 0xd9: case 0xda: case 0xdb: case 0xdc: case 0xdd: case 0xde: case 0xdf:
		m_d[n] = sext8(read_mem8(m_a[m] + sext16(imm)));
		break;
	default:
		// Reports the position after the sub-opcode, then moves on past the 16-bit operand.
		m_pc = start + 2;
		illegal(0xf7, op);
		m_possible_irq = true;
		m_pc = start + 4;
		break;
	}
}


//**************************************************************************
//  INTERRUPTS
//**************************************************************************

void mn10200_device::take_irq(int level, int group)
{
	m_icount -= 7;
	// Both pushes must come before the PSW and m_pc change. With m_a[3] at 0x1000, the return
	// address goes to 0x0ffc and the PSW to 0x0ffa, where m_a[3] ends up; opcode 0xeb reads them
	// back from there.
	write_mem24((m_a[3] - 4) & ~1, m_pc);
	write_mem16(m_a[3] - 6, m_psw);
	m_a[3] -= 6;
	m_pc = IRQ_ENTRY_PC;
	m_iagr = u8(group);
	// Clears the enable bit along with the old level, so the handler is not interrupted by a group
	// until it sets the bit again. A PSW of 0x0f04 taken at level 3 becomes 0x0304.
	m_psw = (m_psw & 0xf0ff) | (level << 8);
}

void mn10200_device::check_irq()
{
	do
	{
		// Cleared before the work, so that a flag raised meanwhile is seen by the loop condition.
		// The pushes of take_irq can do that if the stack lies in the register window.
		m_possible_irq = false;
		// Past this point the interrupt enable bit is set or m_nmicr holds a request, which does
		// not need the bit.
		if (!m_nmicr && !(m_psw & FLAG_IE))
			return;

		// The search starts from the current level and wants a strictly lower number, so level 0
		// blocks every group. When two groups share a priority, the one with the lower number
		// wins: with level 4 and groups 2 and 5 both at 3, group 2 is taken.
		int level = (m_psw >> 8) & 7;
		int group = 0;
		for (int g = 1; g <= 10; g++)
		{
			const int priority = (m_icrh[g] >> 4) & 7;
			// Requests sit in the high nibble of m_icrl and their enables in the low nibble of
			// m_icrh, so the shift lines them up.
			if (((m_icrl[g] >> 4) & m_icrh[g]) && priority < level)
			{
				level = priority;
				group = g;
			}
		}

		// A request in m_nmicr goes ahead of the groups and is reported as group 0.
		if (m_nmicr)
			take_irq(group ? level : 0, 0);
		else if (group)
			take_irq(level, group);
		else
			return;
	}
	while (m_possible_irq);
}

void mn10200_device::check_ext_irq()
{
	// Each pin has a two-bit mode, but its level is a single bit, so modes 2 and 3 cannot match.
	// Those react to changes and are handled in execute_set_input; modes 0 and 1 request for as
	// long as the level holds.
	for (int pin = 0; pin < 4; pin++)
		if (((m_p4 >> pin) & 1) == ((m_extmdl >> (2 * pin)) & 3))
			m_icrl[8] |= 1 << (4 + pin);
	m_possible_irq = true;
}

void mn10200_device::execute_set_input(int line, int state)
{
	if (line < 0 || line > 3)
		return;
	// The previous level must be read before m_p4 is updated below, or modes 2 and 3 could not see
	// a change.
	const int old = (m_p4 >> line) & 1;
	bool request = false;
	switch ((m_extmdl >> (2 * line)) & 3)
	{
	case 0: request = state != 0; break;
	case 1: request = state == 0; break;
	// The stored level is the inverse of state. Mode 2 requests when a released pin is asserted,
	// and mode 3 when an asserted pin is released; repeating the same state requests nothing in
	// either.
	case 2: request = state != 0 && old == 1; break;
	case 3: request = state == 0 && old == 0; break;
	}
	if (state)
		m_p4 &= ~(1 << line);
	else
		m_p4 |= 1 << line;
	if (request)
	{
		// The four pins share group 8, with pin 0 at bit 4 and pin 3 at bit 7.
		m_icrl[8] |= 1 << (4 + line);
		m_possible_irq = true;
	}
}


//**************************************************************************
//  TIMERS
//**************************************************************************

void mn10200_device::refresh_timer(int tmr)
{
	const simple_timer &timer = m_simple_timer[tmr];
	// Bit 7 enables the timer and bit 1 selects a prescaler, chosen by bit 0. Timers in other
	// modes get no scheduler event of their own.
	if ((timer.mode & 0x82) == 0x82)
	{
		const simple_timer &prescaler = m_prescaler[timer.mode & 1];
		if (prescaler.mode & 0x80)
		{
			// Both counters run from their value down through 0, hence the additions of one. A
			// prescaler base of 9 and a count of 99 give 10 times 100, or 1000 ticks. The count
			// itself is not stepped in between; the expiry stands for the whole run.
			const attotime period = m_sysclock_period * (prescaler.base + 1u) * (timer.cur + 1u);
			m_timer_handles[tmr]->adjust(period, tmr);
			return;
		}
	}
	// Cancels a run that was armed earlier, when the timer or its prescaler has been stopped.
	m_timer_handles[tmr]->adjust(attotime::never, tmr);
}

void mn10200_device::refresh_all_timers()
{
	for (int tmr = 0; tmr < 10; tmr++)
		refresh_timer(tmr);
}

int mn10200_device::timer_tick_simple(int tmr)
{
	// Returns 0 if no timer is chained after this one, 1 if the chained timer ran out as well, and
	// 2 if it is still counting. For 2 the caller reloads 0xff instead of its base, so the chain
	// works as one wide counter.
	const int next = tmr + 1;
	if (next <= 9 && (m_simple_timer[next].mode & 0x83) == 0x81)
	{
		// The chained timer moves once per underflow of the timer below. With timer 0 at base 4
		// and timer 1 chained at base 1, timer 0 runs 5 ticks, then 256, then the chain expires:
		// 261 ticks, or 0x0104 + 1.
		m_simple_timer[next].cur--;
		if (m_simple_timer[next].cur != 0xff)
			return 2;
		// The next timer has underflowed, so the question passes up the chain. If a higher one
		// still counts, this one stays at 0xff for another full run.
		if (timer_tick_simple(next) == 2)
			return 2;
		m_simple_timer[next].cur = m_simple_timer[next].base;
		return 1;
	}

	// Reached for the last timer of a chain, so the whole chain raises one request. Four timers
	// share a group: timer 6 sets bit 6 of group 2.
	m_icrl[1 + tmr / 4] |= 1 << (4 + tmr % 4);
	m_possible_irq = true;
	return 0;
}

void mn10200_device::simple_timer_cb(void *ptr, s32 param)
{
	(void)ptr;
	const int tmr = param;
	// The new count must be stored before refresh_timer, which computes the next period from it.
	m_simple_timer[tmr].cur = (timer_tick_simple(tmr) == 2) ? 0xff : m_simple_timer[tmr].base;
	refresh_timer(tmr);
}


//**************************************************************************
//  REGISTER WINDOW
//**************************************************************************

u8 mn10200_device::io_control_r(offs_t offset)
{
	const u32 address = 0xfc00 + offset;
	if (address >= 0xfc42 && address <= 0xfc55)
	{
		// Two bytes per group, the low register at the even address: 0xfc50 and 0xfc51 belong to
		// group 8.
		const int group = (address - 0xfc42) / 2 + 1;
		// The low nibble is computed on reading and shows the requests that are also enabled. With
		// 0x30 in m_icrl and 0x41 in m_icrh the result is 0x31.
		if (!(address & 1))
			return (m_icrl[group] & 0xf0) | ((m_icrl[group] >> 4) & m_icrh[group]);
		return m_icrh[group];
	}
	if (address >= 0xfe00 && address <= 0xfe09)
		return m_simple_timer[address - 0xfe00].cur;
	if (address >= 0xfe10 && address <= 0xfe19)
		return m_simple_timer[address - 0xfe10].base;
	if (address >= 0xfe20 && address <= 0xfe29)
		return m_simple_timer[address - 0xfe20].mode;
	if (address >= 0xfe80 && address <= 0xfeff)
		return ((address & 0xf) == 0xc) ? m_dma[(address - 0xfe80) >> 4].irq : 0;

	switch (address)
	{
	// The group number is doubled, so group 8 reads as 0x10.
	case 0xfc0e: return u8(m_iagr << 1);
	case 0xfc40: return m_nmicr;
	case 0xfc56: return m_extmdl;
	// The live pin levels fill the high nibble, with 0 for an asserted pin.
	case 0xfc57: return u8((m_p4 << 4) | m_extmdh);
	case 0xfd80: return m_serial[0].ctrll;
	case 0xfd81: return m_serial[0].ctrlh;
	case 0xfd82: return m_serial[0].recv++;
	case 0xfd83: return 0x10;
	case 0xfd90: return m_serial[1].ctrll;
	case 0xfd91: return m_serial[1].ctrlh;
	case 0xfe0a: return m_prescaler[0].cur;
	case 0xfe0b: return m_prescaler[1].cur;
	case 0xfe1a: return m_prescaler[0].base;
	case 0xfe1b: return m_prescaler[1].base;
	case 0xfe2a: return m_prescaler[0].mode;
	case 0xfe2b: return m_prescaler[1].mode;
	case 0xfe64: return m_port[1].out;
	case 0xffb0: return m_pplul;
	case 0xffb1: return m_ppluh;
	case 0xffc0: return m_port[0].out;
	case 0xffc2: return m_port[2].out;
	case 0xffc3: return m_port[3].out;
	// Bits whose direction bit is set read as 1, whatever the callback returns.
	case 0xffd0: return m_port_read_cb[0](0, 0xff) | m_port[0].dir;
	case 0xffd1: return m_port_read_cb[1](1, 0xff) | m_port[1].dir;
	// This port is four bits wide and the next one five, so the rest of the callback's value is
	// masked off.
	case 0xffd2: return (m_port_read_cb[2](2, 0xff) & 0x0f) | m_port[2].dir;
	case 0xffd3: return (m_port_read_cb[3](3, 0xff) & 0x1f) | m_port[3].dir;
	case 0xffe0: return m_port[0].dir;
	case 0xffe1: return m_port[1].dir;
	case 0xffe2: return m_port[2].dir;
	case 0xffe3: return m_port[3].dir;
	case 0xfff3: return m_p3md;
	default: return 0;
	}
}

void mn10200_device::io_control_w(offs_t offset, u8 data)
{
	const u32 address = 0xfc00 + offset;
	if (address >= 0xfc42 && address <= 0xfc55)
	{
		const int group = (address - 0xfc42) / 2 + 1;
		if (address & 1)
		{
			// Changes the enables and the priority, either of which can make a waiting request
			// acceptable.
			m_icrh[group] = data;
			m_possible_irq = true;
			return;
		}
		// Writing a 0 acknowledges a request and writing a 1 keeps it, so software cannot raise
		// one here. Writing 0x20 over 0x30 clears bit 4 alone.
		m_icrl[group] &= data;
		// An external pin still at its requesting level latches again at once, so acknowledging it
		// lasts only after the level has gone.
		if (group == 8)
			check_ext_irq();
		return;
	}
	if (address >= 0xfe10 && address <= 0xfe19)
	{
		// The run in progress keeps its length; the new base counts from the next reload.
		m_simple_timer[address - 0xfe10].base = data;
		return;
	}
	if (address >= 0xfe20 && address <= 0xfe29)
	{
		const int tmr = address - 0xfe20;
		m_simple_timer[tmr].mode = data & 0xc3;
		// Bit 6 loads the count from the base. It must happen before refresh_timer, which uses the
		// count for the period.
		if (data & 0x40)
			m_simple_timer[tmr].cur = m_simple_timer[tmr].base;
		refresh_timer(tmr);
		return;
	}
	if (address >= 0xfe80 && address <= 0xfeff)
	{
		// Sixteen bytes per channel: 0xfe9a is register 0xa of channel 1.
		dma_w((address - 0xfe80) >> 4, address & 0xf, data);
		return;
	}

	switch (address)
	{
	// Acknowledged like the groups, by writing zeros. A bit left set makes the next check_irq take
	// the interrupt again.
	case 0xfc40: m_nmicr &= data; break;
	case 0xfc56:
		// The new modes must be in place before the pins are compared with them.
		m_extmdl = data;
		check_ext_irq();
		break;
	case 0xfc57: m_extmdh = data & 3; break;
	case 0xfd80: m_serial[0].ctrll = data; break;
	case 0xfd81: m_serial[0].ctrlh = data; break;
	case 0xfd82: m_serial[0].buf = data; break;
	case 0xfd90: m_serial[1].ctrll = data; break;
	case 0xfd91: m_serial[1].ctrlh = data; break;
	case 0xfd92: m_serial[1].buf = data; break;
	case 0xfe1a: m_prescaler[0].base = data; break;
	case 0xfe1b: m_prescaler[1].base = data; break;
	case 0xfe2a:
	case 0xfe2b:
	{
		simple_timer &prescaler = m_prescaler[address - 0xfe2a];
		prescaler.mode = data & 0xc0;
		if (data & 0x40)
			prescaler.cur = prescaler.base;
		// Any of the ten timers may run from this prescaler, so all periods are computed again,
		// which also stops those whose prescaler was turned off.
		refresh_all_timers();
		break;
	}
	case 0xfe64: port_w(1, data); break;
	case 0xffb0: m_pplul = data & 0x7f; break;
	case 0xffb1: m_ppluh = data & 0x3f; break;
	case 0xffc0: port_w(0, data); break;
	case 0xffc2: port_w(2, data); break;
	case 0xffc3: port_w(3, data); break;
	case 0xffe0: m_port[0].dir = data; break;
	case 0xffe1: m_port[1].dir = data; break;
	case 0xffe2: m_port[2].dir = data & 0x0f; break;
	case 0xffe3: m_port[3].dir = data & 0x1f; break;
	case 0xfff3: m_p3md = data & 0x7f; break;
	default: break;
	}
}

void mn10200_device::port_w(int port, u8 data)
{
	// an input pin shows 1
	switch (port)
	{
	case 0:
	case 1:
		m_port[port].out = data;
		// The latch keeps the data as written, while the callback sees input pins as ones:
		// direction 0x0f and data 0x05 send 0xf5.
		m_port_write_cb[port](port, u8(data | ~m_port[port].dir), 0xff);
		break;
	case 2:
		m_port[2].out = data & 0x0f;
		// The stored direction fits in four bits, so the exclusive-or marks the input pins:
		// direction 0x03 and data 0x01 send 0x0d.
		m_port_write_cb[2](2, u8((data & 0x0f) | (m_port[2].dir ^ 0x0f)), 0xff);
		break;
	case 3:
		m_port[3].out = data & 0x1f;
		m_port_write_cb[3](3, u8((data & 0x1f) | (m_port[3].dir ^ 0x1f)), 0xff);
		break;
	}
}

void mn10200_device::dma_w(int channel, int reg, u8 data)
{
	static const char *const tradr[] = { "inc", "dec", "fixed", "reserved" };
	static const char *const trans[] = { "M-IO", "M-M", "M-X1", "m-X2" };
	// Must keep 32 entries, because it is indexed by five bits of the control byte without a range
	// check. The two tables above need four each.
	static const char *const start[] = {
		"soft", "a/d", "ser0tx", "set0rx", "ser1tx", "ser1rx",
		"timer0", "timer1", "timer2", "timer3", "timer4", "timer5", "timer6", "timer7", "timer8", "timer9",
		"timer10u", "timer10a", "timer10b", "timer11u", "timer11a", "timer12b", "timer12a", "timer12b",
		"irq0", "irq1", "irq2", "irq3", "X0e", "X1e", "X0l", "X1l" };

	dma_channel &dma = m_dma[channel];
	switch (reg)
	{
	case 0x0: case 0x1: case 0x2:
	{
		// The 24-bit registers are written a byte at a time, low byte first in address order.
		// Writing 0x12 to register 1 turns 0xaabbcc into 0xaa12cc.
		const int shift = 8 * reg;
		dma.adr = ((dma.adr & ~(0xffu << shift)) | (u32(data) << shift)) & 0xffffff;
		logerror("MN10200: DMA %d adr=%06x\n", channel, dma.adr);
		break;
	}
	case 0x4: case 0x5: case 0x6:
	{
		const int shift = 8 * (reg - 4);
		dma.count = ((dma.count & ~(0xffu << shift)) | (u32(data) << shift)) & 0xffffff;
		logerror("MN10200: DMA %d count=%06x\n", channel, dma.count);
		break;
	}
	case 0x8:
		dma.iadr = (dma.iadr & 0xff00) | data;
		logerror("MN10200: DMA %d iadr=%03x\n", channel, dma.iadr);
		break;
	case 0x9:
		// Two bits of the high byte are kept, so the value has ten bits.
		dma.iadr = u16((dma.iadr & 0x00ff) | ((data & 3) << 8));
		logerror("MN10200: DMA %d iadr=%03x\n", channel, dma.iadr);
		break;
	case 0xa:
		dma.ctrll = data;
		logerror("MN10200: DMA %d control ack=%s, trans=%s, start=%s\n", channel,
				(data & 0x80) ? "level" : "pulse", trans[(data >> 5) & 3], start[data & 0x1f]);
		break;
	case 0xb:
		dma.ctrlh = data;
		logerror("MN10200: DMA %d control %s irq=%s %s %s dir=%s %s %s\n", channel,
				(data & 0x80) ? "enable" : "disable",
				(data & 0x40) ? "off" : "on",
				(data & 0x20) ? "byte" : "word",
				(data & 0x10) ? "burst" : "single",
				(data & 0x08) ? "dst" : "src",
				(data & 0x04) ? "continue" : "normal",
				tradr[data & 3]);
		break;
	case 0xc:
		// This is the channel register that io_control_r gives back; the others read as 0.
		dma.irq = data & 7;
		logerror("MN10200: DMA %d irq=%d\n", channel, data & 7);
		break;
	default:
		break;
	}
}
