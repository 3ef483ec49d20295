/*
 * Emulates a sound board whose DSP talks to a host through two latches and a flag. Commands come
 * in through data_w, which interrupts the DSP, and replies leave through host_w and data_r.
 * Register writes in adsp_control_w copy ROM into DSP memory and let a timer report completion
 * later. Sound starts when the DSP transmits on port 0: the callback reads the buffer's shape from
 * the DSP's own registers, and a periodic timer then feeds both DACs from data memory. The visible
 * data bank is derived from m_dmovlay and m_ram_bank, so a change to either must be followed by
 * update_data_ram_bank.
 */
#include "rax.h"

#include "device/mconfig.h"
#include "machine/machine.h"
#include "sound/speaker.h"

#include <algorithm>

namespace {

// control registers, as offsets from 0x3fe0
constexpr offs_t BDMA_INTERNAL = 0x01, BDMA_EXTERNAL = 0x02, BDMA_CONTROL = 0x03, BDMA_COUNT = 0x04;
constexpr offs_t PFLAGS = 0x05, PFLAG_CTRL = 0x06;
constexpr offs_t SPORT1_AUTOBUF = 0x0f, SPORT1_CONTROL = 0x12;
constexpr offs_t SPORT0_AUTOBUF = 0x13, SPORT0_SCLKDIV = 0x15, SYSTEM_CONTROL = 0x1f;

constexpr u16 BDMA_BDIR = 0x0004, BDMA_BCR = 0x0008;
constexpr u16 AUTOBUF_TX = 0x0002;
constexpr u16 SYSCONTROL_SPORT0 = 0x1000;

// Integer division drops the fraction, leaving 59,988,002,399 attoseconds per DSP cycle, about 60
// ns. Both the DMA delay and the sample period are multiples of this.
constexpr attoseconds_t DSP_PERIOD_AS = ATTOSECONDS_PER_SECOND / acclaim_rax_device::DSP_CLOCK;

} // anonymous namespace

DEFINE_DEVICE_TYPE(ACCLAIM_RAX, acclaim_rax_device, "rax_audio", "Acclaim RAX")

acclaim_rax_device::acclaim_rax_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, ACCLAIM_RAX, tag, owner, clock)
	, m_adsp(*this, "adsp")
	, m_adsp_pram(*this, "adsp_pram")
	, m_data_bank(*this, "databank")
	, m_host_flag(1)
	, m_program(nullptr)
	, m_data(nullptr)
	, m_control{}
	, m_rom(nullptr)
	, m_autobuf_size{}
	, m_autobuf_step{}
	, m_dac{}
	, m_reg_timer{}
	, m_autobuf_ireg{}
	, m_autobuf_base{}
	, m_ram_bank(0)
	, m_rom_bank(0)
	, m_dmovlay(0)
	, m_data_in(*this, "data_in")
	, m_data_out(*this, "data_out")
	, m_dma_timer(nullptr)
	, m_rom_size(0)
{
}

void acclaim_rax_device::device_add_mconfig(machine_config &config)
{
	auto &adsp = config.device_add<adsp2181_device>("adsp", ADSP2181, DSP_CLOCK);
	adsp.serial_tx().set(*this, FUNC(acclaim_rax_device::adsp_sound_tx_callback));
	adsp.dmovlay().set(*this, FUNC(acclaim_rax_device::dmovlay_callback));
	adsp.set_addrmap(AS_PROGRAM, address_map_constructor(FUNC(acclaim_rax_device::adsp_program_map), this));
	adsp.set_addrmap(AS_DATA, address_map_constructor(FUNC(acclaim_rax_device::adsp_data_map), this));
	adsp.set_addrmap(AS_IO, address_map_constructor(FUNC(acclaim_rax_device::adsp_io_map), this));

	config.device_add<timer_device>("adsp_reg_timer0", TIMER, 0).configure_generic(DEVICE_SELF, FUNC(acclaim_rax_device::adsp_irq0));
	config.device_add<timer_device>("adsp_dma_timer", TIMER, 0).configure_generic(DEVICE_SELF, FUNC(acclaim_rax_device::dma_timer_callback));

	config.device_add<generic_latch_16_device>("data_in", GENERIC_LATCH_16, 0);
	config.device_add<generic_latch_16_device>("data_out", GENERIC_LATCH_16, 0);

	auto &left = config.device_add<speaker_device>("lspeaker", SPEAKER, 0).set_position(-0.2, 0.0, 1.0);
	auto &right = config.device_add<speaker_device>("rspeaker", SPEAKER, 0).set_position(0.2, 0.0, 1.0);
	config.device_add<dmadac_sound_device>("dacl", DMADAC, 0).add_route(ALL_OUTPUTS, left, 1.0);
	config.device_add<dmadac_sound_device>("dacr", DMADAC, 0).add_route(ALL_OUTPUTS, right, 1.0);
}

