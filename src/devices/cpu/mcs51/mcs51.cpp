// The MCS-51 core: memory model, execution loop, timers, serial port and
// interrupts, and the family members.
#include "cpu/mcs51/mcs51.h"
#include "cpu/mcs51/mcs51dasm.h"

#include "debug/debugcpu.h"
#include "machine/fileio.h"
#include "machine/machine.h"

#include <bit>

// Runs MCS-51 programs one instruction at a time and hands the machine cycles they take to the
// timers, the serial port and the interrupt logic. run_loop fetches and executes, then either
// passes the cycles to burn_cycles at once or adds them to a pending batch, which flush_burn
// delivers before a synced register access. Most state lives in two memory shares, the scratchpad
// and the SFR array. Members override sfr_read and sfr_write for their own registers and pass the
// rest down to their base. Input lines leave flags, edge counts or a receive delay behind;
// check_irqs later turns request flags into a call to a vector.
DEFINE_DEVICE_TYPE(I8031, i8031_device, "i8031", "Intel 8031")
DEFINE_DEVICE_TYPE(I8032, i8032_device, "i8032", "Intel 8032")
DEFINE_DEVICE_TYPE(I8051, i8051_device, "i8051", "Intel 8051")
DEFINE_DEVICE_TYPE(I8751, i8751_device, "i8751", "Intel 8751")
DEFINE_DEVICE_TYPE(AM8753, am8753_device, "am8753", "AMD Am8753")
DEFINE_DEVICE_TYPE(I8052, i8052_device, "i8052", "Intel 8052")
DEFINE_DEVICE_TYPE(I8752, i8752_device, "i8752", "Intel 8752")
DEFINE_DEVICE_TYPE(I80C31, i80c31_device, "i80c31", "Intel 80C31")
DEFINE_DEVICE_TYPE(I80C51, i80c51_device, "i80c51", "Intel 80C51")
DEFINE_DEVICE_TYPE(I87C51, i87c51_device, "i87c51", "Intel 87C51")
DEFINE_DEVICE_TYPE(I80C32, i80c32_device, "i80c32", "Intel 80C32")
DEFINE_DEVICE_TYPE(I80C52, i80c52_device, "i80c52", "Intel 80C52")
DEFINE_DEVICE_TYPE(I87C52, i87c52_device, "i87c52", "Intel 87C52")
DEFINE_DEVICE_TYPE(I80C51GB, i80c51gb_device, "i80c51gb", "Intel 80C51GB")
DEFINE_DEVICE_TYPE(AT89C52, at89c52_device, "at89c52", "Atmel AT89C52")
DEFINE_DEVICE_TYPE(AT89S52, at89s52_device, "at89s52", "Atmel AT89S52")
DEFINE_DEVICE_TYPE(AT89C4051, at89c4051_device, "at89c4051", "Atmel AT89C4051")
DEFINE_DEVICE_TYPE(DS5002FP, ds5002fp_device, "ds5002fp", "Dallas DS5002FP")

namespace {

// PSW
constexpr u8 PSW_CY = 0x80;
constexpr u8 PSW_AC = 0x40;
constexpr u8 PSW_OV = 0x04;

// TCON
constexpr u8 TCON_TF1 = 0x80;
constexpr u8 TCON_TR1 = 0x40;
constexpr u8 TCON_TF0 = 0x20;
constexpr u8 TCON_TR0 = 0x10;
constexpr u8 TCON_IE1 = 0x08;
constexpr u8 TCON_IT1 = 0x04;
constexpr u8 TCON_IE0 = 0x02;
// With the IT bit set, the request flag is raised on a change of the line from released to
// asserted and is cleared when its vector is taken. With it clear, the flag follows the line.
constexpr u8 TCON_IT0 = 0x01;

// T2CON
constexpr u8 T2CON_TF2 = 0x80;
constexpr u8 T2CON_EXF2 = 0x40;
constexpr u8 T2CON_RCLK = 0x20;
constexpr u8 T2CON_TCLK = 0x10;
constexpr u8 T2CON_EXEN2 = 0x08;
constexpr u8 T2CON_TR2 = 0x04;
constexpr u8 T2CON_CT2 = 0x02;
// Bit 0 on purpose: update_timer_t2 uses this bit unshifted as the low bit of its mode number.
constexpr u8 T2CON_CPRL2 = 0x01;

// SCON
constexpr u8 SCON_REN = 0x10;
constexpr u8 SCON_RB8 = 0x04;
constexpr u8 SCON_TI = 0x02;
constexpr u8 SCON_RI = 0x01;

// PCON
constexpr u8 PCON_SMOD = 0x80;
// The bit position equals that of interrupt source 5, so check_irqs can OR the flag into its
// request mask without shifting it.
constexpr u8 PCON_PFW = 0x20;
constexpr u8 PCON_EPFW = 0x08;
constexpr u8 PCON_PD = 0x02;
constexpr u8 PCON_IDL = 0x01;

// SFR addresses
constexpr size_t SFR_P0 = 0x80, SFR_TL0 = 0x8a, SFR_TL1 = 0x8b, SFR_TH0 = 0x8c, SFR_TH1 = 0x8d;
constexpr size_t SFR_P1 = 0x90, SFR_SBUF = 0x99, SFR_P2 = 0xa0, SFR_IE = 0xa8, SFR_P3 = 0xb0, SFR_IP = 0xb8;
constexpr size_t SFR_IPH = 0xb7, SFR_SADDR = 0xa9, SFR_SADEN = 0xb9;
constexpr size_t SFR_RCAP2L = 0xca, SFR_RCAP2H = 0xcb, SFR_TL2 = 0xcc, SFR_TH2 = 0xcd;
constexpr size_t SFR_CRCR = 0xc1, SFR_CRCL = 0xc2, SFR_CRCH = 0xc3, SFR_MCON = 0xc6, SFR_TA = 0xc7, SFR_RNR = 0xcf;
constexpr size_t SFR_RPCTL = 0xd8, SFR_DA = 0xda;

// Indexed by the top four bits of MCON: the first address that external_ram_iaddr moves to the
// upper bank. The last entry, 0x10000, lies above every 16-bit address, so with it nothing is
// moved.
constexpr u32 ds5002fp_partitions[16] = {
	0x0000, 0x1000, 0x2000, 0x3000, 0x4000, 0x5000, 0x6000, 0x7000,
	0x8000, 0x9000, 0xa000, 0xb000, 0xc000, 0xd000, 0xe000, 0x10000 };
// The last address, inclusive, that may be moved to the upper bank, indexed by the two-bit range
// that device_reset builds from MCON and RPCTL.
constexpr u16 ds5002fp_ranges[4] = { 0x1fff, 0x3fff, 0x7fff, 0xffff };

// Expected size of the "internal" region: 0x80 bytes of scratchpad followed by the 0x80 bytes
// below the registers in the SFR array.
constexpr int NVRAM_SIZE = 256;

// even parity of each byte value, the PSW.P of an accumulator
struct parity_table
{
	u8 bits[256];
	constexpr parity_table() : bits()
	{
		// The entry is 1 when the number of set bits is odd, so that accumulator and P together
		// hold an even number: 0x07 has three bits and gives 1, 0x03 gives 0.
		for (int v = 0; v < 256; v++)
			bits[v] = u8(std::popcount(unsigned(v)) & 1);
	}
};
constexpr parity_table s_parity;

} // anonymous namespace

// Machine cycles by opcode, one row for each high nibble. The dearest are 0x84 (divide) and 0xa4
// (multiply) with 4. A conditional jump costs the same taken or not, and the two cycles of an
// interrupt entry are counted apart, in m_op_cycles.
const u8 mcs51_cpu_device::mcs51_cycles[256] = {
	1,2,2,1,1,1,1,1,1,1,1,1,1,1,1,1,
	2,2,2,1,1,1,1,1,1,1,1,1,1,1,1,1,
	2,2,2,1,1,1,1,1,1,1,1,1,1,1,1,1,
	2,2,2,1,1,1,1,1,1,1,1,1,1,1,1,1,
	2,2,1,2,1,1,1,1,1,1,1,1,1,1,1,1,
	2,2,1,2,1,1,1,1,1,1,1,1,1,1,1,1,
	2,2,1,2,1,1,1,1,1,1,1,1,1,1,1,1,
	2,2,2,2,1,2,1,1,1,1,1,1,1,1,1,1,
	2,2,2,2,4,2,2,2,2,2,2,2,2,2,2,2,
	2,2,2,2,1,1,1,1,1,1,1,1,1,1,1,1,
	2,2,1,2,4,1,2,2,2,2,2,2,2,2,2,2,
	2,2,1,1,2,2,2,2,2,2,2,2,2,2,2,2,
	2,2,1,1,1,1,1,1,1,1,1,1,1,1,1,1,
	2,2,1,1,1,2,1,1,2,2,2,2,2,2,2,2,
	2,2,2,2,1,1,1,1,1,1,1,1,1,1,1,1,
	2,2,2,2,1,1,1,1,1,1,1,1,1,1,1,1 };


//**************************************************************************
//  CONSTRUCTION
//**************************************************************************

mcs51_cpu_device::mcs51_cpu_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock,
		int program_width, int data_width, u8 features)
	: cpu_device(mconfig, type, tag, owner, clock)
	, m_program_config("program", ENDIANNESS_LITTLE, 8, 16, 0,
			address_map_constructor(&mcs51_cpu_device::program_internal, "mcs51_cpu_device::program_internal", this))
	, m_data_config("data", ENDIANNESS_LITTLE, 8, 9, 0,
			address_map_constructor(&mcs51_cpu_device::data_internal, "mcs51_cpu_device::data_internal", this))
	, m_io_config("io", ENDIANNESS_LITTLE, 8, (features & FEATURE_DS5002FP) ? 17 : 16, 0)
	, m_rom_size((program_width > 0) ? (1 << program_width) : 0)
	, m_ram_mask((data_width == 8) ? 0xff : 0x7f)
	, m_features(features)
	, m_port_read_cb{ devcb_read8(*this), devcb_read8(*this), devcb_read8(*this), devcb_read8(*this) }
	, m_port_write_cb{ devcb_write8(*this), devcb_write8(*this), devcb_write8(*this), devcb_write8(*this) }
	, m_serial_out_cb(*this)
	, m_serial_in_cb(*this)
	, m_scratchpad(*this, "scratchpad")
	, m_sfr_ram(*this, "sfr_ram")
{
}

// A program width of 0 gives a ROM size of 0 and nothing is mapped here; a width of 12 maps 0x000
// to 0xfff.
void mcs51_cpu_device::program_internal(address_map &map)
{
	if (m_rom_size > 0)
		map(0, m_rom_size - 1).rom();
}

// The nine-bit space holds the RAM in its lower half and the SFR array in its upper half. The SFR
// share is a full 256 bytes, so a register is found at its own address as index, for example 0xe0
// for the accumulator, and the 128 bytes below 0x80 are free for the DS5002FP's nonvolatile
// copies.
void mcs51_cpu_device::data_internal(address_map &map)
{
	// The mask is also the last address: 0x7f maps 128 bytes, 0xff maps 256.
	map(0x000, m_ram_mask).ram().share("scratchpad");
	map(0x100, 0x1ff).ram().share("sfr_ram");
}

