// The PSX CPU device's configuration: its types, on-chip map and devices,
// its saved state and the debugger's view of its registers.
#include "cpu/psx/psx.h"

#include "device/mconfig.h"
#include "machine/machine.h"

// Sets up six CPU types that share one base class, from their registration to the state a debugger
// shows. The configuration step creates the on-chip devices and wires their interrupts and
// transfers; the address map refers to those devices by the same tags, so both have to change
// together. Starting the device then finds the address space, allocates the caches, registers what
// is saved and shown, and resolves the outside handlers. The change notifier added at that point
// holds a pointer to the CPU, and the destructor takes it away again.
DEFINE_DEVICE_TYPE(CXD8530AQ, cxd8530aq_device, "cxd8530aq", "Sony CXD8530AQ")
DEFINE_DEVICE_TYPE(CXD8530BQ, cxd8530bq_device, "cxd8530bq", "Sony CXD8530BQ")
DEFINE_DEVICE_TYPE(CXD8530CQ, cxd8530cq_device, "cxd8530cq", "Sony CXD8530CQ")
DEFINE_DEVICE_TYPE(CXD8661R, cxd8661r_device, "cxd8661r", "Sony CXD8661R")
DEFINE_DEVICE_TYPE(CXD8606BQ, cxd8606bq_device, "cxd8606bq", "Sony CXD8606BQ")
DEFINE_DEVICE_TYPE(CXD8606CQ, cxd8606cq_device, "cxd8606cq", "Sony CXD8606CQ")

namespace {

const char *const s_gpr_names[32] = {
	"zero", "at", "v0", "v1", "a0", "a1", "a2", "a3", "t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7",
	"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "t8", "t9", "k0", "k1", "gp", "sp", "fp", "ra"
};

// Sixteen names, matching the loop in device_start that adds just the first sixteen registers of
// coprocessor 0.
const char *const s_cp0_names[16] = {
	"!Index", "!Random", "!EntryLo", "BPC", "!Context", "BDA", "TAR", "DCIC",
	"BadA", "BDAM", "!EntryHi", "BPCM", "SR", "Cause", "EPC", "PRId"
};

const char *const s_cp2dr_names[32] = {
	"vxy0", "vz0", "vxy1", "vz1", "vxy2", "vz2", "rgb", "otz", "ir0", "ir1", "ir2", "ir3", "sxy0", "sxy1", "sxy2", "sxyp",
	"sz0", "sz1", "sz2", "sz3", "rgb0", "rgb1", "rgb2", "res1", "mac0", "mac1", "mac2", "mac3", "irgb", "orgb", "lzcs", "lzcr"
};

const char *const s_cp2cr_names[32] = {
	"r11r12", "r13r21", "r22r23", "r31r32", "r33", "trx", "try", "trz", "l11l12", "l13l21", "l22l23", "l31l32", "l33", "rbk", "gbk", "bbk",
	"lr1lr2", "lr3lg1", "lg2lg3", "lb1lb2", "lb3", "rfc", "gfc", "bfc", "ofx", "ofy", "h", "dqa", "dqb", "zsf3", "zsf4", "flag"
};

// Indexed by m_delayr: 0 means nothing is pending and is blank, 1 to 31 name the target of a
// pending load, 32 is a taken branch and 33 one not taken. The size has to stay
// DELAY_BRANCH_NOT_TAKEN + 1, which is the bound state_string_export checks.
const char *const s_delayr_names[34] = {
	"", "at", "v0", "v1", "a0", "a1", "a2", "a3", "t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7",
	"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "t8", "t9", "k0", "k1", "gp", "sp", "fp", "ra", "pc", "!pc"
};

} // anonymous namespace


psxcpu_device::~psxcpu_device()
{
	// The notifier captures this, so if it stayed registered, a later map change would write into
	// a destroyed object. A negative id means there is none to remove.
	if (m_program && (m_map_notifier >= 0))
		m_program->remove_change_notifier(m_map_notifier);
}

// Each variant's constructor just passes its own device type to the shared base, so no behaviour
// differs between them here.
#define VEXO_PSXCPU_VARIANT(Class, Type) \
	Class::Class(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock) \
		: psxcpu_device(mconfig, Type, tag, owner, clock) { }

