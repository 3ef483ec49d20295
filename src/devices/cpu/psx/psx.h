// The ZN boards' main processor: a MIPS I (R3000A-class) interpreter with
// its load and branch delay slots, COP0 exceptions and breakpoints, the
// geometry engine as coprocessor 2, its cache arrays and the memory-control
// registers that lay out RAM, ROM and the scratchpad on its bus, with its
// on-chip peripherals (interrupt controller, DMA, motion decoder, root
// counters and serial ports) and the callbacks the GPU, SPU and a CD
// controller attach to.
#ifndef VEXO_DEVICES_CPU_PSX_PSX_H
#define VEXO_DEVICES_CPU_PSX_PSX_H

#include "cpu/psx/dma.h"
#include "cpu/psx/gte.h"
#include "cpu/psx/irq.h"
#include "cpu/psx/mdec.h"
#include "cpu/psx/psxdasm.h"
#include "cpu/psx/rcnt.h"
#include "cpu/psx/sio.h"
#include "machine/ram.h"

#include "device/devcb.h"
#include "device/devcpu.h"
#include "device/devfind.h"
#include "memory/emumem.h"

#include <memory>
#include <string>
#include <vector>

DECLARE_DEVICE_TYPE(CXD8530AQ, cxd8530aq_device)
DECLARE_DEVICE_TYPE(CXD8530BQ, cxd8530bq_device)
DECLARE_DEVICE_TYPE(CXD8530CQ, cxd8530cq_device)
DECLARE_DEVICE_TYPE(CXD8661R, cxd8661r_device)
DECLARE_DEVICE_TYPE(CXD8606BQ, cxd8606bq_device)
DECLARE_DEVICE_TYPE(CXD8606CQ, cxd8606cq_device)

class psxcpu_device : public cpu_device, public psxcpu_disassembler::config
{
public:
	// the COP0 registers the core uses, by number
	static constexpr int CP0_BPC = 3, CP0_BDA = 5, CP0_TAR = 6, CP0_DCIC = 7, CP0_BADA = 8, CP0_BDAM = 9;
	static constexpr int CP0_BPCM = 11, CP0_SR = 12, CP0_CAUSE = 13, CP0_EPC = 14, CP0_PRID = 15;

	// the debugger's state indexes
	static constexpr int PSXCPU_PC = 1, PSXCPU_DELAYV = 2, PSXCPU_DELAYR = 3, PSXCPU_HI = 4, PSXCPU_LO = 5, PSXCPU_BIU = 6;
	static constexpr int PSXCPU_R0 = 7, PSXCPU_CP0R0 = 39, PSXCPU_CP2DR0 = 55, PSXCPU_CP2CR0 = 87;

	// the pseudo-registers of the load-delay latch: a branch taken or not
	static constexpr u32 DELAY_BRANCH_TAKEN = 32, DELAY_BRANCH_NOT_TAKEN = 33;

	// the bits mtc0 may change, by register; 0 for the reserved and read-only ones
	static const u32 mtc0_writemask[16];

	~psxcpu_device() override;

	// configuration: the ROM window then never gets a bus-error tail
	void set_disable_rom_berr(bool disable) { m_disable_rom_berr = disable; }
	// configuration: log the boot ROM's service calls and echo its console
	void set_bios_logging(bool enable) { m_bios_logging = enable; }

	// the devices that attach to the CPU's bus windows bind these
	auto gpu_read() { return m_gpu_read_handler.bind(); }
	auto gpu_write() { return m_gpu_write_handler.bind(); }
	auto spu_read() { return m_spu_read_handler.bind(); }
	auto spu_write() { return m_spu_write_handler.bind(); }
	auto cd_read() { return m_cd_read_handler.bind(); }
	auto cd_write() { return m_cd_write_handler.bind(); }

	// the disassembler's view of the pipeline
	u32 pc() override { return m_pc; }
	u32 delayr() override { return m_delayr; }
	u32 delayv() override { return m_delayv; }
	u32 r(int index) override { return m_r[index]; }

	u32 get_hi();
	u32 get_lo();
	u32 exp_base() const { return m_exp_base; }

	// the debugger break of an unknown instruction
	void stop();

	// the bus side of every load and store
	u32 readbyte(u32 address);
	u32 readhalf(u32 address);
	u32 readword(u32 address);
	u32 readword_masked(u32 address, u32 mask);
	void writeword(u32 address, u32 data);
	void writeword_masked(u32 address, u32 data, u32 mask);

