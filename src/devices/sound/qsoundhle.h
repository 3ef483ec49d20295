// The Q-Sound DSP, modelled at the level of its program: 16 PCM voices and
// 3 ADPCM channels panned into a dry and a wet path, an echo, FIR filters
// and short delay lines, mixed to stereo. The panning gains, filter taps and
// ADPCM step table come from the DSP's own program ROM in region "dsp"; the
// samples from the device's ROM space.
#ifndef VEXO_DEVICES_SOUND_QSOUNDHLE_H
#define VEXO_DEVICES_SOUND_QSOUNDHLE_H

#include "device/devfind.h"
#include "device/device.h"
#include "device/dirom.h"
#include "device/disound.h"

#include <memory>

DECLARE_DEVICE_TYPE(QSOUND_HLE, qsound_hle_device)

class qsound_hle_device : public device_t, public device_sound_interface, public device_rom_interface
{
public:
	// the stream runs at the clock over this (24,038 Hz at 60 MHz)
	static constexpr u32 CLOCK_DIVIDER = 2496;

	qsound_hle_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	// the sound CPU's side: offsets 0 and 1 latch the data's high and low
	// byte, offset 2 stores the latch into the register the data names
	void qsound_w(offs_t offset, u8 data);
	// 0x80 once the per-sample routine has run since the last register write
	u8 qsound_r();

	// a register store without bringing the stream up to date first
	void write_data(u8 address, u16 data);

	sound_stream *stream() const { return m_stream; }

protected:
	const tiny_rom_entry *device_rom_region() const override;
	void device_start() override;
	void device_reset() override;
	void device_post_load() override;
	void sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples) override;
	void rom_bank_updated() override;

private:
	// the program's offsets into its own tables
	static constexpr u16 PAN_TABLE_DRY = 0;
	static constexpr u16 PAN_TABLE_WET = 0x62;
	static constexpr u16 PAN_TABLE_CH_OFFSET = 0xc4;
	static constexpr u16 FIR_TABLE_STEP = 0x5f;
	static constexpr u16 ECHO_BASE_1 = 0x554;
	static constexpr u16 ECHO_BASE_2 = 0x53c;

	// the program's entry points: each a state of the main loop
	static constexpr u16 STATE_REFRESH_FILTER_1 = 0x39;
	static constexpr u16 STATE_REFRESH_FILTER_2 = 0x4f;
	static constexpr u16 STATE_NORMAL_1 = 0x314;
	static constexpr u16 STATE_NORMAL_2 = 0x6b2;
	static constexpr u16 STATE_INIT_2 = 0x61a;

	static constexpr int VOICES = 16;
	static constexpr int ADPCM_CHANNELS = 3;
	static constexpr int CHANNELS = VOICES + ADPCM_CHANNELS;
	static constexpr int ECHO_LENGTH = 1024;
	static constexpr int FIR_TAPS = 95;
	static constexpr int DELAY_LENGTH = 51;
	static constexpr u16 DSP_ROM_MASK = 0xfff;

public:
	// the program's building blocks, open to measurement on their own
	struct qsound_voice
	{
		u16 m_bank;
		s16 m_addr;       // signed: 0x8000 and up count as negative
		u16 m_phase;
		u16 m_rate;       // 4.12 fixed point
		s16 m_loop_len;
		s16 m_end_addr;
		s16 m_volume;
		s16 m_echo;

		s16 update(const qsound_hle_device &dsp, s32 &echo_out);
	};

	struct qsound_adpcm
	{
		u16 m_start_addr;
		u16 m_end_addr;
		u16 m_bank;
		s16 m_volume;
		u16 m_flag;       // key on
		s16 m_cur_vol;
		s16 m_step_size;
		u16 m_cur_addr;

		s16 update(const qsound_hle_device &dsp, s16 curr_sample, int nibble);
	};

	struct qsound_echo
	{
		u16 m_end_pos;
		s16 m_feedback;
		s16 m_length;
		s16 m_last_sample;
		s16 m_delay_line[ECHO_LENGTH];
		s16 m_delay_pos;

		s16 apply(s32 input);
	};

	struct qsound_fir
	{
		s32 m_tap_count;
		s32 m_delay_pos;
		u16 m_table_pos;
		s16 m_taps[FIR_TAPS];
		s16 m_delay_line[FIR_TAPS];

		s32 apply(s16 input);
	};

	struct qsound_delay
	{
		s16 m_delay;
		s16 m_volume;
		s16 m_write_pos;
		s16 m_read_pos;
		s16 m_delay_line[DELAY_LENGTH];

		s32 apply(s32 input);
		void update();
	};

private:
	// the DSP ROM word at a table position
	s16 dsp_word(u32 position) const { return s16(m_dsp_rom[position & DSP_ROM_MASK]); }
	// the sample byte as the high byte of a word
	u16 read_sample(u16 bank, u16 address) const { return u16(read_byte((u32(bank & 0x7fff) << 16) | address) << 8); }

	void build_register_map();
	void update_sample();
	void state_init();
	void state_refresh_filter_1();
	void state_refresh_filter_2();
	void state_normal_update();

	required_region_ptr<u16> m_dsp_rom;
	sound_stream *m_stream;

	u16 m_data_latch;
	s16 m_out[2];

	qsound_voice m_voice[VOICES];
	qsound_adpcm m_adpcm[ADPCM_CHANNELS];
	u16 m_voice_pan[CHANNELS];
	s16 m_voice_output[CHANNELS];

	// the echo's line, the filters and delay lines and the register map
	// (6 KB) are made at start, so that a configuration does not carry them
	struct filter_lines
	{
		qsound_fir m_filter[2] = {};
		qsound_fir m_alt_filter[2] = {};
		qsound_delay m_wet[2] = {};
		qsound_delay m_dry[2] = {};
	};
	std::unique_ptr<qsound_echo> m_echo;
	std::unique_ptr<filter_lines> m_lines;

	u16 m_state;
	u16 m_next_state;
	u16 m_delay_update;
	s32 m_state_counter;
	s32 m_ready_flag;

	std::unique_ptr<u16 *[]> m_register_map;
};

#endif // VEXO_DEVICES_SOUND_QSOUNDHLE_H
