// The UEP board's FIFOs, its Z80 and its YMZ280B.
#include "drivers/zn/cbaj.h"

#include "cpu/z80/z80.h"
#include "sound/ymz280b.h"

#include "device/mconfig.h"
#include "sound/speaker.h"

namespace {

// Extends the Tecmo machine with a Z80 that plays sound through the YMZ280B. Commands travel from
// the main CPU through cbaj_fifo1 and replies come back through cbaj_fifo2. Each side polls a
// status handler that looks at the FIFO it reads from, and no interrupt links the two.
constexpr u32 Z80_CLOCK = 32'000'000 / 8;
constexpr u32 YMZ_CLOCK = 16'934'400;
constexpr double YMZ_GAIN = 0.35;
// neither CPU hears of the other's data but by polling; this bounds how far
// one runs ahead of the other
constexpr u32 QUANTUM_HZ = 6000;

// bit 1: the FIFO towards this side holds data
u8 status(const fifo7200_device &fifo)
{
	// The FIFO's empty line is active low, so a nonzero level means there is something to read.
	return fifo.empty_line_r() ? 0x02 : 0x00;
}

} // anonymous namespace

cbaj_state::cbaj_state(const machine_config &mconfig, device_type type, const char *tag)
	: tecmo_zn_state(mconfig, type, tag)
	, m_audiocpu(*this, "audiocpu")
	, m_fifo(*this, "cbaj_fifo%u")
{
}

void cbaj_state::cbaj(machine_config &config)
{
	// Has to come first: it supplies the main CPU and speakers looked up below, and the address
	// map set next replaces the one it chose.
	coh1002m(config);
	config.device<cpu_device>("maincpu")->set_addrmap(AS_PROGRAM, address_map_constructor(FUNC(cbaj_state::main_map), this));

	z80_device &audiocpu = config.device_add<z80_device>("audiocpu", Z80, Z80_CLOCK);
	audiocpu.set_addrmap(AS_PROGRAM, address_map_constructor(FUNC(cbaj_state::z80_map), this));
	audiocpu.set_addrmap(AS_IO, address_map_constructor(FUNC(cbaj_state::z80_port_map), this));

	config.device_add("cbaj_fifo1", IDT7202, 0);
	config.device_add("cbaj_fifo2", IDT7202, 0);

	// At 6000 Hz a slice is about 167 us, or some 667 Z80 clocks.
	config.set_maximum_quantum(attotime::from_hz(QUANTUM_HZ));

	ymz280b_device &ymz = config.device_add<ymz280b_device>("ymz", YMZ280B, YMZ_CLOCK);
	ymz.add_route(0, *config.device<speaker_device>("lspeaker"), YMZ_GAIN);
	ymz.add_route(1, *config.device<speaker_device>("rspeaker"), YMZ_GAIN);
}

void cbaj_state::main_map(address_map &map)
{
	base_map(map);
	// One address, two FIFOs: a read takes from the Z80's replies, a write adds to its commands,
	// so the CPU never reads back its own bytes.
	map(0x1fb00000, 0x1fb00000).r("cbaj_fifo2", FUNC(fifo7200_device::data_byte_r)).w("cbaj_fifo1", FUNC(fifo7200_device::data_byte_w));
	map(0x1fb00003, 0x1fb00003).r(FUNC(cbaj_state::sound_main_status_r));
}

void cbaj_state::z80_map(address_map &map)
{
	map(0x0000, 0x7fff).rom();
	map(0x8000, 0xffff).ram();
}

void cbaj_state::z80_port_map(address_map &map)
{
	map.global_mask(0xff);
	map(0x84, 0x85).r("ymz", FUNC(ymz280b_device::read)).w("ymz", FUNC(ymz280b_device::write));
	// The mirror image of the main CPU's window: the directions are swapped.
	map(0x90, 0x90).r("cbaj_fifo1", FUNC(fifo7200_device::data_byte_r)).w("cbaj_fifo2", FUNC(fifo7200_device::data_byte_w));
	map(0x91, 0x91).r(FUNC(cbaj_state::sound_z80_status_r));
}

u8 cbaj_state::sound_main_status_r(address_space &space, offs_t offset, u8 mem_mask)
{
	(void)space;
	(void)offset;
	(void)mem_mask;
	// Index 1 is cbaj_fifo2, the one the main CPU reads.
	return status(*m_fifo[1]);
}

u8 cbaj_state::sound_z80_status_r(address_space &space, offs_t offset, u8 mem_mask)
{
	(void)space;
	(void)offset;
	(void)mem_mask;
	return status(*m_fifo[0]);
}