	// the memory-control registers
	u32 biu_r(address_space &space, offs_t offset, u32 mem_mask);
	void biu_w(address_space &space, offs_t offset, u32 data, u32 mem_mask);
	u32 ram_config_r(address_space &space, offs_t offset, u32 mem_mask);
	void ram_config_w(address_space &space, offs_t offset, u32 data, u32 mem_mask);
	u32 rom_config_r(address_space &space, offs_t offset, u32 mem_mask);
	void rom_config_w(address_space &space, offs_t offset, u32 data, u32 mem_mask);
	u32 exp_base_r(address_space &space, offs_t offset, u32 mem_mask);
	void exp_base_w(address_space &space, offs_t offset, u32 data, u32 mem_mask);
	u32 exp_config_r(address_space &space, offs_t offset, u32 mem_mask);
	void exp_config_w(address_space &space, offs_t offset, u32 data, u32 mem_mask);
	u32 com_delay_r(address_space &space, offs_t offset, u32 mem_mask);
	void com_delay_w(address_space &space, offs_t offset, u32 data, u32 mem_mask);
	u32 berr_r(address_space &space, offs_t offset, u32 mem_mask);
	void berr_w(address_space &space, offs_t offset, u32 data, u32 mem_mask);

	// the windows of the attached devices
	u32 gpu_r(address_space &space, offs_t offset, u32 mem_mask);
	void gpu_w(address_space &space, offs_t offset, u32 data, u32 mem_mask);
	u16 spu_r(address_space &space, offs_t offset, u16 mem_mask);
	void spu_w(address_space &space, offs_t offset, u16 data, u16 mem_mask);
	u8 cd_r(address_space &space, offs_t offset, u8 mem_mask);
	void cd_w(address_space &space, offs_t offset, u8 data, u8 mem_mask);

	// the boot ROM's service calls and system calls, to the error log
	void log_bioscall();
	void log_syscall();

protected:
	psxcpu_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock);

	// the cycles left in the slice; execute_run counts it down
	int m_cycles_left;

	void device_add_mconfig(machine_config &config) override;
	void device_start() override;
	void device_reset() override;
	void device_post_load() override;

	u32 execute_min_cycles() const override { return 1; }
	u32 execute_max_cycles() const override { return 40; }
	u32 execute_input_lines() const override { return 6; }
	u64 execute_clocks_to_cycles(u64 clocks) const override { return (clocks + 3) / 4; }
	u64 execute_cycles_to_clocks(u64 cycles) const override { return cycles * 4; }
	void execute_run() override;
	void execute_set_input(int inputnum, int state) override;

	space_config_vector memory_space_config() const override;

	void state_import(const device_state_entry &entry) override;
	void state_string_export(const device_state_entry &entry, std::string &str) const override;

	std::unique_ptr<util::disasm_interface> create_disassembler() override;