void acclaim_rax_device::adsp_program_map(address_map &map)
{
	map.unmap_value_high();
	map(0x0000, 0x3fff).ram().share("adsp_pram");
}

void acclaim_rax_device::adsp_data_map(address_map &map)
{
	map.unmap_value_high();
	// This 0x2000-word window is switched by update_data_ram_bank, while the RAM above it is fixed
	// and stays visible whichever bank is selected.
	map(0x0000, 0x1fff).bankrw("databank");
	map(0x2000, 0x3fdf).ram();
	// Handlers receive offsets relative to 0x3fe0, which is why the register constants run from 0
	// to 0x1f.
	map(0x3fe0, 0x3fff).r(FUNC(acclaim_rax_device::adsp_control_r)).w(FUNC(acclaim_rax_device::adsp_control_w));
}

void acclaim_rax_device::adsp_io_map(address_map &map)
{
	map.unmap_value_high();
	map(0x0000, 0x0000).w(FUNC(acclaim_rax_device::ram_bank_w));
	map(0x0001, 0x0001).w(FUNC(acclaim_rax_device::rom_bank_w));
	map(0x0003, 0x0003).r(FUNC(acclaim_rax_device::host_r)).w(FUNC(acclaim_rax_device::host_w));
}

void acclaim_rax_device::device_start()
{
	memory_region *const rom = machine().root_device().memregion("rax");
	if (!rom || !rom->bytes())
		throw emu_fatalerror("%s: required region \"rax\" is missing\n", tag());
	m_rom = rom->base();
	m_rom_size = rom->bytes();

	m_program = &m_adsp->space(AS_PROGRAM);
	m_data = &m_adsp->space(AS_DATA);
	m_dac[0] = subdevice<dmadac_sound_device>("dacl");
	m_dac[1] = subdevice<dmadac_sound_device>("dacr");
	// Only slot 0 is filled. Slot 1 stays null, so the refill code must keep to index 0.
	m_reg_timer[0] = subdevice<timer_device>("adsp_reg_timer0");
	m_dma_timer = subdevice<timer_device>("adsp_dma_timer");

	m_banked_ram = std::make_unique<u16[]>(BANKED_RAM_WORDS);
	// Five entries of 0x2000 words each: entry 0 is for overlay off, entries 1 to 4 are for the
	// four RAM banks. The stride is given in bytes, hence the sizeof.
	m_data_bank->configure_entries(0, 5, m_banked_ram.get(), BANK_WORDS * sizeof(u16));

	save_pointer(m_banked_ram, "m_banked_ram", BANKED_RAM_WORDS);
	save_item(m_host_flag, "m_host_flag").range(0, 1);
	save_item(m_control, "m_control");
	save_item(m_autobuf_size, "m_autobuf_size");
	save_item(m_autobuf_step, "m_autobuf_step");
	save_item(m_autobuf_ireg, "m_autobuf_ireg").range(0, 7);
	save_item(m_autobuf_base, "m_autobuf_base");
	save_item(m_ram_bank, "m_ram_bank").range(0, 3);
	save_item(m_rom_bank, "m_rom_bank");
	save_item(m_dmovlay, "m_dmovlay").range(0, 1);
}

