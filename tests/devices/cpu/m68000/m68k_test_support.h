// A 680x0 of any variant in a mini machine for the core's tests: RAM or a
// recording bus over the program space, and the core's members open to the
// test through member pointers, so every variant is its own real type.
#ifndef VEXO_TESTS_DEVICES_CPU_M68000_M68K_TEST_SUPPORT_H
#define VEXO_TESTS_DEVICES_CPU_M68000_M68K_TEST_SUPPORT_H

#include "cpu/m68000/m68kcpu.h"
#include "cpu/m68000/m68kops.h"

#include "emu_test_support.h"

#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// a chip on the SCC68070 base, which has no type of its own
class scc68070_test_device : public scc68070_base_device
{
public:
	scc68070_test_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
};

DECLARE_DEVICE_TYPE(SCC68070_TEST, scc68070_test_device)

namespace m68k_test {

// The core's protected members and operations, reached on any variant.
struct core : m68000_base_device
{
#define VEXO_M68K_FIELD(name) static auto &name(m68000_base_device &d) { return d.*(&core::m_##name); }
#define VEXO_M68K_FIELD_AS(name, member) static auto &name(m68000_base_device &d) { return d.*(&core::m_##member); }
	VEXO_M68K_FIELD(cpu_type) VEXO_M68K_FIELD(has_fpu) VEXO_M68K_FIELD(has_pmmu) VEXO_M68K_FIELD(has_hmmu)
	VEXO_M68K_FIELD(pmmu_enabled) VEXO_M68K_FIELD(hmmu_enabled) VEXO_M68K_FIELD(sr_mask)
	VEXO_M68K_FIELD(state_table) VEXO_M68K_FIELD_AS(cyc_instruction, instr_cycles) VEXO_M68K_FIELD_AS(cyc_exception, exception_cycles)
	VEXO_M68K_FIELD(da_regs) VEXO_M68K_FIELD(pc) VEXO_M68K_FIELD(ppc) VEXO_M68K_FIELD_AS(sp_bank, sp) VEXO_M68K_FIELD(ir)
	VEXO_M68K_FIELD(vbr) VEXO_M68K_FIELD(cacr)
	VEXO_M68K_FIELD_AS(flag_s, s_flag) VEXO_M68K_FIELD_AS(flag_m, m_flag) VEXO_M68K_FIELD_AS(flag_t1, t1_flag) VEXO_M68K_FIELD_AS(flag_notz, not_z_flag)
	VEXO_M68K_FIELD_AS(flag_x, x_flag) VEXO_M68K_FIELD_AS(flag_n, n_flag) VEXO_M68K_FIELD_AS(flag_v, v_flag) VEXO_M68K_FIELD_AS(flag_c, c_flag)
	VEXO_M68K_FIELD(int_mask) VEXO_M68K_FIELD(int_level) VEXO_M68K_FIELD(virq_state) VEXO_M68K_FIELD(nmi_pending)
	VEXO_M68K_FIELD_AS(stop_state, stopped) VEXO_M68K_FIELD(run_mode) VEXO_M68K_FIELD_AS(instr_mode, not_instruction_bit) VEXO_M68K_FIELD_AS(tracing, trace_pending)
	VEXO_M68K_FIELD(icount) VEXO_M68K_FIELD(reset_cycles) VEXO_M68K_FIELD(pref_addr) VEXO_M68K_FIELD(pref_data)
	VEXO_M68K_FIELD_AS(aerr_address, addr_error_address) VEXO_M68K_FIELD_AS(aerr_write_mode, addr_error_mode) VEXO_M68K_FIELD_AS(aerr_fc, addr_error_fc)
	VEXO_M68K_FIELD_AS(bus_fc, access_fc) VEXO_M68K_FIELD_AS(bus_rw, access_read) VEXO_M68K_FIELD_AS(bus_size, access_size)
	VEXO_M68K_FIELD(buserr_address) VEXO_M68K_FIELD(buserr_occurred) VEXO_M68K_FIELD(buserr_fc)
	VEXO_M68K_FIELD(buserr_rw) VEXO_M68K_FIELD(buserr_size)
	VEXO_M68K_FIELD_AS(cyc_bcc_b_not_taken, bcc_b_not_taken_cycles) VEXO_M68K_FIELD_AS(cyc_bcc_w_not_taken, bcc_w_not_taken_cycles) VEXO_M68K_FIELD_AS(cyc_dbcc_false_not_expired, dbcc_loop_cycles)
	VEXO_M68K_FIELD_AS(cyc_dbcc_false_expired, dbcc_expired_cycles) VEXO_M68K_FIELD_AS(cyc_scc_reg_true, scc_true_cycles) VEXO_M68K_FIELD_AS(cyc_movem_w_per_reg, movem_w_cycles)
	VEXO_M68K_FIELD_AS(cyc_movem_l_per_reg, movem_l_cycles) VEXO_M68K_FIELD_AS(cyc_shift_per_count, shift_cycles) VEXO_M68K_FIELD_AS(cyc_reset_instr, reset_instr_cycles)
	VEXO_M68K_FIELD(mmu_tc) VEXO_M68K_FIELD(mmu_crp_aptr) VEXO_M68K_FIELD(mmu_crp_limit) VEXO_M68K_FIELD(mmu_srp_aptr)
	VEXO_M68K_FIELD(mmu_srp_limit) VEXO_M68K_FIELD(mmu_urp_aptr) VEXO_M68K_FIELD(mmu_tt0) VEXO_M68K_FIELD(mmu_tt1)
	VEXO_M68K_FIELD(mmu_itt0) VEXO_M68K_FIELD(mmu_itt1) VEXO_M68K_FIELD(mmu_dtt0) VEXO_M68K_FIELD(mmu_dtt1)
	VEXO_M68K_FIELD(mmu_atc_tag) VEXO_M68K_FIELD(mmu_atc_data) VEXO_M68K_FIELD(mmu_atc_rr) VEXO_M68K_FIELD_AS(mmu_status, mmu_walk_status)
	VEXO_M68K_FIELD(mmu_last_page_entry) VEXO_M68K_FIELD(mmu_last_page_entry_addr) VEXO_M68K_FIELD(mmu_sr)
	VEXO_M68K_FIELD(ic_address) VEXO_M68K_FIELD(ic_valid) VEXO_M68K_FIELD(fpr) VEXO_M68K_FIELD(fpsr)
	VEXO_M68K_FIELD(save_sr) VEXO_M68K_FIELD(interrupt_mixer)
	VEXO_M68K_FIELD(sfc) VEXO_M68K_FIELD(dfc) VEXO_M68K_FIELD(caar) VEXO_M68K_FIELD(mmu_sr_040)
	VEXO_M68K_FIELD(mmu_acr0) VEXO_M68K_FIELD(mmu_acr3) VEXO_M68K_FIELD(fpcr) VEXO_M68K_FIELD(fpiar) VEXO_M68K_FIELD_AS(fpu_just_reset, fpu_null_state)
#undef VEXO_M68K_FIELD
#undef VEXO_M68K_FIELD_AS