VEXO_PSXCPU_VARIANT(cxd8530aq_device, CXD8530AQ)
VEXO_PSXCPU_VARIANT(cxd8530bq_device, CXD8530BQ)
VEXO_PSXCPU_VARIANT(cxd8530cq_device, CXD8530CQ)
VEXO_PSXCPU_VARIANT(cxd8661r_device, CXD8661R)
VEXO_PSXCPU_VARIANT(cxd8606bq_device, CXD8606BQ)
VEXO_PSXCPU_VARIANT(cxd8606cq_device, CXD8606CQ)

#undef VEXO_PSXCPU_VARIANT

void psxcpu_device::psxcpu_internal_map(address_map &map)
{
	// The 1 KB of scratchpad addresses. The map does nothing for them, while the rest of the page
	// after it raises bus errors.
	map(0x1f800000, 0x1f8003ff).noprw();
	map(0x1f800400, 0x1f800fff).r(FUNC(psxcpu_device::berr_r)).w(FUNC(psxcpu_device::berr_w));
	map(0x1f801000, 0x1f801003).r(FUNC(psxcpu_device::exp_base_r)).w(FUNC(psxcpu_device::exp_base_w));
	// Registers in this block that are mapped as plain RAM simply read back what was last written;
	// the ones with handlers have an effect or a stored value in the CPU class.
	map(0x1f801004, 0x1f801007).ram();
	map(0x1f801008, 0x1f80100b).r(FUNC(psxcpu_device::exp_config_r)).w(FUNC(psxcpu_device::exp_config_w));
	map(0x1f80100c, 0x1f80100f).ram();
	map(0x1f801010, 0x1f801013).r(FUNC(psxcpu_device::rom_config_r)).w(FUNC(psxcpu_device::rom_config_w));
	map(0x1f801014, 0x1f80101f).ram();
	map(0x1f801020, 0x1f801023).r(FUNC(psxcpu_device::com_delay_r)).w(FUNC(psxcpu_device::com_delay_w));
	map(0x1f801024, 0x1f80102f).ram();
	// The handlers from here on that name a tag run on the child device with that tag, created in
	// device_add_mconfig.
	map(0x1f801040, 0x1f80104f).r("sio0", FUNC(psxsio_device::read)).w("sio0", FUNC(psxsio_device::write));
	map(0x1f801050, 0x1f80105f).r("sio1", FUNC(psxsio_device::read)).w("sio1", FUNC(psxsio_device::write));
	map(0x1f801060, 0x1f801063).r(FUNC(psxcpu_device::ram_config_r)).w(FUNC(psxcpu_device::ram_config_w));
	map(0x1f801064, 0x1f80106f).ram();
	map(0x1f801070, 0x1f801077).r("irq", FUNC(psxirq_device::read)).w("irq", FUNC(psxirq_device::write));
	map(0x1f801080, 0x1f8010ff).r("dma", FUNC(psxdma_device::read)).w("dma", FUNC(psxdma_device::write));
	map(0x1f801100, 0x1f80112f).r("rcnt", FUNC(psxrcnt_device::read)).w("rcnt", FUNC(psxrcnt_device::write));
	// The CD, GPU and SPU are outside this device, so their ranges go to members of the CPU class
	// instead of a child device.
	map(0x1f801800, 0x1f801803).r(FUNC(psxcpu_device::cd_r)).w(FUNC(psxcpu_device::cd_w));
	map(0x1f801810, 0x1f801817).r(FUNC(psxcpu_device::gpu_r)).w(FUNC(psxcpu_device::gpu_w));
	map(0x1f801820, 0x1f801827).r("mdec", FUNC(psxmdec_device::read)).w("mdec", FUNC(psxmdec_device::write));
	map(0x1f801c00, 0x1f801dff).r(FUNC(psxcpu_device::spu_r)).w(FUNC(psxcpu_device::spu_w));
	map(0x1f802020, 0x1f802033).ram();
	map(0x1f802040, 0x1f802043).nopw();
	map(0x20000000, 0x7fffffff).r(FUNC(psxcpu_device::berr_r)).w(FUNC(psxcpu_device::berr_w));
	// Stops at 0xfffdffff to leave the top 128 KB free, where the register at 0xfffe0130 lives.
	// The space from 0x80000000 to 0xbfffffff is in neither bus error range.
	map(0xc0000000, 0xfffdffff).r(FUNC(psxcpu_device::berr_r)).w(FUNC(psxcpu_device::berr_w));
	map(0xfffe0130, 0xfffe0133).r(FUNC(psxcpu_device::biu_r)).w(FUNC(psxcpu_device::biu_w));
}