// MOVX goes to the I/O space, apart from internal RAM and program memory. It is 17 bits wide on
// the DS5002FP because external_ram_iaddr can add 0x10000 there.
device_memory_interface::space_config_vector mcs51_cpu_device::memory_space_config() const
{
	return space_config_vector{
		std::make_pair(AS_PROGRAM, &m_program_config),
		std::make_pair(AS_DATA, &m_data_config),
		std::make_pair(AS_IO, &m_io_config) };
}

std::unique_ptr<util::disasm_interface> mcs51_cpu_device::create_disassembler()
{
	return std::make_unique<i8051_disassembler>();
}


//**************************************************************************
//  LIFECYCLE
//**************************************************************************

void mcs51_cpu_device::device_start()
{
	m_program = &space(AS_PROGRAM);
	m_program_cache.reset(m_program->cache<0, 0, ENDIANNESS_LITTLE>());
	m_data = &space(AS_DATA);
	m_io = &space(AS_IO);
	m_debug_flags = &machine().debug_flags;
	// the internal ROM is read in place: the map gives it nothing but the region
	if (memory_region *const rom = memregion(DEVICE_SELF); rom && m_rom_size > 0 && rom->bytes() >= u32(m_rom_size))
	{
		// Set only if the region covers the whole mapped ROM, so the limit stored beside the
		// pointer cannot run past the region's end.
		m_rom = rom->base();
		m_rom_limit = u32(m_rom_size);
	}

	// An unconnected port reads as all ones, which leaves the latch value unchanged when port_read
	// combines the two.
	for (auto &cb : m_port_read_cb)
		cb.resolve_safe(0xff);
	for (auto &cb : m_port_write_cb)
		cb.resolve_safe();
	m_serial_in_cb.resolve_safe(0);
	m_serial_out_cb.resolve_safe();

	// The batch flag and the pending cycles are not saved: run_loop decides the first afresh on
	// entry and empties the second before it returns. The priorities are saved as they stand
	// because on the DS5002FP source 5 has a level that the IP register does not show.
	save_item(m_ppc, "m_ppc");
	save_item(m_pc, "m_pc");
	save_item(m_last_op, "m_last_op");
	save_item(m_last_bit, "m_last_bit");
	save_item(m_rwm, "m_rwm");
	save_item(m_cur_irq_prio, "m_cur_irq_prio");
	save_item(m_last_line_state, "m_last_line_state");
	save_item(m_t0_cnt, "m_t0_cnt");
	save_item(m_t1_cnt, "m_t1_cnt");
	save_item(m_t2_cnt, "m_t2_cnt");
	save_item(m_t2ex_cnt, "m_t2ex_cnt");
	save_item(m_recalc_parity, "m_recalc_parity");
	save_item(m_irq_prio, "m_irq_prio");
	save_item(m_irq_active, "m_irq_active");
	save_item(m_ds5002fp.previous_ta, "m_ds5002fp.previous_ta");
	save_item(m_ds5002fp.ta_window, "m_ds5002fp.ta_window");
	save_item(m_ds5002fp.range, "m_ds5002fp.range");
	save_item(m_uart.data_out, "m_uart.data_out");
	save_item(m_uart.bits_to_send, "m_uart.bits_to_send");
	save_item(m_uart.smod_div, "m_uart.smod_div");
	save_item(m_uart.rx_clk, "m_uart.rx_clk");
	save_item(m_uart.tx_clk, "m_uart.tx_clk");
	save_item(m_uart.delay_cycles, "m_uart.delay_cycles");

	state_add(MCS51_PC, "PC", m_pc).formatstr("%04X");
	state_add(MCS51_SP, "SP", m_sfr_ram[0x81]).formatstr("%02X");
	state_add(MCS51_PSW, "PSW", m_sfr_ram[0xd0]).formatstr("%02X");
	state_add(MCS51_ACC, "A", m_sfr_ram[0xe0]).formatstr("%02X");
	state_add(MCS51_B, "B", m_sfr_ram[0xf0]).formatstr("%02X");
	// The data pointer has no 16-bit storage of its own; it is put together from DPH and DPL on a
	// read and split again on a write.
	state_add<u16>(MCS51_DPTR, "DPTR", [this] () { return dptr(); }, [this] (u16 value) { set_dptr(value); }).formatstr("%04X");
	state_add(MCS51_DPH, "DPH", m_sfr_ram[0x83]).formatstr("%02X").set_hidden();
	state_add(MCS51_DPL, "DPL", m_sfr_ram[0x82]).formatstr("%02X").set_hidden();
	state_add(MCS51_IE, "IE", m_sfr_ram[0xa8]).formatstr("%02X");
	state_add(MCS51_IP, "IP", m_sfr_ram[0xb8]).formatstr("%02X");
	if (m_rom_size > 0)
		state_add<u8>(MCS51_P0, "P0", [this] () { return m_sfr_ram[SFR_P0]; }, [this] (u8 value) { sfr_write(SFR_P0, value); }).formatstr("%02X");
	// The debugger reads a port's latch, not its pins, but an edit goes through sfr_write so that
	// the output callback sees the new value.
	state_add<u8>(MCS51_P1, "P1", [this] () { return m_sfr_ram[SFR_P1]; }, [this] (u8 value) { sfr_write(SFR_P1, value); }).formatstr("%02X");
	state_add<u8>(MCS51_P2, "P2", [this] () { return m_sfr_ram[SFR_P2]; }, [this] (u8 value) { sfr_write(SFR_P2, value); }).formatstr("%02X");
	state_add<u8>(MCS51_P3, "P3", [this] () { return m_sfr_ram[SFR_P3]; }, [this] (u8 value) { sfr_write(SFR_P3, value); }).formatstr("%02X");
	// The register is looked up at each access rather than bound once, since R0 to R7 move with
	// the bank bits in PSW.
	for (int n = 0; n < 8; n++)
		state_add<u8>(MCS51_R0 + n, util::string_format("R%d", n).c_str(), [this, n] () { return reg(n); }, [this, n] (u8 value) { reg(n) = value; }).formatstr("%02X");
	// The bank is bits 4 and 3 of PSW: writing 2 sets them to 0x10, which puts R0 at scratchpad
	// address 0x10.
	state_add<u8>(MCS51_RB, "RB", [this] () { return u8((psw() >> 3) & 3); },
			[this] (u8 value) { psw() = u8((psw() & ~0x18) | ((value & 3) << 3)); m_recalc_parity = 1; }).set_mask(3).formatstr("%02X");
	state_add(MCS51_TCON, "TCON", m_sfr_ram[0x88]).formatstr("%02X");
	state_add(MCS51_TMOD, "TMOD", m_sfr_ram[0x89]).formatstr("%02X");
	state_add(MCS51_TL0, "TL0", m_sfr_ram[SFR_TL0]).formatstr("%02X");
	state_add(MCS51_TH0, "TH0", m_sfr_ram[SFR_TH0]).formatstr("%02X");
	state_add(MCS51_TL1, "TL1", m_sfr_ram[SFR_TL1]).formatstr("%02X");
	state_add(MCS51_TH1, "TH1", m_sfr_ram[SFR_TH1]).formatstr("%02X");
	state_add(STATE_GENERIC_PC, "GENPC", m_pc).formatstr("%04X").set_hidden();
	state_add(STATE_GENERIC_PCBASE, "CURPC", m_pc).formatstr("%04X").set_hidden();
	state_add(STATE_GENERIC_FLAGS, "GENFLAGS", m_sfr_ram[0xd0]).formatstr("%8s").set_hidden();

	set_cycle_counter(m_icount);
}

void mcs51_cpu_device::device_reset()
{
	m_t0_cnt = m_t1_cnt = m_t2_cnt = m_t2ex_cnt = 0;
	m_last_op = 0;
	m_last_bit = 0;
	m_pc = 0;
	m_last_line_state = 0;
	m_irq_active = 0;
	// Minus one means that no interrupt is in service; level 0 is a real level and could not say
	// so.
	m_cur_irq_prio = -1;

	u8 *const sfr = &m_sfr_ram[0];
	// The stack grows upward and is incremented before a write, so the first byte pushed lands at
	// 0x08, just past register bank 0.
	sfr[0x81] = 7;
	sfr[0xd0] = sfr[0xe0] = sfr[0x83] = sfr[0x82] = sfr[0xf0] = 0;
	sfr[SFR_IP] = 0;
	update_irq_prio(0, 0);
	sfr[SFR_IE] = sfr[0x98] = sfr[0x88] = sfr[0x89] = sfr[0x87] = 0;
	sfr[SFR_TH1] = sfr[SFR_TH0] = sfr[SFR_TL1] = sfr[SFR_TL0] = 0;

	// Ports are reset through sfr_write rather than by storing into the array, so the output
	// callbacks are told of the released level 0xff.
	sfr_write(SFR_P3, 0xff);
	sfr_write(SFR_P2, 0xff);
	sfr_write(SFR_P1, 0xff);
	sfr_write(SFR_P0, 0xff);

	if (m_features & FEATURE_I8052)
		sfr[0xc8] = sfr[SFR_RCAP2L] = sfr[SFR_RCAP2H] = sfr[SFR_TL2] = sfr[SFR_TH2] = 0;

	if (m_features & FEATURE_I80C52)
	{
		// IPH has to be cleared before the priorities are worked out again, since it gives the
		// high bit of each level.
		sfr[SFR_IPH] = 0;
		update_irq_prio(sfr[SFR_IP], sfr[SFR_IPH]);
		sfr[SFR_SADDR] = sfr[SFR_SADEN] = 0;
	}

	if (m_features & FEATURE_DS5002FP)
	{
		sfr[0x87] = 0;
		// MCON, RPCTL and CRCR start from copies kept 0x80 lower in the array, MCON's at 0x46 for
		// example. Those lie in the half that the NVRAM methods load, so the NVRAM contents must
		// be in place before the reset for them to count.
		sfr[SFR_MCON] = sfr[SFR_MCON - 0x80];
		sfr[SFR_RPCTL] = sfr[SFR_RPCTL - 0x80];
		sfr[SFR_DA] = 0;
		sfr[SFR_RNR] = 0;
		sfr[SFR_CRCR] = sfr[SFR_CRCR - 0x80];
		sfr[SFR_CRCL] = sfr[SFR_CRCH] = sfr[SFR_TA] = 0;
		m_ds5002fp.previous_ta = 0;
		m_ds5002fp.ta_window = 0;
		// Bit 3 of MCON becomes bit 1 of the range and bit 0 of RPCTL becomes bit 0. MCON 0x08
		// with RPCTL 0x00 gives 2, which ends the movable range at 0x7fff.
		m_ds5002fp.range = u8((((sfr[SFR_MCON] >> 3) & 1) << 1) | (sfr[SFR_RPCTL] & 1));
		// the power-fail request is source 5 at the top level
		m_irq_prio[5] = 3;
	}

	m_uart.delay_cycles = 0;
	m_uart.data_out = 0;
	m_uart.bits_to_send = 0;
	m_uart.smod_div = 0;
	m_uart.rx_clk = 0;
	m_uart.tx_clk = 0;
	// No recalculation is due: accumulator and PSW are both zero here, and zero has parity 0.
	m_recalc_parity = 0;
}

void mcs51_cpu_device::state_string_export(const device_state_entry &entry, std::string &str) const
{
	// The other entries are formatted by the strings they were registered with; the flags entry
	// alone is spelled out, as eight letters from CY down to P with a dot for a clear bit.
	if (entry.index() != STATE_GENERIC_FLAGS)
		return;
	const u8 p = m_sfr_ram[0xd0];
	str = util::string_format("%c%c%c%c%c%c%c%c",
			(p & 0x80) ? 'C' : '.', (p & 0x40) ? 'A' : '.', (p & 0x20) ? 'F' : '.', (p & 0x10) ? '0' : '.',
			(p & 0x08) ? '1' : '.', (p & 0x04) ? 'V' : '.', (p & 0x02) ? '?' : '.', (p & 0x01) ? 'P' : '.');
}


