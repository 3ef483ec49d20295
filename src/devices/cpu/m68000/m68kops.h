// What every 680x0 handler stands on, inline: the prefetching instruction
// fetch, the data accesses tagged with a function code, the PC-relative
// reads, the addressing modes and their operand reads and writes, and the
// condition codes' held form. Included by the core and the handler files.
#ifndef VEXO_DEVICES_CPU_M68000_M68KOPS_H
#define VEXO_DEVICES_CPU_M68000_M68KOPS_H

#include "cpu/m68000/m68kcpu.h"

//**************************************************************************
//  instruction fetch
//**************************************************************************

[[gnu::always_inline]] inline u16 m68000_base_device::m68ki_ic_readimm16(u32 address)
{
	// the 16-bit plain fetch (no model with the instruction cache has that
	// bus) reads its plain memory in place, with no call
	if (m_fetch16) [[likely]]
	{
		u32 const a = address & m_fetch16_mask;
		u32 const offset = a - m_fetch_window.start;
		if (offset < m_fetch_window.bytes) [[likely]]
			return m_fetch_window.words[offset >> 1];
		return m68ki_fetch16_miss(a);
	}
	if (!(m_cacr & 1) || !(m_cpu_type & CPU_GROUP_020_CACHE))
		return (this->*m_read_opcode16)(address);
	return m68ki_ic_readimm16_cached(address);
}

// the usual fetch in line, the run's steps included: an even PC whose word
// is prefetched and the word after it in the fetch window; false, with
// nothing changed, for anything else, which the whole fetch (m68kcpu.cpp)
// takes. It leaves what the whole fetch would. Windows exist on the 16-bit
// bus alone, and a failed translation needs the paged MMU, whose models have
// the 32-bit bus: inside a window none is pending
[[gnu::always_inline]] inline bool m68000_base_device::m68ki_fetch_in_window(u32 &word)
{
	u32 const pc = m_pc;
	u32 const offset = ((pc + 2) & m_fetch16_mask) - m_fetch_window.start;
	if ((((pc ^ m_pref_addr) | (pc & 1)) != 0) || (offset >= m_fetch_window.bytes)) [[unlikely]]
		return false;
	m68ki_set_bus(m_s_flag | 2, 1, 2);
	word = m_pref_data & 0xffff;
	m_pc = pc + 2;
	m_pref_addr = pc + 2;
	m_pref_data = m_fetch_window.words[offset >> 1];
	return true;
}

[[gnu::always_inline]] inline u32 m68000_base_device::m68ki_read_imm_16()
{
	u32 word;
	if (m68ki_fetch_in_window(word)) [[likely]]
		return word;
	return m68ki_read_imm_16_whole();
}

[[gnu::always_inline]] inline u32 m68000_base_device::m68ki_read_imm_32()
{
	m68ki_set_bus(m_s_flag | 2, 1, 0);
	u32 const pc = m_pc;
	u32 const offset = ((pc + 2) & m_fetch16_mask) - m_fetch_window.start;
	if ((((pc ^ m_pref_addr) | (pc & 1)) == 0) && (offset < m_fetch_window.long_bytes)) [[likely]]
	{
		u32 const high = m_pref_data & 0xffff;
		u32 const low = m_fetch_window.words[offset >> 1];
		m_pc = pc + 4;
		m_pref_addr = pc + 4;
		m_pref_data = m_fetch_window.words[(offset >> 1) + 1];
		return (high << 16) | low;
	}
	return m68ki_read_imm_32_whole();
}


//**************************************************************************
//  data accesses; word and long ones check alignment on the 0x407 models only
//**************************************************************************

// on the plain 16-bit bus plain memory is read and written here in place,
// and everything else through the data cache as read8_plain<1> ...
// write32_plain<1> would
template <int Size>
inline u32 m68000_base_device::m68ki_read_window(const word_window &window, u32 offset)
{
	const u16 *const word = window.words + (offset >> 1);
	if constexpr (Size == 1)
		return (offset & 1) ? (word[0] & 0xff) : (word[0] >> 8);
	else if constexpr (Size == 2)
		return word[0];
	else
		return (u32(word[0]) << 16) | word[1];
}

