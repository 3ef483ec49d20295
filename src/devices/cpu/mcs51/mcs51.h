// The Intel MCS-51 family: internal RAM and SFRs in the data space, the 256
// opcodes, timers 0-2 and the serial port stepped per machine cycle, the
// priority interrupts, and the eighteen members with the 8052, 80C52 and
// DS5002FP register sets.
#ifndef VEXO_DEVICES_CPU_MCS51_MCS51_H
#define VEXO_DEVICES_CPU_MCS51_MCS51_H

#include "device/devcb.h"
#include "device/devcpu.h"
#include "device/devfind.h"
#include "device/dinvram.h"
#include "memory/emumem.h"

#include <memory>
#include <string>

// A CPU core whose accumulator, PSW, stack pointer and DPTR are bytes of m_sfr_ram, while R0 to R7
// are bytes of m_scratchpad, so register operations and memory operations see the same storage.
// Direct addressing splits at 0x80 between the two arrays, and indirect addressing reaches
// m_scratchpad alone. Timer and serial time can lag behind in m_burn_pending, so direct accesses
// to the upper half go through the synced accessors. The loop is a template over feature bits,
// which are either fixed at compile time or read from m_features. The member classes add
// constructors and, where needed, override the SFR handlers or the disassembler factory.
enum
{
	// Numbering runs on from 1, so MCS51_SP is 2 and MCS51_PSW is 3; an entry inserted in the
	// middle renumbers all those after it.
	MCS51_PC = 1, MCS51_SP, MCS51_PSW, MCS51_ACC, MCS51_B, MCS51_DPTR, MCS51_DPH, MCS51_DPL, MCS51_IE, MCS51_IP,
	MCS51_P0, MCS51_P1, MCS51_P2, MCS51_P3,
	MCS51_R0, MCS51_R1, MCS51_R2, MCS51_R3, MCS51_R4, MCS51_R5, MCS51_R6, MCS51_R7, MCS51_RB,
	MCS51_TCON, MCS51_TMOD, MCS51_TL0, MCS51_TL1, MCS51_TH0, MCS51_TH1
};

enum
{
	// Line numbers run on from 0, which puts MCS51_T2_LINE at 5 and DS5002FP_PFI_LINE at 7.
	MCS51_INT0_LINE = 0,
	MCS51_INT1_LINE,
	MCS51_RX_LINE,
	MCS51_T0_LINE,
	MCS51_T1_LINE,
	MCS51_T2_LINE,
	MCS51_T2EX_LINE,
	DS5002FP_PFI_LINE
};

// The constructor is protected, so this class is instantiated through the member classes below,
// which pass in their device type, widths and feature bits.
class mcs51_cpu_device : public cpu_device
{
public:
	// Feature values are single bits so that a member can combine them with OR, and they must stay
	// within the u8 that the constructor takes.
	static constexpr u8 FEATURE_I8052 = 0x01;
	static constexpr u8 FEATURE_CMOS = 0x02;
	static constexpr u8 FEATURE_I80C52 = 0x04;
	static constexpr u8 FEATURE_DS5002FP = 0x08;

	// Indexed directly by opcode, hence 256 entries.
	static const u8 mcs51_cycles[256];

	// Port indexes a four-entry callback array, so it must be 0 to 3.
	template <unsigned Port> auto port_in_cb() { return m_port_read_cb[Port].bind(); }
	template <unsigned Port> auto port_out_cb() { return m_port_write_cb[Port].bind(); }
	auto serial_rx_cb() { return m_serial_in_cb.bind(); }
	auto serial_tx_cb() { return m_serial_out_cb.bind(); }

