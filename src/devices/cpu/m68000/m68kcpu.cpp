// The 680x0 device: variants, start, reset and save states, the dispatch
// tables, the run loop, exceptions and interrupts with their stack frames,
// the bus shapes and the debugger's registers. The paged MMU is in
// m68kmmu.cpp, the handlers in m68kops.cpp.
#include "cpu/m68000/m68kcpu.h"
#include "cpu/m68000/m68kdasm.h"
#include "cpu/m68000/m68kops.h"

#include "debug/debugcpu.h"
#include "machine/machine.h"
#include "machine/save.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>

// Each line ties a type constant to its device class, short name and full name. The constructors
// near the end pass the same constant to the base class, so a new variant needs both. The 68070
// base class has no line because its type comes in as a constructor argument.
DEFINE_DEVICE_TYPE(M68000, m68000_device, "m68000", "Motorola MC68000")
DEFINE_DEVICE_TYPE(M68008, m68008_device, "m68008", "Motorola MC68008")
DEFINE_DEVICE_TYPE(M68008FN, m68008fn_device, "m68008fn", "Motorola MC68008FN")
DEFINE_DEVICE_TYPE(M68010, m68010_device, "m68010", "Motorola MC68010")
DEFINE_DEVICE_TYPE(M68EC020, m68ec020_device, "m68ec020", "Motorola MC68EC020")
DEFINE_DEVICE_TYPE(M68020, m68020_device, "m68020", "Motorola MC68020")
DEFINE_DEVICE_TYPE(M68020FPU, m68020fpu_device, "m68020fpu", "Motorola MC68020FPU")
DEFINE_DEVICE_TYPE(M68020PMMU, m68020pmmu_device, "m68020pmmu", "Motorola MC68020PMMU")
DEFINE_DEVICE_TYPE(M68020HMMU, m68020hmmu_device, "m68020hmmu", "Motorola MC68020HMMU")
DEFINE_DEVICE_TYPE(M68EC030, m68ec030_device, "m68ec030", "Motorola MC68EC030")
DEFINE_DEVICE_TYPE(M68030, m68030_device, "m68030", "Motorola MC68030")
DEFINE_DEVICE_TYPE(M68EC040, m68ec040_device, "m68ec040", "Motorola MC68EC040")
DEFINE_DEVICE_TYPE(M68LC040, m68lc040_device, "m68lc040", "Motorola MC68LC040")
DEFINE_DEVICE_TYPE(M68040, m68040_device, "m68040", "Motorola MC68040")
DEFINE_DEVICE_TYPE(FSCPU32, fscpu32_device, "fscpu32", "Freescale CPU32 Core")
DEFINE_DEVICE_TYPE(MCF5206E, mcf5206e_device, "mcf5206e", "Freescale MCF5206E")

namespace {

// the thrown value of an address error, caught by the run loop only
constexpr int ADDRESS_ERROR_ABORT = 10;

// the vector numbers taken outside the handlers
constexpr u32 EXCEPTION_BUS_ERROR = 2;
// Each number serves as an index in two places: shifted left by two it is the vector's offset from
// m_vbr, so 3 is read at offset 12, and unshifted it selects the exception's cost.
constexpr u32 EXCEPTION_ADDRESS_ERROR = 3;
constexpr u32 EXCEPTION_ILLEGAL_INSTRUCTION = 4;
constexpr u32 EXCEPTION_PRIVILEGE_VIOLATION = 8;
constexpr u32 EXCEPTION_1111 = 11;
constexpr u32 EXCEPTION_TRACE = 9;
constexpr u32 EXCEPTION_UNINITIALIZED_INTERRUPT = 15;

// the exception costs by vector, for column 0, columns 1-2 and columns 3-7
constexpr std::array<std::array<u8, 256>, 8> build_exception_cycles()
{
	std::array<std::array<u8, 256>, 8> table{};
	struct span { int first, last; u8 c0, c12, c37; };
	// The spans run from 0 to 255 without a gap, so no vector is left at the zero of the
	// initialiser. Vector 3, for instance, costs 50 in column 0, 126 in columns 1 and 2 and 50 in
	// columns 3 to 7.
	constexpr span spans[] = {
		{ 0, 0, 40, 40, 4 }, { 1, 1, 4, 4, 4 }, { 2, 2, 50, 126, 50 }, { 3, 3, 50, 126, 50 },
		{ 4, 4, 34, 38, 20 }, { 5, 5, 38, 44, 38 }, { 6, 6, 40, 44, 40 }, { 7, 7, 34, 34, 20 },
		{ 8, 8, 34, 38, 34 }, { 9, 9, 34, 38, 25 }, { 10, 10, 4, 4, 20 }, { 11, 11, 4, 4, 20 },
		{ 12, 14, 4, 4, 4 }, { 15, 15, 44, 44, 30 }, { 16, 23, 4, 4, 4 }, { 24, 31, 44, 46, 30 },
		{ 32, 47, 34, 38, 20 }, { 48, 255, 4, 4, 4 }
	};
	for (const span &s : spans)
		for (int v = s.first; v <= s.last; v++)
			for (int k = 0; k < 8; k++)
				table[k][v] = (k == 0) ? s.c0 : (k <= 2) ? s.c12 : s.c37;
	return table;
}

} // anonymous namespace

// These tables are static, shared by all CPUs of the program. A variant differs only in the column
// it points to, so writing to them for one device would change the others.
u16 m68000_base_device::m68ki_instruction_state_table[COLUMNS][0x10000];
u8 m68000_base_device::m68ki_cycles[COLUMNS][0x10000];
const std::array<std::array<u8, 256>, 8> m68000_base_device::m68ki_exception_cycle_table = build_exception_cycles();


//**************************************************************************
//  construction and configuration
//**************************************************************************

m68000_base_device::m68000_base_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock,
		device_type type, u32 prg_data_width, u32 prg_address_bits)
	: m68000_base_device(mconfig, tag, owner, clock, type, prg_data_width, prg_address_bits, address_map_constructor())
{
}

m68000_base_device::m68000_base_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock,
		device_type type, u32 prg_data_width, u32 prg_address_bits, address_map_constructor internal_map)
	: cpu_device(mconfig, type, tag, owner, clock)
	, m_program_config("program", ENDIANNESS_BIG, u8(prg_data_width), u8(prg_address_bits), 0, internal_map)
	, m_opcodes_config("decrypted_opcodes", ENDIANNESS_BIG, u8(prg_data_width), u8(prg_address_bits), 0, internal_map)
	, m_cpu_space_config("cpu space", ENDIANNESS_BIG, u8(prg_data_width), u8(prg_address_bits), 0,
			address_map_constructor(&m68000_base_device::default_autovectors_map, "m68000_base_device::default_autovectors_map", this))
	, m_interrupt_mixer(true)
	, m_cpu_space_id(4)
	, m_reset_instr_cb(*this)
	, m_cmpi_l_instr_cb(*this)
	, m_rte_instr_cb(*this)
	, m_tas_write_cb(*this)
{
	// Must come before the mask tables below are of use to anyone: it gives the members defined
	// values, nulls the pointers and aims the access functions at stubs that throw, so an access
	// before start fails at once.
	clear_all();

	// the packed-decimal digit masks of the FPU's packed store
	m_pkmask_a[0] = 0xffffffff;
	// Entry n keeps the leading n - 1 digits across the two words: 2 gives f0000000 00000000 and
	// 10 gives ffffffff f0000000. Entries 9 and 17 are set apart because the formula would shift a
	// 32-bit value by 32, which is undefined. Entry 0 keeps everything.
	m_pkmask_a[1] = 0;
	for (int n = 2; n <= 8; n++)
		m_pkmask_a[n] = ~(0xffffffffU >> (4 * (n - 1)));
	for (int n = 9; n <= 17; n++)
		m_pkmask_a[n] = 0xffffffff;
	m_pkmask_b[0] = 0xffffffff;
	for (int n = 1; n <= 9; n++)
		m_pkmask_b[n] = 0;
	for (int n = 10; n <= 16; n++)
		m_pkmask_b[n] = ~(0xffffffffU >> (4 * (n - 9)));
	m_pkmask_b[17] = 0xffffffff;
}

void m68000_base_device::clear_all()
{
	m_cpu_type = 0;
	m_disasm_type = 0;
	std::memset(m_da_regs, 0, sizeof(m_da_regs));
	m_ppc = m_pc = 0;
	std::memset(m_sp, 0, sizeof(m_sp));
	m_vbr = m_sfc = m_dfc = m_cacr = m_caar = 0;
	m_ir = 0;
	for (floatx80 &r : m_fpr)
		r = floatx80{ 0, 0 };
	m_fpiar = m_fpsr = m_fpcr = 0;
	m_t1_flag = m_t0_flag = m_s_flag = m_m_flag = m_x_flag = m_n_flag = m_not_z_flag = m_v_flag = m_c_flag = 0;
	m_int_mask = m_int_level = 0;
	m_stopped = 0;
	m_pref_addr = m_pref_data = 0;
	m_sr_mask = 0;
	m_not_instruction_bit = 0;
	m_run_mode = 0;
	m_has_pmmu = m_has_hmmu = m_pmmu_enabled = m_hmmu_enabled = 0;
	m_has_fpu = 0;
	m_fpu_null_state = 0;

	m_bcc_b_not_taken_cycles = m_bcc_w_not_taken_cycles = 0;
	m_dbcc_loop_cycles = m_dbcc_expired_cycles = 0;
	m_scc_true_cycles = 0;
	// These three start at 1 and not at 0; start_variant replaces them with the variant's own
	// values.
	m_movem_w_cycles = m_movem_l_cycles = m_shift_cycles = 1;
	m_reset_instr_cycles = 0;

	m_initial_cycles = m_icount = m_reset_cycles = 0;
	m_trace_pending = m_address_error = 0;
	m_addr_error_address = m_addr_error_mode = m_addr_error_fc = 0;
	m_virq_state = m_nmi_pending = 0;
	m_state_table = nullptr;
	m_instr_cycles = nullptr;
	m_exception_cycles = nullptr;

	m_program = m_opcodes_space = m_cpu_space = nullptr;
	// Calls through the access pointers raise bad_function_call until start_variant has bound a
	// bus shape. The null m_fetch16 and m_data16 beside them mean that there is no 16-bit path
	// yet.
	m_read_opcode16 = &m68000_base_device::unbound_read16;
	m_fetch16 = nullptr;
	m_fetch16_mask = 0;
	m_data16 = nullptr;
	m_data16_mask = 0;
	m_data_read8 = &m68000_base_device::unbound_read8;
	m_data_read16 = &m68000_base_device::unbound_read16;
	m_data_read32 = &m68000_base_device::unbound_read32;
	m_data_write8 = &m68000_base_device::unbound_write8;
	m_data_write16 = &m68000_base_device::unbound_write16;
	m_data_write32 = &m68000_base_device::unbound_write32;
	m_bus_program = m_bus_opcodes = nullptr;

	m_save_sr = 0;
	m_save_stopped = m_save_halted = 0;

	m_mmu_crp_aptr = m_mmu_crp_limit = m_mmu_srp_aptr = m_mmu_srp_limit = m_mmu_urp_aptr = 0;
	m_mmu_tc = 0;
	m_mmu_sr = 0;
	m_mmu_sr_040 = 0;
	std::memset(m_mmu_atc_tag, 0, sizeof(m_mmu_atc_tag));
	std::memset(m_mmu_atc_data, 0, sizeof(m_mmu_atc_data));
	m_mmu_atc_rr = 0;
	m_mmu_tt0 = m_mmu_tt1 = 0;
	m_mmu_itt0 = m_mmu_itt1 = m_mmu_dtt0 = m_mmu_dtt1 = 0;
	m_mmu_acr0 = m_mmu_acr1 = m_mmu_acr2 = m_mmu_acr3 = 0;
	m_mmu_last_page_entry = m_mmu_last_page_entry_addr = 0;
	m_mmu_walk_status = 0;

	m_access_fc = m_access_read = 0;
	m_access_size = 0;
	m_buserr_address = 0;
	m_buserr_occurred = 0;
	m_buserr_fc = m_buserr_rw = m_buserr_size = 0;

	std::memset(m_ic_address, 0, sizeof(m_ic_address));
	std::memset(m_ic_data, 0, sizeof(m_ic_data));
	std::memset(m_ic_valid, 0, sizeof(m_ic_valid));

	m_iotemp = 0;
	m_debug_flags = nullptr;
}

// Records a fault for a later bus error frame. The read flag lands in bit 4, so rw = 1 gives 0x10,
// the same mode value the instruction fetches pass for an address error.
void m68000_base_device::set_buserror_details(u32 fault_addr, u8 rw, u8 fc)
{
	m_addr_error_address = fault_addr;
	m_buserr_address = fault_addr;
	m_addr_error_mode = u32(rw) << 4;
	m_addr_error_fc = fc;
}