void acclaim_rax_device::device_reset()
{
	// Boot code: the first 96 ROM bytes become 32 program words of 24 bits, high byte first, so
	// bytes 12 34 56 give 0x123456. The DSP program loads the rest itself through byte DMA.
	for (u32 i = 0; i < 32; i++)
		m_adsp_pram[i] = (u32(rom_byte(3 * i)) << 16) | (u32(rom_byte(3 * i + 1)) << 8) | rom_byte(3 * i + 2);

	m_host_flag = 1;
	std::fill(std::begin(m_autobuf_size), std::end(m_autobuf_size), 0);
	std::fill(std::begin(m_autobuf_step), std::end(m_autobuf_step), 0);
	std::fill(std::begin(m_autobuf_ireg), std::end(m_autobuf_ireg), 0);
	std::fill(std::begin(m_control), std::end(m_control), 0);
	m_ram_bank = 0;
	m_rom_bank = 0;
	m_dmovlay = 0;
	// Has to come after the bank and overlay values are cleared, since it selects the entry from
	// them.
	update_data_ram_bank();

	// a reset starts from silence with nothing in flight
	stop_refill();
	m_dma_timer->adjust(attotime::never);
	dmadac_enable(m_dac, 2, 0);
}

void acclaim_rax_device::device_post_load()
{
	// The save state holds the bank numbers but not the bank pointer, so the mapping is rebuilt
	// from them here.
	update_data_ram_bank();
}

u8 acclaim_rax_device::rom_byte(u32 offset) const
{
	// Reads past the end of the region give 0xff, so a DMA with a large page or count can't run
	// off the ROM.
	return (offset < m_rom_size) ? m_rom[offset] : 0xff;
}

void acclaim_rax_device::update_data_ram_bank()
{
	// With the overlay on, bank 2 selects entry 3; with it off, entry 0 is used and m_ram_bank is
	// kept for later.
	m_data_bank->set_entry(m_dmovlay ? int(m_ram_bank + 1) : 0);
}

void acclaim_rax_device::stop_refill() const
{
	m_reg_timer[0]->adjust(attotime::never);
}


//**************************************************************************
//  HOST SIDE
//**************************************************************************

void acclaim_rax_device::data_w(u16 data)
{
	m_data_in->write(data);
	// The line stays asserted until the DSP reads the latch in host_r. The latch is written first
	// so that the data is there when the interrupt is taken.
	m_adsp->set_line_state(IRQL0_LINE, LINE_ASSERT);
	// Runs the CPUs in fine slices for 5 microseconds, so the DSP can react before the host gets
	// far ahead.
	machine().scheduler().boost_interleave(attotime::zero, attotime::from_usec(5));
}

u16 acclaim_rax_device::data_r()
{
	// Flag 1 means the reply has been taken, and host_w sets it to 0 when it posts a new one. The
	// DSP sees it by reading PFLAGS.
	m_host_flag = 1;
	return m_data_out->read();
}


//**************************************************************************
//  DSP SIDE
//**************************************************************************

u16 acclaim_rax_device::host_r()
{
	m_adsp->set_line_state(IRQL0_LINE, LINE_CLEAR);
	return m_data_in->read();
}

void acclaim_rax_device::host_w(u16 data)
{
	m_data_out->write(data);
	m_host_flag = 0;
}

void acclaim_rax_device::ram_bank_w(u16 data)
{
	// The mask keeps the entry chosen with the overlay on within 1 to 4.
	m_ram_bank = data & 3;
	update_data_ram_bank();
}

void acclaim_rax_device::rom_bank_w(u16 data)
{
	m_rom_bank = data;
}

u16 acclaim_rax_device::adsp_control_r(offs_t offset)
{
	// PFLAGS reads return the host flag, not the value last written there.
	return (offset == PFLAGS) ? u16(m_host_flag) : m_control[offset & 0x1f];
}

