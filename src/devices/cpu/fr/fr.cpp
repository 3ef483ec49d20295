/*
 * Models the processor's visible state without executing instructions. Start finds the program
 * space and registers the fields for the debugger and for save states; reset prepares the table
 * base, PS and one stack pointer. Each time slice then loads the program counter from the reset
 * vector and gives up its cycles. PS ties the parts together, since its S bit decides which stack
 * pointer R15 means. The derived device at the end supplies the address width and the on-chip RAM.
 */
#include "fr.h"
#include "frdasm.h"

#include "debug/debugcpu.h"
#include "machine/machine.h"

#include "strformat.h"

namespace {

// the table base after reset, and the reset vector's place in the table
constexpr u32 TBR_RESET = 0x000ffc00;
// Added to the table base, so after reset the vector is read at 0x000ffc00 + 0x3fc = 0x000ffffc.
constexpr u32 RESET_VECTOR_OFFSET = 0x3fc;

constexpr int SSP_INDEX = 15;
constexpr int USP_INDEX = 16;

// PS: CCR in bits 0-5, SCR in bits 8-10, ILM in bits 16-20
constexpr u32 PS_MASK = 0x001f073f;
constexpr u32 PS_CCR_MASK = 0x0000003f;
constexpr u32 PS_ILM_SHIFT = 16;
constexpr u32 PS_S = 0x00000020;
// reset keeps N, Z, V, C, D and d, clears I, S and T, and sets ILM to 15
constexpr u32 PS_RESET_KEEP = 0x0000060f;
constexpr u32 PS_RESET_SET = 0x000f0000;

constexpr u32 PC_MASK = 0xfffffffe;

} // anonymous namespace

fr_cpu_device::fr_cpu_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock, int addrbits, address_map_constructor internal_map)
	: cpu_device(mconfig, type, tag, owner, clock)
	, m_space_config("program", ENDIANNESS_BIG, 32, addrbits, 0, internal_map)
	, m_space(nullptr)
	, m_debug_flags(nullptr)
	, m_regs{}
	, m_pc(0)
	, m_ps(0)
	, m_tbr(0)
	, m_rp(0)
	, m_md(0)
	, m_icount(0)
{
}

device_memory_interface::space_config_vector fr_cpu_device::memory_space_config() const
{
	return space_config_vector{ std::make_pair(AS_PROGRAM, &m_space_config) };
}

std::unique_ptr<util::disasm_interface> fr_cpu_device::create_disassembler()
{
	return std::make_unique<fr_disassembler>();
}

// The stack pointer is picked from PS on each call, so a change of S needs no copying: with S
// clear R15 is m_regs[15], with S set it is m_regs[16].
u32 fr_cpu_device::r15() const
{
	return m_regs[(m_ps & PS_S) ? USP_INDEX : SSP_INDEX];
}

void fr_cpu_device::set_r15(u32 value)
{
	m_regs[(m_ps & PS_S) ? USP_INDEX : SSP_INDEX] = value;
}