device_memory_interface::space_config_vector m68000_base_device::memory_space_config() const
{
	space_config_vector spaces{ std::make_pair(AS_PROGRAM, &m_program_config) };
	// The opcode space exists only when a map was configured for it; init_cpu_common falls back to
	// the program space otherwise. Space 4 is offered only while it is the acknowledge space, and
	// a different id must be provided elsewhere or start fails.
	if (has_configured_map(AS_OPCODES))
		spaces.push_back(std::make_pair(AS_OPCODES, &m_opcodes_config));
	if (m_cpu_space_id == 4)
		spaces.push_back(std::make_pair(4, &m_cpu_space_config));
	return spaces;
}

void m68000_base_device::default_autovectors_map(address_map &map)
{
	if ((m_cpu_space_id != 4) || has_configured_map(4))
		return;
	int const width = m_program_config.addr_width();
	// The shift is done in 64 bits and skipped for a width of 32, where the top is all ones. A
	// 24-bit bus gives 0xffffff, so the sixteen acknowledge bytes lie at 0xfffff0-0xffffff. A
	// configured map for space 4 replaces this one entirely.
	offs_t const top = (width > 31) ? 0xffffffffU : offs_t((u64(1) << width) - 1);
	map(top - 15, top).m(this, address_map_constructor(&m68000_base_device::autovectors_map, "m68000_base_device::autovectors_map", this));
}

void m68000_base_device::autovectors_map(address_map &map)
{
	static const char *const names[7] = {
		"[] () -> u8 { return autovector(1); }", "[] () -> u8 { return autovector(2); }",
		"[] () -> u8 { return autovector(3); }", "[] () -> u8 { return autovector(4); }",
		"[] () -> u8 { return autovector(5); }", "[] () -> u8 { return autovector(6); }",
		"[] () -> u8 { return autovector(7); }"
	};
	// Each level answers on the odd byte 2 * level + 1, level 1 at offset 3 and level 7 at 15,
	// which is where m68ki_exception_interrupt reads its vector. The vector is captured by value,
	// so the handler needs no access to the device when it runs.
	for (int level = 1; level <= 7; level++)
	{
		read8_plain_delegate handler(*this);
		u8 const vector = autovector(level);
		handler.set([vector] () -> u8 { return vector; }, names[level - 1]);
		map(offs_t(2 * level + 1), offs_t(2 * level + 1)).r(handler);
	}
}


//**************************************************************************
//  start, reset, save states
//**************************************************************************

m68000_base_device::~m68000_base_device()
{
	// The change callbacks capture this object, so they must be gone from the spaces before it is.
	// An index below zero means that none was registered, as on the buses that are not 16 bits
	// wide.
	if (m_bus_program && (m_program_notifier >= 0))
		m_bus_program->remove_change_notifier(m_program_notifier);
	if (m_bus_opcodes && (m_opcodes_notifier >= 0))
		m_bus_opcodes->remove_change_notifier(m_opcodes_notifier);
}

// Only resolves the callbacks. The variants override this method and reach it through
// start_variant, which goes on to set up the spaces and tables.
void m68000_base_device::device_start()
{
	m_reset_instr_cb.resolve();
	m_cmpi_l_instr_cb.resolve();
	m_rte_instr_cb.resolve();
	m_tas_write_cb.resolve();
}

void m68000_base_device::m68ki_set_one(u16 opcode, u16 state, const opcode_handler_struct &row)
{
	for (int k = 0; k < COLUMNS; k++)
	{
		// A cost of 0xff marks an instruction the column's CPU lacks, so the entry keeps what it
		// had: the illegal state, or an earlier row's. Where rows overlap, the later row wins.
		if (row.cycles[k] != 0xff)
		{
			m68ki_cycles[k][opcode] = row.cycles[k];
			m68ki_instruction_state_table[k][opcode] = state;
		}
	}
}

// Fills each column with the illegal state at no cost and then lays the rows over it in order. The
// row's index is its state number, the same one that selects the handler, so the rows and the
// handler tables must stay in the same order. A row with mask 0 ends the list.
void m68000_base_device::m68ki_build_opcode_table(const opcode_handler_struct *rows, u16 illegal_state)
{
	for (int k = 0; k < COLUMNS; k++)
	{
		std::fill(std::begin(m68ki_instruction_state_table[k]), std::end(m68ki_instruction_state_table[k]), illegal_state);
		std::fill(std::begin(m68ki_cycles[k]), std::end(m68ki_cycles[k]), u8(0));
	}
	for (u16 state = 0; rows[state].mask != 0; state++)
	{
		const opcode_handler_struct &row = rows[state];
		u16 const mask = u16(row.mask);
		u16 const free = u16(~mask);
		u16 e = 0;
		// every opcode the row covers: the subsets of the free bits, ascending
		do
		{
			m68ki_set_one(u16(row.match | e), state, row);
			// Setting the mask bits makes the carry of the + 1 run across them into the next free
			// bit. With mask 0xfff8 the free bits are 7 and e takes 0, 1, 2 up to 7; the next sum
			// overflows to 0 and ends the loop after eight opcodes.
			e = u16(free & u16((e | mask) + 1));
		} while (e != 0);
	}
}

void m68000_base_device::init_cpu_common()
{
	m_program = &space(AS_PROGRAM);
	m_opcodes_space = has_space(AS_OPCODES) ? &space(AS_OPCODES) : m_program;
	// Interrupts fetch their vector from this space, so a missing one is reported at start and not
	// at the first interrupt.
	if (!has_space(m_cpu_space_id))
		throw emu_fatalerror("%s: the interrupt acknowledge space %d does not exist\n", tag(), m_cpu_space_id);
	m_cpu_space = &space(m_cpu_space_id);

	m_has_pmmu = m_has_hmmu = m_pmmu_enabled = m_hmmu_enabled = 0;

	static bool s_tables_built = false;
	// The tables are large and the same for all devices, so the first CPU to start builds them and
	// the others reuse them.
	if (!s_tables_built)
	{
		m68ki_build_opcode_table(m68k_opcode_table, m68k_state_illegal);
		s_tables_built = true;
	}

	save_item(m_da_regs, "REG_D()");
	save_item(m_ppc, "m_ppc");
	save_item(m_pc, "m_pc");
	// Slots 0, 4 and 6 are the ones m68ki_set_sm_flag uses: S contributes 4, and M contributes 2
	// when S is set. The slot of the active mode can be out of date, because the live pointer is
	// in m_da_regs[15], saved above.
	save_item(m_sp[0], "REG_USP()");
	save_item(m_sp[4], "REG_ISP()");
	save_item(m_sp[6], "REG_MSP()");
	save_item(m_vbr, "m_vbr");
	save_item(m_sfc, "m_sfc");
	save_item(m_dfc, "m_dfc");
	save_item(m_cacr, "m_cacr");
	save_item(m_caar, "m_caar");
	// The condition and mode flags are not saved one by one. device_pre_save packs them into this
	// word, and device_post_load unpacks them, as it does for the two stop bits below.
	save_item(m_save_sr, "m_save_sr");
	save_item(m_int_level, "m_int_level");
	save_item(m_save_stopped, "m_save_stopped");
	save_item(m_save_halted, "m_save_halted");
	save_item(m_pref_addr, "m_pref_addr");
	save_item(m_pref_data, "m_pref_data");
	save_item(m_reset_cycles, "m_reset_cycles");
	save_item(m_virq_state, "m_virq_state");
	save_item(m_nmi_pending, "m_nmi_pending");
	save_item(m_has_pmmu, "m_has_pmmu");
	save_item(m_has_hmmu, "m_has_hmmu");
	save_item(m_pmmu_enabled, "m_pmmu_enabled");
	save_item(m_hmmu_enabled, "m_hmmu_enabled");
	save_item(m_mmu_crp_aptr, "m_mmu_crp_aptr");
	save_item(m_mmu_crp_limit, "m_mmu_crp_limit");
	save_item(m_mmu_srp_aptr, "m_mmu_srp_aptr");
	save_item(m_mmu_srp_limit, "m_mmu_srp_limit");
	save_item(m_mmu_urp_aptr, "m_mmu_urp_aptr");
	save_item(m_mmu_tc, "m_mmu_tc");
	save_item(m_mmu_sr, "m_mmu_sr");
	save_item(m_mmu_sr_040, "m_mmu_sr_040");
	save_item(m_mmu_atc_rr, "m_mmu_atc_rr");
	save_item(m_mmu_tt0, "m_mmu_tt0");
	save_item(m_mmu_tt1, "m_mmu_tt1");
	save_item(m_mmu_itt0, "m_mmu_itt0");
	save_item(m_mmu_itt1, "m_mmu_itt1");
	save_item(m_mmu_dtt0, "m_mmu_dtt0");
	save_item(m_mmu_dtt1, "m_mmu_dtt1");
	save_item(m_mmu_acr0, "m_mmu_acr0");
	save_item(m_mmu_acr1, "m_mmu_acr1");
	save_item(m_mmu_acr2, "m_mmu_acr2");
	save_item(m_mmu_acr3, "m_mmu_acr3");
	save_item(m_mmu_last_page_entry, "m_mmu_last_page_entry");
	save_item(m_mmu_last_page_entry_addr, "m_mmu_last_page_entry_addr");
	save_item(m_mmu_atc_tag, "m_mmu_atc_tag");
	save_item(m_mmu_atc_data, "m_mmu_atc_data");
	// the FPU's registers, which a state would otherwise lose
	save_item(m_fpr, &floatx80::high, "m_fpr.high");
	save_item(m_fpr, &floatx80::low, "m_fpr.low");
	save_item(m_fpiar, "m_fpiar");
	save_item(m_fpsr, "m_fpsr");
	save_item(m_fpcr, "m_fpcr");

	m_icount = 0;
	set_cycle_counter(m_icount);
	m_debug_flags = &machine().debug_flags;
}

// Common start of the variants; the order matters. The spaces must exist before bind receives
// them, the CPU type selects the cycle adjustments, and define_state comes last because it decides
// by type, status mask and MMU flag what to show. Anything a variant sets after this call does not
// affect the registers shown.
void m68000_base_device::start_variant(const variant_values &values, void (m68000_base_device::*bind)(address_space &, address_space &))
{
	m68000_base_device::device_start();
	init_cpu_common();

	m_cpu_type = values.cpu_type;
	m_disasm_type = values.disasm_type;
	(this->*bind)(*m_program, *m_opcodes_space);

	m_sr_mask = values.sr_mask;
	m_state_table = m68ki_instruction_state_table[values.column];
	m_instr_cycles = m68ki_cycles[values.column];
	m_exception_cycles = m68ki_exception_cycle_table[values.column].data();

	struct adjustments { int bcc_b, bcc_w, dbcc_ne, dbcc_e, scc, movem_w, movem_l, shift, reset; };
	static constexpr adjustments a68000 = { -2, 2, -2, 2, 2, 4, 8, 2, 132 };
	static constexpr adjustments a68010 = { -4, 0, 0, 6, 0, 4, 8, 2, 130 };
	static constexpr adjustments ascc68070 = { 0, 0, 3, 3, 0, 7, 11, 3, 154 };
	static constexpr adjustments aothers = { -2, 0, 0, 4, 0, 4, 4, 1, 518 };
	// The first test is a mask for two types, the others compare one type exactly. What matches
	// none of them, from the 68EC020 to the ColdFire, shares the last set.
	const adjustments &a = (m_cpu_type & (CPU_TYPE_000 | CPU_TYPE_008)) ? a68000
			: (m_cpu_type == CPU_TYPE_010) ? a68010
			: (m_cpu_type == CPU_TYPE_SCC070) ? ascc68070 : aothers;
	m_bcc_b_not_taken_cycles = a.bcc_b;
	m_bcc_w_not_taken_cycles = a.bcc_w;
	m_dbcc_loop_cycles = a.dbcc_ne;
	m_dbcc_expired_cycles = a.dbcc_e;
	m_scc_true_cycles = a.scc;
	m_movem_w_cycles = a.movem_w;
	m_movem_l_cycles = a.movem_l;
	m_shift_cycles = a.shift;
	m_reset_instr_cycles = a.reset;

	// A negative value means leave the member alone: m_has_pmmu then stays at the 0 from
	// init_cpu_common, and the caller can set it afterwards.
	if (values.has_pmmu >= 0)
		m_has_pmmu = values.has_pmmu;
	if (values.has_fpu >= 0)
		m_has_fpu = values.has_fpu;

	define_state();
}