	// The array is indexed by the full SFR address, with no 0x80 subtracted. This and r_psw read
	// the stored byte without calling sfr_read, so they stay const and set off no register
	// handler.
	u8 r_acc() const { return m_sfr_ram[0xe0]; }
	u8 r_psw() const { return m_sfr_ram[0xd0]; }

protected:
	mcs51_cpu_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock,
			int program_width, int data_width, u8 features = 0);

	void device_start() override;
	void device_reset() override;

	// Rounds up, so a partial machine cycle counts as a whole one: 13 clocks give (13 + 11) / 12 =
	// 2 cycles, 12 give 1 and 0 gives 0.
	u64 execute_clocks_to_cycles(u64 clocks) const override { return (clocks + 12 - 1) / 12; }
	// Exact in this direction, but not an inverse of the rounding above: 13 clocks become 2
	// cycles, which come back as 24 clocks.
	u64 execute_cycles_to_clocks(u64 cycles) const override { return cycles * 12; }
	u32 execute_min_cycles() const override { return 1; }
	u32 execute_max_cycles() const override { return 20; }
	u32 execute_input_lines() const override { return 6; }
	void execute_run() override;
	void execute_set_input(int line, int state) override;

	space_config_vector memory_space_config() const override;

	void state_string_export(const device_state_entry &entry, std::string &str) const override;

	std::unique_ptr<util::disasm_interface> create_disassembler() override;

	// Virtual so that a member with more registers can extend the SFR map; the 8052, 80C52 and
	// DS5002FP classes override both the write and the read.
	virtual void sfr_write(size_t offset, u8 data);
	virtual u8 sfr_read(size_t offset);

	void program_internal(address_map &map);
	void data_internal(address_map &map);

	// SFR bytes the core works on in place
	u8 &acc() { return m_sfr_ram[0xe0]; }
	// These return references, so an assignment changes the stored byte at once and passes through
	// neither sfr_write nor sfr_write_synced.
	u8 &psw() { return m_sfr_ram[0xd0]; }
	u8 &b_reg() { return m_sfr_ram[0xf0]; }
	u8 &sp() { return m_sfr_ram[0x81]; }
	u8 &dpl() { return m_sfr_ram[0x82]; }
	u8 &dph() { return m_sfr_ram[0x83]; }
	u8 &pcon() { return m_sfr_ram[0x87]; }
	u8 &tcon() { return m_sfr_ram[0x88]; }
	u8 &tmod() { return m_sfr_ram[0x89]; }
	u8 &scon() { return m_sfr_ram[0x98]; }
	u8 &t2con() { return m_sfr_ram[0xc8]; }
	// DPH is the high byte: 0x12 at 0x83 and 0x34 at 0x82 give 0x1234.
	u16 dptr() const { return u16((m_sfr_ram[0x83] << 8) | m_sfr_ram[0x82]); }
	void set_dptr(u16 value) { m_sfr_ram[0x83] = u8(value >> 8); m_sfr_ram[0x82] = u8(value); }
	// PSW bits 3 and 4 pick the register bank, and in place they already equal the bank's base
	// address. With PSW at 0x10, n = 3 gives 0x10 | 3 = 0x13. Because n is ORed in, it must be 0
	// to 7.
	u8 &reg(int n) { return m_scratchpad[(m_sfr_ram[0xd0] & 0x18) | n]; }
	// The argument must be 0 or 1. A 2 would shift to 0x100, which the u8 cast drops, leaving
	// carry clear.
	void set_cy(int bit) { psw() = u8((psw() & 0x7f) | (bit << 7)); }
	int cy() { return psw() >> 7; }

	// memory model
	u8 iram_read(size_t offset) { return (offset < 0x80) ? m_scratchpad[offset] : sfr_read_synced(offset); }
	// Direct addressing: from 0x80 up the address means an SFR, even on members that also have RAM
	// there, which iram_iwrite reaches instead.
	void iram_write(size_t offset, u8 data)
	{
		if (offset < 0x80)
			m_scratchpad[offset] = data;
		else
			sfr_write_synced(offset, data);
	}
	u8 sfr_read_synced(size_t offset);
	void sfr_write_synced(size_t offset, u8 data);
	// Indirect addressing never reaches an SFR. With m_ram_mask at 0x7f, offset 0x90 reads 0xff;
	// with 0xff it reads m_scratchpad[0x90]. The offset is compared, not masked, so it does not
	// wrap into low RAM.
	u8 iram_iread(size_t offset) { return (offset <= size_t(m_ram_mask)) ? m_scratchpad[offset] : 0xff; }
	void iram_iwrite(size_t offset, u8 data)
	{
		// A write past the end of RAM is dropped, the counterpart of the 0xff read above.
		if (offset <= size_t(m_ram_mask))
			m_scratchpad[offset] = data;
	}
	int bit_address_r(u8 bit);
	void bit_address_w(u8 bit, int value);
	offs_t external_ram_iaddr(offs_t offset, offs_t mask);
	u8 port_read(int port);
	u8 ds5002fp_protected(size_t offset, u8 data, u8 ta_mask, u8 mask);
	void update_irq_prio(u8 ipl, u8 iph);

	// execution
	[[gnu::always_inline]] u8 fetch()
	{
		// The u16 counter wraps from 0xffff to 0 by itself, and the address is the value before
		// the increment.
		const u16 address = m_pc++;
		// The limit test guards m_rom: while m_rom_limit is 0 no address passes it, so the null
		// pointer is not touched and the byte comes from the cache.
		return (address < m_rom_limit) ? m_rom[address] : m_program_cache->read_byte(address);
	}
	// the features the loop tests, and a loop that tests them at run time
	static constexpr u16 LOOP_FEATURES = FEATURE_I8052 | FEATURE_CMOS | FEATURE_DS5002FP;
	// This marker lies above the u8 range of the feature bits, so it cannot collide with one, and
	// it is why the template argument is u16.
	static constexpr u16 LOOP_GENERIC = 0x8000;
	// Without LOOP_GENERIC the answer depends on the template argument alone, so the compiler can
	// drop untaken branches: Features = 0x01 makes a FEATURE_CMOS test 0x01 & 0x02 = 0.
	// LOOP_FEATURES is 0x0b and leaves out FEATURE_I80C52.
	template <u16 Features> bool has_feature(u16 feature) const
	{
		return (Features & LOOP_GENERIC) ? (m_features & feature) != 0 : (Features & feature) != 0;
	}
	template <u16 Features> void run_loop();
	// one instruction and its peripheral time: inlined into the loop
	[[gnu::always_inline]] inline void execute_op(u8 op);
	template <u16 Features> [[gnu::always_inline]] inline void burn_cycles(int cycles);
	void flush_burn();
	void update_burn_batch();
	void set_parity();
	void do_add_flags(u8 a, u8 data, u8 c);
	void do_sub_flags(u8 a, u8 data, u8 c);
	void push_pc();
	void pop_pc();
	void rel_jump(bool taken);
	void debugger_instruction_hook();

	// peripherals
	[[gnu::always_inline]] inline void update_timer_t0(int cycles);
	void update_timer_t1(int cycles);
	void update_timer_t2(int cycles);
	void update_timers(int cycles);
	void transmit_receive(int source);
	void update_serial(int cycles);
	void serial_transmit(u8 data);
	void serial_receive();
	void check_irqs();
	void clear_current_irq();

	address_space_config m_program_config;
	address_space_config m_data_config;
	address_space_config m_io_config;

	address_space *m_program = nullptr;
	address_space *m_data = nullptr;
	address_space *m_io = nullptr;
	std::unique_ptr<memory_access_cache<0, 0, ENDIANNESS_LITTLE>> m_program_cache;
	// Dereferenced in fetch just below m_rom_limit, so the two must be set together.
	const u8 *m_rom = nullptr;
	u32 m_rom_limit = 0; // the internal ROM's size once read in place, else 0

	int m_rom_size;
	// Used as the highest valid indirect address, inclusive: 0x7f means 128 bytes of RAM, 0xff
	// means 256.
	int m_ram_mask;
	u16 m_features;
	int m_num_interrupts = 5;

	u16 m_pc = 0;
	u16 m_ppc = 0;
	int m_op_cycles = 0;
	// cycles the timers and the serial port have not been given yet: while
	// nothing but an SFR access can see them, they are given at the next one
	int m_burn_pending = 0;
	bool m_burn_batch = false;
	int m_icount = 0;
	u8 m_rwm = 0;
	int m_recalc_parity = 0;
	u8 m_last_op = 0;
	u8 m_last_bit = 0;
	u32 m_last_line_state = 0;
	int m_t0_cnt = 0;
	int m_t1_cnt = 0;
	int m_t2_cnt = 0;
	int m_t2ex_cnt = 0;
	u8 m_irq_prio[8] = { };
	u8 m_irq_active = 0;
	int m_cur_irq_prio = -1;

	struct
	{
		u8 data_out = 0;
		u8 bits_to_send = 0;
		int smod_div = 0;
		int rx_clk = 0;
		int tx_clk = 0;
		u8 delay_cycles = 0;
	} m_uart;

	struct
	{
		u8 previous_ta = 0;
		u8 ta_window = 0;
		u8 range = 0;
	} m_ds5002fp;

	// Four entries, one for each port number that port_in_cb and port_out_cb can bind.
	devcb_read8 m_port_read_cb[4];
	devcb_write8 m_port_write_cb[4];
	devcb_write8 m_serial_out_cb;
	devcb_read8 m_serial_in_cb;

	// Both arrays are found by the framework rather than allocated here, so the register accessors
	// must not be used from a constructor.
	required_shared_ptr<u8> m_scratchpad;
	required_shared_ptr<u8> m_sfr_ram;

	const u32 *m_debug_flags = nullptr;
};