void psxcpu_device::device_add_mconfig(machine_config &config)
{
	psxirq_device &irq = config.device_add<psxirq_device>("irq", PSX_IRQ, 0);
	irq.irq().set_inputline(*this, 0);

	psxdma_device &dma = config.device_add<psxdma_device>("dma", PSX_DMA, 0);
	dma.irq().set("irq", FUNC(psxirq_device::intin3));

	psxmdec_device &mdec = config.device_add<psxmdec_device>("mdec", PSX_MDEC, 0);
	// Channel 0 carries data into the decoder and channel 1 carries it out. The handlers store the
	// address of mdec, which is why it is created before they are installed.
	dma.install_write_handler(0, psxdma_device::handler(&psxmdec_device::dma_write, &mdec));
	dma.install_read_handler(1, psxdma_device::handler(&psxmdec_device::dma_read, &mdec));

	psxrcnt_device &rcnt = config.device_add<psxrcnt_device>("rcnt", PSX_RCNT, 0);
	rcnt.irq0().set("irq", FUNC(psxirq_device::intin4));
	rcnt.irq1().set("irq", FUNC(psxirq_device::intin5));
	rcnt.irq2().set("irq", FUNC(psxirq_device::intin6));

	// Both serial ports run at half the CPU's clock and differ in their type, tag and interrupt
	// input.
	psxsio_device &sio0 = config.device_add<psxsio_device>("sio0", PSX_SIO0, DERIVED_CLOCK(1, 2));
	sio0.irq_handler().set("irq", FUNC(psxirq_device::intin7));
	psxsio_device &sio1 = config.device_add<psxsio_device>("sio1", PSX_SIO1, DERIVED_CLOCK(1, 2));
	sio1.irq_handler().set("irq", FUNC(psxirq_device::intin8));

	config.device_add<ram_device>("ram", RAM, 0).set_default_value(0x00);
}

device_memory_interface::space_config_vector psxcpu_device::memory_space_config() const
{
	return space_config_vector{ std::make_pair(AS_PROGRAM, &m_program_config) };
}

std::unique_ptr<util::disasm_interface> psxcpu_device::create_disassembler()
{
	// The CPU passes itself as the disassembler's config, which is what enables live addresses and
	// delay-slot targets. The disassembler keeps the bare pointer, so it must not be used after
	// the CPU is gone.
	return std::make_unique<psxcpu_disassembler>(static_cast<psxcpu_disassembler::config *>(this));
}