void m68000_base_device::device_reset()
{
	m_pmmu_enabled = m_hmmu_enabled = 0;
	m_mmu_tc = 0;
	m_mmu_tt0 = m_mmu_tt1 = 0;

	m_stopped = 0;
	if (m_icount > 0)
		m_icount = 0;
	// Mode 2 covers the reset itself; it returns to 0 below, once the state is consistent. Mode 1
	// is reserved for bus and address errors in progress, where another fault halts the CPU.
	m_run_mode = 2;
	m_t1_flag = m_t0_flag = 0;
	m_trace_pending = 0;
	m_int_mask = 0x700;
	m_int_level = 0;
	m_virq_state = 0;
	m_vbr = 0;
	// Supervisor mode with M clear. The call swaps A7 with the stored stack pointers, and the real
	// initial value is loaded by execute_run.
	m68ki_set_sm_flag(4);
	// An address that differs from the PC set below makes the next fetch discard the prefetched
	// word and read memory.
	m_pref_addr = 0x1000;
	m_pc = 0;
	m_run_mode = 0;
	pmmu_atc_flush();
	// A nonzero value also tells execute_run that a reset is pending, so the cost of vector 0 must
	// not be zero in any column; it is 40 in the first three and 4 in the rest.
	m_reset_cycles = m_exception_cycles[0];
	// No lookup can match this tag, since m68ki_ic_readimm16_cached builds tags no larger than
	// 0x01ffffff. The valid flags can therefore stay as they are.
	if (m_cpu_type & CPU_GROUP_EC020_PLUS)
		std::fill(std::begin(m_ic_address), std::end(m_ic_address), 0xffffffffU);
}

void m68000_base_device::device_pre_save()
{
	m_save_sr = u16(m68ki_get_sr());
	m_save_stopped = (m_stopped & 1) ? 1 : 0;
	m_save_halted = (m_stopped & 2) ? 1 : 0;
}

// Sets the flags directly and not through m68ki_set_sr, which would exchange A7 with a stored
// stack pointer that the state has already restored, and could take an interrupt in the middle of
// loading. The shifts undo those of m68ki_get_sr.
void m68000_base_device::device_post_load()
{
	u32 const sr = m_save_sr & m_sr_mask;
	u32 const old_s = m_s_flag;
	m_t1_flag = sr & 0x8000;
	m_t0_flag = sr & 0x4000;
	m_int_mask = sr & 0x700;
	m_x_flag = (sr << 4) & 0x100;
	m_n_flag = (sr << 4) & 0x80;
	m_not_z_flag = (sr & 4) ? 0 : 1;
	m_v_flag = (sr << 6) & 0x80;
	m_c_flag = (sr << 8) & 0x100;
	m_m_flag = (sr >> 11) & 2;
	m_s_flag = (sr >> 11) & 4;
	if (old_s != m_s_flag)
		privilege_hook();
	m_stopped = (m_save_halted ? 2 : 0) | (m_save_stopped ? 1 : 0);
}

std::unique_ptr<util::disasm_interface> m68000_base_device::create_disassembler()
{
	return std::make_unique<m68k_disassembler>(m68k_disassembler::TYPE_68000);
}


//**************************************************************************
//  status register and stacks
//**************************************************************************

u32 m68000_base_device::m68ki_get_sr() const
{
	// The flags are kept where the arithmetic leaves them: X and C in bit 8, N and V in bit 7, S
	// as 4 and M as 2. Z is inverted, so a zero m_not_z_flag means that Z is set. Supervisor mode
	// with mask 7 and Z gives 0x2704.
	return m_t1_flag | m_t0_flag | (m_s_flag << 11) | (m_m_flag << 11) | m_int_mask
			| ((m_x_flag >> 4) & 0x10) | ((m_n_flag >> 4) & 0x08) | ((m_not_z_flag == 0) ? 0x04 : 0)
			| ((m_v_flag >> 6) & 0x02) | ((m_c_flag >> 8) & 0x01);
}

void m68000_base_device::privilege_hook()
{
	if (*m_debug_flags & DEBUG_FLAG_ENABLED)
	{
		if (device_debug *const debugger = debug())
			debugger->privilege_hook();
	}
}

void m68000_base_device::m68ki_set_sm_flag(u32 value)
{
	u32 const old_s = m_s_flag;
	// Stores A7 in the slot of the old mode before the flags change, then loads it from the slot
	// of the new one; changing the flags first would save it in the wrong place. The index is 0
	// for user, 4 for interrupt and 6 for master, and M has no effect while S is clear.
	m_sp[m_s_flag | ((m_s_flag >> 1) & m_m_flag)] = m_da_regs[15];
	m_s_flag = value & 4;
	m_m_flag = value & 2;
	m_da_regs[15] = m_sp[m_s_flag | ((m_s_flag >> 1) & m_m_flag)];
	if (old_s != m_s_flag)
		privilege_hook();
}

// Exception entry calls this with 4. M is left as it was, so an exception in master mode stays on
// the master stack. The debugger is told only when user mode is left.
void m68000_base_device::m68ki_set_s_flag(u32 value)
{
	u32 const old_s = m_s_flag;
	m_sp[m_s_flag | ((m_s_flag >> 1) & m_m_flag)] = m_da_regs[15];
	m_s_flag = value & 4;
	m_da_regs[15] = m_sp[m_s_flag | (m_m_flag & 2)];
	if (!old_s && m_s_flag)
		privilege_hook();
}

void m68000_base_device::m68ki_set_sr_noint(u32 value)
{
	value &= m_sr_mask;
	m_t1_flag = value & 0x8000;
	m_t0_flag = value & 0x4000;
	m_int_mask = value & 0x700;
	m68ki_set_ccr(value);
	// Bits 13 and 12 become 4 and 2. This comes last because it changes the stack pointer;
	// interrupts are not looked at here, which is left to m68ki_set_sr.
	m68ki_set_sm_flag((value >> 11) & 6);
}

void m68000_base_device::m68ki_set_sr(u32 value)
{
	m68ki_set_sr_noint(value);
	// The new mask may let a waiting interrupt through, which is then stacked at once, with the
	// new status.
	m68ki_check_interrupts();
}

// Level and mask are both held shifted left by eight, so 0x400 passes a mask of 0x300 but not one
// of 0x400. Level 7 cannot exceed mask 7 and relies on the pending flag, which is cleared before
// the exception so that one edge is taken once.
void m68000_base_device::m68ki_check_interrupts()
{
	if (m_nmi_pending)
	{
		m_nmi_pending = 0;
		m68ki_exception_interrupt(7);
	}
	else if (m_int_level > m_int_mask)
	{
		m68ki_exception_interrupt(m_int_level >> 8);
	}
}


//**************************************************************************
//  fetches and tagged accesses
//**************************************************************************

void m68000_base_device::m68ki_check_address_error(u32 address, u32 write_mode, u32 fc)
{
	// Does no test: the caller has found the odd address already. The details are stored for the
	// stack frame, and the throw abandons the instruction at whatever point it had reached, up to
	// m68ki_caught_address_error.
	m_addr_error_address = address;
	m_addr_error_mode = write_mode;
	m_addr_error_fc = fc;
	throw ADDRESS_ERROR_ABORT;
}

// the index extension word, brief or full; the full one may read memory
u32 m68000_base_device::m68ki_get_ea_ix(u32 base)
{
	u32 const extension = m68ki_read_imm_16();
	// The top four bits index data and address registers alike, since A0 follows D7 in the array.
	// Bit 11 selects the long index. Extension 0x1A04 means D1 as a long, scaled by two, plus 4:
	// base + 4 + D1 * 2.
	u32 index = m_da_regs[extension >> 12];
	if (!(extension & 0x800))
		index = u32(s16(index));
	u32 const scale = (extension >> 9) & 3;

	// the oldest models know only the brief word, and no scale
	if (m68ki_checks_data_alignment())
		return base + s8(extension) + index;
	if (!(extension & 0x100))
		return base + s8(extension) + (index << scale);

	m_icount -= m68ki_ea_idx_cycle_table[extension & 0x3f];
	if (extension & 0x80)
		base = 0;
	// Bits 7 and 6 leave out the base and the index. The displacements must be read in this order,
	// base before outer, because each read moves the PC along the instruction stream.
	index = (extension & 0x40) ? 0 : (index << scale);
	u32 base_displacement = 0;
	if ((extension & 0x30) == 0x20)
		base_displacement = u32(s16(m68ki_read_imm_16()));
	else if ((extension & 0x30) == 0x30)
		base_displacement = m68ki_read_imm_32();
	if (!(extension & 7))
		return base + base_displacement + index;

	u32 outer_displacement = 0;
	if ((extension & 3) == 2)
		outer_displacement = u32(s16(m68ki_read_imm_16()));
	else if ((extension & 3) == 3)
		outer_displacement = m68ki_read_imm_32();
	// post-indexed adds the index after the indirection, pre-indexed before it
	if (extension & 4)
		return m68ki_read_32_fc(base + base_displacement, m_s_flag | 1) + index + outer_displacement;
	return m68ki_read_32_fc(base + base_displacement + index, m_s_flag | 1) + outer_displacement;
}

// the fetches whole, for what their inline forms leave: a jump's first word,
// the edge of a window, any other bus shape and a failed translation
u32 m68000_base_device::m68ki_read_imm_16_whole()
{
	// Notes the function code, direction and size first, so that a fault during the fetch can
	// describe its access. The size is 2 for a word and 0 for a long.
	m68ki_set_bus(m_s_flag | 2, 1, 2);
	if (m_pc & 1)
		m68ki_check_address_error(m_pc, 0x10, m_s_flag | 2);
	if (m_pc != m_pref_addr)
	{
		m_pref_data = m68ki_ic_readimm16(m_pc);
		// 0xffffffff marks the prefetch as invalid: it is odd, and an odd PC has been rejected
		// above, so the comparison cannot match it.
		m_pref_addr = m_buserr_occurred ? 0xffffffff : m_pc;
	}
	u32 const result = m_pref_data & 0xffff;
	m_pc += 2;
	// a failed prefetch only leaves the prefetch invalid; a failed fetch stays flagged
	if (!m_buserr_occurred)
	{
		m_pref_data = m68ki_ic_readimm16(m_pc);
		m_pref_addr = m_buserr_occurred ? 0xffffffff : m_pc;
		m_buserr_occurred = 0;
	}
	return result;
}

u32 m68000_base_device::m68ki_read_imm_32_whole()
{
	m68ki_set_bus(m_s_flag | 2, 1, 0);
	if (m_pc & 1)
		m68ki_check_address_error(m_pc, 0x10, m_s_flag | 2);
	// The high word comes from the prefetch, refilled if the PC has moved; the low word is read
	// next, and a third read refills the prefetch for what follows. The PC ends up four bytes on.
	if (m_pc != m_pref_addr)
	{
		m_pref_addr = m_pc;
		m_pref_data = m68ki_ic_readimm16(m_pc);
	}
	u32 const high = m_pref_data & 0xffff;
	m_pc += 2;
	m_pref_addr = m_pc;
	m_pref_data = m68ki_ic_readimm16(m_pc);
	u32 const low = m_pref_data & 0xffff;
	m_pc += 2;
	m_pref_data = m68ki_ic_readimm16(m_pc);
	m_pref_addr = m_buserr_occurred ? 0xffffffff : m_pc;
	return (high << 16) | low;
}

// the 68EC020 and 68020 instruction cache, when it is on
u16 m68000_base_device::m68ki_ic_readimm16_cached(u32 address)
{
	u32 const tag = (address >> 8) | (m_s_flag ? 0x01000000 : 0);
	int const line = (address >> 2) & 0x3f;
	if (!m_ic_valid[line] || (m_ic_address[line] != tag))
	{
		// a frozen cache reads past itself
		if (m_cacr & 2)
			return (this->*m_read_opcode16)(address);
		u32 const data = (this->*m_data_read32)(address & ~3U);
		// A failed fill must not enter the cache, or the bad data would be returned later without
		// a fault. The opcode is read directly instead.
		if (m_buserr_occurred)
			return (this->*m_read_opcode16)(address);
		m_ic_address[line] = tag;
		m_ic_data[line] = data;
		m_ic_valid[line] = true;
	}
	return (address & 2) ? u16(m_ic_data[line]) : u16(m_ic_data[line] >> 16);
}


//**************************************************************************
//  bus shapes
//**************************************************************************

u16 m68000_base_device::unbound_read16(offs_t) { throw std::bad_function_call(); }
u8 m68000_base_device::unbound_read8(offs_t) { throw std::bad_function_call(); }
u32 m68000_base_device::unbound_read32(offs_t) { throw std::bad_function_call(); }
void m68000_base_device::unbound_write8(offs_t, u8) { throw std::bad_function_call(); }
void m68000_base_device::unbound_write16(offs_t, u16) { throw std::bad_function_call(); }
void m68000_base_device::unbound_write32(offs_t, u32) { throw std::bad_function_call(); }