void acclaim_rax_device::adsp_control_w(offs_t offset, u16 data)
{
	offset &= 0x1f;
	// Stores the raw value for every register; the cases below overwrite it where some bits must
	// not be kept.
	m_control[offset] = data;

	switch (offset)
	{
	case BDMA_INTERNAL:
	case BDMA_EXTERNAL:
		m_control[offset] = data & 0x3fff;
		break;

	case BDMA_CONTROL:
		m_control[offset] = data & 0xff0f;
		break;

	// Writing the count starts the transfer, so the addresses, control and ROM page must be set
	// beforehand. The byte address joins the control's high byte to the 14-bit external register:
	// control 0x0200 and external 0x0010 give 0x8010, or 0x408010 with ROM page 1.
	case BDMA_COUNT:
	{
		m_control[offset] = data & 0x3fff;
		const u32 count = data & 0x3fff;
		const u16 control = m_control[BDMA_CONTROL];
		u32 external = (u32(control >> 8) << 14) | m_control[BDMA_EXTERNAL];
		const u32 source = m_rom_bank * ROM_PAGE_BYTES;
		if (control & BDMA_BDIR)
			throw emu_fatalerror("%s DMA to byte memory!", tag());

		u16 internal = m_control[BDMA_INTERNAL];
		for (u32 i = 0; i < count; i++, internal++)
		{
			const u32 at = source + external;
			// The low two control bits pick the format: 24-bit program words, 16-bit data words,
			// or single bytes placed in the high or low half of a data word.
			switch (control & 3)
			{
			case 0:
				m_program->write_dword(internal & 0x3fff, (u32(rom_byte(at)) << 16) | (u32(rom_byte(at + 1)) << 8) | rom_byte(at + 2));
				external += 3;
				break;
			case 1:
				m_data->write_word(internal & 0x3fff, u16((rom_byte(at) << 8) | rom_byte(at + 1)));
				external += 2;
				break;
			case 2:
				m_data->write_word(internal & 0x3fff, u16(rom_byte(at) << 8));
				external += 1;
				break;
			default:
				m_data->write_word(internal & 0x3fff, rom_byte(at));
				external += 1;
				break;
			}
		}
		m_control[BDMA_INTERNAL] = internal;

		// The data has already been copied; only completion is delayed, by one DSP cycle per word.
		// The advanced byte address travels as the timer parameter, for dma_timer_callback to
		// write back.
		const attotime duration(0, DSP_PERIOD_AS * count);
		m_dma_timer->adjust(duration, s32(external), duration);
		break;
	}

	case PFLAGS:
		logerror("PFLAGS: %x\n", data);
		break;

	case PFLAG_CTRL:
		logerror("PFLAG CTRL: %x\n", data);
		break;

	case SPORT1_AUTOBUF:
		if (!(data & AUTOBUF_TX))
			m_dac[1]->enable(0);
		break;

	case SPORT1_CONTROL:
		switch ((data >> 4) & 3)
		{
		case 2:
			throw emu_fatalerror("DCS: Oh no!, the data is compressed with u-law encoding\n");
		case 3:
			throw emu_fatalerror("DCS: Oh no!, the data is compressed with A-law encoding\n");
		}
		break;

	// Clearing the transmit bit stops the left DAC and the refills. Setting it starts nothing by
	// itself; playback begins in adsp_sound_tx_callback.
	case SPORT0_AUTOBUF:
		if (!(data & AUTOBUF_TX))
		{
			m_dac[0]->enable(0);
			stop_refill();
		}
		break;

	// The clock divider and system control registers also land here. They are logged, yet their
	// stored values are used when a transmission starts.
	default:
		logerror("Unhandled register: %x %x\n", 0x3fe0 + offset, data);
		break;
	}
}


//**************************************************************************
//  CALLBACKS
//**************************************************************************

void acclaim_rax_device::dmovlay_callback(u32 data)
{
	if (data > 1)
		throw emu_fatalerror("dmovlay_callback: Error! dmovlay called with value = %X\n", data);
	m_dmovlay = data;
	update_data_ram_bank();
}

void acclaim_rax_device::dma_timer_callback(timer_device &timer, void *, s32 param)
{
	m_control[BDMA_COUNT] = 0;
	// Splits the final address back into its two registers, so 0x8013 becomes external 0x0013 and
	// page 2 in the control's high byte. The low control byte is preserved.
	m_control[BDMA_EXTERNAL] = u16(param & 0x3fff);
	m_control[BDMA_CONTROL] = u16((m_control[BDMA_CONTROL] & 0x00ff) | (((param >> 14) & 0xff) << 8));

	// With BDMA_BCR set, completion resets the DSP so it restarts on the loaded code; otherwise it
	// raises the DMA interrupt.
	if (m_control[BDMA_CONTROL] & BDMA_BCR)
		m_adsp->pulse_input_line(LINE_RESET, attotime::zero);
	else
		m_adsp->pulse_input_line(BDMA_LINE, attotime(0, m_adsp->minimum_quantum()));
	// The timer was armed with a period, so it must be cancelled here to fire once per transfer.
	timer.adjust(attotime::never);
}