class i8031_device : public mcs51_cpu_device
{
public:
	i8031_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
};

class i8051_device : public mcs51_cpu_device
{
public:
	i8051_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
};

class i8751_device : public mcs51_cpu_device
{
public:
	i8751_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
};

class am8753_device : public mcs51_cpu_device
{
public:
	am8753_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
};

class i8052_device : public mcs51_cpu_device
{
public:
	i8052_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

protected:
	// Lets derived members keep the 8052 behaviour while passing their own device type, widths and
	// features.
	i8052_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock,
			int program_width, int data_width, u8 features = 0);

	std::unique_ptr<util::disasm_interface> create_disassembler() override;

	void sfr_write(size_t offset, u8 data) override;
	u8 sfr_read(size_t offset) override;
};

class i8032_device : public i8052_device
{
public:
	i8032_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
};

class i8752_device : public i8052_device
{
public:
	i8752_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
};

// Inherits the 8052 SFR overrides rather than the base handlers, and replaces the disassembler.
class i80c31_device : public i8052_device
{
public:
	i80c31_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

protected:
	std::unique_ptr<util::disasm_interface> create_disassembler() override;
};

class i80c51_device : public mcs51_cpu_device
{
public:
	i80c51_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

protected:
	i80c51_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock,
			int program_width, int data_width, u8 features = 0);

	std::unique_ptr<util::disasm_interface> create_disassembler() override;
};