// Width is the log2 of the bus width in bytes. The 8-bit form joins two bytes and masks the second
// address too, so it wraps at the end of the space. The 32-bit form reads half a long word:
// address 0x1002 reads the long at 0x1000 with the low lanes enabled.
template <int Width>
u16 m68000_base_device::readimm16_cache(offs_t address)
{
	if constexpr (Width == 0)
	{
		offs_t const a = address & m_bus_opcodes->addrmask();
		return u16((m_ocache8->read_native(a, 0xff) << 8) | m_ocache8->read_native((a + 1) & m_bus_opcodes->addrmask(), 0xff));
	}
	else if constexpr (Width == 1)
	{
		offs_t const a = address & m_bus_opcodes->addrmask();
		return m_ocache16->read_native(a & ~1U, 0xffff);
	}
	else
	{
		offs_t const a = address & m_bus_opcodes->addrmask();
		if (a & 2)
			return u16(m_ocache32->read_native(a & ~3U, 0x0000ffff));
		return u16(m_ocache32->read_native(a & ~3U, 0xffff0000) >> 16);
	}
}

template <int Width>
u8 m68000_base_device::read8_plain(offs_t address)
{
	if constexpr (Width == 1)
		return m_pcache16->read_byte(address);
	else
		return m_bus_program->read_byte(address);
}

template <int Width>
u16 m68000_base_device::read16_plain(offs_t address)
{
	if constexpr (Width == 2)
		return m_bus_program->read_word_unaligned(address);
	else if constexpr (Width == 1)
		return m_pcache16->read_word(address);
	else
		return m_bus_program->read_word(address);
}

template <int Width>
u32 m68000_base_device::read32_plain(offs_t address)
{
	if constexpr (Width == 2)
		return m_bus_program->read_dword_unaligned(address);
	else if constexpr (Width == 1)
		return m_pcache16->read_dword(address);
	else
		return m_bus_program->read_dword(address);
}

// The byte is repeated on all lanes and the mask picks the one that counts. Writing 0x5A at an
// address ending in binary 11 on a 32-bit bus puts out 0x5A5A5A5A with mask 0x000000ff.
template <int Width>
void m68000_base_device::write8_plain(offs_t address, u8 data)
{
	if constexpr (Width == 0)
		m_bus_program->write_byte(address, data);
	else if constexpr (Width == 1)
		m_pcache16->write_word(address & ~1U, u16(data * 0x0101), (address & 1) ? 0x00ff : 0xff00);
	else
		m_bus_program->write_dword(address & ~3U, data * 0x01010101U, 0xff000000U >> (8 * (address & 3)));
}

// the word's lanes in the long words at address & ~3 and, for a word at
// lane 3, at second & ~3
void m68000_base_device::write16_lanes(offs_t address, u16 data, offs_t second)
{
	switch (address & 3)
	{
	case 0: m_bus_program->write_dword(address, u32(data) << 16, 0xffff0000); break;
	case 1: m_bus_program->write_dword(address - 1, u32(data) << 8, 0x00ffff00); break;
	case 2: m_bus_program->write_dword(address - 2, data, 0x0000ffff); break;
	case 3:
		m_bus_program->write_dword(address - 3, data >> 8, 0x000000ff);
		// The second part has an address of its own because, with an MMU, the following long can
		// lie in a physical page unrelated to the first.
		m_bus_program->write_dword(second & ~3U, u32(data) << 24, 0xff000000);
		break;
	}
}

void m68000_base_device::write32_lanes(offs_t address, u32 data, offs_t second)
{
	switch (address & 3)
	{
	case 0: m_bus_program->write_dword(address, data, 0xffffffff); break;
	case 1:
		// For 0x11223344 at lane 1, this writes 0x00112233 under mask 0x00ffffff, and the next
		// line writes 0x44000000 under mask 0xff000000. The two masks of each case together cover
		// four bytes.
		m_bus_program->write_dword(address - 1, data >> 8, 0x00ffffff);
		m_bus_program->write_dword(second & ~3U, data << 24, 0xff000000);
		break;
	case 2:
		m_bus_program->write_dword(address - 2, data >> 16, 0x0000ffff);
		m_bus_program->write_dword(second & ~3U, data << 16, 0xffff0000);
		break;
	case 3:
		m_bus_program->write_dword(address - 3, data >> 24, 0x000000ff);
		m_bus_program->write_dword(second & ~3U, data << 8, 0xffffff00);
		break;
	}
}

template <int Width>
void m68000_base_device::write16_plain(offs_t address, u16 data)
{
	if constexpr (Width == 2)
		write16_lanes(address, data, address + 1);
	else if constexpr (Width == 1)
		m_pcache16->write_word(address, data);
	else
		m_bus_program->write_word(address, data);
}

template <int Width>
void m68000_base_device::write32_plain(offs_t address, u32 data)
{
	// The second address is the start of the next long: 0x1001 + 4 - 1 = 0x1004.
	if constexpr (Width == 2)
		write32_lanes(address, data, address + 4 - (address & 3));
	else if constexpr (Width == 1)
		m_pcache16->write_dword(address, data);
	else
		m_bus_program->write_dword(address, data);
}

// the spaces, the opcode cache of the bus width and the plain operations
template <int Width>
void m68000_base_device::bind_plain(address_space &space, address_space &ospace)
{
	m_bus_program = &space;
	m_bus_opcodes = &ospace;
	if constexpr (Width == 0)
		m_ocache8.reset(ospace.cache<0, 0, ENDIANNESS_BIG>());
	else if constexpr (Width == 1)
	{
		m_ocache16.reset(ospace.cache<1, 0, ENDIANNESS_BIG>());
		m_pcache16.reset(space.cache<1, 0, ENDIANNESS_BIG>());
	}
	else
		m_ocache32.reset(ospace.cache<2, 0, ENDIANNESS_BIG>());
	m_read_opcode16 = &m68000_base_device::readimm16_cache<Width>;
	// Only the 16-bit bus gets these pointers. Elsewhere they are null, and m68ki_read_outside and
	// m68ki_write_outside take that as the sign to go through the access functions.
	m_fetch16 = (Width == 1) ? m_ocache16.get() : nullptr;
	m_fetch16_mask = ospace.addrmask() & ~1U;
	m_data16 = (Width == 1) ? m_pcache16.get() : nullptr;
	m_data16_mask = space.addrmask();
	if constexpr (Width == 1)
	{
		auto const drop = [this] (read_or_write)
		{
			// The windows hold raw pointers into memory, so a change of mapping must drop them at
			// once, or accesses would keep going to the old memory. Rebuilding waits for the next
			// miss, so that a series of changes costs one rebuild.
			m_fetch_window = m_read_window = m_write_window = word_window();
			m_windows_stale = true;
		};
		m_program_notifier = space.add_change_notifier(drop);
		// A shared space already has the callback; a second one is needed only for a separate
		// opcode space.
		if (&ospace != &space)
			m_opcodes_notifier = ospace.add_change_notifier(drop);
	}
	m_data_read8 = &m68000_base_device::read8_plain<Width>;
	m_data_read16 = &m68000_base_device::read16_plain<Width>;
	m_data_read32 = &m68000_base_device::read32_plain<Width>;
	m_data_write8 = &m68000_base_device::write8_plain<Width>;
	m_data_write16 = &m68000_base_device::write16_plain<Width>;
	m_data_write32 = &m68000_base_device::write32_plain<Width>;
}

namespace {

// every plain-memory leaf of a map, whole words only
template <typename Leaf, typename Window>
void collect_windows(const std::vector<memory_entry> &map, std::vector<Window> &windows)
{
	windows.clear();
	for (const memory_entry &entry : map)
	{
		// A window is addressed in 16-bit words, so the range must start on an even and end on an
		// odd address; anything else stays with the ordinary access path.
		if ((entry.end < entry.start) || (entry.start & 1) || !(entry.end & 1))
			continue;
		u16 *const words = emu::detail::memory_window_words(static_cast<const Leaf *>(entry.entry), entry.start, entry.end);
		if (!words)
			continue;
		u32 const bytes = entry.end - entry.start + 1;
		// The size is zero when the range covers all 32 address bits, because the sum wraps; such
		// a range gets no window.
		if (bytes)
			windows.push_back(Window{ entry.start, bytes, bytes - 2, words });
	}
}

template <typename Window>
const Window *window_holding(const std::vector<Window> &windows, u32 address, u32 span)
{
	// An address below the start wraps to a large unsigned value and fails the first test, which
	// also keeps the sum in the second from wrapping. In a window of 0x100 bytes at 0x1000, a long
	// at 0x10fe fails because 0xfe + 4 exceeds 0x100.
	for (const Window &window : windows)
		if ((address - window.start) < window.bytes && (address - window.start) + span <= window.bytes)
			return &window;
	return nullptr;
}

} // anonymous namespace

void m68000_base_device::m68ki_rebuild_windows()
{
	std::vector<memory_entry> read_map, write_map;
	// The first dump serves the fetch windows alone, and its write map is discarded. The stale
	// mark is cleared at the end, once all three lists match the current maps.
	m_bus_opcodes->dump_maps(read_map, write_map);
	collect_windows<handler_entry_read<1, 0, ENDIANNESS_BIG> >(read_map, m_fetch_windows);
	read_map.clear();
	write_map.clear();
	m_bus_program->dump_maps(read_map, write_map);
	collect_windows<handler_entry_read<1, 0, ENDIANNESS_BIG> >(read_map, m_read_windows);
	collect_windows<handler_entry_write<1, 0, ENDIANNESS_BIG> >(write_map, m_write_windows);
	m_windows_stale = false;
}

u16 m68000_base_device::m68ki_fetch16_miss(u32 address)
{
	if (m_windows_stale)
		m68ki_rebuild_windows();
	if (const word_window *const window = window_holding(m_fetch_windows, address, 2))
	{
		// The window found becomes the current one, since the next fetches will mostly fall into
		// it too. Addresses without plain memory behind them go on to the cache's own read.
		m_fetch_window = *window;
		return window->words[(address - window->start) >> 1];
	}
	return m_fetch16->read_native(address, 0xffff);
}

template <int Size>
u32 m68000_base_device::m68ki_read16_miss(u32 address)
{
	if (m_windows_stale)
		m68ki_rebuild_windows();
	u32 const a = address & m_data16_mask;
	// A byte is looked up by the word that contains it, and a long needs all four bytes in the
	// window. The window test uses the masked address, whereas the fallback below passes on the
	// address as it came.
	if (const word_window *const window = window_holding(m_read_windows, a & ~1U, (Size == 4) ? 4 : 2))
	{
		m_read_window = *window;
		return m68ki_read_window<Size>(*window, a - window->start);
	}
	if constexpr (Size == 1)
		return m_data16->read_byte(address);
	else if constexpr (Size == 2)
		return m_data16->read_word(address);
	else
		return m_data16->read_dword(address);
}

template <int Size>
void m68000_base_device::m68ki_write16_miss(u32 address, u32 value)
{
	if (m_windows_stale)
		m68ki_rebuild_windows();
	u32 const a = address & m_data16_mask;
	if (const word_window *const window = window_holding(m_write_windows, a & ~1U, (Size == 4) ? 4 : 2))
	{
		m_write_window = *window;
		return m68ki_write_window<Size>(*window, a - window->start, value);
	}
	// The cache is written in words, so a byte goes out on both lanes and the mask selects the
	// upper one for an even address.
	if constexpr (Size == 1)
		m_data16->write_word(address & ~1U, u16(u8(value) * 0x0101), (address & 1) ? 0x00ff : 0xff00);
	else if constexpr (Size == 2)
		m_data16->write_word(address, u16(value));
	else
		m_data16->write_dword(address, value);
}

template <int Size>
u32 m68000_base_device::m68ki_read_outside(u32 address)
{
	// A non-null m_data16 means a 16-bit bus, where the windows apply; the other widths go through
	// the bound functions, including any address translation.
	if (m_data16)
		return m68ki_read16_miss<Size>(address);
	if constexpr (Size == 1)
		return (this->*m_data_read8)(address);
	else if constexpr (Size == 2)
		return (this->*m_data_read16)(address);
	else
		return (this->*m_data_read32)(address);
}

template <int Size>
void m68000_base_device::m68ki_write_outside(u32 address, u32 value)
{
	if (m_data16)
		return m68ki_write16_miss<Size>(address, value);
	if constexpr (Size == 1)
		(this->*m_data_write8)(address, u8(value));
	else if constexpr (Size == 2)
		(this->*m_data_write16)(address, u16(value));
	else
		(this->*m_data_write32)(address, value);
}

