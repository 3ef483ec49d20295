// The Analog Devices ADSP-21xx signal processors: one core with two
// computation banks, two address generators, four hardware stacks,
// zero-overhead loops, the ALU, MAC and shifter, and per-variant interrupt
// logic (the ADSP-2181 adds an I/O space and the IDMA host port).
#ifndef VEXO_DEVICES_CPU_ADSP2100_ADSP2100_H
#define VEXO_DEVICES_CPU_ADSP2100_ADSP2100_H

#include "device/devcb.h"
#include "device/devcpu.h"
#include "memory/emumem.h"

#include <array>
#include <bit>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

enum
{
	ADSP2100_AX0, ADSP2100_AX1, ADSP2100_AY0, ADSP2100_AY1, ADSP2100_AR, ADSP2100_AF,
	ADSP2100_MX0, ADSP2100_MX1, ADSP2100_MY0, ADSP2100_MY1, ADSP2100_MR0, ADSP2100_MR1, ADSP2100_MR2, ADSP2100_MF,
	ADSP2100_SI, ADSP2100_SE, ADSP2100_SB, ADSP2100_SR0, ADSP2100_SR1,
	ADSP2100_I0, ADSP2100_I1, ADSP2100_I2, ADSP2100_I3, ADSP2100_I4, ADSP2100_I5, ADSP2100_I6, ADSP2100_I7,
	ADSP2100_L0, ADSP2100_L1, ADSP2100_L2, ADSP2100_L3, ADSP2100_L4, ADSP2100_L5, ADSP2100_L6, ADSP2100_L7,
	ADSP2100_M0, ADSP2100_M1, ADSP2100_M2, ADSP2100_M3, ADSP2100_M4, ADSP2100_M5, ADSP2100_M6, ADSP2100_M7,
	ADSP2100_PX, ADSP2100_CNTR, ADSP2100_ASTAT, ADSP2100_SSTAT, ADSP2100_MSTAT,
	ADSP2100_PCSP, ADSP2100_CNTRSP, ADSP2100_STATSP, ADSP2100_LOOPSP,
	ADSP2100_IMASK, ADSP2100_ICNTL, ADSP2100_IRQSTATE0, ADSP2100_IRQSTATE1, ADSP2100_IRQSTATE2, ADSP2100_IRQSTATE3,
	ADSP2100_FLAGIN, ADSP2100_FLAGOUT, ADSP2100_FL0, ADSP2100_FL1, ADSP2100_FL2,
	ADSP2100_AX0_SEC, ADSP2100_AX1_SEC, ADSP2100_AY0_SEC, ADSP2100_AY1_SEC, ADSP2100_AR_SEC, ADSP2100_AF_SEC,
	ADSP2100_MX0_SEC, ADSP2100_MX1_SEC, ADSP2100_MY0_SEC, ADSP2100_MY1_SEC, ADSP2100_MR0_SEC, ADSP2100_MR1_SEC, ADSP2100_MR2_SEC, ADSP2100_MF_SEC,
	ADSP2100_SI_SEC, ADSP2100_SE_SEC, ADSP2100_SB_SEC, ADSP2100_SR0_SEC, ADSP2100_SR1_SEC
};

class adsp21xx_device : public cpu_device
{
public:
	auto serial_rx() { return m_serial_rx_cb.bind(); }
	auto serial_tx() { return m_serial_tx_cb.bind(); }
	auto timer_enable() { return m_timer_enable_cb.bind(); }
	auto dmovlay() { return m_dmovlay_cb.bind(); }

	// Unpacks a boot page (four source bytes per 24-bit word, the page length
	// in byte 3) and returns the words written; 0 when the page would run past
	// either buffer.
	std::size_t load_boot_data(std::span<const u8> src, std::span<u32> dst) const;

	~adsp21xx_device() override;

protected:
	static_assert(std::endian::native == std::endian::little, "the register halves overlay their wide registers");

	// A plain-memory range of a space, read in place: its words are the
	// memory itself, so what is written there is seen at once.
	template <typename Word>
	struct memory_window
	{
		u32 start = 1;
		u32 count = 0;
		const Word *words = nullptr;

