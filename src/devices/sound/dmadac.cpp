// DMA-fed DACs.
#include "dmadac.h"

#include <algorithm>
#include <limits>

// Keeps 16-bit samples in a ring that transfer fills and the stream callback drains at the set
// rate and volume, padding with zeroes when the ring runs short. m_bufin is the write index and
// m_bufout the read index; equal indexes mean empty, so at most 32767 samples fit. Enabling and
// volume changes update the stream first, so that samples already due are made with the old
// settings. The dmadac_ functions repeat one operation over a list of devices.
DEFINE_DEVICE_TYPE(DMADAC, dmadac_sound_device, "dmadac", "DMA-driven DAC")

dmadac_sound_device::dmadac_sound_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, DMADAC, tag, owner, clock)
	, device_sound_interface(mconfig, *this)
	, m_channel(nullptr)
	, m_bufin(0)
	, m_bufout(0)
	, m_volume(0)
	, m_enabled(0)
	, m_frequency(0.0)
{
}

dmadac_sound_device::~dmadac_sound_device() = default;

void dmadac_sound_device::device_start()
{
	m_buffer = std::make_unique<s16[]>(BUFFER_SIZE);
	m_volume = 0x100;
	// plays at 44.1 kHz until told otherwise
	m_channel = stream_alloc(0, 1, 44100);

	save_item(m_bufin, "m_bufin");
	save_item(m_bufout, "m_bufout");
	save_item(m_volume, "m_volume");
	save_item(m_enabled, "m_enabled");
	save_item(m_frequency, "m_frequency");
	save_pointer(m_buffer, "m_buffer", BUFFER_SIZE);
}

// a state from elsewhere may hold indexes past the ring
void dmadac_sound_device::device_post_load()
{
	m_bufin &= BUFFER_MASK;
	m_bufout &= BUFFER_MASK;
}

void dmadac_sound_device::enable(u8 enable)
{
	// Samples due until now are rendered before the flag changes or the ring is emptied. On
	// disabling, both indexes meet at 0, which makes queued() return 0.
	m_channel->update();
	m_enabled = enable;
	if (!enable)
		m_bufin = m_bufout = 0;
}

// a rate that is not a number, or below 0, silences the DAC
void dmadac_sound_device::set_frequency(double frequency)
{
	if (!(frequency >= 0.0))
		frequency = 0.0;
	// The limit is applied before the cast because converting a double outside int's range is
	// undefined in C++.
	m_channel->set_sample_rate(int(std::min(frequency, double(std::numeric_limits<int>::max()))));
}

void dmadac_sound_device::set_volume(u16 volume)
{
	m_channel->update();
	m_volume = volume;
}

void dmadac_sound_device::flush()
{
	m_channel->update();
}

void dmadac_sound_device::transfer(int channel, u32 channel_spacing, u32 frame_spacing, u32 total_frames, const s16 *data)
{
	// A disabled DAC drops the block without a log message.
	if (!m_enabled)
		return;

	// full one short of the read index; filled in at most two runs
	u32 const room = (m_bufout - 1 - m_bufin) & BUFFER_MASK;
	u32 const queued = std::min(total_frames, room);
	// For channel 1 of a stereo block with channel_spacing 1 and frame_spacing 2, src starts at
	// data[1] and the loop takes data[1], data[3], data[5].
	const s16 *src = data + std::size_t(channel) * channel_spacing;
	u32 in = m_bufin;
	for (u32 left = queued; left; )
	{
		// A run ends at the end of the array. With in at 32760 and 20 samples to queue, the first
		// run copies 8 and the second copies 12 from index 0.
		u32 const run = std::min(left, BUFFER_SIZE - in);
		s16 *const dest = &m_buffer[in];
		if (frame_spacing == 1)
			std::copy_n(src, run, dest);
		else
			for (u32 i = 0; i < run; ++i)
				dest[i] = src[std::size_t(i) * frame_spacing];
		src += std::size_t(run) * frame_spacing;
		in = (in + run) & BUFFER_MASK;
		left -= run;
	}
	m_bufin = in;

	// What is lost is the tail of the new block; samples already queued stay.
	if (queued < total_frames)
		logerror("dmadac_transfer: buffer overrun (short %d frames)\n", int(total_frames - queued));
}

void dmadac_sound_device::sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples)
{
	(void)stream;
	(void)inputs;
	stream_sample_t *const out = outputs[0];
	// The volume is read as signed, so 0x8000 and above invert the wave. At 0x80 a sample of 1000
	// becomes 1000 * 128 >> 8 = 500.
	s32 const volume = s16(m_volume);
	u32 const wanted = u32(std::max(samples, 0));
	u32 const available = std::min(wanted, queued());
	u32 idx = m_bufout;
	for (u32 done = 0; done < available; )
	{
		u32 const run = std::min(available - done, BUFFER_SIZE - idx);
		const s16 *const src = m_buffer.get() + idx;
		stream_sample_t *const dest = out + done;
		for (std::size_t i = 0; i < run; ++i)
			dest[i] = (s32(src[i]) * volume) >> 8;
		done += run;
		idx = (idx + run) & BUFFER_MASK;
	}
	// a starved DAC plays silence
	std::fill(out + available, out + wanted, 0);
	m_bufout = idx;
}


void dmadac_enable(dmadac_sound_device **devlist, u8 num_channels, u8 enable)
{
	for (u8 i = 0; i < num_channels; ++i)
		if (devlist[i])
			devlist[i]->enable(enable);
}

void dmadac_set_frequency(dmadac_sound_device **devlist, u8 num_channels, double frequency)
{
	for (u8 i = 0; i < num_channels; ++i)
		if (devlist[i])
			devlist[i]->set_frequency(frequency);
}

void dmadac_set_volume(dmadac_sound_device **devlist, u8 num_channels, u16 volume)
{
	for (u8 i = 0; i < num_channels; ++i)
		if (devlist[i])
			devlist[i]->set_volume(volume);
}

void dmadac_transfer(dmadac_sound_device **devlist, u8 num_channels, u32 channel_spacing, u32 frame_spacing, u32 total_frames, const s16 *data)
{
	// Flushing moves each m_bufout up to the present, which transfer relies on when it measures
	// the free room.
	for (u8 i = 0; i < num_channels; ++i)
		if (devlist[i])
			devlist[i]->flush();
	for (u8 i = 0; i < num_channels; ++i)
		if (devlist[i])
			devlist[i]->transfer(i, channel_spacing, frame_spacing, total_frames, data);
}