void fr_cpu_device::device_start()
{
	m_space = &space(AS_PROGRAM);
	m_cache.reset(m_space->cache<2, 0, ENDIANNESS_BIG>());
	m_debug_flags = &machine().debug_flags;

	set_cycle_counter(m_icount);

	state_add(FR_PC, "PC", m_pc).set_mask(PC_MASK);
	state_add(STATE_GENERIC_PC, "GENPC", m_pc).set_mask(PC_MASK).set_hidden();
	state_add(STATE_GENERIC_PCBASE, "CURPC", m_pc).set_mask(PC_MASK).set_hidden();
	state_add(FR_PS, "PS", m_ps).set_mask(PS_MASK).formatstr("%08X");
	state_add(STATE_GENERIC_FLAGS, "CURFLAGS", m_ps).set_mask(PS_MASK).formatstr("%19s").set_hidden();
	state_add<u8>(FR_CCR, "CCR",
			[this] () { return u8(m_ps & PS_CCR_MASK); },
			[this] (u8 value) { m_ps = (m_ps & (PS_MASK & ~PS_CCR_MASK)) | value; }).set_mask(0x3f).set_hidden();
	// The setter keeps the PS_MASK bits outside ILM, 0x73f, and places the new level above them:
	// 15 becomes 0x000f0000.
	state_add<u8>(FR_ILM, "ILM",
			[this] () { return u8((m_ps >> PS_ILM_SHIFT) & 0x1f); },
			[this] (u8 value) { m_ps = (m_ps & 0x73f) | (u32(value) << PS_ILM_SHIFT); }).set_mask(0x1f).set_hidden();
	state_add(FR_TBR, "TBR", m_tbr);
	state_add(FR_RP, "RP", m_rp);
	state_add(FR_SSP, "SSP", m_regs[SSP_INDEX]);
	state_add(FR_USP, "USP", m_regs[USP_INDEX]);
	state_add(FR_MD, "MD", m_md);
	state_add<u32>(FR_MDH, "MDH",
			[this] () { return u32(m_md >> 32); },
			[this] (u32 value) { m_md = (m_md & 0xffffffffU) | (u64(value) << 32); }).set_hidden();
	state_add<u32>(FR_MDL, "MDL",
			[this] () { return u32(m_md); },
			[this] (u32 value) { m_md = (m_md & ~u64(0xffffffffU)) | value; }).set_hidden();
	// The loop stops at R14 because m_regs[15] is SSP; R15 has to go through r15 and set_r15 to
	// follow PS.S.
	for (int i = 0; i < 15; i++)
		state_add(FR_R0 + i, util::string_format("R%d", i).c_str(), m_regs[i]);
	state_add<u32>(FR_R15, "R15", [this] () { return r15(); }, [this] (u32 value) { set_r15(value); });

	save_item(m_regs, "m_regs");
	save_item(m_pc, "m_pc");
	save_item(m_ps, "m_ps");
	save_item(m_tbr, "m_tbr");
	save_item(m_rp, "m_rp");
	save_item(m_md, "m_md");
}

void fr_cpu_device::device_reset()
{
	m_tbr = TBR_RESET;
	m_regs[SSP_INDEX] = 0;
	// A PS of 0x001f073f becomes 0x000f060f. S ends up clear, so R15 is the SSP zeroed just above;
	// R0-R14 and USP keep their values.
	m_ps = (m_ps & PS_RESET_KEEP) | PS_RESET_SET;
}

void fr_cpu_device::execute_run()
{
	// The vector is read anew in every slice, after any reset has set m_tbr, and clearing m_icount
	// below uses up the slice.
	m_pc = m_space->read_dword(m_tbr + RESET_VECTOR_OFFSET);
	if (*m_debug_flags & DEBUG_FLAG_CALL_HOOK)
	{
		if (device_debug *const debugger = debug())
			debugger->instruction_hook(m_pc);
	}
	m_icount = 0;
}

void fr_cpu_device::execute_set_input(int, int)
{
}

void fr_cpu_device::state_string_export(const device_state_entry &entry, std::string &str) const
{
	if (entry.index() != STATE_GENERIC_FLAGS)
		return;
	const auto bit = [this] (int n) { return int((m_ps >> n) & 1); };
	const auto flag = [&bit] (int n, char letter) { return bit(n) ? letter : '.'; };
	// The text is 19 characters long, as the "%19s" of the CURFLAGS entry expects. A PS of
	// 0x000f0000 prints as <01111> ...--......
	str = util::string_format("<%d%d%d%d%d> %c%c%c--%c%c%c%c%c%c",
			bit(20), bit(19), bit(18), bit(17), bit(16),
			flag(10, 'D'), flag(9, 'd'), flag(8, 'T'),
			flag(5, 'S'), flag(4, 'I'), flag(3, 'N'), flag(2, 'Z'), flag(1, 'V'), flag(0, 'C'));
}


DEFINE_DEVICE_TYPE(MB91F155A, mb91f155a_device, "mb91f155a", "Fujitsu MB91F155A")

mb91f155a_device::mb91f155a_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: fr_cpu_device(mconfig, MB91F155A, tag, owner, clock, 24,
			address_map_constructor(&mb91f155a_device::internal_map, "mb91f155a_device::internal_map", this))
{
}

void mb91f155a_device::internal_map(address_map &map)
{
	map(0x001000, 0x008fff).ram();
}