	static u32 get_sr(m68000_base_device &d) { return (d.*(&core::m68ki_get_sr))(); }
	static void set_sr(m68000_base_device &d, u32 value) { (d.*(&core::m68ki_set_sr))(value); }
	static void set_sr_noint(m68000_base_device &d, u32 value) { (d.*(&core::m68ki_set_sr_noint))(value); }
	static void set_input(m68000_base_device &d, int line, int state) { (d.*(&core::execute_set_input))(line, state); }
	static u32 input_lines(m68000_base_device &d) { return (d.*(&core::execute_input_lines))(); }
	static bool edge_triggered(m68000_base_device &d, int line) { return (d.*(&core::execute_input_edge_triggered))(line); }
	static u32 min_cycles(m68000_base_device &d) { return (d.*(&core::execute_min_cycles))(); }
	static u32 max_cycles(m68000_base_device &d) { return (d.*(&core::execute_max_cycles))(); }
	static void take_interrupt(m68000_base_device &d, u32 level) { (d.*(&core::m68ki_exception_interrupt))(level); }
	static void address_error(m68000_base_device &d) { (d.*(&core::m68ki_exception_address_error))(); }
	static void mmu_bus_error(m68000_base_device &d) { (d.*(&core::m68ki_exception_mmu_bus_error))(); }
	static u32 read_imm_16(m68000_base_device &d) { return (d.*(&core::m68ki_read_imm_16))(); }
	static u32 read_imm_32(m68000_base_device &d) { return (d.*(&core::m68ki_read_imm_32))(); }
	static u32 read_32_fc(m68000_base_device &d, u32 a, u32 fc) { return (d.*(&core::m68ki_read_32_fc))(a, fc); }
	static u32 read_pcrelative_32(m68000_base_device &d, u32 a) { return (d.*(&core::m68k_read_pcrelative_32))(a); }
	static u32 read_pcrelative_16(m68000_base_device &d, u32 a) { return (d.*(&core::m68k_read_pcrelative_16))(a); }
	static u32 get_ea_ix(m68000_base_device &d, u32 base) { return (d.*(&core::m68ki_get_ea_ix))(base); }
	// an operand read of Size bytes in a mode, as the handlers make it
	static constexpr int ea_pcdi = EA_PCDI, ea_aw = EA_AW, ea_i = EA_I;
	template <int Size, int Mode> static u32 read_ea(m68000_base_device &d, u32 reg)
	{
		u32 (m68000_base_device::*const read)(u32) = &core::m68ki_read_ea<Size, Mode>;
		return (d.*read)(reg);
	}
	// the FPU's operand accessors of an effective-address field
	static u32 fpu_read(m68000_base_device &d, int bytes, int ea)
	{
		return (bytes == 1) ? (d.*(&core::READ_EA_8))(ea) : (bytes == 2) ? (d.*(&core::READ_EA_16))(ea) : (d.*(&core::READ_EA_32))(ea);
	}
	static u64 fpu_read_64(m68000_base_device &d, int ea) { return (d.*(&core::READ_EA_64))(ea); }
	static floatx80 fpu_read_fpe(m68000_base_device &d, int ea) { return (d.*(&core::READ_EA_FPE))(ea); }
	static u32 fpu_decode(m68000_base_device &d, int ea) { return (d.*(&core::DECODE_EA_32))(ea); }
	static void fpu_write(m68000_base_device &d, int bytes, int ea, u32 v)
	{
		if (bytes == 1)
			(d.*(&core::WRITE_EA_8))(ea, u8(v));
		else if (bytes == 2)
			(d.*(&core::WRITE_EA_16))(ea, u16(v));
		else
			(d.*(&core::WRITE_EA_32))(ea, v);
	}
	static void fpu_write_64(m68000_base_device &d, int ea, u64 v) { (d.*(&core::WRITE_EA_64))(ea, v); }
	static void fpu_write_fpe(m68000_base_device &d, int ea, floatx80 v) { (d.*(&core::WRITE_EA_FPE))(ea, v); }
	static void fpu_write_pack(m68000_base_device &d, int ea, int k, floatx80 v) { (d.*(&core::WRITE_EA_PACK))(ea, k, v); }
	static void exception_trap(m68000_base_device &d, u32 vector) { (d.*(&core::m68ki_exception_trap))(vector); }
	static void exception_1111(m68000_base_device &d) { (d.*(&core::m68ki_exception_1111))(); }
	static void exception_illegal(m68000_base_device &d) { (d.*(&core::m68ki_exception_illegal))(); }
	static void exception_privilege(m68000_base_device &d) { (d.*(&core::m68ki_exception_privilege_violation))(); }
	static void check_interrupts(m68000_base_device &d) { (d.*(&core::m68ki_check_interrupts))(); }
	static u16 ic_read(m68000_base_device &d, u32 a) { return (d.*(&core::m68ki_ic_readimm16))(a); }
	static u8 read8(m68000_base_device &d, offs_t a) { return (d.*(d.*(&core::m_data_read8)))(a); }
	static u16 read16(m68000_base_device &d, offs_t a) { return (d.*(d.*(&core::m_data_read16)))(a); }
	static u32 read32(m68000_base_device &d, offs_t a) { return (d.*(d.*(&core::m_data_read32)))(a); }
	static u16 readimm16(m68000_base_device &d, offs_t a) { return (d.*(d.*(&core::m_read_opcode16)))(a); }
	static void write8(m68000_base_device &d, offs_t a, u8 v) { (d.*(d.*(&core::m_data_write8)))(a, v); }
	static void write16(m68000_base_device &d, offs_t a, u16 v) { (d.*(d.*(&core::m_data_write16)))(a, v); }
	static void write32(m68000_base_device &d, offs_t a, u32 v) { (d.*(d.*(&core::m_data_write32)))(a, v); }
	static void write_16_fc(m68000_base_device &d, u32 a, u32 fc, u32 v) { (d.*(&core::m68ki_write_16_fc))(a, fc, v); }
	static void frame_buserr(m68000_base_device &d, u32 sr) { (d.*(&core::m68ki_stack_frame_buserr))(sr); }
	static void frame_1000(m68000_base_device &d, u32 pc, u32 sr, u32 v) { (d.*(&core::m68ki_stack_frame_1000))(pc, sr, v); }
	static void frame_1010(m68000_base_device &d, u32 sr, u32 v, u32 pc, u32 fa) { (d.*(&core::m68ki_stack_frame_1010))(sr, v, pc, fa); }
	static void frame_1011(m68000_base_device &d, u32 sr, u32 v, u32 pc, u32 fa) { (d.*(&core::m68ki_stack_frame_1011))(sr, v, pc, fa); }
	static void frame_1111(m68000_base_device &d, u32 pc, u32 sr, u32 v) { (d.*(&core::m68ki_stack_frame_1111))(pc, sr, v); }
	static void frame_0000(m68000_base_device &d, u32 pc, u32 sr, u32 v) { (d.*(&core::m68ki_stack_frame_0000))(pc, sr, v); }
	static void frame_0001(m68000_base_device &d, u32 pc, u32 sr, u32 v) { (d.*(&core::m68ki_stack_frame_0001))(pc, sr, v); }
	static void frame_0010(m68000_base_device &d, u32 sr, u32 v) { (d.*(&core::m68ki_stack_frame_0010))(sr, v); }
	static void frame_0111(m68000_base_device &d, u32 sr, u32 v) { (d.*(&core::m68ki_stack_frame_0111))(sr, v); }
	static u32 translate_030(m68000_base_device &d, u32 a, u8 fc, bool read)
	{
		u32 (m68000_base_device::*const translate)(u32, u8, bool, int) = &core::pmmu_translate_addr_with_fc<false, false>;
		return (d.*translate)(a, fc, read, 7);
	}
	static u32 translate_040(m68000_base_device &d, u32 a, u8 fc, u8 test) { return (d.*(&core::pmmu_translate_addr_with_fc_040))(a, fc, test); }
	static bool translate_debug(m68000_base_device &d, offs_t &a) { return (d.*(&core::memory_translate))(AS_PROGRAM, 0, a); }
	static void import_state(m68000_base_device &d, const device_state_entry &e) { (d.*(&core::state_import))(e); }
	// the device's own text of a string entry, before the view pads it
	static std::string string_export(m68000_base_device &d, int index)
	{
		std::string text;
		(d.*(&core::state_string_export))(*d.state_find_entry(index), text);
		return text;
	}
	static const opcode_handler_struct *rows() { return m68k_opcode_table; }
	static const opcode_handler *handlers() { return m68k_handler_table; }
	static u16 illegal_state() { return m68k_state_illegal; }

