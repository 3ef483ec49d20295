// The 680x0 family on one device class: the 68000 to the 68040, CPU32 and
// ColdFire share the register file, the dispatch tables, the run loop, the
// exception unit, the bus shapes and the paged MMU; a variant only sets the
// values its start writes.
#ifndef VEXO_DEVICES_CPU_M68000_M68KCPU_H
#define VEXO_DEVICES_CPU_M68000_M68KCPU_H

#include "device/devcpu.h"
#include "device/devdelegate.h"
#include "memory/emumem.h"

#include "cpu/m68000/m68kfloat.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

enum
{
	M68K_IRQ_NONE = 0,
	M68K_IRQ_1, M68K_IRQ_2, M68K_IRQ_3, M68K_IRQ_4, M68K_IRQ_5, M68K_IRQ_6, M68K_IRQ_7,
	M68K_LINE_BUSERROR = 16
};

enum
{
	M68K_SP = 1, M68K_ISP, M68K_USP, M68K_MSP, M68K_SR, M68K_VBR, M68K_SFC, M68K_DFC, M68K_CACR, M68K_CAAR,
	M68K_IR, M68K_PREF_ADDR, M68K_PREF_DATA,
	M68K_D0, M68K_D1, M68K_D2, M68K_D3, M68K_D4, M68K_D5, M68K_D6, M68K_D7,
	M68K_A0, M68K_A1, M68K_A2, M68K_A3, M68K_A4, M68K_A5, M68K_A6, M68K_A7,
	M68K_FP0, M68K_FP1, M68K_FP2, M68K_FP3, M68K_FP4, M68K_FP5, M68K_FP6, M68K_FP7,
	M68K_FPSR, M68K_FPCR,
	M68K_CRP_LIMIT, M68K_CRP_APTR, M68K_SRP_LIMIT, M68K_SRP_APTR, M68K_MMU_TC, M68K_TT0, M68K_TT1, M68K_MMU_SR,
	M68K_ITT0, M68K_ITT1, M68K_DTT0, M68K_DTT1, M68K_URP_APTR
};

class m68000_base_device : public cpu_device
{
public:
	// the CPU kind, one bit each
	static constexpr u32 CPU_TYPE_000 = 0x0001;
	static constexpr u32 CPU_TYPE_008 = 0x0002;
	static constexpr u32 CPU_TYPE_010 = 0x0004;
	static constexpr u32 CPU_TYPE_EC020 = 0x0008;
	static constexpr u32 CPU_TYPE_020 = 0x0010;
	static constexpr u32 CPU_TYPE_EC030 = 0x0020;
	static constexpr u32 CPU_TYPE_030 = 0x0040;
	static constexpr u32 CPU_TYPE_EC040 = 0x0080;
	static constexpr u32 CPU_TYPE_LC040 = 0x0100;
	static constexpr u32 CPU_TYPE_040 = 0x0200;
	static constexpr u32 CPU_TYPE_SCC070 = 0x0400;
	static constexpr u32 CPU_TYPE_FSCPU32 = 0x0800;
	static constexpr u32 CPU_TYPE_COLDFIRE = 0x1000;

	// the groups: odd-address checks; byte acknowledge, cache clear and
	// throwaway frames; MMU bus-error frames; the 68040 access error; the
	// 68020 instruction cache
	static constexpr u32 CPU_GROUP_ADDRESS_ERROR = 0x0407;
	static constexpr u32 CPU_GROUP_EC020_PLUS = 0x1af8;
	static constexpr u32 CPU_GROUP_020_PLUS = 0x1af0;
	static constexpr u32 CPU_GROUP_040 = 0x0280;
	static constexpr u32 CPU_GROUP_020_CACHE = 0x0018;

	using opcode_handler = void (m68000_base_device::*)();

	// one row of the handler description: the opcode pattern and the base
	// cost per dispatch column, 0xff where the column's CPUs lack it
	struct opcode_handler_struct
	{
		u32 match;
		u32 mask;
		u8 cycles[8];
	};

	static constexpr int COLUMNS = 8;

