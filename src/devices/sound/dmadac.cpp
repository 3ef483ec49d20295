// DMA-fed DACs.
#include "dmadac.h"

#include <algorithm>
#include <limits>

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
	if (!m_enabled)
		return;

	// full one short of the read index
	u32 const limit = (m_bufout - 1) & BUFFER_MASK;
	u32 in = m_bufin;
	const s16 *src = data + std::size_t(channel) * channel_spacing;
	u32 queued = 0;
	for ( ; (queued < total_frames) && (in != limit); ++queued, src += frame_spacing)
	{
		m_buffer[in] = *src;
		in = (in + 1) & BUFFER_MASK;
	}
	m_bufin = in;

	if (queued < total_frames)
		logerror("dmadac_transfer: buffer overrun (short %d frames)\n", int(total_frames - queued));
}

void dmadac_sound_device::sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples)
{
	(void)stream;
	(void)inputs;
	stream_sample_t *const out = outputs[0];
	s32 const volume = s16(m_volume);
	u32 const in = m_bufin;
	u32 idx = m_bufout;
	int i = 0;
	for ( ; (i < samples) && (idx != in); ++i)
	{
		out[i] = (s32(m_buffer[idx]) * volume) >> 8;
		idx = (idx + 1) & BUFFER_MASK;
	}
	// a starved DAC plays silence
	std::fill(out + i, out + std::max(samples, i), 0);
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
	for (u8 i = 0; i < num_channels; ++i)
		if (devlist[i])
			devlist[i]->flush();
	for (u8 i = 0; i < num_channels; ++i)
		if (devlist[i])
			devlist[i]->transfer(i, channel_spacing, frame_spacing, total_frames, data);
}