	// runs the loop with the counter at cycles and returns the counter after
	static int run(m68000_base_device &d, int cycles)
	{
		icount(d) = cycles;
		(d.*(&core::execute_run))();
		return icount(d);
	}
};

// the condition codes alone
inline u32 ccr(m68000_base_device &cpu) { return core::get_sr(cpu) & 0x1f; }

// one access of the recording bus, the address in bytes
struct bus_access
{
	char kind;
	offs_t address;
	u32 data;
	u32 mask;
	bool operator==(const bus_access &) const = default;
};

void PrintTo(const bus_access &a, std::ostream *os);

// What the machine is built with.
struct machine_setup
{
	const std::remove_reference_t<device_type> *type = &M68000;
	// the program space records every access instead of holding RAM
	bool recording = false;
	bool debugger = false;
	// configures the CPU before the machine starts
	std::function<void (m68000_base_device &cpu)> configure;
};

inline machine_setup of(device_type type, std::function<void (m68000_base_device &cpu)> configure = nullptr)
{
	machine_setup setup;
	setup.type = &type;
	setup.configure = std::move(configure);
	return setup;
}

// The CPU at ":maincpu", started and reset, with 64 KiB of RAM at 0 (or the
// recording bus) on its program space.
class m68k_machine
{
public:
	explicit m68k_machine(const machine_setup &setup = machine_setup());
	~m68k_machine();