// The templates are defined in this file only, so the sizes that other files call have to be
// instantiated here.
template u32 m68000_base_device::m68ki_read_outside<1>(u32);
template u32 m68000_base_device::m68ki_read_outside<2>(u32);
template u32 m68000_base_device::m68ki_read_outside<4>(u32);
template void m68000_base_device::m68ki_write_outside<1>(u32, u32);
template void m68000_base_device::m68ki_write_outside<2>(u32, u32);
template void m68000_base_device::m68ki_write_outside<4>(u32, u32);
template u32 m68000_base_device::m68ki_read16_miss<1>(u32);
template u32 m68000_base_device::m68ki_read16_miss<2>(u32);
template u32 m68000_base_device::m68ki_read16_miss<4>(u32);
template void m68000_base_device::m68ki_write16_miss<1>(u32, u32);
template void m68000_base_device::m68ki_write16_miss<2>(u32, u32);
template void m68000_base_device::m68ki_write16_miss<4>(u32, u32);

void m68000_base_device::init8(address_space &space, address_space &ospace) { bind_plain<0>(space, ospace); }
void m68000_base_device::init16(address_space &space, address_space &ospace) { bind_plain<1>(space, ospace); }
void m68000_base_device::init32(address_space &space, address_space &ospace) { bind_plain<2>(space, ospace); }

// Uses the function code noted for the current access. Failure shows in m_buserr_occurred and not
// in the result, so the callers must test the flag before they use the address.
u32 m68000_base_device::mmu_translate(u32 address, bool read)
{
	if (m_cpu_type & (CPU_TYPE_040 | CPU_TYPE_EC040))
		return pmmu_translate_addr_with_fc_040(address, u8(m_access_fc), 0);
	return pmmu_translate_addr_with_fc<false, false>(address, u8(m_access_fc), read, 7);
}

u16 m68000_base_device::readimm16_mmu(offs_t address)
{
	if (!m_pmmu_enabled)
		return readimm16_cache<2>(address);
	u32 const physical = mmu_translate(address, true);
	// All ones stand in for data that could not be read; the flag makes the run loop undo the
	// instruction, so the value is not kept in the registers.
	if (m_buserr_occurred)
		return 0xffff;
	return readimm16_cache<2>(physical);
}

u8 m68000_base_device::read8_mmu(offs_t address)
{
	if (!m_pmmu_enabled)
		return m_bus_program->read_byte(address);
	u32 const physical = mmu_translate(address, true);
	if (m_buserr_occurred)
		return 0xff;
	return m_bus_program->read_byte(physical);
}

u16 m68000_base_device::read16_mmu(offs_t address)
{
	if (!m_pmmu_enabled)
		return m_bus_program->read_word_unaligned(address);
	u32 const physical = mmu_translate(address, true);
	if (m_buserr_occurred)
		return 0xffff;
	if (!(address & 1))
		return m_bus_program->read_word(physical);
	// The second byte of an odd word may lie on another page, so it is translated by itself and
	// the word is read as two bytes.
	u32 const physical2 = mmu_translate(address + 1, true);
	if (m_buserr_occurred)
		return 0xffff;
	return u16((m_bus_program->read_byte(physical) << 8) | m_bus_program->read_byte(physical2));
}

u32 m68000_base_device::read32_mmu(offs_t address)
{
	if (!m_pmmu_enabled)
		return m_bus_program->read_dword_unaligned(address);
	u32 const physical = mmu_translate(address, true);
	if (m_buserr_occurred)
		return 0xffffffff;
	// a long inside one 256-byte block cannot cross a page
	if (((address + 3) & 0xfc) != 0)
		return m_bus_program->read_dword_unaligned(physical);
	// Only addresses whose low byte is 0xfd, 0xfe, 0xff or 0x00 get this far: for 0x1fe the sum is
	// 0x201, and 0x201 & 0xfc is 0. An aligned long cannot cross, so it needs no second
	// translation.
	if (!(address & 3))
		return m_bus_program->read_dword(physical);
	if ((address & 3) == 2)
	{
		u32 const physical2 = mmu_translate(address + 2, true);
		if (m_buserr_occurred)
			return 0xffffffff;
		return (u32(m_bus_program->read_word(physical)) << 16) | m_bus_program->read_word(physical2);
	}
	// An odd long is read as byte, word and byte. Each piece lies within one block: from 0x1fd the
	// word is at 0x1fe and the last byte at 0x200.
	u32 const physical1 = mmu_translate(address + 1, true);
	if (m_buserr_occurred)
		return 0xffffffff;
	u32 const physical3 = mmu_translate(address + 3, true);
	if (m_buserr_occurred)
		return 0xffffffff;
	return (u32(m_bus_program->read_byte(physical)) << 24) | (u32(m_bus_program->read_word(physical1)) << 8) | m_bus_program->read_byte(physical3);
}

void m68000_base_device::write8_mmu(offs_t address, u8 data)
{
	if (m_pmmu_enabled)
	{
		address = mmu_translate(address, false);
		if (m_buserr_occurred)
			return;
	}
	write8_plain<2>(address, data);
}

void m68000_base_device::write16_mmu(offs_t address, u16 data)
{
	if (!m_pmmu_enabled)
	{
		write16_lanes(address, data, address + 1);
		return;
	}
	u32 const physical = mmu_translate(address, false);
	if (m_buserr_occurred)
		return;
	// Stays 0 unless the word sits at lane 3, the one case in which write16_lanes uses it. Both
	// translations are made before anything is written, so a fault on the second page leaves
	// memory unchanged.
	u32 second = 0;
	if ((address & 3) == 3)
	{
		second = mmu_translate(address + 1, false);
		if (m_buserr_occurred)
			return;
	}
	write16_lanes(physical, data, second);
}

void m68000_base_device::write32_mmu(offs_t address, u32 data)
{
	if (!m_pmmu_enabled)
	{
		write32_lanes(address, data, address + 4 - (address & 3));
		return;
	}
	u32 const physical = mmu_translate(address, false);
	if (m_buserr_occurred)
		return;
	u32 second = 0;
	if (address & 3)
	{
		second = mmu_translate(address + 4 - (address & 3), false);
		if (m_buserr_occurred)
			return;
	}
	write32_lanes(physical, data, second);
}

void m68000_base_device::init32mmu(address_space &space, address_space &ospace)
{
	// Binds the plain forms first for the spaces and the opcode cache, which the MMU forms use as
	// well; the assignments below then replace the access functions. In the other order the plain
	// functions would win.
	bind_plain<2>(space, ospace);
	m_read_opcode16 = &m68000_base_device::readimm16_mmu;
	m_data_read8 = &m68000_base_device::read8_mmu;
	m_data_read16 = &m68000_base_device::read16_mmu;
	m_data_read32 = &m68000_base_device::read32_mmu;
	m_data_write8 = &m68000_base_device::write8_mmu;
	m_data_write16 = &m68000_base_device::write16_mmu;
	m_data_write32 = &m68000_base_device::write32_mmu;
}

// Mode 2 drops the top byte; mode 1 also spreads the 24-bit map over 32 bits. There 0x812345
// becomes 0x40812345, 0x912345 becomes 0xf9012345, because its bits 20-23 move up by four, and
// 0xf12345 becomes 0x50f12345. Any other mode leaves the address alone.
u32 m68000_base_device::hmmu_translate_addr(u32 address) const
{
	switch (m_hmmu_enabled)
	{
	case 2:
		return address & 0x00ffffff;
	case 1:
	{
		u32 const b = address & 0x00ffffff;
		if ((b >= 0x800000) && (b <= 0x8fffff))
			return b | 0x40000000;
		if ((b >= 0x900000) && (b <= 0xefffff))
			return 0xf0000000 | ((address & 0x00f00000) << 4) | (address & 0x000fffff);
		if (b >= 0xf00000)
			return b | 0x50000000;
		return b;
	}
	default:
		return address;
	}
}

u16 m68000_base_device::readimm16_hmmu(offs_t address) { return readimm16_cache<2>(hmmu_translate_addr(address)); }
u8 m68000_base_device::read8_hmmu(offs_t address) { return m_bus_program->read_byte(hmmu_translate_addr(address)); }

u16 m68000_base_device::read16_hmmu(offs_t address)
{
	// Translated once for the whole access, unlike the paged MMU: the following bytes are taken
	// from the addresses after the translated one.
	u32 const m = hmmu_translate_addr(address);
	if (!(address & 1))
		return m_bus_program->read_word(m);
	return u16((m_bus_program->read_byte(m) << 8) | m_bus_program->read_byte(m + 1));
}

u32 m68000_base_device::read32_hmmu(offs_t address)
{
	u32 const m = hmmu_translate_addr(address);
	if (!(address & 3))
		return m_bus_program->read_dword(m);
	if ((address & 3) == 2)
		return (u32(m_bus_program->read_word(m)) << 16) | m_bus_program->read_word(m + 2);
	return (u32(m_bus_program->read_byte(m)) << 24) | (u32(m_bus_program->read_word(m + 1)) << 8) | m_bus_program->read_byte(m + 3);
}

void m68000_base_device::write8_hmmu(offs_t address, u8 data) { m_bus_program->write_byte(hmmu_translate_addr(address), data); }

void m68000_base_device::write16_hmmu(offs_t address, u16 data)
{
	u32 const m = hmmu_translate_addr(address);
	if (!(address & 1))
	{
		m_bus_program->write_word(m, data);
		return;
	}
	m_bus_program->write_byte(m, u8(data >> 8));
	m_bus_program->write_byte(m + 1, u8(data));
}

void m68000_base_device::write32_hmmu(offs_t address, u32 data)
{
	u32 const m = hmmu_translate_addr(address);
	if (!(address & 3))
	{
		m_bus_program->write_dword(m, data);
		return;
	}
	if ((address & 3) == 2)
	{
		m_bus_program->write_word(m, u16(data >> 16));
		m_bus_program->write_word(m + 2, u16(data));
		return;
	}
	m_bus_program->write_byte(m, u8(data >> 24));
	m_bus_program->write_word(m + 1, u16(data >> 8));
	m_bus_program->write_byte(m + 3, u8(data));
}

void m68000_base_device::init32hmmu(address_space &space, address_space &ospace)
{
	bind_plain<2>(space, ospace);
	m_read_opcode16 = &m68000_base_device::readimm16_hmmu;
	m_data_read8 = &m68000_base_device::read8_hmmu;
	m_data_read16 = &m68000_base_device::read16_hmmu;
	m_data_read32 = &m68000_base_device::read32_hmmu;
	m_data_write8 = &m68000_base_device::write8_hmmu;
	m_data_write16 = &m68000_base_device::write16_hmmu;
	m_data_write32 = &m68000_base_device::write32_hmmu;
}


//**************************************************************************
//  stack frames
//**************************************************************************

// 68000 interrupt and trace
void m68000_base_device::m68ki_stack_frame_3word(u32 pc, u32 sr)
{
	// The stack grows downward, so a frame is pushed from its end to its start and the status
	// register, pushed last, lies at the lowest address.
	m68ki_push_32(pc);
	m68ki_push_16(sr);
}

// the short frame on the 68000 and 68008, format 0 on the others
void m68000_base_device::m68ki_stack_frame_0000(u32 pc, u32 sr, u32 vector)
{
	if (m_cpu_type & (CPU_TYPE_000 | CPU_TYPE_008))
	{
		m68ki_stack_frame_3word(pc, sr);
		return;
	}
	// The format number occupies the top four bits, zero here, above the vector's offset: vector 9
	// is stacked as 0x0024. The return from exception needs the word to know how much to remove.
	m68ki_push_16(vector << 2);
	m68ki_push_32(pc);
	m68ki_push_16(sr);
}

// the throwaway frame on the interrupt stack
void m68000_base_device::m68ki_stack_frame_0001(u32 pc, u32 sr, u32 vector)
{
	m68ki_push_16(0x1000 | (vector << 2));
	m68ki_push_32(pc);
	m68ki_push_16(sr);
}

// trace on the 68020 and later: the traced instruction's address too
void m68000_base_device::m68ki_stack_frame_0010(u32 sr, u32 vector)
{
	m68ki_push_32(m_ppc);
	m68ki_push_16(0x2000 | (vector << 2));
	m68ki_push_32(m_pc);
	m68ki_push_16(sr);
}

// the 68040 access error
void m68000_base_device::m68ki_stack_frame_0111(u32 sr, u32 vector)
{
	// The frame is 60 bytes long. The fault address appears twice, and the fields that are not
	// modelled are written as zero, which keeps the others at their places.
	for (int i = 0; i < 9; i++)
		m68ki_push_32(0);
	m68ki_push_32(m_buserr_address);
	m68ki_push_32(0);
	m68ki_push_16(0);
	m68ki_push_16(m_buserr_fc | 0x0400 | (u32(m_buserr_rw) << 8));
	m68ki_push_32(m_buserr_address);
	m68ki_push_16(0x7000 | (vector << 2));
	m68ki_push_32(m_ppc);
	m68ki_push_16(sr);
}