private:
	using cache_type = memory_access_cache<2, 0, ENDIANNESS_LITTLE>;

	// Plain memory of the program space that the loop reads or writes in
	// place: the words behind [start, start + bytes). Empty holds nothing.
	struct host_window
	{
		u32 start = 1;
		u32 bytes = 0;
		u32 *words = nullptr;

		bool holds(u32 address) const { return (address - start) < bytes; }
		u32 &word(u32 address) const { return *reinterpret_cast<u32 *>(reinterpret_cast<u8 *>(words) + ((address - start) & ~3U)); }
	};

	void psxcpu_internal_map(address_map &map);

	// one instruction, m_op, at m_pc
	void execute_one();
	// the same through the members, for what the loop does not do in place
	void execute_one_outside();
	// one whole pass with every test, through the members
	void execute_checked();
	void run_checked();
	// the loop on its locals, with the debugger's running case before every
	// instruction when Hooked; it returns at the slice's end or when the
	// hook's state no longer matches Hooked
	template <bool Hooked> void run_fast();
	// the debugger's hook is on for this CPU (its running case then goes
	// before every instruction)
	bool debug_hooked() const;
	// what sends the loop through execute_checked: the debugger's checks,
	// logging, breakpoints, user mode, cache isolation or a bus error waiting
	// for the next fetch
	bool slow_path_needed() const;
	void rebuild_host_windows();
	const host_window *find_host_window(const std::vector<host_window> &windows, u32 address);
	template <typename Read> void data_load(u32 address, u32 fault, u32 breakpoint_address, Read &&read);
	template <typename Write> void data_store(u32 address, u32 fault, u32 breakpoint_address, Write &&write);

	// the pipeline latch
	void advance_pc();
	void commit_delayed_load();
	void fetch_next_op();
	void load(u32 reg, u32 value);
	void delayed_load(u32 reg, u32 value);
	void branch(u32 target);
	void conditional_branch(bool taken);
	void unconditional_branch();
	u32 get_register_from_pipeline(u32 reg) const;

	// the multiplier
	void funct_mthi();
	void funct_mtlo();
	void funct_mult();
	void funct_multu();
	void funct_div();
	void funct_divu();
	void multiplier_update();

	// exceptions and COP0
	void common_exception(int code, u32 romOffset, u32 ramOffset);
	void exception(int code);
	void breakpoint_exception();
	void fetch_bus_error_exception();
	void load_bus_error_exception();
	void store_bus_error_exception();
	void load_bad_address(u32 address);
	void store_bad_address(u32 address);
	bool execute_unstoppable_instructions(int executeCop2);
	void update_cop0(int reg);
	void check_interrupts();
	void update_memory_handlers();
	void update_address_masks();
	bool cop0_usable();
	void lwc(int cop, int sr_cu);
	void swc(int cop, int sr_cu);
	void bc(int cop, int sr_cu, int condition);
	bool program_counter_breakpoint();
	bool data_address_breakpoint(int dcic_rw, int dcic_status, u32 address);
	bool load_data_address_breakpoint(u32 address);
	bool store_data_address_breakpoint(u32 address);
	u32 program_word_after_pc();
	u32 getcp1dr(int reg);
	void setcp1dr(int reg, u32 value);
	u32 getcp1cr(int reg);
	void setcp1cr(int reg, u32 value);
	u32 getcp3dr(int reg);
	void setcp3dr(int reg, u32 value);
	u32 getcp3cr(int reg);
	void setcp3cr(int reg, u32 value);

	// the isolated cache and the remaps
	u32 cache_readword(u32 address);
	void cache_writeword(u32 address, u32 data);
	void update_scratchpad();
	void update_ram_config();
	void update_rom_config();
	void install_berr(offs_t start, offs_t end);
	void debugger_instruction_hook();

	// the BIOS call logger's argument formatters, which read memory like the
	// core's loads (those are inline in the core's own file)
	u32 log_readbyte(u32 address);
	u32 log_readword(u32 address);
	u32 log_bioscall_parameter(int parm);
	const char *log_bioscall_string(int parm);
	const char *log_bioscall_hex(int parm);
	const char *log_bioscall_char(int parm);

	// the pipeline and register file
	u32 m_op;
	u32 m_pc;
	u32 m_delayv;
	u32 m_delayr;
	u32 m_hi;
	u32 m_lo;
	u32 m_r[32];
	u32 m_cp0r[16];
	gte m_gte;
	u32 m_multiplier_operation;
	u32 m_multiplier_operand1;
	u32 m_multiplier_operand2;
	u32 m_byte_fault_mask;
	u32 m_half_fault_mask;
	u32 m_word_fault_mask;
	int m_bus_connected;
	int m_berr;

	// the bus interface unit and memory control
	u32 m_biu;
	// the caches and scratchpad are allocated at start: a configuration never runs
	static constexpr u32 ICACHE_LINES = 256, ICACHE_WORDS = 1024, DCACHE_WORDS = 256;
	std::unique_ptr<u32[]> m_icacheTag;
	std::unique_ptr<u32[]> m_icache;
	std::unique_ptr<u32[]> m_dcache;
	u32 m_ram_config;
	u32 m_rom_config;
	u32 m_exp_base;
	u32 m_exp_config;
	u32 m_com_delay;
	u32 m_ram_bytes;
	// the RAM window code the map holds (~0 before the first install)
	u32 m_installed_ram_window;
	bool m_disable_rom_berr;
	bool m_rom_missing_logged;
	bool m_bios_logging;

	address_space_config m_program_config;
	address_space *m_program;
	// the space's plain memory, rebuilt after the map changes
	std::vector<memory_entry> m_read_map;
	std::vector<memory_entry> m_write_map;
	std::vector<host_window> m_read_windows;
	std::vector<host_window> m_write_windows;
	bool m_host_windows_stale;
	u32 m_map_generation;
	int m_map_notifier;
	std::unique_ptr<cache_type> m_fetch_cache;
	std::unique_ptr<cache_type> m_data_cache;
	const u32 *m_debug_flags;
	required_device<ram_device> m_ram;
	required_device<psxdma_device> m_dma;
	devcb_read32 m_gpu_read_handler;
	devcb_write32 m_gpu_write_handler;
	devcb_read16 m_spu_read_handler;
	devcb_write16 m_spu_write_handler;
	devcb_read8 m_cd_read_handler;
	devcb_write8 m_cd_write_handler;
	memory_region *m_rom;
	read32_space_offset_mask_delegate m_berr_read;
	write32_space_offset_mask_delegate m_berr_write;
};

// the chip variants differ only in their type records
#define VEXO_PSXCPU_VARIANT(Class) \
	class Class : public psxcpu_device \
	{ \
	public: \
		Class(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock); \
	};

VEXO_PSXCPU_VARIANT(cxd8530aq_device)
VEXO_PSXCPU_VARIANT(cxd8530bq_device)
VEXO_PSXCPU_VARIANT(cxd8530cq_device)
VEXO_PSXCPU_VARIANT(cxd8661r_device)
VEXO_PSXCPU_VARIANT(cxd8606bq_device)
VEXO_PSXCPU_VARIANT(cxd8606cq_device)

#undef VEXO_PSXCPU_VARIANT

#endif // VEXO_DEVICES_CPU_PSX_PSX_H