	// process-wide, written once by the first start
	static u16 m68ki_instruction_state_table[COLUMNS][0x10000];
	static u8 m68ki_cycles[COLUMNS][0x10000];
	static const std::array<std::array<u8, 256>, COLUMNS> m68ki_exception_cycle_table;

	static const opcode_handler_struct m68k_opcode_table[];
	static const opcode_handler m68k_handler_table[];
	static const u16 m68k_state_illegal;
	// per handler, its step of the plain run: the handler, its charge and
	// the next instruction's dispatch from this step's own call site, so the
	// branch predictor learns which handler follows which
	using threaded_step = void (*)(m68000_base_device &cpu, u32 ir, int depth);
	static const threaded_step m68k_threaded_table[];
	template <opcode_handler Handler> static void m68ki_threaded(m68000_base_device &cpu, u32 ir, int depth);
	// a step's way on when the next word is not in the fetch window
	static void m68ki_step_fetching(m68000_base_device &cpu, int depth);

	static void m68ki_set_one(u16 opcode, u16 state, const opcode_handler_struct &row);
	// fills both run-time tables from rows ending in a row of mask 0
	static void m68ki_build_opcode_table(const opcode_handler_struct *rows, u16 illegal_state);

	// configuration, before start
	void set_interrupt_mixer(bool enable) { m_interrupt_mixer = enable; }
	void set_cpu_space(int space_id) { m_cpu_space_id = space_id; }
	void set_hmmu_enable(int enable) { m_hmmu_enabled = enable; }
	void set_fpu_enable(int enable) { m_has_fpu = enable; }
	void set_buserror_details(u32 fault_addr, u8 rw, u8 fc);
	template <typename... T> void set_reset_instr_callback(T &&...args) { m_reset_instr_cb.set(std::forward<T>(args)...); }
	template <typename... T> void set_cmpi_l_instr_callback(T &&...args) { m_cmpi_l_instr_cb.set(std::forward<T>(args)...); }
	template <typename... T> void set_rte_instr_callback(T &&...args) { m_rte_instr_cb.set(std::forward<T>(args)...); }
	template <typename... T> void set_tas_write_callback(T &&...args) { m_tas_write_cb.set(std::forward<T>(args)...); }

	u16 get_fc() const { return m_access_fc; }
	void set_irq_line(int line, int state);
	void m68k_cause_bus_error();