void m68000_base_device::m68ki_stack_frame_buserr(u32 sr)
{
	m68ki_push_32(m_pc);
	m68ki_push_16(sr);
	m68ki_push_16(m_ir);
	m68ki_push_32(m_addr_error_address);
	// The last word combines 0x10 for a read, 8 when no instruction was being executed, and the
	// function code. A supervisor program fetch from an odd address during an instruction gives
	// 0x16.
	m68ki_push_16(m_addr_error_mode | m_not_instruction_bit | m_addr_error_fc);
}

void m68000_base_device::m68ki_stack_frame_1000(u32 pc, u32 sr, u32 vector)
{
	// the version and internal words stay as memory held them
	m_da_regs[15] -= 34;
	m68ki_write_16_fc(m_da_regs[15], m_s_flag | 1, 0);
	m_da_regs[15] -= 4;
	m68ki_write_16_fc(m_da_regs[15], m_s_flag | 1, 0);
	m_da_regs[15] -= 4;
	m68ki_write_16_fc(m_da_regs[15], m_s_flag | 1, 0);
	// The frame comes to 58 bytes: the steps of 34, 4, 4 and 6 leave gaps, and five pushed words
	// follow them. The steps have to add up to this, or the return would leave the stack pointer
	// wrong.
	m_da_regs[15] -= 6;
	m68ki_write_32_fc(m_da_regs[15], m_s_flag | 1, 0);
	m68ki_push_16(0);
	m68ki_push_16(0x8000 | (vector << 2));
	m68ki_push_32(pc);
	m68ki_push_16(sr);
}

// the first 20 bytes of formats $A and $B, up to the fault address
void m68000_base_device::m68ki_push_bus_cycle_fault_head(u32 sr, u32 format_vector, u32 pc, u32 fault_address)
{
	m68ki_push_32(fault_address);
	m68ki_push_16(0);
	m68ki_push_16(0);
	// The read flag goes to bit 6, the size to bits 4 and 5 and the function code to the bottom. A
	// word read of supervisor data gives 0x0100 + 0x40 + 0x20 + 5 = 0x0165.
	m68ki_push_16(0x0100 | (u32(m_buserr_rw) << 6) | (u32(m_buserr_size) << 4) | m_buserr_fc);
	m68ki_push_16(0);
	m68ki_push_16(format_vector);
	m68ki_push_32(pc);
	m68ki_push_16(sr);
}

void m68000_base_device::m68ki_stack_frame_1010(u32 sr, u32 vector, u32 pc, u32 fault_address)
{
	// These 12 bytes and the 20 of the common head make the short frame of 32 bytes. The long
	// frame below has 72 before the head, 92 in all.
	m68ki_push_16(0);
	m68ki_push_16(0);
	m68ki_push_32(0);
	m68ki_push_16(0);
	m68ki_push_16(0);
	m68ki_push_bus_cycle_fault_head(sr, 0xa000 | (vector << 2), pc, fault_address);
}

void m68000_base_device::m68ki_stack_frame_1011(u32 sr, u32 vector, u32 pc, u32 fault_address)
{
	for (int i = 0; i < 9; i++)
		m68ki_push_32(0);
	m68ki_push_16(0);
	m68ki_push_32(0);
	m68ki_push_16(0);
	for (int i = 0; i < 6; i++)
		m68ki_push_32(0);
	m68ki_push_16(0);
	m68ki_push_16(0);
	m68ki_push_bus_cycle_fault_head(sr, 0xb000 | (vector << 2), pc, fault_address);
}

void m68000_base_device::m68ki_stack_frame_1111(u32 pc, u32 sr, u32 vector)
{
	m68ki_fake_push_16();
	m68ki_push_16(0);
	m68ki_push_16(m_ir);
	m68ki_push_32(0);
	m68ki_push_32(0);
	m68ki_push_32(0);
	m68ki_fake_push_32();
	m68ki_push_16(0);
	m68ki_push_16(0);
	m68ki_push_16(0xf000 | (vector << 2));
	m68ki_push_32(pc);
	m68ki_push_16(sr);
}


//**************************************************************************
//  exceptions and interrupts
//**************************************************************************

u32 m68000_base_device::m68ki_init_exception()
{
	m_trace_pending = 0;
	// The status must be read before the trace bits are cleared and S is set, since the frame has
	// to hold the value from before the exception. Callers push only after this returns, so their
	// frames go to the supervisor stack.
	u32 const sr = m68ki_get_sr();
	m_t1_flag = m_t0_flag = 0;
	m68ki_set_s_flag(4);
	return sr;
}

// the PC holds the vector's address while the vector is read
void m68000_base_device::m68ki_jump_vector(u32 vector)
{
	m_pc = m_vbr + (vector << 2);
	m_pc = m68ki_read_32_fc(m_pc, m_s_flag | 1);
}

void m68000_base_device::execute_set_input(int line, int state)
{
	if (((line >= 0) && (line <= 7)) || (line == LINE_NMI))
		set_irq_line(line, state);
	else if ((line == M68K_LINE_BUSERROR) && (state == LINE_ASSERT))
		m68k_cause_bus_error();
}

void m68000_base_device::set_irq_line(int line, int state)
{
	u32 const bit = 1U << (line & 31);
	if (state == LINE_ASSERT)
		m_virq_state |= bit;
	else
		m_virq_state &= ~bit;
	u32 const old_level = m_int_level;

	if (m_interrupt_mixer)
	{
		int level = 7;
		while ((level > 0) && !(m_virq_state & (1U << level)))
			level--;
		m_int_level = u32(level) << 8;
	}
	else
	{
		m_int_level = m_virq_state << 8;
	}

	// a rising level 7 is taken even under mask 7, once per edge
	if ((old_level != 0x700) && (m_int_level == 0x700))
		m_nmi_pending = 1;
}

void m68000_base_device::m68ki_exception_interrupt(u32 level)
{
	if (m_cpu_type & (CPU_TYPE_000 | CPU_TYPE_008))
		m_not_instruction_bit = 8;
	// An interrupt ends the stopped state, bit 0, but not a halt, bit 1. A halted CPU returns here
	// without acknowledging anything.
	m_stopped &= ~1U;
	if (m_stopped)
		return;

	if (m_interrupt_mixer)
	{
		standard_irq_callback(int(level));
	}
	else
	{
		for (int bit = 0; bit < 3; bit++)
			if (level & (1U << bit))
				standard_irq_callback(bit);
	}

	u32 vector;
	// Byte-wide acknowledge uses the odd address: level 4 reads 0xfffffff9. The others read the
	// word at 0xfffffff8 and keep its low byte, so both see the same vector.
	if ((m_cpu_type & CPU_GROUP_EC020_PLUS) || (m_cpu_type == CPU_TYPE_008))
		vector = m_cpu_space->read_byte(0xfffffff1U | (level << 1));
	else
		vector = m_cpu_space->read_word(0xfffffff0U | (level << 1)) & 0xff;

	u32 const sr = m68ki_init_exception();
	// Raised after the old status was captured, so the frame restores the former mask on return
	// while the handler runs with this level blocked.
	m_int_mask = level << 8;

	// The handler's address is read before the frame is pushed. A zero entry is replaced by that
	// of the uninitialized interrupt vector, but the frame and the cost still use the vector
	// acknowledged.
	u32 new_pc = m68ki_read_32_fc(m_vbr + (vector << 2), m_s_flag | 1);
	if (new_pc == 0)
		new_pc = m68ki_read_32_fc(m_vbr + (EXCEPTION_UNINITIALIZED_INTERRUPT << 2), m_s_flag | 1);

	if (m_cpu_type & (CPU_TYPE_000 | CPU_TYPE_008))
		m68ki_stack_frame_3word(m_pc, sr);
	else
		m68ki_stack_frame_0000(m_pc, sr, vector);

	// In master mode the normal frame has just gone to the master stack. Its pointer is stored, M
	// is cleared, and a second frame goes on the interrupt stack, with S set in its status word.
	if (m_m_flag && (m_cpu_type & CPU_GROUP_EC020_PLUS))
	{
		m_sp[6] = m_da_regs[15];
		m_m_flag = 0;
		m_da_regs[15] = m_sp[4];
		m68ki_stack_frame_0001(m_pc, sr | 0x2000, vector);
	}

	m_pc = new_pc;
	m_icount -= m_exception_cycles[vector];
}

// the short frame when the fault was the instruction fetch, else the long one
void m68000_base_device::m68ki_stack_frame_bus_cycle_fault(u32 sr, u32 vector)
{
	// Comparing the fault with the instruction's start is what tells a failed fetch from a failed
	// operand. Both frames stack m_ppc, so the instruction can be run again.
	if (m_buserr_address == m_ppc)
		m68ki_stack_frame_1010(sr, vector, m_ppc, m_buserr_address);
	else
		m68ki_stack_frame_1011(sr, vector, m_ppc, m_buserr_address);
}

// the frame of a bus or address error by CPU kind
void m68000_base_device::m68ki_stack_frame_fault(u32 sr, u32 vector)
{
	if (m_cpu_type & (CPU_TYPE_000 | CPU_TYPE_008))
		m68ki_stack_frame_buserr(sr);
	else if (m_cpu_type == CPU_TYPE_010)
		m68ki_stack_frame_1000(m_ppc, sr, vector);
	else if (m_cpu_type == CPU_TYPE_SCC070)
		m68ki_stack_frame_1111(m_ppc, sr, vector);
	else
		m68ki_stack_frame_bus_cycle_fault(sr, vector);
}

void m68000_base_device::m68k_cause_bus_error()
{
	// Copied from the access in progress first, because stacking the frame makes accesses of its
	// own that overwrite the current details.
	m_buserr_fc = m_access_fc;
	m_buserr_rw = m_access_read;
	m_buserr_size = m_access_size;
	// A second fault while the frame or the vector of the first is being handled halts the CPU. An
	// interrupt cannot end that; device_reset clears the bit.
	if (m_run_mode == 1)
	{
		m_stopped = 2;
		return;
	}
	u32 const sr = m68ki_init_exception();
	m_run_mode = 1;
	m68ki_stack_frame_fault(sr, EXCEPTION_BUS_ERROR);
	m68ki_jump_vector(EXCEPTION_BUS_ERROR);
	m_run_mode = 2;
}

// Called by the run loop after it has put the registers back, so the frame is pushed with the
// stack pointer from before the failed instruction.
void m68000_base_device::m68ki_exception_mmu_bus_error()
{
	u32 const sr = m68ki_init_exception();
	m_run_mode = 2;
	if (!(m_cpu_type & CPU_GROUP_020_PLUS))
		m68ki_stack_frame_buserr(sr);
	else if (m_cpu_type & CPU_GROUP_040)
		m68ki_stack_frame_0111(sr, EXCEPTION_BUS_ERROR);
	else
		m68ki_stack_frame_bus_cycle_fault(sr, EXCEPTION_BUS_ERROR);
	m68ki_jump_vector(EXCEPTION_BUS_ERROR);
}

void m68000_base_device::m68ki_exception_address_error()
{
	u32 const sr = m68ki_init_exception();
	if (m_run_mode == 1)
	{
		// a double fault halts after one more bus cycle
		(this->*m_data_read8)(0x00ffff01);
		m_stopped = 2;
		return;
	}
	// Stays at 1 while the frame and vector are accessed. If one of them throws, the line that
	// resets it is skipped, and the next call finds the double fault.
	m_run_mode = 1;
	m68ki_stack_frame_fault(sr, EXCEPTION_ADDRESS_ERROR);
	m68ki_jump_vector(EXCEPTION_ADDRESS_ERROR);
	m_run_mode = 2;
	// the whole cost: deducting the abandoned row's could make it negative
	m_icount -= m_exception_cycles[EXCEPTION_ADDRESS_ERROR];
}

void m68000_base_device::m68ki_exception_trace()
{
	u32 const sr = m68ki_init_exception();
	if (m_cpu_type & (CPU_TYPE_000 | CPU_TYPE_008))
	{
		m_not_instruction_bit = 8;
		m68ki_stack_frame_3word(m_pc, sr);
	}
	else if ((m_cpu_type == CPU_TYPE_010) || (m_cpu_type == CPU_TYPE_SCC070))
	{
		m68ki_stack_frame_0000(m_pc, sr, EXCEPTION_TRACE);
	}
	else
	{
		m68ki_stack_frame_0010(sr, EXCEPTION_TRACE);
	}
	m68ki_jump_vector(EXCEPTION_TRACE);
	// A traced stop instruction does not keep the CPU waiting: the trace handler runs next.
	m_stopped &= ~1U;
	m_icount -= m_exception_cycles[EXCEPTION_TRACE];
}