//**************************************************************************
//  MEMORY MODEL
//**************************************************************************

u8 mcs51_cpu_device::port_read(int port)
{
	// The port registers stand 0x10 apart, so port 2 is at 0xa0.
	const size_t address = SFR_P0 + 0x10 * port;
	const u8 latch = m_sfr_ram[address];
	// A read-modify-write instruction gets the latch, not the pins. Otherwise an input held low
	// from outside would be written back as 0 and the latch bit would be lost.
	if (m_rwm)
		return latch;
	// A pin reads high only when the latch releases it and the outside does not pull it low, hence
	// the AND.
	u8 value = m_port_read_cb[port]() & latch;
	// The states of INT0 and INT1, bits 0 and 1 of the line state, appear inverted at P3.2 and
	// P3.3: with INT0 asserted, 1 << 2 clears bit 2 of the value.
	if (port == 3)
		value &= ~u8((m_last_line_state << 2) & 0x0c);
	return value;
}

// Base set of registers. Side effects come first and the store last, so a port callback runs while
// the array still holds the old value. Overrides in the derived classes handle their own addresses
// and end here for the rest.
void mcs51_cpu_device::sfr_write(size_t offset, u8 data)
{
	switch (offset)
	{
	case SFR_P0: m_port_write_cb[0](data); break;
	case SFR_P1: m_port_write_cb[1](data); break;
	case SFR_P2: m_port_write_cb[2](data); break;
	case SFR_P3: m_port_write_cb[3](data); break;
	case 0x81: case 0x82: case 0x83: case 0x87:
	case 0x88: case 0x89: case 0x8a: case 0x8b: case 0x8c: case 0x8d:
	case 0x98: case SFR_IE: case 0xf0:
		break;
	case SFR_SBUF: serial_transmit(data); break;
	// Without an IPH register the high bit is 0 for each source, which leaves two levels, 0 and 1.
	case SFR_IP: update_irq_prio(data, 0); break;
	// Bit 0 of PSW is derived from the accumulator, so a write to either register asks for it to
	// be worked out again before the next opcode runs.
	case 0xd0: case 0xe0: m_recalc_parity = 1; break;
	// A register this member lacks is left unstored, and sfr_read answers 0xff for it.
	default:
		return;
	}
	m_sfr_ram[offset] = data;
}

u8 mcs51_cpu_device::sfr_read(size_t offset)
{
	switch (offset)
	{
	case SFR_P0: return port_read(0);
	case SFR_P1: return port_read(1);
	case SFR_P2: return port_read(2);
	case SFR_P3: return port_read(3);
	case 0x81: case 0x82: case 0x83: case 0x87:
	case 0x88: case 0x89: case 0x8a: case 0x8b: case 0x8c: case 0x8d:
	case 0x98: case SFR_SBUF: case SFR_IE: case SFR_IP: case 0xd0: case 0xe0: case 0xf0:
		return m_sfr_ram[offset];
	default:
		return 0xff;
	}
}

// The flush comes first so that timer and serial registers include the cycles of the instructions
// before this one. The batch decision is renewed afterwards, as the flush or the read may have
// changed what it rests on.
u8 mcs51_cpu_device::sfr_read_synced(size_t offset)
{
	flush_burn();
	const u8 value = sfr_read(offset);
	update_burn_batch();
	return value;
}

// Pending cycles belong to the old settings and must run before the write: if this write starts a
// timer, earlier instructions must not count in it. Afterwards the new value decides whether
// batching may go on.
void mcs51_cpu_device::sfr_write_synced(size_t offset, u8 data)
{
	flush_burn();
	sfr_write(offset, data);
	update_burn_batch();
}

int mcs51_cpu_device::bit_address_r(u8 bit)
{
	// Kept for check_irqs, which needs to know whether a JB was polling P3.2 or P3.3.
	m_last_bit = bit;
	// Bits 0x00 to 0x7f lie in scratchpad bytes 0x20 to 0x2f, so bit 0x2b is bit 3 of byte 0x25.
	// Above that, the top five bits name the register: 0xb2 is bit 2 of 0xb0.
	const u8 byte = (bit < 0x80) ? m_scratchpad[0x20 + (bit >> 3)] : sfr_read_synced(bit & 0xf8);
	return (byte >> (bit & 7)) & 1;
}

void mcs51_cpu_device::bit_address_w(u8 bit, int value)
{
	const u8 mask = u8(1 << (bit & 7));
	if (bit < 0x80)
	{
		u8 &byte = m_scratchpad[0x20 + (bit >> 3)];
		byte = u8((byte & ~mask) | (value ? mask : 0));
		return;
	}
	const size_t address = bit & 0xf8;
	// The whole register is read and written back to change one bit. The opcodes that come here
	// set m_rwm first, so for a port the other seven bits come from the latch.
	sfr_write_synced(address, u8((sfr_read_synced(address) & ~mask) | (value ? mask : 0)));
}

// Turns a MOVX address into an I/O space address. The mask tells the two forms apart: 0xffff for
// an address from DPTR, 0xff for one from R0 or R1.
offs_t mcs51_cpu_device::external_ram_iaddr(offs_t offset, offs_t mask)
{
	if (m_features & FEATURE_DS5002FP)
	{
		const u8 mcon = m_sfr_ram[SFR_MCON];
		// The move needs bit 1 of MCON and bit 5 of RPCTL clear and the address between the
		// partition and the end of the range. With a partition nibble of 4 and range 3, 0x5000
		// becomes 0x15000 while 0x3fff stays as it is.
		if (!(mcon & 0x02) && !(m_sfr_ram[SFR_RPCTL] & 0x20)
				&& offset >= ds5002fp_partitions[mcon >> 4] && offset <= ds5002fp_ranges[m_ds5002fp.range])
			return offset + 0x10000;
		return offset;
	}
	// An eight-bit address takes its upper byte from the P2 latch: P2 = 0x12 and R0 = 0x34 give
	// 0x1234.
	if (mask == 0xff)
		return (offs_t(m_sfr_ram[SFR_P2]) << 8) | (offset & 0xff);
	return offset;
}

// Merges a write into a guarded register. Bits in ta_mask can be changed at any time, the others
// only while the timed-access window is open; bits outside mask keep their old value in both
// cases. For MCON (0x0f, 0xf7), writing 0xff over 0 with the window closed gives 0x07.
u8 mcs51_cpu_device::ds5002fp_protected(size_t offset, u8 data, u8 ta_mask, u8 mask)
{
	const u8 old = m_sfr_ram[offset];
	// The window counter alone is not enough: TA must also hold 0x55, the second value of the
	// unlocking pair.
	const bool open = m_ds5002fp.ta_window && (m_sfr_ram[SFR_TA] == 0x55);
	const u8 candidate = open ? data : u8((old & ~ta_mask) | (data & ta_mask));
	return u8((candidate & mask) | (old & ~mask));
}

// Gives each source a level from 0 to 3, its IPH bit above its IP bit. If bit 1 is set in both
// registers, source 1 gets level 3; if in IP alone, level 1.
void mcs51_cpu_device::update_irq_prio(u8 ipl, u8 iph)
{
	for (int i = 0; i < 8; i++)
		m_irq_prio[i] = u8(((ipl >> i) & 1) | (((iph >> i) & 1) << 1));
}


//**************************************************************************
//  EXECUTION
//**************************************************************************

void mcs51_cpu_device::debugger_instruction_hook()
{
	if (device_debug *const debugger = debug())
		debugger->instruction_hook(m_pc);
}

void mcs51_cpu_device::execute_run()
{
	// Interrupts are checked before the power bits because a pending one may clear idle or power
	// down. check_irqs adds the cost of an entry to m_op_cycles, so that has to start at zero.
	m_op_cycles = 0;
	check_irqs();

	if ((m_features & FEATURE_CMOS) && (pcon() & PCON_PD))
	{
		// In power down the rest of the time slice is dropped without a call to burn_cycles, so
		// timers and serial port stand still.
		m_icount = 0;
		return;
	}

	m_icount -= m_op_cycles;
	burn_cycles<LOOP_GENERIC>(m_op_cycles);

	if ((m_features & FEATURE_CMOS) && (pcon() & PCON_IDL))
	{
		// In idle no opcode is fetched but the peripherals keep running, one cycle at a time, so
		// that a timer or the serial port can raise the interrupt that clears the idle bit.
		do
		{
			m_icount--;
			burn_cycles<LOOP_GENERIC>(1);
		} while (m_icount > 0);
		return;
	}

	// one loop for each member group, its feature tests folded away
	switch (m_features & LOOP_FEATURES)
	{
	case 0: run_loop<0>(); break;
	case FEATURE_I8052: run_loop<FEATURE_I8052>(); break;
	case FEATURE_CMOS: run_loop<FEATURE_CMOS>(); break;
	case FEATURE_I8052 | FEATURE_CMOS: run_loop<FEATURE_I8052 | FEATURE_CMOS>(); break;
	case FEATURE_DS5002FP | FEATURE_CMOS: run_loop<FEATURE_DS5002FP | FEATURE_CMOS>(); break;
	default: run_loop<LOOP_GENERIC>(); break;
	}
}

// Executes until the slice's cycles are used up or a PCON write stops the CPU. The count is kept
// in a local and goes back to m_icount at the end, after the pending cycles have been delivered.
template <u16 Features>
void mcs51_cpu_device::run_loop()
{
	// the budget in a local, out of reach of the byte stores
	int icount = m_icount;
	// Input lines may have changed between slices, so the batch decision from the last one cannot
	// be reused.
	update_burn_batch();
	while (icount > 0)
	{
		// The address of the current instruction, kept because check_irqs may have to work out a
		// return address from it.
		m_ppc = m_pc;
		if (*m_debug_flags & DEBUG_FLAG_CALL_HOOK)
		{
			// The debugger must see timers that are up to date, and it may edit registers, so the
			// cycles go out before the hook and the batch decision is renewed after it.
			flush_burn();
			debugger_instruction_hook();
			update_burn_batch();
		}

		const u8 op = fetch();
		const int cycles = mcs51_cycles[op];
		execute_op(op);
		icount -= cycles;

		// idle and power down are entered by a PCON write: one test of both
		if (has_feature<Features>(FEATURE_CMOS) && (pcon() & (PCON_PD | PCON_IDL)))
		{
			// Leaves before burn_cycles: the instruction that enters power down is charged to the
			// slice but moves no timer.
			if (pcon() & PCON_PD)
				break;
			burn_cycles<Features>(cycles);
			if (has_feature<Features>(FEATURE_DS5002FP) && m_ds5002fp.ta_window)
				m_ds5002fp.ta_window--;
			// Tested again because burn_cycles may just have taken an interrupt and cleared the
			// bit; then the loop goes on at the vector.
			if (pcon() & PCON_IDL)
				break;
			continue;
		}
		if (m_burn_batch)
			m_burn_pending += cycles;
		else
			burn_cycles<Features>(cycles);
		// The window counts instructions, not cycles. The write of 0xaa sets it to 6 and is itself
		// counted here, so it is still non-zero during the next five instructions.
		if (has_feature<Features>(FEATURE_DS5002FP) && m_ds5002fp.ta_window)
			m_ds5002fp.ta_window--;
	}
	flush_burn();
	m_icount = icount;
}