	// the debugger's view of the interrupt number, the autovector of a level
	static constexpr u8 autovector(int level) { return u8(24 + level); }

protected:
	m68000_base_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock,
			device_type type, u32 prg_data_width, u32 prg_address_bits);
	m68000_base_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock,
			device_type type, u32 prg_data_width, u32 prg_address_bits, address_map_constructor internal_map);

	~m68000_base_device() override;

	void device_start() override;
	void device_stop() override { }
	void device_reset() override;
	void device_pre_save() override;
	void device_post_load() override;

	std::unique_ptr<util::disasm_interface> create_disassembler() override;

	u32 execute_min_cycles() const override { return 4; }
	u32 execute_max_cycles() const override { return 158; }
	u32 execute_input_lines() const override { return m_interrupt_mixer ? 8 : 3; }
	bool execute_input_edge_triggered(int line) const override { return m_interrupt_mixer && line == M68K_IRQ_7; }
	void execute_run() override;
	void execute_set_input(int line, int state) override;

	space_config_vector memory_space_config() const override;
	bool memory_translate(int spacenum, int intention, offs_t &address) override;

	void state_import(const device_state_entry &entry) override;
	void state_export(const device_state_entry &entry) override;
	void state_string_export(const device_state_entry &entry, std::string &str) const override;

	virtual void m68k_reset_peripherals() { }

	// per variant start steps
	struct variant_values
	{
		u32 cpu_type;
		int column;
		u32 sr_mask;
		int has_fpu;        // -1 keeps the configured value
		int has_pmmu;
		u32 disasm_type;
	};
	void init_cpu_common();
	void start_variant(const variant_values &values, void (m68000_base_device::*bind)(address_space &, address_space &));
	void clear_all();
	void define_state();

	void default_autovectors_map(address_map &map);
	void autovectors_map(address_map &map);

	// bus shapes
	template <int Width> void bind_plain(address_space &space, address_space &ospace);
	void init8(address_space &space, address_space &ospace);
	void init16(address_space &space, address_space &ospace);
	void init32(address_space &space, address_space &ospace);
	void init32mmu(address_space &space, address_space &ospace);
	void init32hmmu(address_space &space, address_space &ospace);

	template <int Width> u16 readimm16_cache(offs_t address);
	template <int Width> u8 read8_plain(offs_t address);
	template <int Width> u16 read16_plain(offs_t address);
	template <int Width> u32 read32_plain(offs_t address);
	template <int Width> void write8_plain(offs_t address, u8 data);
	template <int Width> void write16_plain(offs_t address, u16 data);
	template <int Width> void write32_plain(offs_t address, u32 data);
	u16 readimm16_mmu(offs_t address);
	u8 read8_mmu(offs_t address);
	u16 read16_mmu(offs_t address);
	u32 read32_mmu(offs_t address);
	void write8_mmu(offs_t address, u8 data);
	void write16_mmu(offs_t address, u16 data);
	void write32_mmu(offs_t address, u32 data);
	u32 hmmu_translate_addr(u32 address) const;
	u16 readimm16_hmmu(offs_t address);
	u8 read8_hmmu(offs_t address);
	u16 read16_hmmu(offs_t address);
	u32 read32_hmmu(offs_t address);
	void write8_hmmu(offs_t address, u8 data);
	void write16_hmmu(offs_t address, u16 data);
	void write32_hmmu(offs_t address, u32 data);
	u16 unbound_read16(offs_t address);
	u8 unbound_read8(offs_t address);
	u32 unbound_read32(offs_t address);
	void unbound_write8(offs_t address, u8 data);
	void unbound_write16(offs_t address, u16 data);
	void unbound_write32(offs_t address, u32 data);
	u32 mmu_translate(u32 address, bool read);
	void write32_lanes(offs_t address, u32 data, offs_t second);
	void write16_lanes(offs_t address, u16 data, offs_t second);

	// fetches and tagged accesses, inline in m68kops.h
	u16 m68ki_ic_readimm16(u32 address);
	u16 m68ki_ic_readimm16_cached(u32 address);
	// the 16-bit bus's accesses outside the current windows (m68kcpu.cpp)
	void m68ki_rebuild_windows();
	u16 m68ki_fetch16_miss(u32 address);
	template <int Size> u32 m68ki_read16_miss(u32 address);
	template <int Size> void m68ki_write16_miss(u32 address, u32 value);
	// a data access outside the current window, on any bus shape
	template <int Size> u32 m68ki_read_outside(u32 address);
	template <int Size> void m68ki_write_outside(u32 address, u32 value);
	struct word_window;
	template <int Size> static u32 m68ki_read_window(const word_window &window, u32 offset);
	template <int Size> static void m68ki_write_window(const word_window &window, u32 offset, u32 value);
	// the function code, direction (1 read) and size (0 long, 1 byte, 2 word) of the access
	void m68ki_set_bus(u32 fc, u16 rw, u8 size) { m_access_fc = u16(fc); m_access_read = rw; m_access_size = size; }
	u32 m68ki_read_imm_16();
	u32 m68ki_read_imm_32();
	bool m68ki_fetch_in_window(u32 &word);
	u32 m68ki_read_imm_16_whole();
	u32 m68ki_read_imm_32_whole();
	// records the address error and abandons the instruction; callers test the alignment
	[[noreturn]] void m68ki_check_address_error(u32 address, u32 write_mode, u32 fc);
	bool m68ki_checks_data_alignment() const { return m_cpu_type & CPU_GROUP_ADDRESS_ERROR; }
	u32 m68ki_read_8_fc(u32 address, u32 fc);
	u32 m68ki_read_16_fc(u32 address, u32 fc);
	u32 m68ki_read_32_fc(u32 address, u32 fc);
	void m68ki_write_8_fc(u32 address, u32 fc, u32 value);
	void m68ki_write_16_fc(u32 address, u32 fc, u32 value);
	void m68ki_write_32_fc(u32 address, u32 fc, u32 value);
	// a data-space operand of Size bytes at an address already formed
	template <int Size> u32 m68ki_read_data(u32 address);
	template <int Size> void m68ki_write_data(u32 address, u32 value);
	u32 m68k_read_pcrelative_8(u32 address);
	u32 m68k_read_pcrelative_16(u32 address);
	u32 m68k_read_pcrelative_32(u32 address);
	void m68ki_push_16(u32 value);
	void m68ki_push_32(u32 value);
	void m68ki_fake_push_16() { m_da_regs[15] -= 2; }
	void m68ki_fake_push_32() { m_da_regs[15] -= 4; }

	// effective addresses and operands, by size in bytes and mode (m68kops.h)
	enum ea_mode { EA_D, EA_A, EA_AI, EA_PI, EA_PD, EA_PI7, EA_PD7, EA_DI, EA_IX, EA_AW, EA_AL, EA_PCDI, EA_PCIX, EA_I };
	// the mode of an opcode's mode and register fields; a byte through a
	// register fixed at A7 steps by 2
	static constexpr int m68ki_ea_mode(u32 mode, u32 reg, bool reg_fixed, int size)
	{
		bool const byte_a7 = reg_fixed && (reg == 7) && (size == 1);
		switch (mode)
		{
		case 0: return EA_D;
		case 1: return EA_A;
		case 2: return EA_AI;
		case 3: return byte_a7 ? EA_PI7 : EA_PI;
		case 4: return byte_a7 ? EA_PD7 : EA_PD;
		case 5: return EA_DI;
		case 6: return EA_IX;
		default: return (reg == 0) ? EA_AW : (reg == 1) ? EA_AL : (reg == 2) ? EA_PCDI : (reg == 3) ? EA_PCIX : EA_I;
		}
	}
	// the extra cycles of a full-format index word, by its low six bits
	static constexpr u8 m68ki_ea_idx_cycle_table[64] = {
		0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
		0, 5, 7, 7, 0, 5, 7, 7, 0, 5, 7, 7, 0, 5, 7, 7,
		2, 7, 9, 9, 0, 7, 9, 9, 0, 7, 9, 9, 0, 7, 9, 9,
		6, 11, 13, 13, 0, 11, 13, 13, 0, 11, 13, 13, 0, 11, 13, 13
	};
	u32 m68ki_get_ea_ix(u32 base);
	template <int Size, int Mode> u32 m68ki_ea_address(u32 reg);
	template <int Size, int Mode> u32 m68ki_read_ea(u32 reg);
	template <int Size, int Mode> void m68ki_write_ea(u32 reg, u32 value);

	// status register
	u32 m68ki_get_sr() const;
	void m68ki_set_ccr(u32 value);
	void m68ki_set_sr_noint(u32 value);
	void m68ki_set_sr(u32 value);
	void m68ki_set_s_flag(u32 value);
	void m68ki_set_sm_flag(u32 value);
	void m68ki_check_interrupts();
	void privilege_hook();

	// exceptions
	u32 m68ki_init_exception();
	void m68ki_jump_vector(u32 vector);
	void m68ki_stack_frame_0000(u32 pc, u32 sr, u32 vector);
	void m68ki_stack_frame_0001(u32 pc, u32 sr, u32 vector);
	void m68ki_stack_frame_0010(u32 sr, u32 vector);
	void m68ki_stack_frame_3word(u32 pc, u32 sr);
	void m68ki_stack_frame_0111(u32 sr, u32 vector);
	void m68ki_stack_frame_buserr(u32 sr);
	void m68ki_stack_frame_1000(u32 pc, u32 sr, u32 vector);
	void m68ki_push_bus_cycle_fault_head(u32 sr, u32 format_vector, u32 pc, u32 fault_address);
	void m68ki_stack_frame_1010(u32 sr, u32 vector, u32 pc, u32 fault_address);
	void m68ki_stack_frame_1011(u32 sr, u32 vector, u32 pc, u32 fault_address);
	void m68ki_stack_frame_1111(u32 pc, u32 sr, u32 vector);
	void m68ki_stack_frame_bus_cycle_fault(u32 sr, u32 vector);
	void m68ki_stack_frame_fault(u32 sr, u32 vector);
	void m68ki_exception_interrupt(u32 level);
	void m68ki_exception_address_error();
	void m68ki_exception_mmu_bus_error();
	void m68ki_exception_trace();
	template <typename Step> bool m68ki_caught_address_error(Step &&step);
	bool m68ki_stopped();
	void m68ki_run_instructions();
	void m68ki_exception_illegal();
	void m68ki_exception_privilege_violation();
	void m68ki_exception_1111();
	void m68ki_exception_trap(u32 vector);
	void m68ki_exception_unimplemented(u32 vector, bool marks_exception);

	// paged MMU
	template <bool Ptest, bool Pload> u32 pmmu_translate_addr_with_fc(u32 addr_in, u8 fc, bool rw, int limit = 7);
	template <bool Ptest> bool pmmu_walk_tables(u32 addr_in, int type, u32 table, int fc, int limit, bool rw, u32 &addr_out);
	u32 pmmu_translate_addr_with_fc_040(u32 addr_in, u8 fc, u8 ptest);
	void pmmu_set_buserror(u32 addr_in);
	void pmmu_atc_add(u32 logical, u32 physical, int fc, bool rw);
	void pmmu_atc_flush();
	bool pmmu_match_tt(u32 addr_in, int fc, u32 tt, bool rw) const;
	void pmmu_update_descriptor(u32 tptr, int type, u32 entry, bool rw);
	void pmmu_root(int fc, int &type, u32 &table) const;
	u32 pmmu_atc_page(u32 logical) const;
	// the MMU instructions m68851_mmu_ops carries out
	int fc_from_modes(u16 modes);
	void m68851_pmove_put(int ea, u16 modes);
	void m68851_pmove_get(int ea, u16 modes);
	void pmmu_atc_flush_fc_ea(u16 modes);
	void m68851_pload(u16 modes);
	void m68851_ptest(u16 modes);
	u32 m68k_translate_fault_state_page(u32 address);

	// one handler per row of m68k_opcode_rows.txt, declared by the build