// illegal instruction, privilege violation and line 1111: the instruction's
// own address is stacked and the whole instruction costs the exception count
void m68000_base_device::m68ki_exception_unimplemented(u32 vector, bool marks_exception)
{
	u32 const sr = m68ki_init_exception();
	if (marks_exception && (m_cpu_type & (CPU_TYPE_000 | CPU_TYPE_008)))
		m_not_instruction_bit = 8;
	m68ki_stack_frame_0000(m_ppc, sr, vector);
	m68ki_jump_vector(vector);
	// The row's own cost is charged again when the instruction ends, so only the difference is
	// taken here. With 34 for the exception and 4 for the row, 30 are deducted now and 4 later.
	// The signed conversion allows a negative difference.
	m_icount -= int(m_exception_cycles[vector]) - int(m_instr_cycles[m_ir]);
}

void m68000_base_device::m68ki_exception_illegal()
{
	m68ki_exception_unimplemented(EXCEPTION_ILLEGAL_INSTRUCTION, true);
}

void m68000_base_device::m68ki_exception_privilege_violation()
{
	m68ki_exception_unimplemented(EXCEPTION_PRIVILEGE_VIOLATION, true);
}

void m68000_base_device::m68ki_exception_1111()
{
	m68ki_exception_unimplemented(EXCEPTION_1111, false);
}

// a trap stacks the next instruction's address; from the 68EC020 on the
// format 2 frame adds the trapping instruction's own; the row's cost stays
void m68000_base_device::m68ki_exception_trap(u32 vector)
{
	u32 const sr = m68ki_init_exception();
	if (m_cpu_type & CPU_GROUP_ADDRESS_ERROR)
		m68ki_stack_frame_0000(m_pc, sr, vector);
	else
		m68ki_stack_frame_0010(sr, vector);
	m68ki_jump_vector(vector);
	m_icount -= m_exception_cycles[vector];
}


//**************************************************************************
//  run loop
//**************************************************************************

// runs a step, turning an address error into a pending one; true when one was caught
template <typename Step>
bool m68000_base_device::m68ki_caught_address_error(Step &&step)
{
	try
	{
		step();
		return false;
	}
	catch (int error)
	{
		// Only the address error's own value is handled; any other thrown integer belongs to
		// someone else and is passed on.
		if (error != ADDRESS_ERROR_ABORT)
			throw;
		m_address_error = 1;
		return true;
	}
}

bool m68000_base_device::m68ki_stopped()
{
	if (!m_stopped)
		return false;
	// A waiting CPU uses up the slice. A count already at or below zero is kept, so cycles
	// overspent earlier are not given back.
	if (m_icount > 0)
		m_icount = 0;
	return true;
}

namespace {

// how many instructions one dispatch from the loop runs at the most, each
// step calling the next: the stack stays short where that is no tail call
constexpr int THREADED_DEPTH = 16;

} // anonymous namespace

// each handler's step is instantiated in the handler's own file (M68K_STEP,
// m68kops.h); this is their way on past the fetch window
void m68000_base_device::m68ki_step_fetching(m68000_base_device &cpu, int depth)
{
	// the paged MMU's fetches and instructions are the loop's
	if (cpu.m_pmmu_enabled)
		return;
	// The whole fetch also sets up the window for later steps, and the lowered depth bounds how
	// many steps can be nested before control returns to the loop.
	u32 const next = cpu.m68ki_read_imm_16_whole();
	m68k_threaded_table[cpu.m_state_table[next]](cpu, next, depth - 1);
}

#include "m68k_tables.ipp"

void m68000_base_device::m68ki_run_instructions()
{
	// fixed from the start on; held here so no handler's call makes them reload
	const u32 *const debug_flags = m_debug_flags;
	const u16 *const state_table = m_state_table;
	const u8 *const cycles = m_instr_cycles;
	// a debugger may ask for its hook before any instruction, so with one
	// each step comes back here; without one the flags stay as they are
	int const depth = (*debug_flags & (DEBUG_FLAG_ENABLED | DEBUG_FLAG_CALL_HOOK)) ? 0 : THREADED_DEPTH;
	while (m_icount > 0)
	{
		// Marks the start of the instruction, which fault frames and restarts rely on. T1 is
		// sampled here too, before execution, so an instruction that switches tracing on is not
		// traced itself, while one that switches it off still is.
		m_ppc = m_pc;
		m_trace_pending = m_t1_flag;
		if (*debug_flags & DEBUG_FLAG_CALL_HOOK) [[unlikely]]
		{
			if (device_debug *const debugger = debug())
				debugger->instruction_hook(m_pc);
		}
		m_run_mode = 0;
		if (!m_pmmu_enabled) [[likely]]
		{
			u32 const ir = m68ki_read_imm_16();
			m_ir = ir;
			// the step charges the instruction and takes its trace
			m68k_threaded_table[state_table[ir]](*this, ir, depth);
			continue;
		}
		// With the MMU on, an operand can fault after the handler has changed registers, for
		// instance by a postincrement. The copy lets the instruction be restarted as if it had not
		// begun.
		u32 saved[16];
		std::memcpy(saved, m_da_regs, sizeof(saved));
		m_buserr_occurred = 0;
		u32 const ir = m68ki_read_imm_16();
		m_ir = ir;
		if (m_buserr_occurred)
		{
			// Without an opcode there is nothing to run; the prefetch is marked invalid so that
			// the retry reads memory again.
			m_pref_addr = 0xffffffff;
		}
		else
		{
			(this->*m68k_handler_table[state_table[ir]])();
			m_icount -= cycles[ir];
		}
		if (m_buserr_occurred)
		{
			m_buserr_occurred = 0;
			// The registers are restored before the exception, which pushes its frame through A7.
			// The exception also clears the pending trace, so a faulted instruction is not traced.
			std::memcpy(m_da_regs, saved, sizeof(saved));
			m68ki_exception_mmu_bus_error();
		}
		if (m_trace_pending) [[unlikely]]
			m68ki_exception_trace();
	}
}

void m68000_base_device::execute_run()
{
	m_initial_cycles = m_icount;

	if (m_reset_cycles)
	{
		// Reset left the PC at 0, so these two reads fetch the initial stack pointer from address
		// 0 and the start address from 4. A slice too short for the reset cost ends here, and the
		// debt stays in m_icount.
		m_da_regs[15] = m68ki_read_imm_32();
		m_pc = m68ki_read_imm_32();
		m_icount -= m_reset_cycles;
		m_reset_cycles = 0;
		if (m_icount <= 0)
			return;
	}

	// an address error while stacking the interrupt is taken below, as an
	// instruction's would be
	if (m68ki_caught_address_error([this] { m68ki_check_interrupts(); }))
		m_ppc = m_pc;
	if (m68ki_stopped())
		return;

	do
	{
		// Stacking an address error can raise another one. The second pass then finds m_run_mode
		// still at 1 and halts, so the loop comes to an end. Only when no error is left do
		// instructions run, and an error among them starts the outer loop again.
		while (m_address_error == 1)
		{
			m_address_error = 0;
			if (m68ki_caught_address_error([this] { m68ki_exception_address_error(); }))
				m_ppc = m_pc;
		}
		if (m68ki_stopped())
			return;
	} while (m68ki_caught_address_error([this] { m68ki_run_instructions(); }));
	m_ppc = m_pc;
}


//**************************************************************************
//  debugger state
//**************************************************************************

void m68000_base_device::define_state()
{
	u32 const addrmask = (m_cpu_type & (CPU_TYPE_000 | CPU_TYPE_008 | CPU_TYPE_010 | CPU_TYPE_EC020)) ? 0x00ffffff : 0xffffffff;
	u32 const isp_group = CPU_TYPE_EC020 | CPU_TYPE_020 | CPU_TYPE_EC030 | CPU_TYPE_030 | CPU_TYPE_EC040 | CPU_TYPE_040 | CPU_TYPE_FSCPU32;
	u32 const fp_group = CPU_TYPE_EC030 | CPU_TYPE_030 | CPU_TYPE_EC040 | CPU_TYPE_040;

	state_add(STATE_GENERIC_PC, "PC", m_pc).set_mask(addrmask).set_import();
	state_add(STATE_GENERIC_PCBASE, "CURPC", m_ppc).set_mask(addrmask).set_hidden().set_import();
	// Entries that use m_iotemp have no storage of their own: state_export fills it before a read,
	// and state_import carries a written value to where it belongs.
	state_add(M68K_SR, "SR", m_iotemp).set_mask(m_sr_mask).set_import().set_export().formatstr("%04X");
	state_add(STATE_GENERIC_FLAGS, "GENFLAGS", m_iotemp).set_hidden().set_import().set_export().formatstr("%16s");
	state_add(M68K_SP, "SP", m_da_regs[15]);
	state_add(STATE_GENERIC_SP, "GENSP", m_da_regs[15]).set_hidden();
	state_add(M68K_USP, "USP", m_iotemp).set_import().set_export();
	// CPUs with separate interrupt and master stacks show both; the others show a single
	// supervisor pointer under the name SSP, although it uses the same entry number and the same
	// slot.
	if (m_cpu_type & isp_group)
	{
		state_add(M68K_ISP, "ISP", m_iotemp).set_import().set_export();
		state_add(M68K_MSP, "MSP", m_iotemp).set_import().set_export();
	}
	else
	{
		state_add(M68K_ISP, "SSP", m_iotemp).set_import().set_export();
	}

	static const char *const dnames[8] = { "D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7" };
	static const char *const anames[8] = { "A0", "A1", "A2", "A3", "A4", "A5", "A6", "A7" };
	for (int r = 0; r < 8; r++)
		state_add(M68K_D0 + r, dnames[r], m_da_regs[r]);
	for (int r = 0; r < 8; r++)
		state_add(M68K_A0 + r, anames[r], m_da_regs[8 + r]);

	state_add(M68K_IR, "IR", m_ir);
	state_add(M68K_PREF_ADDR, "PREF_ADDR", m_pref_addr).set_mask(addrmask);
	state_add(M68K_PREF_DATA, "PREF_DATA", m_pref_data);

	if (m_cpu_type & (isp_group | CPU_TYPE_010))
	{
		state_add(M68K_SFC, "SFC", m_sfc).set_mask(0x7);
		state_add(M68K_DFC, "DFC", m_dfc).set_mask(0x7);
		state_add(M68K_VBR, "VBR", m_vbr);
	}
	if (m_cpu_type & isp_group)
	{
		state_add(M68K_CACR, "CACR", m_cacr);
		state_add(M68K_CAAR, "CAAR", m_caar);
	}
	if (m_cpu_type & fp_group)
	{
		static const char *const fnames[8] = { "FP0", "FP1", "FP2", "FP3", "FP4", "FP5", "FP6", "FP7" };
		for (int r = 0; r < 8; r++)
			state_add(M68K_FP0 + r, fnames[r], m_iotemp).set_import().set_export().formatstr("%10s");
		state_add(M68K_FPSR, "FPSR", m_fpsr);
		state_add(M68K_FPCR, "FPCR", m_fpcr);
	}
	// Tested while start_variant runs, so a variant that sets the flag afterwards shows no MMU
	// registers. The root pointers are shared by two branches, which exclude each other by CPU
	// type.
	if (m_has_pmmu)
	{
		state_add(M68K_MMU_TC, "TC", m_mmu_tc);
		state_add(M68K_MMU_SR, "PSR", m_mmu_sr).set_mask(0xffff);
		auto const root_pointers = [this] ()
		{
			state_add(M68K_CRP_LIMIT, "CRP_LIMIT", m_mmu_crp_limit);
			state_add(M68K_CRP_APTR, "CRP_APTR", m_mmu_crp_aptr);
			state_add(M68K_SRP_LIMIT, "SRP_LIMIT", m_mmu_srp_limit);
			state_add(M68K_SRP_APTR, "SRP_APTR", m_mmu_srp_aptr);
		};
		if (m_cpu_type & (CPU_TYPE_010 | CPU_TYPE_020))
			root_pointers();
		if (m_cpu_type & CPU_TYPE_030)
		{
			state_add(M68K_TT0, "TT0", m_mmu_tt0);
			state_add(M68K_TT1, "TT1", m_mmu_tt1);
			root_pointers();
		}
		if (m_cpu_type & CPU_TYPE_040)
		{
			state_add(M68K_ITT0, "ITT0", m_mmu_itt0);
			state_add(M68K_ITT1, "ITT1", m_mmu_itt1);
			state_add(M68K_DTT0, "DTT0", m_mmu_dtt0);
			state_add(M68K_DTT1, "DTT1", m_mmu_dtt1);
			state_add(M68K_URP_APTR, "URP", m_mmu_urp_aptr);
			state_add(M68K_SRP_APTR, "SRP", m_mmu_srp_aptr);
		}
	}
}

