// The YM2610 and YM2610B devices.
#include "2610intf.h"

#include "machine/machine.h"
#include "machine/schedule.h"
#include "memory/emumem.h"
#include "opnb.h"

DEFINE_DEVICE_TYPE(YM2610, ym2610_device, "ym2610", "YM2610 OPNB")
DEFINE_DEVICE_TYPE(YM2610B, ym2610b_device, "ym2610b", "YM2610B OPNB")

const opn::ssg_callbacks ym2610_device::s_psgintf =
{
	&ay8910_device::psg_set_clock,
	&ay8910_device::psg_write,
	&ay8910_device::psg_read,
	&ay8910_device::psg_reset,
};

ym2610_device::ym2610_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: ym2610_device(mconfig, YM2610, tag, owner, clock)
{
}

// The ADPCM-B region tag is built from the device's own tag, giving "^ymsnd.deltat" for one named
// ymsnd. It must exist before the finder takes its character pointer, which the order of the
// members in the class ensures.
ym2610_device::ym2610_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock)
	: ay8910_device(mconfig, type, tag, owner, clock, PSG_KIND_YM, 1, 0)
	, device_memory_interface(mconfig, *this)
	, m_chip(nullptr)
	, m_adpcma_space_config("adpcm-a", ENDIANNESS_LITTLE, 8, 24, 0)
	, m_adpcmb_space_config("adpcm-b", ENDIANNESS_LITTLE, 8, 24, 0)
	, m_fm_stream(nullptr)
	, m_fm_timers{ nullptr, nullptr }
	, m_irq_handler(*this)
	, m_adpcmb_region_tag(std::string("^") + basetag() + ".deltat")
	, m_adpcma_region(*this, DEVICE_SELF)
	, m_adpcmb_region(*this, m_adpcmb_region_tag.c_str())
{
}

// Passes its own device type up; the one other difference from the YM2610 is the stream_generate()
// override.
ym2610b_device::ym2610b_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: ym2610_device(mconfig, YM2610B, tag, owner, clock)
{
}

device_memory_interface::space_config_vector ym2610_device::memory_space_config() const
{
	// Space 0 serves ADPCM-A and space 1 ADPCM-B, the numbering that the static read callbacks and
	// device_start rely on. Each is byte-wide with 24 address bits, or 16 MiB.
	return space_config_vector{ std::make_pair(0, &m_adpcma_space_config), std::make_pair(1, &m_adpcmb_space_config) };
}

void ym2610_device::device_start()
{
	// The inherited PSG is started first, as the chip core is given callbacks into it below.
	ay8910_device::device_start();
	m_irq_handler.resolve();
	m_fm_timers[0] = timer_alloc(0);
	m_fm_timers[1] = timer_alloc(1);

	// One sample per 72 clocks, truncated to an integer: 8 MHz gives 111111 Hz.
	// device_clock_changed must use the same divisor.
	int const rate = int(clock() / 72);
	m_fm_stream = machine().sound().stream_alloc(*this, 0, 2, rate,
			stream_update_delegate([this] (sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples)
			{
				// The call is virtual, so the YM2610B's own generator runs although the stream is
				// created here.
				stream_generate(stream, inputs, outputs, samples);
			}));

	// The sample ROM is mapped automatically only if neither space has a map of its own;
	// configuring just one of them turns off the default for both.
	if (!has_configured_map(0) && !has_configured_map(1))
	{
		if (m_adpcma_region)
			space(0).install_ram_generic(0, offs_t(m_adpcma_region->bytes() - 1), 0, read_or_write::READ, m_adpcma_region->base());
		// Without a separate ADPCM-B region, both spaces read the same ROM.
		memory_region *const b = m_adpcmb_region ? m_adpcmb_region.target() : m_adpcma_region.target();
		if (b)
			space(1).install_ram_generic(0, offs_t(b->bytes() - 1), 0, read_or_write::READ, b->base());
	}

	// The core receives this device as an opaque owner and passes it back to each static callback.
	m_chip = opn::ym2610_init(this, int(clock()), rate, &static_adpcm_a_read_byte, &static_adpcm_b_read_byte,
			&static_timer_handler, &static_irq_handler, &s_psgintf);
	if (!m_chip)
		fatalerror("ym2610_device(%s): Error creating YM2610 chip", tag());
	// The update hook is not an argument of the init call, so it is stored in the chip state
	// afterwards.
	static_cast<opn::ym2610_state *>(m_chip)->stream_update = &static_stream_update;
}