#include "m68k_handler_decls.ipp"

	// the handler families' operations, by opcode row (m68kops_*.cpp)
	template <u32 Match, u32 Mask, u32 Columns> void m68k_op_move();
	template <u32 Match, u32 Mask, u32 Columns> void m68k_op_arith();
	template <u32 Match, u32 Mask, u32 Columns> void m68k_op_logic();
	template <u32 Match, u32 Mask, u32 Columns> void m68k_op_shift();
	template <u32 Match> void m68k_op_shift_register();
	template <u32 Match, u32 Mask, u32 Columns> void m68k_op_bit();
	template <u32 Match, u32 Mask, u32 Columns> void m68k_op_bcd();
	template <u32 Match, u32 Mask, u32 Columns> void m68k_op_mul();
	template <u32 Match, u32 Mask, u32 Columns> void m68k_op_bound();
	template <int Size, int Mode> void m68k_bound_pair(u32 ea_reg);
	template <u32 Match, u32 Mask, u32 Columns> void m68k_op_div();
	template <u32 Match, u32 Mask, u32 Columns> void m68k_op_trap();
	template <u32 Match, u32 Mask, u32 Columns> void m68k_op_branch();
	template <u32 Match, u32 Mask, u32 Columns> void m68k_op_jump();
	template <u32 Match, u32 Mask, u32 Columns> void m68k_op_rte();
	template <u32 Match, u32 Mask, u32 Columns> void m68k_op_rmw();
	template <u32 Match, u32 Mask, u32 Columns> void m68k_op_movem();
	template <u32 Match, u32 Mask, u32 Columns> void m68k_op_regmove();
	template <u32 Match, u32 Mask, u32 Columns> void m68k_op_movec();
	template <u32 Columns, bool ToControl> void m68ki_movec(u32 word);
	template <u32 Match, u32 Mask, u32 Columns> void m68ki_moves(u32 word);
	template <u32 Match, u32 Mask, u32 Columns> void m68k_op_bitfield();
	template <u32 Match, u32 Mask, u32 Columns> void m68k_op_fpu();
	template <u32 Match, u32 Mask, u32 Columns> void m68k_op_coprocessor();
	// empties every instruction-cache entry
	void m68ki_ic_clear() { for (bool &valid : m_ic_valid) valid = false; }

	// the FPU and PMMU routines the F-line handlers enter (m68kfpu.cpp)
	bool TEST_CONDITION(int condition);
	void WRITE_EA_8(int ea, u8 data);
	void WRITE_EA_16(int ea, u16 data);
	void WRITE_EA_32(int ea, u32 data);
	void WRITE_EA_64(int ea, u64 data);
	void WRITE_EA_FPE(int ea, floatx80 fpr);
	void WRITE_EA_PACK(int ea, int k, floatx80 fpr);
	void fpgen_rm_reg(u16 w2);
	void fmove_fpcr(u16 w2);
	void fmovem(u16 w2);
	void m68040_fpu_op1();
	void m68040_do_fsave(u32 address, int reg, bool ascending);
	void m68040_do_frestore(u32 address, int reg);
	void m68851_mmu_ops();
	u32 READ_EA_8(int ea);
	u32 READ_EA_16(int ea);
	u32 READ_EA_32(int ea);
	u64 READ_EA_64(int ea);
	floatx80 READ_EA_FPE(int ea);
	u32 DECODE_EA_32(int ea);
	floatx80 load_extended_float80(u32 address);
	void store_extended_float80(u32 address, floatx80 value);
	floatx80 load_pack_float80(u32 address);
	void store_pack_float80(u32 address, int k, floatx80 value);
	void SET_CONDITION_CODES(floatx80 value);
	floatx80 m68ki_fpu_source(u16 w2);
	template <int Bytes> u32 m68ki_fpu_store_address(int ea);
	template <int Bytes> u32 m68ki_fpu_read_integer(int ea);
	template <int Bytes> void m68ki_fpu_store_integer(int ea, u32 data);
	void m68ki_fmove_out(u16 w2);
	// the end of a run on an FPU form this core does not carry out; the one
	// place such guest-reachable stops pass through
	template <typename... Params> [[noreturn]] void m68ki_fpu_unhandled(const char *format, Params... args) { fatalerror(format, args...); }

	address_space_config m_program_config, m_opcodes_config, m_cpu_space_config;

	int m_has_fpu;
	bool m_interrupt_mixer;
	int m_cpu_space_id;
	u32 m_cpu_type;
	u32 m_disasm_type;

	u32 m_da_regs[16];
	u32 m_ppc;
	u32 m_pc;
	u32 m_sp[7];
	u32 m_vbr, m_sfc, m_dfc, m_cacr, m_caar;
	u32 m_ir;
	floatx80 m_fpr[8];
	u32 m_fpiar, m_fpsr, m_fpcr;
	u32 m_t1_flag, m_t0_flag, m_s_flag, m_m_flag, m_x_flag, m_n_flag, m_not_z_flag, m_v_flag, m_c_flag;
	u32 m_int_mask;
	u32 m_int_level;
	u32 m_stopped;
	u32 m_pref_addr, m_pref_data;
	// the access record, beside the other fields every fetch writes
	u16 m_access_fc;
	u16 m_access_read;
	u8 m_access_size;
	u32 m_sr_mask;
	u32 m_not_instruction_bit;
	u32 m_run_mode;
	int m_has_pmmu, m_has_hmmu, m_pmmu_enabled, m_hmmu_enabled;
	int m_fpu_null_state;

	int m_bcc_b_not_taken_cycles;
	int m_bcc_w_not_taken_cycles;
	int m_dbcc_loop_cycles;
	int m_dbcc_expired_cycles;
	int m_scc_true_cycles;
	int m_movem_w_cycles;
	int m_movem_l_cycles;
	int m_shift_cycles;
	int m_reset_instr_cycles;

	int m_initial_cycles;
	int m_icount;
	int m_reset_cycles;
	u32 m_trace_pending;
	u32 m_address_error;
	u32 m_addr_error_address, m_addr_error_mode, m_addr_error_fc;
	u32 m_virq_state;
	u32 m_nmi_pending;

	const u16 *m_state_table;
	const u8 *m_instr_cycles;
	const u8 *m_exception_cycles;

	emu::device_delegate<void (int)> m_reset_instr_cb;
	emu::device_delegate<void (address_space &, offs_t, u32, u32)> m_cmpi_l_instr_cb;
	emu::device_delegate<void (int)> m_rte_instr_cb;
	emu::device_delegate<void (address_space &, offs_t, u8, u8)> m_tas_write_cb;

	address_space *m_program, *m_opcodes_space, *m_cpu_space;

	// the seven bus operations, rebound by each shape
	u16 (m68000_base_device::*m_read_opcode16)(offs_t);
	u8 (m68000_base_device::*m_data_read8)(offs_t);
	u16 (m68000_base_device::*m_data_read16)(offs_t);
	u32 (m68000_base_device::*m_data_read32)(offs_t);
	void (m68000_base_device::*m_data_write8)(offs_t, u8);
	void (m68000_base_device::*m_data_write16)(offs_t, u16);
	void (m68000_base_device::*m_data_write32)(offs_t, u32);

	address_space *m_bus_program, *m_bus_opcodes;
	std::unique_ptr<memory_access_cache<0, 0, ENDIANNESS_BIG> > m_ocache8;
	std::unique_ptr<memory_access_cache<1, 0, ENDIANNESS_BIG> > m_ocache16;
	std::unique_ptr<memory_access_cache<2, 0, ENDIANNESS_BIG> > m_ocache32;
	// the 16-bit bus's data accesses, without the space's virtual calls
	std::unique_ptr<memory_access_cache<1, 0, ENDIANNESS_BIG> > m_pcache16;
	// the 16-bit bus's opcode and data caches while the plain shape reads
	// them, reached inline from the fetch and the tagged accesses; else null
	memory_access_cache<1, 0, ENDIANNESS_BIG> *m_fetch16;
	u32 m_fetch16_mask;
	memory_access_cache<1, 0, ENDIANNESS_BIG> *m_data16;
	u32 m_data16_mask;
	// a plain-memory range of the 16-bit bus, read or written in place: its
	// words are the memory itself. Taps, banks and devices have none and
	// stay with the caches; an empty window holds nothing
	struct word_window
	{
		u32 start = 0;
		u32 bytes = 0;
		u32 long_bytes = 0;    // the offsets below it hold a whole long
		u16 *words = nullptr;
	};
	// the windows of the last fetch, read and write, and all of the spaces'
	// plain memory, found again after any change of their handlers
	word_window m_fetch_window, m_read_window, m_write_window;
	std::vector<word_window> m_fetch_windows, m_read_windows, m_write_windows;
	bool m_windows_stale = true;
	int m_program_notifier = -1;
	int m_opcodes_notifier = -1;

	u16 m_save_sr;
	u8 m_save_stopped;
	u8 m_save_halted;

	u32 m_mmu_crp_aptr, m_mmu_crp_limit;
	u32 m_mmu_srp_aptr, m_mmu_srp_limit;
	u32 m_mmu_urp_aptr;
	u32 m_mmu_tc;
	u16 m_mmu_sr;
	u32 m_mmu_sr_040;
	u32 m_mmu_atc_tag[22], m_mmu_atc_data[22];
	u32 m_mmu_atc_rr;
	u32 m_mmu_tt0, m_mmu_tt1;
	u32 m_mmu_itt0, m_mmu_itt1, m_mmu_dtt0, m_mmu_dtt1;
	u32 m_mmu_acr0, m_mmu_acr1, m_mmu_acr2, m_mmu_acr3;
	u32 m_mmu_last_page_entry, m_mmu_last_page_entry_addr;
	u16 m_mmu_walk_status;

	u32 m_buserr_address;
	u16 m_buserr_occurred;
	u16 m_buserr_fc, m_buserr_rw, m_buserr_size;

	u32 m_ic_address[128];
	u32 m_ic_data[128];
	bool m_ic_valid[128];

	u32 m_pkmask_a[18];
	u32 m_pkmask_b[18];

	// the state entries' exchange word
	u32 m_iotemp;
	const u32 *m_debug_flags;
};