	emu_test::mini_machine &mini() { return *m_machine; }
	m68000_base_device &cpu() { return *m_cpu; }
	address_space &program() { return m_cpu->space(AS_PROGRAM); }

	// big-endian words and longs in RAM, through the space
	void poke16(offs_t address, u16 value) { program().write_word_unaligned(address, value); }
	void poke32(offs_t address, u32 value) { program().write_dword_unaligned(address, value); }
	u16 peek16(offs_t address) { return program().read_word_unaligned(address); }
	u32 peek32(offs_t address) { return program().read_dword_unaligned(address); }
	u8 peek8(offs_t address) { return program().read_byte(address); }
	// a program of words from an address
	void load(offs_t address, const std::vector<u16> &words);
	// the debugger's privilege stops while part runs, asked for with no
	// condition (the machine made with the debugger)
	int privilege_stops(const std::function<void ()> &part);

	std::vector<bus_access> accesses;
	// what a recorded read returns
	u32 read_value = 0;

private:
	std::unique_ptr<emu_test::mini_machine> m_machine;
	m68000_base_device *m_cpu = nullptr;
	std::vector<u8> m_ram;
};

// where the build put the assembled programs, and the tools
extern const char *const program_directory;
extern const char *const assembler_program;
extern const char *const objdump_program;
extern const char *const python_program;
// the core's one file of opcode rows
extern const char *const opcode_rows_file;
// the build step that sorts them into the tables
extern const char *const table_generator;
// loads a program's bytes at 0
void load_program(m68k_machine &m, const std::string &name);
std::vector<u8> program_bytes(const std::string &name);

// the cases a model wrote at build time into the program directory, each
// one taken from the file by read(stream, case) until it fails
template <class Case, class Read>
std::vector<Case> read_model_cases(const std::string &name, Read read)
{
	std::string const path = std::string(program_directory) + "/" + name;
	std::ifstream file(path);
	if (!file)
		throw std::runtime_error("cannot read " + path);
	std::vector<Case> cases;
	Case c;
	while (read(file, c))
		cases.push_back(c);
	return cases;
}

} // namespace m68k_test

#endif // VEXO_TESTS_DEVICES_CPU_M68000_M68K_TEST_SUPPORT_H