void ym2610_device::device_stop()
{
	opn::ym2610_shutdown(m_chip);
	// Cleared so that device_clock_changed() skips the freed chip.
	m_chip = nullptr;
}

void ym2610_device::device_reset()
{
	opn::ym2610_reset_chip(m_chip);
}

void ym2610_device::device_post_load()
{
	opn::ym2610_postload(m_chip);
}

void ym2610_device::device_clock_changed()
{
	int const rate = int(clock() / 72);
	// Stream and chip are tested separately, since a clock change can arrive before device_start
	// has created them.
	if (m_fm_stream)
		m_fm_stream->set_sample_rate(rate);
	if (m_chip)
		opn::ym2610_clock_changed(m_chip, int(clock()), rate);
}

void ym2610_device::device_timer(emu_timer &, u32 id, int, void *)
{
	// The ids are those given to timer_alloc, and match the chip's own numbering of its two
	// timers.
	if (id < 2)
		opn::ym2610_timer_over(m_chip, int(id));
}

u8 ym2610_device::read(offs_t offset)
{
	// Four ports are decoded and higher offset bits ignored, so offset 6 reaches port 2.
	return opn::ym2610_read(m_chip, int(offset & 3));
}

void ym2610_device::write(offs_t offset, u8 data)
{
	opn::ym2610_write(m_chip, int(offset & 3), data);
}

void ym2610_device::stream_generate(sound_stream &, stream_sample_t **, stream_sample_t **outputs, int samples)
{
	opn::ym2610_update_one(m_chip, outputs, samples);
}

void ym2610b_device::stream_generate(sound_stream &, stream_sample_t **, stream_sample_t **outputs, int samples)
{
	// Uses the chip() accessor because the pointer is private to the base class.
	opn::ym2610b_update_one(chip(), outputs, samples);
}

void ym2610_device::irq_line(int state)
{
	if (!m_irq_handler.isnull())
		m_irq_handler(state);
}

// a running timer keeps its pending expiry
void ym2610_device::timer_request(int index, int count, int clock)
{
	emu_timer *const timer = m_fm_timers[index & 1];
	// A zero count stops the timer. A zero clock does too, which also keeps it away from the
	// frequency conversion below.
	if (count == 0 || clock == 0)
	{
		timer->enable(false);
		return;
	}
	// The period is count divided by clock: 1024 at 8 MHz is 128 microseconds.
	attotime period = attotime::from_hz(clock);
	period *= u32(count);
	// enable() returns the previous state, so only a timer that was stopped gets a new expiry.
	if (!timer->enable(true))
		timer->adjust(period);
}

// The core takes plain function pointers, so these functions turn the owner pointer back into the
// device. The casts hold because device_start registers a ym2610_device as the owner.
void ym2610_device::static_irq_handler(device_t *device, int state) { static_cast<ym2610_device *>(device)->irq_line(state); }
void ym2610_device::static_timer_handler(device_t *device, int index, int count, int clock) { static_cast<ym2610_device *>(device)->timer_request(index, count, clock); }
u8 ym2610_device::static_adpcm_a_read_byte(device_t *device, u32 offset) { return static_cast<ym2610_device *>(device)->space(0).read_byte(offset); }
u8 ym2610_device::static_adpcm_b_read_byte(device_t *device, u32 offset) { return static_cast<ym2610_device *>(device)->space(1).read_byte(offset); }
// Lets the core have the samples up to the present generated before it changes state that affects
// them.
void ym2610_device::static_stream_update(device_t *device) { static_cast<ym2610_device *>(device)->m_fm_stream->update(); }