void mcs51_cpu_device::flush_burn()
{
	if (!m_burn_pending)
		return;
	// The count is taken and cleared before it is spent, so a flush reached from within
	// burn_cycles finds nothing and cannot run the same cycles twice.
	const int cycles = m_burn_pending;
	m_burn_pending = 0;
	burn_cycles<LOOP_GENERIC>(cycles);
}

// The cycles of a run of instructions go to the peripherals at once where
// that ends as one instruction at a time does: no interrupt can be taken (EA
// clear), no timer reloads itself, timer 1 clocks no serial port and the port
// is idle; a count in mode 0, 1 or 3 wraps alike either way.
void mcs51_cpu_device::update_burn_batch()
{
	const u8 tmod_value = tmod();
	const u8 tcon_value = tcon();
	const bool t0_split = (tmod_value & 3) == 3;
	// A busy serial port is acceptable in modes 1 and 3, which take their ticks from timer 1 or 2,
	// and the other terms have already required both of those to be stopped. The DS5002FP is left
	// out altogether because its power-fail interrupt does not depend on EA.
	m_burn_batch = !(m_sfr_ram[SFR_IE] & 0x80) && !(m_features & FEATURE_DS5002FP)
			&& !((tcon_value & TCON_TR0) && (tmod_value & 3) == 2)
			&& !(tcon_value & TCON_TR1) && !t0_split
			&& !((m_features & FEATURE_I8052) && (t2con() & T2CON_TR2))
			&& ((scon() & 0x40) || !(m_uart.bits_to_send || m_uart.delay_cycles));
}

// Gives a number of machine cycles to the peripherals in a fixed order: timers first, then the
// serial port, then the interrupt check, so that a flag raised by this instruction can be taken
// before the next one.
template <u16 Features>
inline void mcs51_cpu_device::burn_cycles(int cycles)
{
	// What runs is decided once: overflows change flags, never run bits or
	// modes. A timer in mode 0, 1 or 3 overflows at most once in an
	// instruction, so it counts the instruction's cycles at once; one that
	// reloads itself may overflow every cycle, so it steps.
	u8 *const sfr = &m_sfr_ram[0];
	const u8 tmod_value = sfr[0x89];
	const u8 tcon_value = sfr[0x88];
	const bool t0_split = (tmod_value & 3) == 3;
	// With timer 0 in mode 3 both updates are called whatever the run bits say: TH0 then counts
	// under TR1, and timer 1 runs without a run bit of its own.
	if ((tcon_value & TCON_TR0) || t0_split)
	{
		if ((tmod_value & 3) == 2)
			for (int i = 0; i < cycles; i++)
				update_timer_t0(1);
		else
			update_timer_t0(cycles);
	}
	if ((tcon_value & TCON_TR1) || t0_split)
	{
		if ((tmod_value & 0x30) == 0x20)
			for (int i = 0; i < cycles; i++)
				update_timer_t1(1);
		else
			update_timer_t1(cycles);
	}
	if (has_feature<Features>(FEATURE_I8052) && (sfr[0xc8] & T2CON_TR2))
		for (int i = 0; i < cycles; i++)
			update_timer_t2(1);

	// modes 1 and 3 take no ticks from the CPU clock; an idle port in mode 2
	// only moves the phase of its bit clocks, in mode 0 not even that
	const u8 scon_value = sfr[0x98];
	if (!(scon_value & 0x40))
	{
		if (m_uart.bits_to_send || m_uart.delay_cycles)
			for (int i = 0; i < cycles; i++)
				transmit_receive(0);
		else if (scon_value & 0x80)
		{
			// Has to match what transmit_receive would do in single steps. At phase 14, two cycles
			// of 3 ticks give 20 & 15 = 4, the same as 14 to 1 to 4 one cycle at a time.
			const int ticks = ((sfr[0x87] & PCON_SMOD) ? 6 : 3) * cycles;
			m_uart.tx_clk = (m_uart.tx_clk + ticks) & 15;
			m_uart.rx_clk = (m_uart.rx_clk + ticks) & 15;
		}
	}

	// nothing is entered while EA is clear, except the DS5002FP's power fail
	if ((sfr[SFR_IE] & 0x80) || has_feature<Features>(FEATURE_DS5002FP))
		check_irqs();
}

inline void mcs51_cpu_device::set_parity()
{
	psw() = u8((psw() & 0xfe) | s_parity.bits[acc()]);
	m_recalc_parity = 1;
}

// Works out CY, AC and OV from the operands, so it must be called before the accumulator takes the
// sum; the carry comes as an argument since PSW is rewritten here. 0x7f + 0x01 sets AC, as the low
// nibbles reach 0x10, and OV, as 128 is past the signed range, but not CY.
inline void mcs51_cpu_device::do_add_flags(u8 a, u8 data, u8 c)
{
	const int result = a + data + c;
	const int half = (a & 0x0f) + (data & 0x0f) + c;
	const int sresult = s8(a) + s8(data) + c;
	u8 p = u8(psw() & ~(PSW_CY | PSW_AC | PSW_OV));
	if (result & 0x100)
		p |= PSW_CY;
	if (half & 0x10)
		p |= PSW_AC;
	if (sresult < -128 || sresult > 127)
		p |= PSW_OV;
	psw() = p;
	m_recalc_parity = 1;
}

// The counterpart for subtraction, where the flags mean a borrow. A negative low-nibble difference
// lies between -16 and -1 and has bit 4 set in two's complement, so the same 0x10 test serves.
// 0x00 - 0x01 sets CY and AC but not OV.
inline void mcs51_cpu_device::do_sub_flags(u8 a, u8 data, u8 c)
{
	const int result = a - data - c;
	const int half = (a & 0x0f) - (data & 0x0f) - c;
	const int sresult = s8(a) - s8(data) - c;
	u8 p = u8(psw() & ~(PSW_CY | PSW_AC | PSW_OV));
	if (result < 0)
		p |= PSW_CY;
	if (half & 0x10)
		p |= PSW_AC;
	if (sresult < -128 || sresult > 127)
		p |= PSW_OV;
	psw() = p;
	m_recalc_parity = 1;
}

// The low byte goes in first and the high byte ends on top; pop_pc relies on that order. The
// addresses wrap within eight bits. m_pc must already be the return address, so callers fetch all
// their operand bytes first.
void mcs51_cpu_device::push_pc()
{
	const u8 s = sp();
	iram_iwrite(u8(s + 1), u8(m_pc));
	iram_iwrite(u8(s + 2), u8(m_pc >> 8));
	sp() = u8(s + 2);
}

// Reads the high byte from the top and the low byte below it, the reverse of push_pc.
void mcs51_cpu_device::pop_pc()
{
	const u8 s = sp();
	m_pc = u16((iram_iread(s) << 8) | iram_iread(u8(s - 1)));
	sp() = u8(s - 2);
}

// the displacement is the instruction's last byte, fetched whether or not it jumps
inline void mcs51_cpu_device::rel_jump(bool taken)
{
	const s8 rel = s8(fetch());
	if (taken)
		m_pc = u16(m_pc + rel);
}

