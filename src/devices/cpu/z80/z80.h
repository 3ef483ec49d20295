// The Zilog Z80 and the NSC800: the execute loop with NMI, the maskable
// interrupt in modes 0-2 (also from a daisy chain), HALT, WAIT and refresh,
// and the whole instruction set with the internal WZ register and the
// undocumented flag bits.
#ifndef VEXO_DEVICES_CPU_Z80_Z80_H
#define VEXO_DEVICES_CPU_Z80_Z80_H

#include "cpu/z80/z80daisy.h"

#include "device/devcb.h"
#include "device/devcpu.h"
#include "memory/emumem.h"
#include "pair.h"

#include <memory>

enum
{
	NSC800_LINE_RSTA = 1,
	NSC800_LINE_RSTB = 2,
	NSC800_LINE_RSTC = 3,
	Z80_LINE_WAIT = 4,
	Z80_LINE_BUSRQ = 6
};

enum
{
	Z80_PC = STATE_GENERIC_PC, Z80_SP = 1,
	Z80_A, Z80_B, Z80_C, Z80_D, Z80_E, Z80_H, Z80_L,
	Z80_AF, Z80_BC, Z80_DE, Z80_HL,
	Z80_IX, Z80_IY, Z80_AF2, Z80_BC2, Z80_DE2, Z80_HL2,
	Z80_R, Z80_I, Z80_IM, Z80_IFF1, Z80_IFF2, Z80_HALT,
	Z80_DC0, Z80_DC1, Z80_DC2, Z80_DC3, Z80_WZ
};

class z80_device : public cpu_device, public z80_daisy_chain_interface
{
public:
	z80_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	// a null table keeps the built-in one of its group; takes effect after start
	void z80_set_cycle_tables(const u8 *op, const u8 *cb, const u8 *ed, const u8 *xy, const u8 *xycb, const u8 *ex);

	auto irqack_cb() { return m_irqack_cb.bind(); }
	auto refresh_cb() { return m_refresh_cb.bind(); }
	auto halt_cb() { return m_halt_cb.bind(); }

protected:
	z80_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock);

	void device_start() override;
	void device_reset() override;

	u32 execute_min_cycles() const override { return 2; }
	u32 execute_max_cycles() const override { return 16; }
	u32 execute_input_lines() const override { return 4; }
	u32 execute_default_irq_vector(int line) const override { (void)line; return 0xff; }
	bool execute_input_edge_triggered(int line) const override { return line == LINE_NMI; }
	void execute_run() override;
	void execute_set_input(int line, int state) override;

	space_config_vector memory_space_config() const override;

	void state_import(const device_state_entry &entry) override;
	void state_export(const device_state_entry &entry) override;
	void state_string_export(const device_state_entry &entry, std::string &str) const override;

	std::unique_ptr<util::disasm_interface> create_disassembler() override;

	using cache_type = memory_access_cache<0, 0, ENDIANNESS_LITTLE>;

	// the loop, with the interrupt check the variant gives
	template <bool Nsc800> void run_loop();
	void take_nmi();
	void take_interrupt();
	void leave_halt();

	// memory and fetches
	u8 rm(u16 address);
	void wm(u16 address, u8 value);
	void rm16(u16 address, PAIR &r);
	void wm16(u16 address, const PAIR &r);
	u8 arg();
	u16 arg16();
	u8 rop(const u8 *cycles);
	void refresh();
	void push(const PAIR &r);
	void pop(PAIR &r);
	void eaxy(const PAIR &xr);

	// the unprefixed opcode, its fetch already paid; the loop has its own copy
	void execute_op(u8 op);
	void execute_main(u8 op);
	void op_cb();
	void op_ed();
	void op_dd();
	void op_fd();
	void op_xy(PAIR &xr, u8 prefix);
	void op_xycb();
	void illegal_1();
	void illegal_2();
	void block_repeat_flags();
	void block_io_repeat_flags();
	u8 in_c();
	void out_c(u8 value);

	// flag helpers shared by the groups
	void add_a(u8 value);
	void adc_a(u8 value);
	void sub(u8 value);
	void sbc_a(u8 value);
	void and_a(u8 value);
	void or_a(u8 value);
	void xor_a(u8 value);
	void cp(u8 value);
	u8 inc(u8 value);
	u8 dec(u8 value);
	void add16(PAIR &dr, const PAIR &sr);
	void adc_hl(const PAIR &r);
	void sbc_hl(const PAIR &r);
	u8 rlc(u8 value);
	u8 rrc(u8 value);
	u8 rl(u8 value);
	u8 rr(u8 value);
	u8 sla(u8 value);
	u8 sra(u8 value);
	u8 sll(u8 value);
	u8 srl(u8 value);
	u8 cb_shift(int kind, u8 value);
	void bit(int n, u8 value);
	void bit_hl(int n, u8 value);
	void bit_xy(int n, u8 value);
	void daa();
	void jr();
	void jr_cond(bool taken, u8 op);
	void jp_cond(bool taken);
	void call_cond(bool taken, u8 op);
	void ret_cond(bool taken, u8 op);
	void rst(u16 address);
	void halt();
	void ldi(int step);
	void cpi(int step);
	void ini(int step);
	void outi(int step);
	bool condition(int code) const;

	address_space_config m_program_config;
	address_space_config m_opcodes_config;
	address_space_config m_io_config;
	address_space *m_program;
	address_space *m_opcodes;
	address_space *m_io;
	std::unique_ptr<cache_type> m_program_cache;
	std::unique_ptr<cache_type> m_opcodes_cache;
	devcb_write_line m_irqack_cb;
	devcb_write8 m_refresh_cb;
	devcb_write_line m_halt_cb;

	PAIR m_prvpc;
	PAIR PC;
	PAIR SP;
	PAIR AF;
	PAIR BC;
	PAIR DE;
	PAIR HL;
	PAIR IX;
	PAIR IY;
	PAIR WZ;
	PAIR m_af2;
	PAIR m_bc2;
	PAIR m_de2;
	PAIR m_hl2;
	u8 m_r;
	u8 m_r2;
	u8 m_iff1;
	u8 m_iff2;
	u8 m_halt;
	u8 m_im;
	u8 m_i;
	u8 m_nmi_state;
	u8 m_nmi_pending;
	u8 m_irq_state;
	int m_wait_state;
	int m_busrq_state;
	bool m_after_ei;
	bool m_after_ldair;
	u32 m_ea;
	int m_icount;
	u8 m_r_debug;
	// the F an instruction's flag logic wrote, else 0; SCF and CCF read the one before
	u8 m_q;
	u8 m_prev_q;
	// the index prefix a chain spent its slice on, resumed at the next one; 0 when none
	u8 m_pending_prefix;
	bool m_refresh_bound;
	const u32 *m_debug_flags;
	const u8 *m_cc_op;
	const u8 *m_cc_cb;
	const u8 *m_cc_ed;
	const u8 *m_cc_xy;
	const u8 *m_cc_xycb;
	const u8 *m_cc_ex;
};

class nsc800_device : public z80_device
{
public:
	nsc800_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

protected:
	nsc800_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock);

	void device_start() override;
	void device_reset() override;

	u32 execute_input_lines() const override { return 7; }
	void execute_run() override;
	void execute_set_input(int line, int state) override;

	friend class z80_device;
	void take_interrupt_nsc800();

	u8 m_nsc800_irq_state[4];
};

DECLARE_DEVICE_TYPE(Z80, z80_device)
DECLARE_DEVICE_TYPE(NSC800, nsc800_device)

#endif // VEXO_DEVICES_CPU_Z80_Z80_H