		bool holds(u32 address) const { return (address - start) < count; }
		Word word(u32 address) const { return words[address - start]; }
	};

	union reg16
	{
		u16 u;
		s16 s;
	};
	union mr_reg
	{
		u64 mr;
		struct { u16 mr0, mr1, mr2, mr3; } w;
	};
	union sr_reg
	{
		u32 sr;
		struct { u16 sr0, sr1; } w;
	};
	struct bank
	{
		reg16 ax0, ax1, ay0, ay1, ar, af, mx0, mx1, my0, my1;
		mr_reg mr;
		reg16 mf, si, se, sb;
		sr_reg sr;
		reg16 zero;
	};

	static constexpr u32 SSFLAG = 0x80, MVFLAG = 0x40, QFLAG = 0x20, SFLAG = 0x10, CFLAG = 0x08, VFLAG = 0x04, NFLAG = 0x02, ZFLAG = 0x01;
	static constexpr u32 MSTAT_BANK = 0x01, MSTAT_REVERSE = 0x02, MSTAT_STICKYV = 0x04, MSTAT_SATURATE = 0x08;
	static constexpr u32 MSTAT_INTEGER = 0x10, MSTAT_TIMER = 0x20, MSTAT_GOMODE = 0x40;
	static constexpr u32 PC_EMPTY = 0x01, PC_OVERFLOW = 0x02, COUNT_EMPTY = 0x04, COUNT_OVERFLOW = 0x08;
	static constexpr u32 STATUS_EMPTY = 0x10, STATUS_OVERFLOW = 0x20, LOOP_EMPTY = 0x40, LOOP_OVERFLOW = 0x80;
	static constexpr int PC_STACK_DEPTH = 16, CNTR_STACK_DEPTH = 4, STAT_STACK_DEPTH = 4, LOOP_STACK_DEPTH = 4;
	static constexpr int IRQ_LINES = 10;