inline void mcs51_cpu_device::execute_op(u8 op)
{
	// the shares in locals: no byte store can move them, so they stay in registers
	u8 *const sfr = &m_sfr_ram[0];
	u8 *const ram = &m_scratchpad[0];
	const auto regs = [sfr, ram] (int n) -> u8 & { return ram[(sfr[0xd0] & 0x18) | n]; };
	const auto set_carry = [sfr] (int bit) { sfr[0xd0] = u8((sfr[0xd0] & 0x7f) | (bit << 7)); };
	// The parity bit is brought up to date here, before an opcode can read PSW, and not at each
	// change of the accumulator. A case that changes the accumulator or PSW therefore has to set
	// m_recalc_parity.
	if (m_recalc_parity)
	{
		sfr[0xd0] = u8((sfr[0xd0] & 0xfe) | s_parity.bits[sfr[0xe0]]);
		m_recalc_parity = 0;
	}
	// Recorded for check_irqs, which treats a JB (0x20) that polls an interrupt pin in its own
	// way.
	m_last_op = op;

	u8 &a = sfr[0xe0];
	switch (op)
	{
	case 0x00: case 0xa5: // nop, undefined
		break;

	case 0x01: case 0x21: case 0x41: case 0x61: case 0x81: case 0xa1: case 0xc1: case 0xe1: // ajmp
	{
		const u8 low = fetch();
		// The top three opcode bits become address bits 10 to 8, and the upper five come from the
		// address of the next instruction, as the fetch has already moved m_pc. Opcode 0x41 with
		// low byte 0x34 in the page at 0x1000 goes to 0x1234.
		m_pc = u16((m_pc & 0xf800) | ((op & 0xe0) << 3) | low);
		break;
	}
	case 0x11: case 0x31: case 0x51: case 0x71: case 0x91: case 0xb1: case 0xd1: case 0xf1: // acall
	{
		const u8 low = fetch();
		const u16 target = u16((m_pc & 0xf800) | ((op & 0xe0) << 3) | low);
		push_pc();
		m_pc = target;
		break;
	}
	case 0x02: // ljmp
	{
		const u8 high = fetch();
		const u8 low = fetch();
		m_pc = u16((high << 8) | low);
		break;
	}
	case 0x12: // lcall
	{
		// Both address bytes are fetched before the push, so the address saved is that of the
		// instruction after the call.
		const u8 high = fetch();
		const u8 low = fetch();
		push_pc();
		m_pc = u16((high << 8) | low);
		break;
	}
	case 0x22: pop_pc(); break;
	// RETI differs from RET in that it also ends the interrupt level in service, which lets
	// requests of that level or lower in again.
	case 0x32: pop_pc(); clear_current_irq(); break;

	case 0x03: a = u8((a >> 1) | (a << 7)); m_recalc_parity = 1; break;
	// The old carry is saved before set_carry replaces it, since it becomes bit 7. With A = 0x01
	// and carry clear, the result is A = 0x00 with carry set.
	case 0x13: { const int c = (sfr[0xd0] >> 7); set_carry(a & 1); a = u8((a >> 1) | (c << 7)); m_recalc_parity = 1; break; }
	case 0x23: a = u8((a << 1) | (a >> 7)); m_recalc_parity = 1; break;
	case 0x33: { const int c = (sfr[0xd0] >> 7); set_carry(a >> 7); a = u8((a << 1) | c); m_recalc_parity = 1; break; }

	case 0x04: a++; m_recalc_parity = 1; break;
	case 0x14: a--; m_recalc_parity = 1; break;
	// m_rwm is raised around the read and the write so that an increment of a port works on its
	// latch; it has to be dropped again, or later port reads would miss the pins.
	case 0x05: { m_rwm = 1; const u8 d = fetch(); iram_write(d, u8(iram_read(d) + 1)); m_rwm = 0; break; }
	case 0x15: { m_rwm = 1; const u8 d = fetch(); iram_write(d, u8(iram_read(d) - 1)); m_rwm = 0; break; }
	case 0x06: case 0x07: { const u8 r = regs(op & 1); iram_iwrite(r, u8(iram_iread(r) + 1)); break; }
	case 0x16: case 0x17: { const u8 r = regs(op & 1); iram_iwrite(r, u8(iram_iread(r) - 1)); break; }
	// No flag changes and no parity is due, as a bank register is not the accumulator.
	case 0x08: case 0x09: case 0x0a: case 0x0b: case 0x0c: case 0x0d: case 0x0e: case 0x0f: regs(op & 7)++; break;
	case 0x18: case 0x19: case 0x1a: case 0x1b: case 0x1c: case 0x1d: case 0x1e: case 0x1f: regs(op & 7)--; break;

	case 0x10: // jbc
	{
		m_rwm = 1;
		const u8 bit = fetch();
		// Bit number and displacement are both fetched before the test, so m_pc is at the next
		// instruction whether or not the jump is made, and the displacement counts from there.
		const s8 rel = s8(fetch());
		if (bit_address_r(bit))
		{
			m_pc = u16(m_pc + rel);
			bit_address_w(bit, 0);
		}
		m_rwm = 0;
		break;
	}
	case 0x20: { const u8 bit = fetch(); rel_jump(bit_address_r(bit)); break; }
	case 0x30: { const u8 bit = fetch(); rel_jump(!bit_address_r(bit)); break; }
	case 0x40: rel_jump((sfr[0xd0] >> 7)); break;
	case 0x50: rel_jump(!(sfr[0xd0] >> 7)); break;
	case 0x60: rel_jump(a == 0); break;
	case 0x70: rel_jump(a != 0); break;
	case 0x80: rel_jump(true); break;

	// add, addc, subb
	case 0x24: { const u8 s = fetch(); do_add_flags(a, s, 0); a = u8(a + s); break; }
	case 0x25: { const u8 s = iram_read(fetch()); do_add_flags(a, s, 0); a = u8(a + s); break; }
	case 0x26: case 0x27: { const u8 s = iram_iread(regs(op & 1)); do_add_flags(a, s, 0); a = u8(a + s); break; }
	case 0x28: case 0x29: case 0x2a: case 0x2b: case 0x2c: case 0x2d: case 0x2e: case 0x2f:
		{ const u8 s = regs(op & 7); do_add_flags(a, s, 0); a = u8(a + s); break; }
	// The carry is read before do_add_flags overwrites it, and the flags are worked out before the
	// accumulator changes; swapping either pair would change the result.
	case 0x34: { const u8 s = fetch(); const u8 c = u8((sfr[0xd0] >> 7)); do_add_flags(a, s, c); a = u8(a + s + c); break; }
	case 0x35: { const u8 s = iram_read(fetch()); const u8 c = u8((sfr[0xd0] >> 7)); do_add_flags(a, s, c); a = u8(a + s + c); break; }
	case 0x36: case 0x37: { const u8 s = iram_iread(regs(op & 1)); const u8 c = u8((sfr[0xd0] >> 7)); do_add_flags(a, s, c); a = u8(a + s + c); break; }
	case 0x38: case 0x39: case 0x3a: case 0x3b: case 0x3c: case 0x3d: case 0x3e: case 0x3f:
		{ const u8 s = regs(op & 7); const u8 c = u8((sfr[0xd0] >> 7)); do_add_flags(a, s, c); a = u8(a + s + c); break; }
	case 0x94: { const u8 s = fetch(); const u8 c = u8((sfr[0xd0] >> 7)); do_sub_flags(a, s, c); a = u8(a - s - c); break; }
	case 0x95: { const u8 s = iram_read(fetch()); const u8 c = u8((sfr[0xd0] >> 7)); do_sub_flags(a, s, c); a = u8(a - s - c); break; }
	case 0x96: case 0x97: { const u8 s = iram_iread(regs(op & 1)); const u8 c = u8((sfr[0xd0] >> 7)); do_sub_flags(a, s, c); a = u8(a - s - c); break; }
	case 0x98: case 0x99: case 0x9a: case 0x9b: case 0x9c: case 0x9d: case 0x9e: case 0x9f:
		{ const u8 s = regs(op & 7); const u8 c = u8((sfr[0xd0] >> 7)); do_sub_flags(a, s, c); a = u8(a - s - c); break; }

	// orl, anl, xrl
	case 0x42: { m_rwm = 1; const u8 d = fetch(); iram_write(d, iram_read(d) | a); m_rwm = 0; break; }
	// The direct address comes before the immediate byte in the code, so the two fetches stand in
	// statements of their own to keep that order.
	case 0x43: { m_rwm = 1; const u8 d = fetch(); const u8 s = fetch(); iram_write(d, iram_read(d) | s); m_rwm = 0; break; }
	case 0x44: a |= fetch(); m_recalc_parity = 1; break;
	case 0x45: a |= iram_read(fetch()); m_recalc_parity = 1; break;
	case 0x46: case 0x47: a |= iram_iread(regs(op & 1)); m_recalc_parity = 1; break;
	case 0x48: case 0x49: case 0x4a: case 0x4b: case 0x4c: case 0x4d: case 0x4e: case 0x4f: a |= regs(op & 7); m_recalc_parity = 1; break;
	case 0x52: { m_rwm = 1; const u8 d = fetch(); iram_write(d, iram_read(d) & a); m_rwm = 0; break; }
	case 0x53: { m_rwm = 1; const u8 d = fetch(); const u8 s = fetch(); iram_write(d, iram_read(d) & s); m_rwm = 0; break; }
	case 0x54: a &= fetch(); m_recalc_parity = 1; break;
	case 0x55: a &= iram_read(fetch()); m_recalc_parity = 1; break;
	case 0x56: case 0x57: a &= iram_iread(regs(op & 1)); m_recalc_parity = 1; break;
	case 0x58: case 0x59: case 0x5a: case 0x5b: case 0x5c: case 0x5d: case 0x5e: case 0x5f: a &= regs(op & 7); m_recalc_parity = 1; break;
	case 0x62: { m_rwm = 1; const u8 d = fetch(); iram_write(d, iram_read(d) ^ a); m_rwm = 0; break; }
	case 0x63: { m_rwm = 1; const u8 d = fetch(); const u8 s = fetch(); iram_write(d, iram_read(d) ^ s); m_rwm = 0; break; }
	case 0x64: a ^= fetch(); m_recalc_parity = 1; break;
	case 0x65: a ^= iram_read(fetch()); m_recalc_parity = 1; break;
	case 0x66: case 0x67: a ^= iram_iread(regs(op & 1)); m_recalc_parity = 1; break;
	case 0x68: case 0x69: case 0x6a: case 0x6b: case 0x6c: case 0x6d: case 0x6e: case 0x6f: a ^= regs(op & 7); m_recalc_parity = 1; break;

	// boolean
	case 0x72: { const int bit = bit_address_r(fetch()); set_carry((sfr[0xd0] >> 7) | bit); m_recalc_parity = 1; break; }
	case 0xa0: { const int bit = bit_address_r(fetch()); set_carry((sfr[0xd0] >> 7) | !bit); m_recalc_parity = 1; break; }
	case 0x82: { const int bit = bit_address_r(fetch()); set_carry((sfr[0xd0] >> 7) & bit); m_recalc_parity = 1; break; }
	case 0xb0: { const int bit = bit_address_r(fetch()); set_carry((sfr[0xd0] >> 7) & !bit); m_recalc_parity = 1; break; }
	case 0xa2: { const int bit = bit_address_r(fetch()); set_carry(bit); m_recalc_parity = 1; break; }
	case 0x92: { m_rwm = 1; bit_address_w(fetch(), (sfr[0xd0] >> 7)); m_rwm = 0; break; }
	case 0xb2: { m_rwm = 1; const u8 bit = fetch(); bit_address_w(bit, !bit_address_r(bit)); m_rwm = 0; break; }
	case 0xc2: { m_rwm = 1; bit_address_w(fetch(), 0); m_rwm = 0; break; }
	case 0xd2: { m_rwm = 1; bit_address_w(fetch(), 1); m_rwm = 0; break; }
	case 0xb3: sfr[0xd0] ^= PSW_CY; m_recalc_parity = 1; break;
	case 0xc3: sfr[0xd0] &= u8(~PSW_CY); m_recalc_parity = 1; break;
	case 0xd3: sfr[0xd0] |= PSW_CY; m_recalc_parity = 1; break;

	// moves
	case 0x73: m_pc = u16(u16((sfr[0x83] << 8) | sfr[0x82]) + a); break;
	case 0x74: a = fetch(); m_recalc_parity = 1; break;
	case 0x75: { const u8 d = fetch(); const u8 s = fetch(); iram_write(d, s); break; }
	case 0x76: case 0x77: iram_iwrite(regs(op & 1), fetch()); break;
	case 0x78: case 0x79: case 0x7a: case 0x7b: case 0x7c: case 0x7d: case 0x7e: case 0x7f: regs(op & 7) = fetch(); break;
	// m_pc is already past this one-byte instruction, so an accumulator of 0 reads the byte right
	// after it.
	case 0x83: a = m_program->read_byte(u16(m_pc + a)); m_recalc_parity = 1; break;
	case 0x93: a = m_program->read_byte(u16(u16((sfr[0x83] << 8) | sfr[0x82]) + a)); m_recalc_parity = 1; break;
	// In this opcode the source address comes first in the code and the destination second, the
	// reverse of the order in assembly text.
	case 0x85: { const u8 src = fetch(); const u8 dst = fetch(); iram_write(dst, iram_read(src)); break; }
	case 0x86: case 0x87: { const u8 d = fetch(); iram_write(d, iram_iread(regs(op & 1))); break; }
	case 0x88: case 0x89: case 0x8a: case 0x8b: case 0x8c: case 0x8d: case 0x8e: case 0x8f:
		{ const u8 d = fetch(); iram_write(d, regs(op & 7)); break; }
	case 0x90: { const u8 high = fetch(); const u8 low = fetch(); sfr[0x83] = high; sfr[0x82] = low; break; }
	// Carries from DPL into DPH, wraps from 0xffff to 0 and touches no flag.
	case 0xa3: { const u16 next = u16(((sfr[0x83] << 8) | sfr[0x82]) + 1); sfr[0x83] = u8(next >> 8); sfr[0x82] = u8(next); }; break;
	case 0xa6: case 0xa7: iram_iwrite(regs(op & 1), iram_read(fetch())); break;
	case 0xa8: case 0xa9: case 0xaa: case 0xab: case 0xac: case 0xad: case 0xae: case 0xaf: regs(op & 7) = iram_read(fetch()); break;
	case 0xe5: a = iram_read(fetch()); m_recalc_parity = 1; break;
	case 0xe6: case 0xe7: a = iram_iread(regs(op & 1)); m_recalc_parity = 1; break;
	case 0xe8: case 0xe9: case 0xea: case 0xeb: case 0xec: case 0xed: case 0xee: case 0xef: a = regs(op & 7); m_recalc_parity = 1; break;
	case 0xf5: iram_write(fetch(), a); break;
	case 0xf6: case 0xf7: iram_iwrite(regs(op & 1), a); break;
	case 0xf8: case 0xf9: case 0xfa: case 0xfb: case 0xfc: case 0xfd: case 0xfe: case 0xff: regs(op & 7) = a; break;

	case 0xe0: a = m_io->read_byte(external_ram_iaddr(u16((sfr[0x83] << 8) | sfr[0x82]), 0xffff)); m_recalc_parity = 1; break;
	// R0 or R1 gives the low address byte; the mask 0xff asks external_ram_iaddr for its eight-bit
	// form.
	case 0xe2: case 0xe3: a = m_io->read_byte(external_ram_iaddr(regs(op & 1), 0xff)); m_recalc_parity = 1; break;
	case 0xf0: m_io->write_byte(external_ram_iaddr(u16((sfr[0x83] << 8) | sfr[0x82]), 0xffff), a); break;
	case 0xf2: case 0xf3: m_io->write_byte(external_ram_iaddr(regs(op & 1), 0xff), a); break;

	// multiply, divide, decimal adjust
	case 0x84:
	{
		// Carry is cleared in every case. A divisor of 0 sets OV and leaves both registers as they
		// were; otherwise quotient and remainder are worked out before either is stored. 0xfb /
		// 0x12 gives A = 0x0d and B = 0x11.
		u8 p = u8(sfr[0xd0] & ~(PSW_CY | PSW_OV));
		if (sfr[0xf0] == 0)
			p |= PSW_OV;
		else
		{
			const u8 q = u8(a / sfr[0xf0]);
			const u8 r = u8(a % sfr[0xf0]);
			a = q;
			sfr[0xf0] = r;
		}
		sfr[0xd0] = p;
		m_recalc_parity = 1;
		break;
	}
	case 0xa4:
	{
		// The low half goes to the accumulator, the high half to B, and OV says that B is not
		// zero: 0x50 * 0xa0 = 0x3200 gives A = 0x00, B = 0x32 and OV set.
		const u16 product = u16(a * sfr[0xf0]);
		a = u8(product);
		sfr[0xf0] = u8(product >> 8);
		u8 p = u8(sfr[0xd0] & ~(PSW_CY | PSW_OV));
		if (product > 0xff)
			p |= PSW_OV;
		sfr[0xd0] = p;
		m_recalc_parity = 1;
		break;
	}
	case 0xd4:
	{
		// The sum is kept in an int so that a carry out of the first step is still seen: 0xfa + 6
		// is 0x100, whose high nibble alone would look like 0. For 0x9b the steps give 0xa1 and
		// then 0x101, so A = 0x01 with carry set. Carry is set here but not cleared.
		int t = a;
		if ((sfr[0xd0] & PSW_AC) || (t & 0x0f) > 9)
			t += 6;
		if ((sfr[0xd0] & PSW_CY) || (t & 0xf0) > 0x90 || t > 0xff)
		{
			t += 0x60;
			if (t > 0xff)
				sfr[0xd0] |= PSW_CY;
		}
		a = u8(t);
		m_recalc_parity = 1;
		break;
	}

	// compare and jump
	case 0xb4: { const u8 s = fetch(); set_carry(a < s); m_recalc_parity = 1; rel_jump(a != s); break; }
	// Carry is set when the first operand is the smaller, both unsigned. A = 0x10 against 0x20
	// sets it and jumps; equal values clear it and fall through. The operands stay as they were.
	case 0xb5: { const u8 s = iram_read(fetch()); set_carry(a < s); m_recalc_parity = 1; rel_jump(a != s); break; }
	case 0xb6: case 0xb7:
	{
		const u8 v = iram_iread(regs(op & 1));
		const u8 s = fetch();
		set_carry(v < s);
		m_recalc_parity = 1;
		rel_jump(v != s);
		break;
	}
	case 0xb8: case 0xb9: case 0xba: case 0xbb: case 0xbc: case 0xbd: case 0xbe: case 0xbf:
	{
		const u8 v = regs(op & 7);
		const u8 s = fetch();
		set_carry(v < s);
		m_recalc_parity = 1;
		rel_jump(v != s);
		break;
	}
	case 0xd5:
	{
		m_rwm = 1;
		const u8 d = fetch();
		iram_write(d, u8(iram_read(d) - 1));
		// The value is read back while m_rwm is still set, so for a port the latch just written is
		// tested, not the pins.
		rel_jump(iram_read(d) != 0);
		m_rwm = 0;
		break;
	}
	case 0xd8: case 0xd9: case 0xda: case 0xdb: case 0xdc: case 0xdd: case 0xde: case 0xdf:
		// The register is decremented before the test, so 1 falls through while 0 wraps to 0xff
		// and jumps: a loop started with 0 runs 256 times.
		rel_jump(--regs(op & 7) != 0);
		break;

	// stack and exchanges
	case 0xc0: { const u8 d = fetch(); sfr[0x81]++; iram_iwrite(sfr[0x81], iram_read(d)); break; }
	case 0xd0: { const u8 d = fetch(); iram_write(d, iram_iread(sfr[0x81])); sfr[0x81]--; break; }
	case 0xc4: a = u8((a << 4) | (a >> 4)); m_recalc_parity = 1; break;
	case 0xc5: { const u8 d = fetch(); const u8 t = iram_read(d); iram_write(d, a); a = t; m_recalc_parity = 1; break; }
	case 0xc6: case 0xc7: { const u8 r = regs(op & 1); const u8 t = iram_iread(r); iram_iwrite(r, a); a = t; m_recalc_parity = 1; break; }
	case 0xc8: case 0xc9: case 0xca: case 0xcb: case 0xcc: case 0xcd: case 0xce: case 0xcf:
		{ u8 &r = regs(op & 7); const u8 t = r; r = a; a = t; m_recalc_parity = 1; break; }
	case 0xd6: case 0xd7:
	{
		// Swaps low nibbles and leaves both high ones: A = 0x36 and a memory byte of 0x75 become
		// 0x35 and 0x76.
		const u8 r = regs(op & 1);
		const u8 t = iram_iread(r);
		iram_iwrite(r, u8((t & 0xf0) | (a & 0x0f)));
		a = u8((a & 0xf0) | (t & 0x0f));
		m_recalc_parity = 1;
		break;
	}
	case 0xe4: a = 0; m_recalc_parity = 1; break;
	case 0xf4: a = u8(~a); m_recalc_parity = 1; break;
	}
}


