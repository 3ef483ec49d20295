// The Yamaha YMZ280B PCMD8: eight voices playing 4-bit ADPCM, 8-bit or
// 16-bit PCM from up to 16 MB of sample memory, each at its own pitch with
// loops, level and 16-step pan, resampled linearly to twice the master
// clock. A voice's end raises its status bit, which can interrupt the host;
// the host also reads and writes the sample memory a byte at a time.
#ifndef VEXO_DEVICES_SOUND_YMZ280B_H
#define VEXO_DEVICES_SOUND_YMZ280B_H

#include "device/devcb.h"
#include "device/device.h"
#include "device/dirom.h"
#include "device/disound.h"

#include <memory>

DECLARE_DEVICE_TYPE(YMZ280B, ymz280b_device)

class ymz280b_device : public device_t, public device_sound_interface, public device_rom_interface
{
public:
	static constexpr int VOICES = 8;
	// new source samples generated per voice in one update, at most
	static constexpr u32 MAX_SAMPLE_CHUNK = 10000;
	static constexpr int FRAC_BITS = 14;
	static constexpr s32 FRAC_ONE = 1 << FRAC_BITS;

	ymz280b_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	auto irq_handler() { return irq_callback.bind(); }

	// even offset: register latch (write) or sample memory (read); odd: data or status
	u8 read(offs_t offset);
	void write(offs_t offset, u8 data);

	sound_stream *get_stream() const { return stream; }

protected:
	void device_start() override;
	void device_reset() override;
	void device_post_load() override;
	void device_clock_changed() override;
	void device_timer(emu_timer &timer, u32 id, int param, void *ptr) override;
	void sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples) override;
	void rom_bank_updated() override;

private:
	struct YMZ280BVoice
	{
		u8 playing = 0;
		bool ended = false;
		u8 keyon = 0;
		u8 looping = 0;
		u8 mode = 0;            // 1 ADPCM, 2 PCM8, 3 PCM16
		u16 fnum = 0;
		u8 level = 0;
		u8 pan = 0;
		// addresses in nibbles
		u32 start = 0;
		u32 stop = 0;
		u32 loop_start = 0;
		u32 loop_end = 0;
		u32 position = 0;
		s32 signal = 0;
		s32 step = 0;
		s32 loop_signal = 0;
		s32 loop_step = 0;
		u32 loop_count = 0;
		s32 output_left = 0;
		s32 output_right = 0;
		s32 pos_step = 0;       // per output sample, FRAC_BITS of fraction
		s32 output_pos = 0;     // between last_sample and curr_sample
		s16 last_sample = 0;
		s16 curr_sample = 0;
		u8 irq_schedule = 0;
		emu_timer *voice_timer = nullptr;
	};

	static const s32 index_scale[8];
	static s32 diff_lookup[16];

	void update_step(YMZ280BVoice &voice);
	void update_volumes(YMZ280BVoice &voice);
	void update_irq_state();
	void update_irq_state_timer_common(int voicenum);
	u8 compute_status();
	void write_to_register(u8 data);
	void write_voice_register(YMZ280BVoice &voice, int function, u8 data);
	void write_control(YMZ280BVoice &voice, u8 data);
	void write_keyon_enable(u8 data);
	int generate_adpcm(YMZ280BVoice &voice, s16 *buffer, int samples);
	int generate_pcm8(YMZ280BVoice &voice, s16 *buffer, int samples);
	int generate_pcm16(YMZ280BVoice &voice, s16 *buffer, int samples);
	template <bool Wide> int generate_pcm(YMZ280BVoice &voice, s16 *buffer, int samples);
	void update_voice(YMZ280BVoice &voice, s32 *left, s32 *right, int samples);

	YMZ280BVoice m_voice[VOICES];
	u8 m_current_register;
	u8 m_status_register;     // bit n: voice n ended
	u8 m_irq_state;
	u8 m_irq_mask;
	u8 m_irq_enable;
	u8 m_keyon_enable;
	u8 m_ext_mem_enable;
	u8 m_ext_readlatch;
	u32 m_ext_mem_address_hi;
	u32 m_ext_mem_address_mid;
	u32 m_ext_mem_address;
	devcb_write_line irq_callback;
	double master_clock;      // clock / 384
	sound_stream *stream;
	std::unique_ptr<s16[]> scratch;
};

#endif // VEXO_DEVICES_SOUND_YMZ280B_H