	adsp21xx_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock, u32 variant);

	void device_start() override;
	void device_reset() override;

	u32 execute_min_cycles() const override { return 1; }
	u32 execute_max_cycles() const override { return 1; }
	u32 execute_input_lines() const override;
	void execute_run() override;
	void execute_set_input(int line, int state) override;

	space_config_vector memory_space_config() const override;

	void state_import(const device_state_entry &entry) override;
	void state_string_export(const device_state_entry &entry, std::string &str) const override;

	std::unique_ptr<util::disasm_interface> create_disassembler() override;

	virtual bool generate_irq(int which, int indx) = 0;
	virtual void check_irqs() = 0;

	// an interrupt source: its line and trigger (an ICNTL bit choosing latch
	// or state, or always one of them)
	static constexpr int IRQ_LATCH = -1, IRQ_STATE = -2;
	struct irq_source { int line; int trigger; };
	void check_sources(const irq_source *sources, int count);
	bool take_irq(int which, u32 bit, u32 vector, u32 nested_mask, u32 all_mask);

	// register groups
	void write_reg0(int reg, s32 value);
	void write_reg1(int reg, s32 value);
	void write_reg2(int reg, s32 value);
	void write_reg3(int reg, s32 value);
	s32 read_reg0(int reg) const { return *m_group0_read[reg]; }
	s32 read_reg1(int reg) const { return s32(*m_group1_read[reg]); }
	s32 read_reg2(int reg) const { return s32(*m_group2_read[reg]); }
	s32 read_reg3(int reg);
	s32 read_reg(int group, int reg);
	void write_reg(int group, int reg, s32 value);
	void set_ireg(int n, u32 value);
	void set_lreg(int n, u32 value);
	void update_mstat();

	// stacks
	void pc_stack_push_val(u32 value);
	u32 pc_stack_pop_val();
	u32 pc_stack_top() const { return m_pc_stack[m_pc_sp ? m_pc_sp - 1 : 0]; }
	void cntr_stack_push();
	void cntr_stack_pop();
	void stat_stack_push();
	void stat_stack_pop();
	void loop_stack_push(u32 value);
	void loop_stack_pop();

	// execution
	template <bool Debugging> void run_loop();
	void execute_op(u32 op);
	bool condition(u32 code);
	bool slow_condition();
	void modify_address(int ireg, int mreg)
	{
		// at most one of the two wraps applies; chosen without a branch, since
		// a circular buffer wraps once a pass
		u32 const i = (m_i[ireg] + u32(m_m[mreg])) & 0x3fff;
		u32 const base = m_base[ireg];
		u32 const length = m_l[ireg];
		u32 const up = (i < base) ? length : 0;
		u32 const down = (i >= base + length) ? length : 0;
		m_i[ireg] = i + up - down;
	}
	u16 data_read_dag1(u32 op)
	{
		int const ireg = (op >> 2) & 3;
		u32 address = m_i[ireg];
		if (m_mstat & MSTAT_REVERSE)
			address = s_bit_reverse_table[address & 0x3fff];
		u16 const value = data_read(address);
		modify_address(ireg, op & 3);
		return value;
	}
	u16 data_read_dag2(u32 op);
	void data_write_dag1(u32 op, u16 value);
	void data_write_dag2(u32 op, u16 value);
	u16 pgm_read(int ireg, int mreg)
	{
		u32 const word = program_read(m_i[ireg]);
		modify_address(ireg, mreg);
		m_px = u8(word);
		return u16(word >> 8);
	}
	void pgm_write(int ireg, int mreg, u16 value);
	u16 pgm_read_dag2(u32 op) { return pgm_read(4 + ((op >> 2) & 3), 4 + (op & 3)); }
	void pgm_write_dag2(u32 op, u16 value) { pgm_write(4 + ((op >> 2) & 3), 4 + (op & 3), value); }
	void operation(u32 op);
	[[gnu::always_inline]] inline void dual_read(u32 op);
	void mode_control(u32 op);

	// computation units
	u32 alu_compute(u32 op, u32 x, u32 y);
	void alu_op_ar(u32 op);
	void alu_op_af(u32 op);
	void alu_op_none(u32 op);
	void alu_op_ar_const(u32 op);
	void alu_op_af_const(u32 op);
	void set_ar(u32 result);
	s64 mac_product(u32 x, u32 y, bool xsigned, bool ysigned) const;
	// one MAC function to MR, its code fixed so that no choice is left to run time
	template <u32 Code, bool Square> [[gnu::always_inline]] inline void mac_to_mr(u32 x, u32 y);
	template <bool Square> [[gnu::always_inline]] inline void mac_op_mr_code(u32 op);
	void mac_to_mf(u32 code, s64 product);
	void mac_op_mr(u32 op);
	void mac_op_mf(u32 op);
	void mac_op_mr_xop(u32 op);
	void mac_op_mf_xop(u32 op);
	s64 mac_op_product(u32 op, bool square) const;
	void shift_op(u32 op);
	void shift_op_imm(u32 op);
	void shift_by(u32 code, u32 x, int count);
	void exponent(u32 code, u32 x);
	void divs(u32 op);
	void divq(u32 op);


	// Reads from the plain-memory window holding the address, and everything
	// else through the space's access cache; writes all take the cache, which
	// writes the same memory the windows read.
	u32 program_read(u32 address) { return m_program_window.holds(address) ? m_program_window.word(address) : program_miss(address); }
	u16 data_read(u32 address) { return m_data_window.holds(address) ? m_data_window.word(address) : data_miss(address); }
	// out of line: inlined, the miss path's frame is paid on every slice
	[[gnu::noinline]] u32 program_miss(u32 address);
	[[gnu::noinline]] u16 data_miss(u32 address);
	template <typename Word, typename Read> Word window_miss(const std::vector<memory_window<Word> > &windows, memory_window<Word> &window, u32 address, Read &&read);
	void rebuild_windows();

	address_space_config m_program_config;
	address_space_config m_data_config;
	address_space_config m_io_config;

	u32 m_variant;
	u32 m_mstat_mask;
	u32 m_imask_mask;

	bank m_core;
	bank m_alt;
	u32 m_i[8];
	s32 m_m[8];
	u32 m_l[8];
	u32 m_lmask[8];
	u32 m_base[8];
	u8 m_px;

	u32 m_pc;
	u32 m_ppc;
	u32 m_loop;
	u32 m_loop_condition;
	u32 m_cntr;
	u32 m_astat;
	u32 m_sstat;
	u32 m_mstat;
	u32 m_mstat_prev;
	u32 m_astat_clear;
	u32 m_idle;

	u32 m_loop_stack[LOOP_STACK_DEPTH];
	u32 m_cntr_stack[CNTR_STACK_DEPTH];
	u32 m_pc_stack[PC_STACK_DEPTH];
	u16 m_stat_stack[STAT_STACK_DEPTH][3];
	s32 m_pc_sp;
	s32 m_cntr_sp;
	s32 m_stat_sp;
	s32 m_loop_sp;

	u8 m_flagout;
	u8 m_flagin;
	u8 m_fl0;
	u8 m_fl1;
	u8 m_fl2;
	u16 m_idma_addr;
	u16 m_idma_cache;
	u8 m_idma_offs;

	u16 m_imask;
	u8 m_icntl;
	u16 m_ifc;
	u8 m_irq_state[IRQ_LINES];
	u8 m_irq_latch[IRQ_LINES];

	int m_icount;
	const u32 *m_debug_flags;

	address_space *m_program;
	address_space *m_data;
	address_space *m_io;
	std::unique_ptr<memory_access_cache<2, -2, ENDIANNESS_LITTLE> > m_program_cache;
	std::unique_ptr<memory_access_cache<1, -1, ENDIANNESS_LITTLE> > m_data_cache;
	int m_program_notifier = -1;
	int m_data_notifier = -1;
	bool m_windows_stale = true;
	memory_window<u32> m_program_window;
	memory_window<u16> m_data_window;
	std::vector<memory_window<u32> > m_program_windows;
	std::vector<memory_window<u16> > m_data_windows;

	devcb_read32 m_serial_rx_cb;
	devcb_write32 m_serial_tx_cb;
	devcb_write_line m_timer_enable_cb;
	// a page number, not a line: a line callback would keep only bit 0
	devcb_write16 m_dmovlay_cb;

	// operand maps into the active bank
	const s16 *m_group0_read[16];
	const u32 *m_group1_read[16];
	const u32 *m_group2_read[16];
	const u16 *m_alu_xop[8];
	const u16 *m_alu_yop[4];
	const u16 *m_mac_xop[8];
	const u16 *m_mac_yop[4];
	const u16 *m_shift_xop[8];

	// fixed tables, the same for every device, made by the compiler: a
	// configuration (the list, audit and XML verbs build every system's)
	// neither holds nor builds them
	static const std::array<u16, 0x4000> s_bit_reverse_table;
	static const std::array<u16, 0x4000> s_length_mask_table;
	static const std::array<u8, 0x1000> s_cond_table;
};

