// The Panasonic MN10200: 24-bit registers on a 16-bit little-endian bus, the
// one-byte and prefixed instruction pages, and the on-chip interrupt
// controller, 8-bit timers, DMA, serial and port registers reached through the
// window 0xFC00-0xFFFF of the program space.
#ifndef VEXO_DEVICES_CPU_MN10200_MN10200_H
#define VEXO_DEVICES_CPU_MN10200_MN10200_H

#include "device/devcb.h"
#include "device/devcpu.h"
#include "memory/emumem.h"

#include <bit>
#include <memory>
#include <string>
#include <vector>

enum
{
	MN10200_PC = 0,
	MN10200_MDR = 2,
	MN10200_D0, MN10200_D1, MN10200_D2, MN10200_D3,
	MN10200_A0, MN10200_A1, MN10200_A2, MN10200_A3,
	MN10200_NMICR, MN10200_IAGR
};

class mn10200_device : public cpu_device
{
public:
	template <unsigned Port> auto read_port() { return m_port_read_cb[Port].bind(); }
	template <unsigned Port> auto write_port() { return m_port_write_cb[Port].bind(); }

	~mn10200_device() override;

	u8 io_control_r(offs_t offset);
	void io_control_w(offs_t offset, u8 data);

protected:
	mn10200_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock, address_map_constructor internal_map);

	void device_start() override;
	void device_reset() override;

	u64 execute_clocks_to_cycles(u64 clocks) const override { return (clocks + 1) / 2; }
	u64 execute_cycles_to_clocks(u64 cycles) const override { return cycles * 2; }
	u32 execute_min_cycles() const override { return 1; }
	u32 execute_max_cycles() const override { return 20; }
	u32 execute_input_lines() const override { return 4; }
	void execute_run() override;
	void execute_set_input(int line, int state) override;

	space_config_vector memory_space_config() const override;

	void state_string_export(const device_state_entry &entry, std::string &str) const override;

	std::unique_ptr<util::disasm_interface> create_disassembler() override;

	void mn1020012a_internal_map(address_map &map);

	// A plain-memory range of the program space, read in place: its words are
	// the memory itself, so what is written there is seen at once.
	struct fetch_window
	{
		u32 start = 1;
		u32 bytes = 0;
		const u16 *words = nullptr;

		bool holds(u32 address) const { return (address - start) < bytes; }
		u8 byte(u32 address) const
		{
			const u32 offset = address - start;
			if constexpr (std::endian::native == std::endian::little)
				return reinterpret_cast<const u8 *>(words)[offset];
			else
				return u8(words[offset >> 1] >> ((offset & 1) << 3));
		}
	};

	// Instruction bytes from the plain-memory window holding them, and
	// everything else through the space's access caches, one for instruction
	// bytes and one for data, so that code and data in different ranges do
	// not evict each other; they cache handlers, not data, so memory stays
	// current.
	u8 read_arg8(u32 address) { return m_fetch.holds(address) ? m_fetch.byte(address) : fetch_miss(address); }
	u16 read_arg16(u32 address) { return u16(read_arg8(address) | (read_arg8(address + 1) << 8)); }
	u32 read_arg24(u32 address) { return read_arg16(address) | (u32(read_arg8(address + 2)) << 16); }
	u8 read_mem8(u32 address) { return m_data_cache->read_byte(address); }
	u16 read_mem16(u32 address) { return m_data_cache->read_word(address & ~1); }
	u32 read_mem24(u32 address);
	void write_mem8(u32 address, u8 data) { m_data_cache->write_byte(address, data); }
	void write_mem16(u32 address, u16 data) { m_data_cache->write_word(address & ~1, data); }
	void write_mem24(u32 address, u32 data);

	u32 do_add(u32 a, u32 b, u32 c = 0);
	u32 do_sub(u32 a, u32 b, u32 c = 0);
	void test_nz16(u16 v);
	void do_jsr(u32 to, u32 ret);
	void do_branch(bool state = true);
	void illegal(u8 prefix, u8 op);
	bool condition(int code, int flags) const;

	void execute_f0(u8 op);
	void execute_f1(u8 op);
	void execute_f2(u8 op);
	void execute_f3(u8 op);
	void execute_f4(u8 op);
	void execute_f5(u8 op);
	void execute_f7(u8 op);

	// interrupt controller
	void check_irq();
	void take_irq(int level, int group);
	void check_ext_irq();

	// timers
	void refresh_timer(int tmr);
	void refresh_all_timers();
	int timer_tick_simple(int tmr);
	void simple_timer_cb(void *ptr, s32 param);

	void port_w(int port, u8 data);
	void dma_w(int channel, int reg, u8 data);

	void debugger_instruction_hook();

	u8 fetch_miss(u32 address);
	void rebuild_fetch_windows();

	using cache_type = memory_access_cache<1, 0, ENDIANNESS_LITTLE>;

	address_space_config m_program_config;
	address_space *m_program;
	std::unique_ptr<cache_type> m_fetch_cache;
	std::unique_ptr<cache_type> m_data_cache;
	int m_map_notifier = -1;
	bool m_fetch_windows_stale = true;
	fetch_window m_fetch;
	std::vector<fetch_window> m_fetch_windows;

	devcb_read8 m_port_read_cb[5];
	devcb_write8 m_port_write_cb[5];

	int m_icount;
	u32 m_pc;
	u32 m_d[4];
	u32 m_a[4];
	u16 m_psw;
	u16 m_mdr;

	u8 m_icrl[31];
	u8 m_icrh[31];
	u8 m_nmicr;
	u8 m_iagr;
	u8 m_extmdl;
	u8 m_extmdh;
	bool m_possible_irq;

	attotime m_sysclock_period;
	emu_timer *m_timer_handles[10];

	struct simple_timer
	{
		u8 mode;
		u8 base;
		u8 cur;
	};
	simple_timer m_simple_timer[10];
	simple_timer m_prescaler[2];

	struct dma_channel
	{
		u32 adr;
		u32 count;
		u16 iadr;
		u8 ctrll;
		u8 ctrlh;
		u8 irq;
	};
	dma_channel m_dma[8];

	struct serial_channel
	{
		u8 ctrll;
		u8 ctrlh;
		u8 buf;
		u8 recv;
	};
	serial_channel m_serial[2];

	u8 m_pplul;
	u8 m_ppluh;
	u8 m_p3md;
	u8 m_p4;

	struct io_port
	{
		u8 out;
		u8 dir;
	};
	io_port m_port[4];

	const u32 *m_debug_flags = nullptr;
};

class mn1020012a_device : public mn10200_device
{
public:
	mn1020012a_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
};

DECLARE_DEVICE_TYPE(MN1020012A, mn1020012a_device)

#endif // VEXO_DEVICES_CPU_MN10200_MN10200_H