//**************************************************************************
//  TIMERS AND SERIAL PORT
//**************************************************************************

inline void mcs51_cpu_device::update_timer_t0(int cycles)
{
	u8 *const sfr = &m_sfr_ram[0];
	const u8 mode = sfr[0x89] & 3;
	if (sfr[0x88] & TCON_TR0)
	{
		// As a counter the timer takes the edges execute_set_input has gathered, as a timer the
		// machine cycles. The edge count is cleared even when the gate then discards the delta, so
		// edges from a gated period do not count later.
		int delta = (sfr[0x89] & 0x04) ? m_t0_cnt : cycles;
		m_t0_cnt = 0;
		// a gated timer counts while its INT pin is high, that is the line released
		if ((sfr[0x89] & 0x08) && (m_last_line_state & 1))
			delta = 0;
		switch (mode)
		{
		case 0:
		{
			// A 13-bit count: eight bits in TH0 and the low five of TL0. 0x1fff + 1 exceeds the
			// range, raises TF0 and leaves both registers at 0.
			const u32 count = ((sfr[SFR_TH0] << 5) | (sfr[SFR_TL0] & 0x1f)) + delta;
			if (count > 0x1fff)
				sfr[0x88] |= TCON_TF0;
			sfr[SFR_TH0] = u8(count >> 5);
			sfr[SFR_TL0] = u8(count & 0x1f);
			break;
		}
		case 1:
		{
			const u32 count = ((sfr[SFR_TH0] << 8) | sfr[SFR_TL0]) + delta;
			if (count > 0xffff)
				sfr[0x88] |= TCON_TF0;
			sfr[SFR_TH0] = u8(count >> 8);
			sfr[SFR_TL0] = u8(count);
			break;
		}
		case 2:
		{
			// On overflow the reload value is added to what is left over rather than replacing it:
			// TL0 = 0xff with TH0 = 0x9c reaches 0x100, then 0x19c, and stores 0x9c.
			u32 count = sfr[SFR_TL0] + delta;
			if (count > 0xff)
			{
				sfr[0x88] |= TCON_TF0;
				count += sfr[SFR_TH0];
			}
			sfr[SFR_TL0] = u8(count);
			break;
		}
		case 3:
		{
			const u32 count = sfr[SFR_TL0] + delta;
			if (count > 0xff)
				sfr[0x88] |= TCON_TF0;
			sfr[SFR_TL0] = u8(count);
			break;
		}
		}
	}
	// In mode 3 TH0 is a second eight-bit timer that borrows timer 1's run bit and overflow flag.
	// It counts machine cycles and ignores the gate and counter bits.
	if (mode == 3 && (sfr[0x88] & TCON_TR1))
	{
		const u32 count = sfr[SFR_TH0] + cycles;
		if (count > 0xff)
			sfr[0x88] |= TCON_TF1;
		sfr[SFR_TH0] = u8(count);
	}
}

void mcs51_cpu_device::update_timer_t1(int cycles)
{
	u8 *const sfr = &m_sfr_ram[0];
	const u8 mode = (tmod() >> 4) & 3;
	// While timer 0 is in mode 3, TR1 and TF1 belong to TH0. Timer 1 then counts cycles without a
	// run bit, and its overflow clocks the serial port but raises no flag.
	const bool baud_only = (tmod() & 3) == 3;
	int delta;
	if (baud_only)
	{
		m_t1_cnt = 0;
		delta = cycles;
	}
	else
	{
		if (!(tcon() & TCON_TR1))
			return;
		delta = (tmod() & 0x40) ? m_t1_cnt : cycles;
		m_t1_cnt = 0;
		if ((tmod() & 0x80) && (m_last_line_state & 2))
			delta = 0;
	}

	bool overflow = false;
	switch (mode)
	{
	case 0:
	{
		const u32 count = ((sfr[SFR_TH1] << 5) | (sfr[SFR_TL1] & 0x1f)) + delta;
		overflow = count > 0x1fff;
		sfr[SFR_TH1] = u8(count >> 5);
		sfr[SFR_TL1] = u8(count & 0x1f);
		break;
	}
	case 1:
	{
		const u32 count = ((sfr[SFR_TH1] << 8) | sfr[SFR_TL1]) + delta;
		overflow = count > 0xffff;
		sfr[SFR_TH1] = u8(count >> 8);
		sfr[SFR_TL1] = u8(count);
		break;
	}
	case 2:
	{
		u32 count = sfr[SFR_TL1] + delta;
		if (count > 0xff)
		{
			overflow = true;
			count += sfr[SFR_TH1];
		}
		sfr[SFR_TL1] = u8(count);
		break;
	}
	// Timer 1 holds its count in its own mode 3, with no overflow and so no serial clock.
	case 3:
		return;
	}
	if (!overflow)
		return;
	if (!baud_only)
		tcon() |= TCON_TF1;
	transmit_receive(1);
}