class m68000_device : public m68000_base_device
{
public:
	m68000_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
	m68000_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock);

protected:
	m68000_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock,
			device_type type, u32 data_width, u32 addr_width, address_map_constructor internal_map);

	void device_start() override;
};

#define VEXO_M68K_VARIANT(Name) \
	class Name##_device : public m68000_base_device \
	{ \
	public: \
		Name##_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock); \
	protected: \
		void device_start() override; \
		u32 execute_min_cycles() const override; \
		std::unique_ptr<util::disasm_interface> create_disassembler() override; \
	};

VEXO_M68K_VARIANT(m68008)
VEXO_M68K_VARIANT(m68008fn)
VEXO_M68K_VARIANT(m68010)
VEXO_M68K_VARIANT(m68ec020)
VEXO_M68K_VARIANT(m68020)
VEXO_M68K_VARIANT(m68020fpu)
VEXO_M68K_VARIANT(m68020pmmu)
VEXO_M68K_VARIANT(m68ec030)
VEXO_M68K_VARIANT(m68030)
VEXO_M68K_VARIANT(m68ec040)
VEXO_M68K_VARIANT(m68lc040)
VEXO_M68K_VARIANT(m68040)
VEXO_M68K_VARIANT(mcf5206e)

#undef VEXO_M68K_VARIANT