void psxcpu_device::device_start()
{
	// Has to come first: the two access caches and the notifier below are made from this space.
	m_program = &space(AS_PROGRAM);
	m_fetch_cache.reset(m_program->cache<2, 0, ENDIANNESS_LITTLE>());
	m_data_cache.reset(m_program->cache<2, 0, ENDIANNESS_LITTLE>());
	m_debug_flags = &machine().debug_flags;
	// These arrays start zeroed and have to exist before the save_pointer calls below, which
	// register their addresses and lengths.
	m_icacheTag = std::make_unique<u32[]>(ICACHE_LINES);
	m_icache = std::make_unique<u32[]>(ICACHE_WORDS);
	m_dcache = std::make_unique<u32[]>(DCACHE_WORDS);
	// Runs on read and write map changes alike. It just marks the host windows stale and counts up
	// the generation, leaving the rebuilding to later code. The returned id is kept for the
	// destructor.
	m_map_notifier = m_program->add_change_notifier([this] (read_or_write)
	{
		m_host_windows_stale = true;
		++m_map_generation;
	});

	save_item(m_op, "m_op");
	save_item(m_pc, "m_pc");
	save_item(m_delayv, "m_delayv");
	// 1-31 name the register a pending load goes to, 32 and 33 a branch
	save_item(m_delayr, "m_delayr").range(0, DELAY_BRANCH_NOT_TAKEN);
	save_item(m_hi, "m_hi");
	save_item(m_lo, "m_lo");
	save_item(m_biu, "m_biu");
	save_item(m_r, "m_r");
	save_item(m_cp0r, "m_cp0r");
	save_item(m_gte.m_cp2cr, "m_gte.m_cp2cr");
	save_item(m_gte.m_cp2dr, "m_gte.m_cp2dr");
	save_pointer(m_icacheTag, "m_icacheTag", ICACHE_LINES);
	save_pointer(m_icache, "m_icache", ICACHE_WORDS);
	save_pointer(m_dcache, "m_dcache", DCACHE_WORDS);
	// The multiplier's operation and operands are saved next to hi and lo, so a state holds the
	// inputs as well as the two result registers.
	save_item(m_multiplier_operation, "m_multiplier_operation");
	save_item(m_multiplier_operand1, "m_multiplier_operand1");
	save_item(m_multiplier_operand2, "m_multiplier_operand2");
	save_item(m_exp_base, "m_exp_base");
	save_item(m_exp_config, "m_exp_config");
	save_item(m_ram_config, "m_ram_config");
	save_item(m_rom_config, "m_rom_config");
	// a coprocessor read of the word after pc can leave a bus error for the next fetch
	save_item(m_berr, "m_berr");
	save_item(m_com_delay, "m_com_delay");

	state_add(STATE_GENERIC_PC, "GENPC", m_pc).set_hidden();
	state_add(STATE_GENERIC_PCBASE, "CURPC", m_pc).set_hidden();
	state_add(PSXCPU_PC, "pc", m_pc);
	// The string format makes the debugger ask state_string_export for the text, so this entry
	// shows a register name beside the number.
	state_add(PSXCPU_DELAYR, "delayr", m_delayr).formatstr("%8s");
	state_add(PSXCPU_DELAYV, "delayv", m_delayv);
	state_add(PSXCPU_HI, "hi", m_hi);
	state_add(PSXCPU_LO, "lo", m_lo);
	state_add(PSXCPU_BIU, "biu", m_biu);
	// The index is the base constant plus i, so the 32 constants from PSXCPU_R0 up must be
	// consecutive. The same goes for the coprocessor groups below.
	for (int i = 0; i < 32; i++)
		state_add(PSXCPU_R0 + i, s_gpr_names[i], m_r[i]);
	for (int i = 0; i < 16; i++)
	{
		device_state_entry &entry = state_add(PSXCPU_CP0R0 + i, s_cp0_names[i], m_cp0r[i]);
		// A debugger write to SR or Cause has to go through the device's import step, since these
		// two registers govern interrupts and a changed word alone would not be acted on.
		if ((i == CP0_SR) || (i == CP0_CAUSE))
			entry.set_import();
	}
	for (int i = 0; i < 32; i++)
		state_add(PSXCPU_CP2DR0 + i, s_cp2dr_names[i], m_gte.m_cp2dr[i]);
	for (int i = 0; i < 32; i++)
		state_add(PSXCPU_CP2CR0 + i, s_cp2cr_names[i], m_gte.m_cp2cr[i]);

	set_cycle_counter(m_cycles_left);

	// An unconnected read handler gives 0 and an unconnected write is dropped, so the CPU can
	// start in a machine that lacks one of these chips.
	m_gpu_read_handler.resolve_safe(0);
	m_gpu_write_handler.resolve_safe();
	m_spu_read_handler.resolve_safe(0);
	m_spu_write_handler.resolve_safe();
	m_cd_read_handler.resolve_safe(0);
	m_cd_write_handler.resolve_safe();

	m_rom = memregion("rom");
}

void psxcpu_device::state_string_export(const device_state_entry &entry, std::string &str) const
{
	// Other entries leave str as it was.
	if (entry.index() != PSXCPU_DELAYR)
		return;
	// The bound keeps the lookup inside the 34 names; a larger value prints dashes. A pending load
	// to v0 shows as 02 v0, a taken branch as 20 pc and one not taken as 21 !pc, the number being
	// in hex.
	if (m_delayr <= DELAY_BRANCH_NOT_TAKEN)
		str = util::string_format("%02x %-3s", m_delayr, s_delayr_names[m_delayr]);
	else
		str = util::string_format("%02x ---", m_delayr);
}