class i87c51_device : public i80c51_device
{
public:
	i87c51_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
};

class at89c4051_device : public i80c51_device
{
public:
	at89c4051_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
};

// Derives from the 8052, so its own SFR overrides stand in front of that class's handlers, which
// stand in front of the base ones.
class i80c52_device : public i8052_device
{
public:
	i80c52_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

protected:
	i80c52_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock,
			int program_width, int data_width, u8 features = 0);

	std::unique_ptr<util::disasm_interface> create_disassembler() override;

	void sfr_write(size_t offset, u8 data) override;
	u8 sfr_read(size_t offset) override;
};

class i80c32_device : public i80c52_device
{
public:
	i80c32_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
};

class i87c52_device : public i80c52_device
{
public:
	i87c52_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
};

class i80c51gb_device : public i80c52_device
{
public:
	i80c51gb_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

protected:
	std::unique_ptr<util::disasm_interface> create_disassembler() override;
};

class at89c52_device : public i80c52_device
{
public:
	at89c52_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
};

class at89s52_device : public i80c52_device
{
public:
	at89s52_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
};

class ds5002fp_device : public mcs51_cpu_device, public device_nvram_interface
{
public:
	ds5002fp_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

protected:
	std::unique_ptr<util::disasm_interface> create_disassembler() override;

	void sfr_write(size_t offset, u8 data) override;
	u8 sfr_read(size_t offset) override;

	void nvram_default() override;
	void nvram_read(emu_file &file) override;
	void nvram_write(emu_file &file) override;

	// Optional, so the region may be absent and must be tested before use.
	optional_memory_region m_region;
};

DECLARE_DEVICE_TYPE(I8031, i8031_device)
DECLARE_DEVICE_TYPE(I8032, i8032_device)
DECLARE_DEVICE_TYPE(I8051, i8051_device)
DECLARE_DEVICE_TYPE(I8751, i8751_device)
DECLARE_DEVICE_TYPE(AM8753, am8753_device)
DECLARE_DEVICE_TYPE(I8052, i8052_device)
DECLARE_DEVICE_TYPE(I8752, i8752_device)
DECLARE_DEVICE_TYPE(I80C31, i80c31_device)
DECLARE_DEVICE_TYPE(I80C51, i80c51_device)
DECLARE_DEVICE_TYPE(I87C51, i87c51_device)
DECLARE_DEVICE_TYPE(I80C32, i80c32_device)
DECLARE_DEVICE_TYPE(I80C52, i80c52_device)
DECLARE_DEVICE_TYPE(I87C52, i87c52_device)
DECLARE_DEVICE_TYPE(I80C51GB, i80c51gb_device)
DECLARE_DEVICE_TYPE(AT89C52, at89c52_device)
DECLARE_DEVICE_TYPE(AT89S52, at89s52_device)
DECLARE_DEVICE_TYPE(AT89C4051, at89c4051_device)
DECLARE_DEVICE_TYPE(DS5002FP, ds5002fp_device)

#endif // VEXO_DEVICES_CPU_MCS51_MCS51_H