class m68020hmmu_device : public m68000_base_device
{
public:
	m68020hmmu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

protected:
	void device_start() override;
	u32 execute_min_cycles() const override { return 2; }
	std::unique_ptr<util::disasm_interface> create_disassembler() override;
	bool memory_translate(int spacenum, int intention, offs_t &address) override;
};

class fscpu32_device : public m68000_base_device
{
public:
	fscpu32_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

protected:
	fscpu32_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock,
			device_type type, u32 data_width, u32 addr_width, address_map_constructor internal_map);

	void device_start() override;
	u32 execute_min_cycles() const override { return 2; }
	std::unique_ptr<util::disasm_interface> create_disassembler() override;
};

// the base of a chip model that supplies its own type
class scc68070_base_device : public m68000_base_device
{
protected:
	scc68070_base_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock,
			device_type type, address_map_constructor internal_map);

	void device_start() override;
};

DECLARE_DEVICE_TYPE(M68000, m68000_device)
DECLARE_DEVICE_TYPE(M68008, m68008_device)
DECLARE_DEVICE_TYPE(M68008FN, m68008fn_device)
DECLARE_DEVICE_TYPE(M68010, m68010_device)
DECLARE_DEVICE_TYPE(M68EC020, m68ec020_device)
DECLARE_DEVICE_TYPE(M68020, m68020_device)
DECLARE_DEVICE_TYPE(M68020FPU, m68020fpu_device)
DECLARE_DEVICE_TYPE(M68020PMMU, m68020pmmu_device)
DECLARE_DEVICE_TYPE(M68020HMMU, m68020hmmu_device)
DECLARE_DEVICE_TYPE(M68EC030, m68ec030_device)
DECLARE_DEVICE_TYPE(M68030, m68030_device)
DECLARE_DEVICE_TYPE(M68EC040, m68ec040_device)
DECLARE_DEVICE_TYPE(M68LC040, m68lc040_device)
DECLARE_DEVICE_TYPE(M68040, m68040_device)
DECLARE_DEVICE_TYPE(FSCPU32, fscpu32_device)
DECLARE_DEVICE_TYPE(MCF5206E, mcf5206e_device)

#endif // VEXO_DEVICES_CPU_M68000_M68KCPU_H