void m68000_base_device::state_export(const device_state_entry &entry)
{
	switch (entry.index())
	{
	case M68K_ISP:
		// The stack pointer of the active mode lives in A7 and its slot in m_sp may be old, so the
		// mode decides which is shown. The import below makes the same choice, or a written value
		// would be lost at the next mode switch.
		m_iotemp = (m_s_flag && !m_m_flag) ? m_da_regs[15] : m_sp[4];
		break;
	case M68K_USP:
		m_iotemp = !m_s_flag ? m_da_regs[15] : m_sp[0];
		break;
	case M68K_MSP:
		m_iotemp = (m_s_flag && m_m_flag) ? m_da_regs[15] : m_sp[6];
		break;
	case M68K_SR:
	case STATE_GENERIC_FLAGS:
		m_iotemp = m68ki_get_sr();
		break;
	// These produce their text in state_string_export and need no value here, but they must be
	// listed, because unknown entries throw.
	case M68K_FP0: case M68K_FP1: case M68K_FP2: case M68K_FP3:
	case M68K_FP4: case M68K_FP5: case M68K_FP6: case M68K_FP7:
		break;
	default:
		throw emu_fatalerror("CPU_EXPORT_STATE(this) called for unexpected value\n");
	}
}

void m68000_base_device::state_import(const device_state_entry &entry)
{
	switch (entry.index())
	{
	case M68K_ISP:
		if (m_s_flag && !m_m_flag)
			m_da_regs[15] = m_iotemp;
		else
			m_sp[4] = m_iotemp;
		break;
	case M68K_USP:
		if (!m_s_flag)
			m_da_regs[15] = m_iotemp;
		else
			m_sp[0] = m_iotemp;
		break;
	case M68K_MSP:
		if (m_s_flag && m_m_flag)
			m_da_regs[15] = m_iotemp;
		else
			m_sp[6] = m_iotemp;
		break;
	case M68K_SR:
	case STATE_GENERIC_FLAGS:
		// Goes through the full setter, so a change made in the debugger switches stacks and may
		// take a pending interrupt at once.
		m68ki_set_sr(m_iotemp);
		break;
	case STATE_GENERIC_PCBASE:
		m_pc = m_ppc;
		break;
	case STATE_GENERIC_PC:
		// Keeps the displayed start of the instruction in step with the new PC. The prefetch needs
		// no care, since a fetch compares its address with the PC.
		m_ppc = m_pc;
		break;
	case M68K_FP0: case M68K_FP1: case M68K_FP2: case M68K_FP3:
	case M68K_FP4: case M68K_FP5: case M68K_FP6: case M68K_FP7:
		break;
	default:
		throw emu_fatalerror("CPU_IMPORT_STATE(this) called for unexpected value\n");
	}
}

void m68000_base_device::state_string_export(const device_state_entry &entry, std::string &str) const
{
	switch (entry.index())
	{
	case STATE_GENERIC_FLAGS:
	{
		u32 const sr = m68ki_get_sr();
		// One character for each bit from 15 down, 16 in all, as the "%16s" format of the entry
		// expects. A status of 0x2704 reads ..S..III.....Z..; a question mark would show a bit
		// that the status mask removes.
		str = util::string_format("%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c",
				(sr & 0x8000) ? 'T' : '.', (sr & 0x4000) ? 't' : '.', (sr & 0x2000) ? 'S' : '.', (sr & 0x1000) ? 'M' : '.',
				(sr & 0x0800) ? '?' : '.', (sr & 0x0400) ? 'I' : '.', (sr & 0x0200) ? 'I' : '.', (sr & 0x0100) ? 'I' : '.',
				(sr & 0x0080) ? '?' : '.', (sr & 0x0040) ? '?' : '.', (sr & 0x0020) ? '?' : '.', (sr & 0x0010) ? 'X' : '.',
				(sr & 0x0008) ? 'N' : '.', (sr & 0x0004) ? 'Z' : '.', (sr & 0x0002) ? 'V' : '.', (sr & 0x0001) ? 'C' : '.');
		break;
	}
	case M68K_FP0: case M68K_FP1: case M68K_FP2: case M68K_FP3:
	case M68K_FP4: case M68K_FP5: case M68K_FP6: case M68K_FP7:
		str = util::string_format("%f", floatx80_to_float64(m_fpr[entry.index() - M68K_FP0]));
		break;
	default:
		break;
	}
}


//**************************************************************************
//  variants
//**************************************************************************

m68000_device::m68000_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: m68000_base_device(mconfig, tag, owner, clock, M68000, 16, 24)
{
}

m68000_device::m68000_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock)
	: m68000_base_device(mconfig, tag, owner, clock, type, 16, 24)
{
}

m68000_device::m68000_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock,
		device_type type, u32 data_width, u32 addr_width, address_map_constructor internal_map)
	: m68000_base_device(mconfig, tag, owner, clock, type, data_width, addr_width, internal_map)
{
}

void m68000_device::device_start()
{
	// Status mask 0xa71f admits T1, S, the interrupt mask and the five condition codes. The
	// variants with 0xf71f add T0 and M, bits 14 and 12.
	start_variant({ CPU_TYPE_000, 0, 0xa71f, 0, 0, m68k_disassembler::TYPE_68000 }, &m68000_device::init16);
}

// Supplies the constructor, minimum cycles and disassembler of a variant. It is separate from the
// macro below so that variants with a longer start can use it and write device_start themselves.
#define VEXO_M68K_VARIANT_CTOR(Name, Type, Data, Addr, Min, Disasm) \
	Name##_device::Name##_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock) \
		: m68000_base_device(mconfig, tag, owner, clock, Type, Data, Addr) \
	{ \
	} \
	u32 Name##_device::execute_min_cycles() const { return Min; } \
	std::unique_ptr<util::disasm_interface> Name##_device::create_disassembler() \
	{ \
		return std::make_unique<m68k_disassembler>(m68k_disassembler::Disasm); \
	}

// FPU and PMMU: -1 keeps what the configuration set
#define VEXO_M68K_VARIANT_BODY(Name, Type, Data, Addr, Min, Disasm, CpuType, Column, SrMask, Fpu, Pmmu, Bind) \
	VEXO_M68K_VARIANT_CTOR(Name, Type, Data, Addr, Min, Disasm) \
	void Name##_device::device_start() \
	{ \
		start_variant({ CpuType, Column, SrMask, Fpu, Pmmu, m68k_disassembler::Disasm }, &Name##_device::Bind); \
	}

// The column selects the instruction set and the costs, so CPUs that differ only in bus or address
// width share one. The bind function at the end must match the data width, as its access forms are
// made for that width.
VEXO_M68K_VARIANT_BODY(m68008, M68008, 8, 20, 4, TYPE_68008, CPU_TYPE_008, 0, 0xa71f, 0, 0, init8)
VEXO_M68K_VARIANT_BODY(m68008fn, M68008FN, 8, 22, 4, TYPE_68008, CPU_TYPE_008, 0, 0xa71f, 0, 0, init8)
VEXO_M68K_VARIANT_BODY(m68010, M68010, 16, 24, 4, TYPE_68010, CPU_TYPE_010, 2, 0xa71f, 0, 0, init16)
VEXO_M68K_VARIANT_BODY(m68ec020, M68EC020, 32, 24, 2, TYPE_68020, CPU_TYPE_EC020, 3, 0xf71f, 0, 0, init32)
VEXO_M68K_VARIANT_BODY(m68020, M68020, 32, 32, 2, TYPE_68020, CPU_TYPE_020, 3, 0xf71f, -1, 0, init32)
VEXO_M68K_VARIANT_CTOR(m68020fpu, M68020FPU, 32, 32, 2, TYPE_68020)
VEXO_M68K_VARIANT_CTOR(m68020pmmu, M68020PMMU, 32, 32, 2, TYPE_68020)
VEXO_M68K_VARIANT_BODY(m68ec030, M68EC030, 32, 32, 2, TYPE_68030, CPU_TYPE_EC030, 4, 0xf71f, 1, 0, init32)
VEXO_M68K_VARIANT_BODY(m68030, M68030, 32, 32, 2, TYPE_68030, CPU_TYPE_030, 4, 0xf71f, 1, 1, init32mmu)
VEXO_M68K_VARIANT_BODY(m68ec040, M68EC040, 32, 32, 2, TYPE_68040, CPU_TYPE_EC040, 5, 0xf71f, 0, 0, init32)
VEXO_M68K_VARIANT_BODY(m68lc040, M68LC040, 32, 32, 2, TYPE_68040, CPU_TYPE_LC040, 5, 0xf71f, 0, 1, init32mmu)
VEXO_M68K_VARIANT_BODY(m68040, M68040, 32, 32, 2, TYPE_68040, CPU_TYPE_040, 5, 0xf71f, 1, 1, init32mmu)
VEXO_M68K_VARIANT_BODY(mcf5206e, MCF5206E, 32, 32, 2, TYPE_COLDFIRE, CPU_TYPE_COLDFIRE, 7, 0xf71f, -1, 0, init32)

#undef VEXO_M68K_VARIANT_BODY
#undef VEXO_M68K_VARIANT_CTOR

void m68020fpu_device::device_start()
{
	start_variant({ CPU_TYPE_020, 3, 0xf71f, -1, 0, m68k_disassembler::TYPE_68020 }, &m68020fpu_device::init32);
	// Set after the common start, which leaves the member alone here; define_state goes by the CPU
	// type and adds no floating-point entries for the 68020.
	m_has_fpu = 1;
}

// the state is defined before the MMU is flagged, so it shows no MMU entries
void m68020pmmu_device::device_start()
{
	start_variant({ CPU_TYPE_020, 3, 0xf71f, -1, -1, m68k_disassembler::TYPE_68020 }, &m68020pmmu_device::init32);
	m_has_pmmu = 1;
	m_has_fpu = 1;
	// A second bind after the plain one made by start_variant. Repeating it is harmless on a
	// 32-bit bus, because change callbacks are registered only for the 16-bit shape.
	init32mmu(*m_program, *m_opcodes_space);
}

m68020hmmu_device::m68020hmmu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: m68000_base_device(mconfig, tag, owner, clock, M68020HMMU, 32, 32)
{
}

void m68020hmmu_device::device_start()
{
	start_variant({ CPU_TYPE_020, 3, 0xf71f, -1, -1, m68k_disassembler::TYPE_68020 }, &m68020hmmu_device::init32);
	m_has_hmmu = 1;
	m_has_fpu = 1;
	// Until m_hmmu_enabled is set to 1 or 2, these forms pass addresses through unchanged, so the
	// CPU starts with a flat map.
	init32hmmu(*m_program, *m_opcodes_space);
}

std::unique_ptr<util::disasm_interface> m68020hmmu_device::create_disassembler()
{
	return std::make_unique<m68k_disassembler>(m68k_disassembler::TYPE_68020);
}

bool m68020hmmu_device::memory_translate(int spacenum, int intention, offs_t &address)
{
	(void)intention;
	// Lets outside callers see the same addresses as the CPU's own accesses. Other spaces are not
	// remapped, and the translation cannot fail, so the result is true in each case.
	if ((spacenum == AS_PROGRAM) && m_hmmu_enabled)
		address = hmmu_translate_addr(address);
	return true;
}

fscpu32_device::fscpu32_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: m68000_base_device(mconfig, tag, owner, clock, FSCPU32, 32, 32)
{
}

fscpu32_device::fscpu32_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock,
		device_type type, u32 data_width, u32 addr_width, address_map_constructor internal_map)
	: m68000_base_device(mconfig, tag, owner, clock, type, data_width, addr_width, internal_map)
{
}

void fscpu32_device::device_start()
{
	// Column 6 gives this core its own instruction set and costs. It shares the 32-bit bus shape
	// with the 68020 but has no MMU.
	start_variant({ CPU_TYPE_FSCPU32, 6, 0xf71f, -1, 0, m68k_disassembler::TYPE_68340 }, &fscpu32_device::init32);
}

std::unique_ptr<util::disasm_interface> fscpu32_device::create_disassembler()
{
	return std::make_unique<m68k_disassembler>(m68k_disassembler::TYPE_68340);
}

scc68070_base_device::scc68070_base_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock,
		device_type type, address_map_constructor internal_map)
	: m68000_base_device(mconfig, tag, owner, clock, type, 16, 32, internal_map)
{
}

void scc68070_base_device::device_start()
{
	// Column 1 carries the instruction costs, and the type also selects this chip's own cycle
	// adjustments and its format $F fault frame. The bus is 16 bits wide, so the memory windows
	// apply, with 32 address bits.
	start_variant({ CPU_TYPE_SCC070, 1, 0xa71f, 0, 0, m68k_disassembler::TYPE_68000 }, &scc68070_base_device::init16);
}