void mcs51_cpu_device::update_timer_t2(int cycles)
{
	u8 *const sfr = &m_sfr_ram[0];
	const u8 control = t2con();
	if (!(control & T2CON_TR2))
		return;
	// Bit 1 says that the timer clocks the serial port in at least one direction, bit 0 that it
	// captures: 0 is auto-reload, 1 capture, 2 and 3 the baud rate generator.
	const int mode = ((control & (T2CON_RCLK | T2CON_TCLK)) ? 2 : 0) | (control & T2CON_CPRL2);
	// As a baud rate generator the timer advances six counts in a machine cycle instead of one.
	int delta = (control & T2CON_CT2) ? m_t2_cnt : ((mode & 2) ? 6 * cycles : cycles);
	m_t2_cnt = 0;
	u32 count = ((sfr[SFR_TH2] << 8) | sfr[SFR_TL2]) + delta;
	const u32 rcap2 = (sfr[SFR_RCAP2H] << 8) | sfr[SFR_RCAP2L];

	switch (mode)
	{
	case 1:
		if (count > 0xffff)
			t2con() |= T2CON_TF2;
		sfr[SFR_TH2] = u8(count >> 8);
		sfr[SFR_TL2] = u8(count);
		// Capture copies the count as it stands after this step, and only if EXEN2 allows T2EX to
		// act.
		if ((control & T2CON_EXEN2) && m_t2ex_cnt > 0)
		{
			sfr[SFR_RCAP2H] = sfr[SFR_TH2];
			sfr[SFR_RCAP2L] = sfr[SFR_TL2];
			m_t2ex_cnt = 0;
		}
		return;
	// In both baud modes an overflow reloads and clocks the serial port but leaves TF2 alone.
	// Adding the reload keeps the counts past the wrap: 0x10004 with a reload of 0xffdc gives
	// 0x1ffe0, stored as 0xffe0.
	case 2: case 3:
		if (count > 0xffff)
		{
			count += rcap2;
			transmit_receive(2);
		}
		break;
	default:
		if (count > 0xffff)
		{
			t2con() |= T2CON_TF2;
			count += rcap2;
		}
		else if ((control & T2CON_EXEN2) && m_t2ex_cnt > 0)
		{
			// A T2EX edge reloads without a timer overflow. When both fall in the same step the
			// overflow branch is taken and the edge stays counted for a later step.
			m_t2ex_cnt = 0;
			count = rcap2;
		}
		break;
	}
	sfr[SFR_TH2] = u8(count >> 8);
	sfr[SFR_TL2] = u8(count);
}

void mcs51_cpu_device::update_timers(int cycles)
{
	while (cycles--)
	{
		update_timer_t0(1);
		update_timer_t1(1);
		if (m_features & FEATURE_I8052)
			update_timer_t2(1);
	}
}

// Advances the bit clocks by one event. Source 0 is a machine cycle, 1 an overflow of timer 1, 2
// an overflow of timer 2; sources that the current mode does not use leave the clocks as they are.
// Sixteen ticks make one bit in each direction.
void mcs51_cpu_device::transmit_receive(int source)
{
	const int mode = (scon() >> 6) & 3;

	if (source == 1)
	{
		// With SMOD clear every second overflow of timer 1 counts, which halves the baud rate;
		// with it set the divider is held at 0 and each one counts.
		if (pcon() & PCON_SMOD)
			m_uart.smod_div = 0;
		else
			m_uart.smod_div = (m_uart.smod_div + 1) & 1;
	}

	switch (mode)
	{
	case 0:
		if (source == 0)
		{
			// Sixteen ticks at once, so in mode 0 one machine cycle is one bit.
			m_uart.tx_clk += 16;
			m_uart.rx_clk += 16;
		}
		break;
	case 1: case 3:
	{
		const u8 control = t2con();
		// Each direction has its own clock choice: TCLK and RCLK hand the transmit and receive
		// clock to timer 2, and an overflow of timer 1 moves whichever of the two is left to it.
		if (source == 1 && m_uart.smod_div == 0)
		{
			if (!(control & T2CON_TCLK))
				m_uart.tx_clk++;
			if (!(control & T2CON_RCLK))
				m_uart.rx_clk++;
		}
		else if (source == 2)
		{
			if (control & T2CON_TCLK)
				m_uart.tx_clk++;
			if (control & T2CON_RCLK)
				m_uart.rx_clk++;
		}
		break;
	}
	case 2:
		if (source == 0)
		{
			const int ticks = (pcon() & PCON_SMOD) ? 6 : 3;
			m_uart.tx_clk += ticks;
			m_uart.rx_clk += ticks;
		}
		break;
	}

	if (m_uart.tx_clk >= 16)
	{
		m_uart.tx_clk &= 15;
		// The bits are only counted: the whole byte goes out through the callback when the last
		// one has passed, and TI is raised after the callback.
		if (m_uart.bits_to_send > 0 && --m_uart.bits_to_send == 0)
		{
			m_serial_out_cb(*m_io, 0, m_uart.data_out, 0xff);
			scon() |= SCON_TI;
		}
	}
	if (m_uart.rx_clk >= 16)
	{
		m_uart.rx_clk &= 15;
		// The incoming byte is asked for at the end of the delay, not when the line was asserted,
		// and is in SBUF before RI is raised.
		if (m_uart.delay_cycles > 0 && --m_uart.delay_cycles == 0)
		{
			m_sfr_ram[SFR_SBUF] = m_serial_in_cb(*m_io, 0, 0xff);
			scon() |= SCON_RI | SCON_RB8;
		}
	}
}

void mcs51_cpu_device::update_serial(int cycles)
{
	while (cycles--)
		transmit_receive(0);
}

void mcs51_cpu_device::serial_transmit(u8 data)
{
	const int mode = (scon() >> 6) & 3;
	m_uart.data_out = data;
	// The number of bit times before TI: 10 for modes 0 and 1, 11 for modes 2 and 3 with their
	// ninth data bit. A write during a transmission replaces the byte and starts the count again.
	m_uart.bits_to_send = (mode >= 2) ? 11 : 10;
}

void mcs51_cpu_device::serial_receive()
{
	// With REN clear the request is dropped, not put off; setting REN later does not bring the
	// byte back.
	if (!(scon() & SCON_REN))
		return;
	const int mode = (scon() >> 6) & 3;
	m_uart.delay_cycles = (mode >= 2) ? 11 : 10;
}


//**************************************************************************
//  INTERRUPTS AND INPUT LINES
//**************************************************************************

void mcs51_cpu_device::execute_set_input(int line, int state)
{
	const u32 bit = 1U << line;
	const u32 new_state = (m_last_line_state & ~bit) | (state ? bit : 0);
	// True only for a change from released to asserted, so repeating the same state counts no
	// further edge.
	const bool edge = (new_state & bit) && !(m_last_line_state & bit);

	switch (line)
	{
	case MCS51_INT0_LINE:
		if (state)
		{
			// A level-triggered request is raised here and dropped when the line is released. An
			// edge-triggered one outlives the release, until check_irqs takes it or the program
			// clears it.
			if (!(tcon() & TCON_IT0) || edge)
				tcon() |= TCON_IE0;
		}
		else if (!(tcon() & TCON_IT0))
			tcon() &= u8(~TCON_IE0);
		break;
	case MCS51_INT1_LINE:
		if (state)
		{
			if (!(tcon() & TCON_IT1) || edge)
				tcon() |= TCON_IE1;
		}
		else if (!(tcon() & TCON_IT1))
			tcon() &= u8(~TCON_IE1);
		break;
	case MCS51_RX_LINE:
		if (state)
			serial_receive();
		break;
	case MCS51_T0_LINE:
		// Edges are counted only while the timer runs and wait in m_t0_cnt until update_timer_t0
		// picks them up, which it does only with the counter bit set in TMOD.
		if (edge && (tcon() & TCON_TR0))
			m_t0_cnt++;
		break;
	case MCS51_T1_LINE:
		if (edge && (tcon() & TCON_TR1))
			m_t1_cnt++;
		break;
	case MCS51_T2_LINE:
		if (!(m_features & FEATURE_I8052))
			throw emu_fatalerror("mcs51: Trying to set T2_LINE on a non I8052 type cpu.\n");
		if (edge && (t2con() & T2CON_TR2))
			m_t2_cnt++;
		break;
	case MCS51_T2EX_LINE:
		if (!(m_features & FEATURE_I8052))
			throw emu_fatalerror("mcs51: Trying to set T2EX_LINE on a non I8052 type cpu.\n");
		if (edge)
		{
			t2con() |= T2CON_EXF2;
			m_t2ex_cnt++;
		}
		break;
	case DS5002FP_PFI_LINE:
		if (!(m_features & FEATURE_DS5002FP))
			throw emu_fatalerror("mcs51: Trying to set DS5002FP_PFI_LINE on a non DS5002FP type cpu.\n");
		if (edge)
			pcon() |= PCON_PFW;
		break;
	default:
		break;
	}
	// Stored last, because the edge test above compares with the previous state.
	m_last_line_state = new_state;
}

// Picks the most urgent enabled request and calls its vector. It returns without effect if nothing
// enabled is pending, and does not enter a handler if one of the same or a higher level is in
// service.
void mcs51_cpu_device::check_irqs()
{
	const u8 tcon_value = tcon();
	const u8 scon_value = scon();
	// Bit i stands for source i, in the same order as the bits of IE and of the priority table, so
	// requests can be masked directly and the vector follows from the bit number.
	u8 requests = u8(((tcon_value & TCON_IE0) ? 0x01 : 0) | ((tcon_value & TCON_TF0) ? 0x02 : 0)
			| ((tcon_value & TCON_IE1) ? 0x04 : 0) | ((tcon_value & TCON_TF1) ? 0x08 : 0)
			| ((scon_value & (SCON_RI | SCON_TI)) ? 0x10 : 0));
	if ((m_features & FEATURE_I8052) && (t2con() & (T2CON_TF2 | T2CON_EXF2)))
		requests |= 0x20;

	const u8 ie = m_sfr_ram[SFR_IE];
	const u8 enabled = (ie & 0x80) ? ie : 0;
	u8 pending = requests & enabled;
	if (m_features & FEATURE_DS5002FP)
	{
		// The power-fail request takes the place of source 5. It is enabled by EPFW in PCON alone,
		// so it gets through even with EA clear.
		requests |= pcon() & PCON_PFW;
		pending = requests & u8((enabled & 0x1f) | (((pcon() & PCON_EPFW) ? 1 : 0) << 5));
	}
	if (!pending)
		return;

	if (m_features & FEATURE_CMOS)
	{
		// The wake-up comes before the priority test, so a pending request ends idle even when a
		// handler of the same or a higher level keeps it from being entered.
		pcon() &= u8(~PCON_IDL);
		// an enabled external request ends power down
		if (!(m_features & FEATURE_DS5002FP) && (pending & 0x05))
			pcon() &= u8(~PCON_PD);
	}

	int best = -1;
	int source = -1;
	for (int i = 0; i < m_num_interrupts; i++)
	{
		// The strict comparison keeps the first source found on a tie: if external interrupt 0 and
		// timer 0 are both at level 1, source 0 wins.
		if ((pending & (1 << i)) && m_irq_prio[i] > best)
		{
			best = m_irq_prio[i];
			source = i;
		}
	}
	if (source < 0)
		return;
	if (m_irq_active && m_cur_irq_prio >= best)
		return;

	// Vectors stand eight bytes apart starting at 0x0003, so source 1 goes to 0x000b and source 5
	// to 0x002b.
	const u16 vector = u16(8 * source + 3);
	// a JB polling its own INT pin returns past itself whatever it decided
	if (m_last_op == 0x20 && ((vector == 0x0003 && m_last_bit == 0xb2) || (vector == 0x0013 && m_last_bit == 0xb3)))
		m_pc = u16(m_ppc + 3);

	push_pc();
	m_op_cycles += 2;
	m_pc = vector;
	m_cur_irq_prio = best;
	// One bit for each level in service, so that RETI can fall back to the level that was
	// interrupted.
	m_irq_active |= u8(1 << best);

	// Entry clears the flags of timers 0 and 1 and those of edge-triggered external requests. A
	// level-triggered flag keeps following its line, and serial and timer 2 flags stay set until
	// the handler clears them, or the request would be taken again after RETI.
	switch (vector)
	{
	case 0x0003:
		if (tcon() & TCON_IT0)
			tcon() &= u8(~TCON_IE0);
		standard_irq_callback(0);
		break;
	case 0x000b:
		tcon() &= u8(~TCON_TF0);
		break;
	case 0x0013:
		if (tcon() & TCON_IT1)
			tcon() &= u8(~TCON_IE1);
		standard_irq_callback(1);
		break;
	case 0x001b:
		tcon() &= u8(~TCON_TF1);
		break;
	default:
		break;
	}
}

