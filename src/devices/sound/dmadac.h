// A DAC that a sound DSP feeds with blocks of 16-bit samples by DMA: one
// mono channel playing a ring buffer at a programmable rate, silent when
// the ring runs dry. Machines drive several as a group, one per channel of
// the DSP's interleaved blocks.
#ifndef VEXO_DEVICES_SOUND_DMADAC_H
#define VEXO_DEVICES_SOUND_DMADAC_H

#include "device/device.h"
#include "device/disound.h"

#include <memory>

DECLARE_DEVICE_TYPE(DMADAC, dmadac_sound_device)

class dmadac_sound_device : public device_t, public device_sound_interface
{
public:
	static constexpr u32 BUFFER_SIZE = 32768;
	static constexpr u32 BUFFER_MASK = BUFFER_SIZE - 1;

	dmadac_sound_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
	~dmadac_sound_device() override;

	// disabling empties the ring
	void enable(u8 enable);
	// truncated to whole hertz; applies at the sound manager's next update
	void set_frequency(double frequency);
	// 8.8 fixed point, 0x100 = unity
	void set_volume(u16 volume);
	// Queues this channel's samples of an interleaved block: frame k is at
	// data[channel * channel_spacing + k * frame_spacing]. The stream must
	// be up to date already.
	void transfer(int channel, u32 channel_spacing, u32 frame_spacing, u32 total_frames, const s16 *data);
	void flush();

	u32 queued() const { return (m_bufin - m_bufout) & BUFFER_MASK; }
	u8 enabled() const { return m_enabled; }
	u16 volume() const { return m_volume; }
	sound_stream *stream() const { return m_channel; }

protected:
	void device_start() override;
	void device_post_load() override;
	void sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples) override;

private:
	sound_stream *m_channel;
	std::unique_ptr<s16[]> m_buffer;
	u32 m_bufin;
	u32 m_bufout;
	u16 m_volume;
	u8 m_enabled;
	double m_frequency;
};

// The group operations, over count devices; null entries are skipped.
void dmadac_enable(dmadac_sound_device **devlist, u8 num_channels, u8 enable);
void dmadac_set_frequency(dmadac_sound_device **devlist, u8 num_channels, double frequency);
void dmadac_set_volume(dmadac_sound_device **devlist, u8 num_channels, u16 volume);
// brings every stream up to date first, then feeds channel i to device i
void dmadac_transfer(dmadac_sound_device **devlist, u8 num_channels, u32 channel_spacing, u32 frame_spacing, u32 total_frames, const s16 *data);

#endif // VEXO_DEVICES_SOUND_DMADAC_H