class adsp2100_device : public adsp21xx_device
{
public:
	adsp2100_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

protected:
	bool generate_irq(int which, int indx) override;
	void check_irqs() override;
};

class adsp2101_device : public adsp21xx_device
{
public:
	adsp2101_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

protected:
	adsp2101_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock, u32 variant);

	bool generate_irq(int which, int indx) override;
	void check_irqs() override;
};

class adsp2181_device : public adsp21xx_device
{
public:
	adsp2181_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	// the IDMA host port
	void idma_addr_w(u16 data);
	u16 idma_addr_r();
	void idma_data_w(u16 data);
	u16 idma_data_r();

protected:
	bool generate_irq(int which, int indx) override;
	void check_irqs() override;
};

class adsp2104_device : public adsp2101_device
{
public:
	adsp2104_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
};

class adsp2105_device : public adsp2101_device
{
public:
	adsp2105_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
};

class adsp2115_device : public adsp2101_device
{
public:
	adsp2115_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
};

DECLARE_DEVICE_TYPE(ADSP2100, adsp2100_device)
DECLARE_DEVICE_TYPE(ADSP2101, adsp2101_device)
DECLARE_DEVICE_TYPE(ADSP2104, adsp2104_device)
DECLARE_DEVICE_TYPE(ADSP2105, adsp2105_device)
DECLARE_DEVICE_TYPE(ADSP2115, adsp2115_device)
DECLARE_DEVICE_TYPE(ADSP2181, adsp2181_device)

#endif // VEXO_DEVICES_CPU_ADSP2100_ADSP2100_H