void mcs51_cpu_device::clear_current_irq()
{
	if (m_cur_irq_prio >= 0)
		m_irq_active &= u8(~(1 << m_cur_irq_prio));
	// Finds the highest level still in service. Level 3 needs no test: a handler is entered only
	// above the current level, so 3 can only have been the one just ended.
	if (m_irq_active & 4)
		m_cur_irq_prio = 2;
	else if (m_irq_active & 2)
		m_cur_irq_prio = 1;
	else if (m_irq_active & 1)
		m_cur_irq_prio = 0;
	else
		m_cur_irq_prio = -1;
}


//**************************************************************************
//  FAMILY MEMBERS
//**************************************************************************

i8031_device::i8031_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: mcs51_cpu_device(mconfig, I8031, tag, owner, clock, 0, 7)
{
}

// The last two numbers are address widths: 12 bits of internal ROM make 4 KB, 7 bits of RAM make
// 128 bytes.
i8051_device::i8051_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: mcs51_cpu_device(mconfig, I8051, tag, owner, clock, 12, 7)
{
}

i8751_device::i8751_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: mcs51_cpu_device(mconfig, I8751, tag, owner, clock, 12, 7)
{
}

am8753_device::am8753_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: mcs51_cpu_device(mconfig, AM8753, tag, owner, clock, 13, 7)
{
}

// Adds timer 2 to a member, whatever features the caller passes, and with it the sixth interrupt
// source.
i8052_device::i8052_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock,
		int program_width, int data_width, u8 features)
	: mcs51_cpu_device(mconfig, type, tag, owner, clock, program_width, data_width, features | FEATURE_I8052)
{
	m_num_interrupts = 6;
}

i8052_device::i8052_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: i8052_device(mconfig, I8052, tag, owner, clock, 13, 8)
{
}

std::unique_ptr<util::disasm_interface> i8052_device::create_disassembler()
{
	return std::make_unique<i8052_disassembler>();
}

// Timer 2's registers are plain storage with no side effect on a write; update_timer_t2 reads them
// afresh at each step.
void i8052_device::sfr_write(size_t offset, u8 data)
{
	switch (offset)
	{
	case 0xc8: case SFR_RCAP2L: case SFR_RCAP2H: case SFR_TL2: case SFR_TH2:
		m_sfr_ram[offset] = data;
		break;
	default:
		mcs51_cpu_device::sfr_write(offset, data);
		break;
	}
}

u8 i8052_device::sfr_read(size_t offset)
{
	switch (offset)
	{
	case 0xc8: case SFR_RCAP2L: case SFR_RCAP2H: case SFR_TL2: case SFR_TH2:
		return m_sfr_ram[offset];
	default:
		return mcs51_cpu_device::sfr_read(offset);
	}
}

i8032_device::i8032_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: i8052_device(mconfig, I8032, tag, owner, clock, 0, 8)
{
}

i8752_device::i8752_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: i8052_device(mconfig, I8752, tag, owner, clock, 13, 8)
{
}

i80c31_device::i80c31_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: i8052_device(mconfig, I80C31, tag, owner, clock, 0, 7)
{
}

std::unique_ptr<util::disasm_interface> i80c31_device::create_disassembler()
{
	return std::make_unique<i80c51_disassembler>();
}

// The CMOS feature makes the core act on the idle and power-down bits of PCON.
i80c51_device::i80c51_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock,
		int program_width, int data_width, u8 features)
	: mcs51_cpu_device(mconfig, type, tag, owner, clock, program_width, data_width, features | FEATURE_CMOS)
{
}

i80c51_device::i80c51_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: i80c51_device(mconfig, I80C51, tag, owner, clock, 12, 7)
{
}

std::unique_ptr<util::disasm_interface> i80c51_device::create_disassembler()
{
	return std::make_unique<i80c51_disassembler>();
}

i87c51_device::i87c51_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: i80c51_device(mconfig, I87C51, tag, owner, clock, 12, 7)
{
}

at89c4051_device::at89c4051_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: i80c51_device(mconfig, AT89C4051, tag, owner, clock, 12, 7)
{
}

i80c52_device::i80c52_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock,
		int program_width, int data_width, u8 features)
	: i8052_device(mconfig, type, tag, owner, clock, program_width, data_width, features | FEATURE_I8052 | FEATURE_CMOS | FEATURE_I80C52)
{
	m_num_interrupts = 6;
}

i80c52_device::i80c52_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: i80c52_device(mconfig, I80C52, tag, owner, clock, 13, 8)
{
}

std::unique_ptr<util::disasm_interface> i80c52_device::create_disassembler()
{
	return std::make_unique<i80c52_disassembler>();
}

void i80c52_device::sfr_write(size_t offset, u8 data)
{
	switch (offset)
	{
	case SFR_IPH:
		// Levels are built from both registers, so a write to either one combines the new value
		// with the stored other half. IP is caught here too, since the base class would take the
		// high bits as 0.
		update_irq_prio(m_sfr_ram[SFR_IP], data);
		break;
	case SFR_IP:
		update_irq_prio(data, m_sfr_ram[SFR_IPH]);
		break;
	case SFR_SADDR: case SFR_SADEN:
		break;
	default:
		i8052_device::sfr_write(offset, data);
		// The parent's method has already stored the value or dropped it, so this must not fall
		// into the store below.
		return;
	}
	m_sfr_ram[offset] = data;
}

u8 i80c52_device::sfr_read(size_t offset)
{
	switch (offset)
	{
	case SFR_SADDR: case SFR_IPH: case SFR_SADEN:
		return m_sfr_ram[offset];
	default:
		return i8052_device::sfr_read(offset);
	}
}

i80c32_device::i80c32_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: i80c52_device(mconfig, I80C32, tag, owner, clock, 0, 8)
{
}

i87c52_device::i87c52_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: i80c52_device(mconfig, I87C52, tag, owner, clock, 13, 8)
{
}

i80c51gb_device::i80c51gb_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: i80c52_device(mconfig, I80C51GB, tag, owner, clock, 0, 8)
{
}

std::unique_ptr<util::disasm_interface> i80c51gb_device::create_disassembler()
{
	return std::make_unique<i8xc51gb_disassembler>();
}

at89c52_device::at89c52_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: i80c52_device(mconfig, AT89C52, tag, owner, clock, 13, 8)
{
}

at89s52_device::at89s52_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: i80c52_device(mconfig, AT89S52, tag, owner, clock, 13, 8)
{
}


//**************************************************************************
//  DS5002FP
//**************************************************************************

ds5002fp_device::ds5002fp_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: mcs51_cpu_device(mconfig, DS5002FP, tag, owner, clock, 0, 7, FEATURE_DS5002FP | FEATURE_CMOS)
	, device_nvram_interface(mconfig, *this)
	, m_region(*this, "internal")
{
	// the power-fail request is source 5
	m_num_interrupts = 6;
}

std::unique_ptr<util::disasm_interface> ds5002fp_device::create_disassembler()
{
	return std::make_unique<ds5002fp_disassembler>();
}

void ds5002fp_device::sfr_write(size_t offset, u8 data)
{
	switch (offset)
	{
	// The mask 0xb9 leaves bits 6, 2 and 1 to the timed-access window, so power down needs the
	// unlocking sequence while idle does not.
	case 0x87: data = ds5002fp_protected(offset, data, 0xb9, 0xff); break;
	case SFR_IP:
		data = ds5002fp_protected(offset, data, 0x7f, 0xff);
		update_irq_prio(data, 0);
		// update_irq_prio has just given source 5 a level from IP, so the power-fail request must
		// be put back at the top.
		m_irq_prio[5] = 3;
		break;
	// The upper four bits keep their value; a program can change the lower four.
	case SFR_CRCR: data = u8((m_sfr_ram[offset] & 0xf0) | (data & 0x0f)); break;
	// The partition in bits 7 to 4 needs the open window, and bit 3, which feeds the range at
	// reset, cannot be written here at all.
	case SFR_MCON: data = ds5002fp_protected(offset, data, 0x0f, 0xf7); break;
	case SFR_RPCTL: data = ds5002fp_protected(offset, data, 0xef, 0xfe); break;
	case SFR_TA:
		m_ds5002fp.previous_ta = m_sfr_ram[SFR_TA];
		// A second 0xaa while the window is running does not extend it. The store at the end then
		// puts 0xaa or 0x55 in TA, which ds5002fp_protected checks.
		if (data == 0xaa && m_ds5002fp.ta_window == 0)
			m_ds5002fp.ta_window = 6;
		break;
	case SFR_CRCL: case SFR_CRCH: case SFR_RNR: case SFR_DA:
		break;
	default:
		mcs51_cpu_device::sfr_write(offset, data);
		return;
	}
	m_sfr_ram[offset] = data;
}

u8 ds5002fp_device::sfr_read(size_t offset)
{
	switch (offset)
	{
	case 0x87:
	{
		// the power-fail flag is seen once
		const u8 value = mcs51_cpu_device::sfr_read(offset);
		// The value was copied beforehand, so this read still reports the flag and the next one
		// finds it clear unless it has been raised again.
		pcon() &= u8(~PCON_PFW);
		return value;
	}
	case SFR_CRCR: case SFR_CRCL: case SFR_CRCH: case SFR_MCON: case SFR_TA: case SFR_RNR: case SFR_DA:
		return m_sfr_ram[offset];
	case SFR_RPCTL:
		// A program reads this constant, not the stored control bits; code that needs those takes
		// them from the array, as external_ram_iaddr does.
		return 0x80;
	default:
		return mcs51_cpu_device::sfr_read(offset);
	}
}

void ds5002fp_device::nvram_default()
{
	// Both halves are zeroed first, so a region that is absent or of the wrong size leaves defined
	// contents behind.
	std::fill_n(&m_scratchpad[0], 0x80, 0);
	std::fill_n(&m_sfr_ram[0], 0x80, 0);
	if (!m_region.found())
	{
		logerror("ds5002fp_device region not found\n");
		return;
	}
	if (m_region->bytes() != NVRAM_SIZE)
	{
		logerror("ds5002fp_device region length 0x%x expected 0x%x\n", m_region->bytes(), NVRAM_SIZE);
		return;
	}
	// The region's first half fills the scratchpad and its second half the low part of the SFR
	// array, the same order the NVRAM file uses.
	std::copy_n(m_region->base(), 0x80, &m_scratchpad[0]);
	std::copy_n(m_region->base() + 0x80, 0x80, &m_sfr_ram[0]);
}

// Loads only the nonvolatile halves; the live registers from 0x80 up are not in the file, and
// device_reset derives some of them from these bytes.
void ds5002fp_device::nvram_read(emu_file &file)
{
	file.read(&m_scratchpad[0], 0x80);
	file.read(&m_sfr_ram[0], 0x80);
}

// Must keep the order and sizes of nvram_read, as the file holds nothing that marks the two parts.
void ds5002fp_device::nvram_write(emu_file &file)
{
	file.write(&m_scratchpad[0], 0x80);
	file.write(&m_sfr_ram[0], 0x80);
}
