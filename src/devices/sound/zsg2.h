// The ZOOM ZSG-2: 48 channels playing compressed four-sample blocks from a
// 32-bit sample ROM through an emphasis filter, linear interpolation and a
// one-pole low-pass, each with a ramped cutoff and volume, mixed into four
// outputs with a gain and phase per output.
#ifndef VEXO_DEVICES_SOUND_ZSG2_H
#define VEXO_DEVICES_SOUND_ZSG2_H

#include "device/devcb.h"
#include "device/devfind.h"
#include "device/device.h"
#include "device/disound.h"

#include <memory>

DECLARE_DEVICE_TYPE(ZSG2, zsg2_device)

class zsg2_device : public device_t, public device_sound_interface
{
public:
	static constexpr int CHANNELS = 48;

	zsg2_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	// replaces the region as the word source when bound
	auto ext_read() { return m_ext_read.bind(); }

	// word offsets: channel registers below 0x300, control registers above
	u16 read(offs_t offset, u16 mem_mask = 0xffff);
	void write(offs_t offset, u16 data, u16 mem_mask = 0xffff);

	sound_stream *get_stream() const { return m_stream; }

protected:
	void device_start() override;
	void device_reset() override;
	void sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples) override;

private:
	static constexpr u16 STATUS_ACTIVE = 0x8000;
	// output samples mixed at a time, channel by channel
	static constexpr int RENDER_CHUNK = 256;

	struct zchan
	{
		u16 v[16];
		u16 status;
		u32 cur_pos;            // block within the page
		u32 step_ptr;           // within the block, 16.16: 0x10000 is four samples
		u32 step;
		u32 start_pos;
		u32 end_pos;
		u32 loop_pos;
		u32 page;               // block bits 16-23, in place
		u16 vol;
		u16 vol_initial;
		u16 vol_target;
		s16 vol_delta;
		u16 output_cutoff;
		u16 output_cutoff_initial;
		u16 output_cutoff_target;
		s16 output_cutoff_delta;
		s32 emphasis_filter_state;
		s32 output_filter_state;   // 16.16
		u8 output_gain[4];      // bit 7 inverts, bits 0-4 pick the gain
		s16 samples[5];         // the previous block's last, then this block's four
	};

	static s16 get_ramp(u8 val);
	static u16 ramp(u16 value, s16 delta, u16 target);

	u32 read_memory(u32 offset) const;
	const s16 *prepare_samples(u32 offset);
	void filter_samples(zchan &ch);
	void render_channel(zchan &ch, s32 (*mix)[RENDER_CHUNK], int count, u32 sample_count);
	void key_on(zchan &ch);
	void key_off(zchan &ch);
	u16 chan_r(int ch, int reg) const;
	void chan_w(int ch, int reg, u16 data);
	u16 control_r(int reg);
	void control_w(int reg, u16 data);

	u16 m_gain_table[32];
	u16 m_ctrl_reg[32];
	// made at start (5 KB), so that a configuration does not carry them
	std::unique_ptr<zchan[]> m_chan;
	u32 m_sample_count;

	required_region_ptr<u32> m_rom;
	u32 m_mem_words;
	devcb_read32 m_ext_read;
	std::unique_ptr<u32[]> m_mem_copy;        // the block word last decoded, per block
	std::unique_ptr<s16[]> m_full_samples;    // four per block, and four zeros
	u32 m_read_address;
	sound_stream *m_stream;
};

#endif // VEXO_DEVICES_SOUND_ZSG2_H