template <int Size>
inline void m68000_base_device::m68ki_write_window(const word_window &window, u32 offset, u32 value)
{
	u16 *const word = window.words + (offset >> 1);
	if constexpr (Size == 1)
		word[0] = (offset & 1) ? u16((word[0] & 0xff00) | (value & 0xff)) : u16((word[0] & 0x00ff) | ((value & 0xff) << 8));
	else if constexpr (Size == 2)
		word[0] = u16(value);
	else
	{
		word[0] = u16(value >> 16);
		word[1] = u16(value);
	}
}

// windows are only ever set on the 16-bit bus, so an empty one stands for
// every other shape, whose accesses go with the rest outside the window to
// the cache or the shape's operation (m68kcpu.cpp)
[[gnu::always_inline]] inline u32 m68000_base_device::m68ki_read_8_fc(u32 address, u32 fc)
{
	m68ki_set_bus(fc, 1, 1);
	u32 const offset = (address & m_data16_mask) - m_read_window.start;
	if (offset < m_read_window.bytes) [[likely]]
		return m68ki_read_window<1>(m_read_window, offset);
	return m68ki_read_outside<1>(address);
}

[[gnu::always_inline]] inline u32 m68000_base_device::m68ki_read_16_fc(u32 address, u32 fc)
{
	if ((address & 1) && m68ki_checks_data_alignment())
		m68ki_check_address_error(address, 0x10, fc);
	m68ki_set_bus(fc, 1, 2);
	u32 const offset = (address & m_data16_mask) - m_read_window.start;
	if (offset < m_read_window.bytes) [[likely]]
		return m68ki_read_window<2>(m_read_window, offset);
	return m68ki_read_outside<2>(address);
}

[[gnu::always_inline]] inline u32 m68000_base_device::m68ki_read_32_fc(u32 address, u32 fc)
{
	if ((address & 1) && m68ki_checks_data_alignment())
		m68ki_check_address_error(address, 0x10, fc);
	m68ki_set_bus(fc, 1, 0);
	u32 const offset = (address & m_data16_mask) - m_read_window.start;
	if (offset < m_read_window.long_bytes) [[likely]]
		return m68ki_read_window<4>(m_read_window, offset);
	return m68ki_read_outside<4>(address);
}

[[gnu::always_inline]] inline void m68000_base_device::m68ki_write_8_fc(u32 address, u32 fc, u32 value)
{
	m68ki_set_bus(fc, 0, 1);
	u32 const offset = (address & m_data16_mask) - m_write_window.start;
	if (offset < m_write_window.bytes) [[likely]]
		return m68ki_write_window<1>(m_write_window, offset, value);
	m68ki_write_outside<1>(address, value);
}

[[gnu::always_inline]] inline void m68000_base_device::m68ki_write_16_fc(u32 address, u32 fc, u32 value)
{
	if ((address & 1) && m68ki_checks_data_alignment())
		m68ki_check_address_error(address, 0, fc);
	m68ki_set_bus(fc, 0, 2);
	u32 const offset = (address & m_data16_mask) - m_write_window.start;
	if (offset < m_write_window.bytes) [[likely]]
		return m68ki_write_window<2>(m_write_window, offset, value);
	m68ki_write_outside<2>(address, value);
}

[[gnu::always_inline]] inline void m68000_base_device::m68ki_write_32_fc(u32 address, u32 fc, u32 value)
{
	if ((address & 1) && m68ki_checks_data_alignment())
		m68ki_check_address_error(address, 0, fc);
	m68ki_set_bus(fc, 0, 0);
	u32 const offset = (address & m_data16_mask) - m_write_window.start;
	if (offset < m_write_window.long_bytes) [[likely]]
		return m68ki_write_window<4>(m_write_window, offset, value);
	m68ki_write_outside<4>(address, value);
}

template <int Size>
[[gnu::always_inline]] inline u32 m68000_base_device::m68ki_read_data(u32 address)
{
	if constexpr (Size == 1)
		return m68ki_read_8_fc(address, m_s_flag | 1);
	else if constexpr (Size == 2)
		return m68ki_read_16_fc(address, m_s_flag | 1);
	else
		return m68ki_read_32_fc(address, m_s_flag | 1);
}