void acclaim_rax_device::adsp_sound_tx_callback(offs_t offset, u32 data)
{
	(void)data;
	if (offset != 0)
		return;

	if (m_control[SYSTEM_CONTROL] & SYSCONTROL_SPORT0)
	{
		const u16 autobuf = m_control[SPORT0_AUTOBUF];
		if (autobuf & AUTOBUF_TX)
		{
			const u32 ireg = (autobuf >> 9) & 7;
			const u32 mreg = (ireg & 4) | ((autobuf >> 7) & 3);
			m_autobuf_ireg[0] = ireg;
			const u16 base = u16(m_adsp->state_int(ADSP2100_I0 + ireg));
			m_autobuf_step[0] = u16(m_adsp->state_int(ADSP2100_M0 + mreg));
			m_autobuf_size[0] = u16(m_adsp->state_int(ADSP2100_L0 + ireg));
			m_autobuf_base[0] = u16(base - m_autobuf_step[0]);
			m_adsp->set_state_int(ADSP2100_I0 + ireg, m_autobuf_base[0]);
			recompute_sample_rate(0);
			return;
		}
		logerror("ADSP SPORT1: trying to transmit and autobuffer not enabled!\n");
	}

	// Reached when port 0 is disabled or its autobuffer is off: both DACs go quiet and refills
	// stop.
	dmadac_enable(m_dac, 2, 0);
	stop_refill();
}

void acclaim_rax_device::recompute_sample_rate(int which)
{
	const u16 divider = m_control[which ? 0x11 : SPORT0_SCLKDIV];
	// One sample lasts 16 * (divider + 1) DSP cycles. A divider of 23 gives 384 cycles, or about
	// 43.4 kHz.
	const attoseconds_t period_as = DSP_PERIOD_AS * (attoseconds_t(divider) + 1) * 16;
	const double rate = double(ATTOSECONDS_PER_SECOND) / double(period_as);
	dmadac_set_frequency(m_dac, 2, rate);
	dmadac_enable(m_dac, 2, 1);

	// A zero step would divide by zero below.
	if (which != 0 || !m_autobuf_step[0])
		return;
	// Each refill covers a quarter of the buffer, and a stereo frame takes two words. Size 512
	// with step 1 gives 64 sample periods, matching the 128 words that adsp_irq reads.
	attotime refill(0, period_as);
	refill *= m_autobuf_size[0];
	refill /= 8 * u32(m_autobuf_step[0]);
	// an empty buffer gives no period: a timer at 0 would fire for ever at one instant
	if (refill == attotime::zero)
	{
		stop_refill();
		return;
	}
	m_reg_timer[0]->adjust(refill, 0, refill);
}

void acclaim_rax_device::adsp_irq0(timer_device &, void *, s32)
{
	adsp_irq(0);
}

void acclaim_rax_device::adsp_irq(int which)
{
	if (which != 0)
		return;

	const int ireg = ADSP2100_I0 + int(m_autobuf_ireg[0]);
	const u16 step = m_autobuf_step[0];
	const u16 size = m_autobuf_size[0];
	// Held in 32 bits so that stepping past 0xffff still compares correctly with the buffer's end;
	// it is cut to 16 bits only when stored.
	s32 reg = s32(m_adsp->state_int(ireg) & 0xffff);
	// A zero step avoids the division, and the cap keeps the loop inside the local buffer.
	const u32 count = std::min<u32>(step ? size / (4u * step) : size / 4u, REFILL_WORDS);

	s16 buffer[REFILL_WORDS];
	for (u32 i = 0; i < count; i++)
	{
		buffer[i] = s16(m_data->read_word(offs_t(reg) & 0x3fff));
		reg += step;
	}
	// Samples are interleaved, left then right, so there are half as many frames as words.
	dmadac_transfer(m_dac, 2, 1, 2, count / 2, buffer);

	// Wraps only after a whole refill: with base 0x0400 and size 0x0200, reaching 0x0600 returns
	// the register to 0x0400.
	if (reg >= s32(m_autobuf_base[0]) + s32(size))
		reg = m_autobuf_base[0];
	m_adsp->set_state_int(ireg, u64(u32(reg) & 0xffff));
}