template <int Size>
[[gnu::always_inline]] inline void m68000_base_device::m68ki_write_data(u32 address, u32 value)
{
	if constexpr (Size == 1)
		m68ki_write_8_fc(address, m_s_flag | 1, value);
	else if constexpr (Size == 2)
		m68ki_write_16_fc(address, m_s_flag | 1, value);
	else
		m68ki_write_32_fc(address, m_s_flag | 1, value);
}

inline void m68000_base_device::m68ki_push_16(u32 value)
{
	m_da_regs[15] -= 2;
	m68ki_write_16_fc(m_da_regs[15], m_s_flag | 1, value);
}

inline void m68000_base_device::m68ki_push_32(u32 value)
{
	m_da_regs[15] -= 4;
	m68ki_write_32_fc(m_da_regs[15], m_s_flag | 1, value);
}

// PC-relative operands come through the opcode reads: no function code, no
// record and no alignment check; an odd address gives the big-endian value
inline u32 m68000_base_device::m68k_read_pcrelative_8(u32 address)
{
	u32 const word = (this->*m_read_opcode16)(address & ~1U);
	return (address & 1) ? (word & 0xff) : (word >> 8);
}

inline u32 m68000_base_device::m68k_read_pcrelative_16(u32 address)
{
	if (!(address & 1))
		return (this->*m_read_opcode16)(address);
	u32 const high = (this->*m_read_opcode16)(address - 1) & 0xff;
	return (high << 8) | ((this->*m_read_opcode16)(address + 1) >> 8);
}

inline u32 m68000_base_device::m68k_read_pcrelative_32(u32 address)
{
	if (!(address & 1))
	{
		u32 const high = (this->*m_read_opcode16)(address);
		return (high << 16) | (this->*m_read_opcode16)(address + 2);
	}
	u32 const top = (this->*m_read_opcode16)(address - 1) & 0xff;
	u32 const middle = (this->*m_read_opcode16)(address + 1);
	return (top << 24) | (middle << 8) | ((this->*m_read_opcode16)(address + 3) >> 8);
}


//**************************************************************************
//  addressing modes
//**************************************************************************

template <int Size, int Mode>
[[gnu::always_inline]] inline u32 m68000_base_device::m68ki_ea_address(u32 reg)
{
	u32 *const a = m_da_regs + 8;
	if constexpr (Mode == EA_AI)
		return a[reg];
	else if constexpr (Mode == EA_PI)
	{
		u32 const address = a[reg];
		a[reg] += Size;
		return address;
	}
	else if constexpr (Mode == EA_PD)
		return a[reg] -= Size;
	else if constexpr (Mode == EA_PI7)
	{
		u32 const address = a[7];
		a[7] += 2;
		return address;
	}
	else if constexpr (Mode == EA_PD7)
		return a[7] -= 2;
	else if constexpr (Mode == EA_DI)
		return a[reg] + s16(m68ki_read_imm_16());
	else if constexpr (Mode == EA_IX)
		return m68ki_get_ea_ix(a[reg]);
	else if constexpr (Mode == EA_AW)
		return s16(m68ki_read_imm_16());
	else if constexpr (Mode == EA_AL)
		return m68ki_read_imm_32();
	else if constexpr (Mode == EA_PCDI)
	{
		u32 const base = m_pc;
		return base + s16(m68ki_read_imm_16());
	}
	else if constexpr (Mode == EA_PCIX)
		return m68ki_get_ea_ix(m_pc);
	else
		static_assert(Mode == EA_AI, "no address for this mode");
}

template <int Size, int Mode>
[[gnu::always_inline]] inline u32 m68000_base_device::m68ki_read_ea(u32 reg)
{
	constexpr u32 size_mask = (Size == 1) ? 0xff : (Size == 2) ? 0xffff : 0xffffffff;
	if constexpr (Mode == EA_D)
		return m_da_regs[reg] & size_mask;
	else if constexpr (Mode == EA_A)
		return m_da_regs[8 + reg] & size_mask;
	else if constexpr (Mode == EA_I)
	{
		if constexpr (Size == 4)
			return m68ki_read_imm_32();
		else
			return m68ki_read_imm_16() & size_mask;
	}
	else if constexpr ((Mode == EA_PCDI) || (Mode == EA_PCIX))
	{
		u32 const address = m68ki_ea_address<Size, Mode>(reg);
		if constexpr (Size == 1)
			return m68k_read_pcrelative_8(address);
		else if constexpr (Size == 2)
			return m68k_read_pcrelative_16(address);
		else
			return m68k_read_pcrelative_32(address);
	}
	else
	{
		return m68ki_read_data<Size>(m68ki_ea_address<Size, Mode>(reg));
	}
}

// a data register takes only the operand's width; an address register is
// written whole by the caller
template <int Size, int Mode>
[[gnu::always_inline]] inline void m68000_base_device::m68ki_write_ea(u32 reg, u32 value)
{
	if constexpr (Mode == EA_D)
	{
		if constexpr (Size == 1)
			m_da_regs[reg] = (m_da_regs[reg] & 0xffffff00) | (value & 0xff);
		else if constexpr (Size == 2)
			m_da_regs[reg] = (m_da_regs[reg] & 0xffff0000) | (value & 0xffff);
		else
			m_da_regs[reg] = value;
	}
	else
	{
		static_assert((Mode != EA_A) && (Mode != EA_I) && (Mode != EA_PCDI) && (Mode != EA_PCIX), "not a data-alterable mode");
		m68ki_write_data<Size>(m68ki_ea_address<Size, Mode>(reg), value);
	}
}


//**************************************************************************
//  condition codes
//**************************************************************************

// X N Z V C from bits 4-0 into their held form
inline void m68000_base_device::m68ki_set_ccr(u32 value)
{
	m_x_flag = (value << 4) & 0x100;
	m_n_flag = (value << 4) & 0x80;
	m_not_z_flag = (value & 4) ? 0 : 1;
	m_v_flag = (value << 6) & 0x80;
	m_c_flag = (value << 8) & 0x100;
}

namespace m68k_flags {

// N's significant bit of a result of Size bytes lands at bit 7
template <int Size> constexpr u32 n_of(u32 result) { return result >> (8 * (Size - 1)); }

} // namespace m68k_flags

//**************************************************************************
//  threaded steps
//**************************************************************************

// an instruction fetched by the plain loop or the step before: the loop's
// body for it, and the next one while nothing asks for the loop (the depth
// spent, which it is from the start when a debugger may ask for its hook;
// the paged MMU; the budget spent). Each handler's step is
// instantiated beside the handler (M68K_STEP, after each M68K_ROW of the
// generated rows), so that a small handler runs in line in its step
#if defined(__GNUC__) && !defined(__clang__)
// the steps differ only in their handler: merged, they would share one call site
#define M68K_OWN_CALL_SITE [[gnu::no_icf]]
#else
#define M68K_OWN_CALL_SITE
#endif

template <m68000_base_device::opcode_handler Handler>
M68K_OWN_CALL_SITE void m68000_base_device::m68ki_threaded(m68000_base_device &cpu, u32 ir, int depth)
{
	// fixed once the model is set: read before the call, so none reloads after it
	// the word stored here, so that the handler in line decodes it from a register
	cpu.m_ir = ir;
	u32 const cycles = cpu.m_instr_cycles[ir];
	const u16 *const state_table = cpu.m_state_table;
	(cpu.*Handler)();
	cpu.m_icount -= cycles;
	// the unusual ways on are calls in tail position, so that a handler
	// without calls of its own leaves a step that saves no registers: the
	// trace goes back to the loop after its exception, and a fetch outside
	// the window goes on through the whole fetch unless the paged MMU is on
	// (its models have no window)
	if (cpu.m_trace_pending) [[unlikely]]
		return cpu.m68ki_exception_trace();
	if (!depth || (cpu.m_icount <= 0))
		return;
	cpu.m_ppc = cpu.m_pc;
	cpu.m_trace_pending = cpu.m_t1_flag;
	cpu.m_run_mode = 0;
	u32 next;
	if (!cpu.m68ki_fetch_in_window(next)) [[unlikely]]
		return m68ki_step_fetching(cpu, depth);
	m68k_threaded_table[state_table[next]](cpu, next, depth - 1);
}

#define M68K_STEP(name) \
	template void m68000_base_device::m68ki_threaded<&m68000_base_device::name>(m68000_base_device &, u32, int);

#endif // VEXO_DEVICES_CPU_M68000_M68KOPS_H
