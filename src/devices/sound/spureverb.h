// The SPU's reverb: a band filter, four feedback combs per channel and an
// optional all-pass stage, driven by the parameters of the preset that the
// reverb registers matched.
#ifndef VEXO_DEVICES_SOUND_SPUREVERB_H
#define VEXO_DEVICES_SOUND_SPUREVERB_H

#include "coretypes.h"

#include <memory>

struct spu_reverb_params
{
	float band_feedback;   // A
	float band_gain;       // B; not above 0.0 means the send is heard dry
	float comb_delay_ms[2][4];
	float comb_gain;
	float allpass_delay_ms; // 0.0: no all-pass stage
	float allpass_gain;
	float reserved;
};

struct spu_reverb_preset
{
	const char *name;
	u16 regs[32]; // registers 0x1c0-0x1fe
	spu_reverb_params params;
};

class spu_reverb
{
public:
	static constexpr int PRESET_COUNT = 10;
	// 8 combs, 2 band, 2 all-pass in, 2 all-pass out
	static constexpr int BUFFERS = 14;
	// the last record has no name and ends the table
	static const spu_reverb_preset presets[PRESET_COUNT + 1];

	// the first preset whose 32 values equal the registers, or null
	static const spu_reverb_preset *find_preset(const u16 *regs);

	// max_delay must be a power of two
	spu_reverb(int rate, int max_delay);
	~spu_reverb();

	// back to the state of a new processor
	void clear();

	// how far back any preset reads its buffers, in samples
	static int reach(int rate);
	// The processor as a state holds it: the newest frames samples of each of
	// the 14 buffers, oldest first, the band filter's input history and the
	// write position. Only the presets' reach is read again, so frames
	// of reach(rate) resume the output exactly.
	void save_recent(s16 *window, int frames, s16 (&history)[4], s32 &pos) const;
	void load_recent(const s16 *window, int frames, const s16 (&history)[4], s32 pos);

	// Adds the send, reverberated when the preset has a reverb, into the
	// stereo frames at out; bytes / 4 frames, volumes as signed gains of 1/32768.
	void process(s16 *out, const s16 *send, const spu_reverb_params *p, int volume_left, int volume_right, u32 bytes);

private:
	void bandpass(const s16 *send, const spu_reverb_params *p, u32 frames);
	void comb_allpass1(const s16 *send, s16 *out, const int (&delays)[2][4], int comb_gain, int allpass_delay, int allpass_gain, const int *volumes, u32 frames);

	s16 *buffer(int index) const { return m_buffers.get() + std::size_t(index) * std::size_t(m_max_delay); }
	s16 *comb(int channel, int k) const { return buffer(channel * 4 + k); }
	s16 *band(int channel) const { return buffer(8 + channel); }
	s16 *allpass_in(int channel) const { return buffer(10 + channel); }
	s16 *allpass_out(int channel) const { return buffer(12 + channel); }

	// BUFFERS buffers of max_delay samples
	std::unique_ptr<s16[]> m_buffers;
	// left x[n-1], left x[n-2], right x[n-1], right x[n-2]
	s16 m_history[4];
	int m_pos;
	int m_max_delay;
	int m_rate;
};

#endif // VEXO_DEVICES_SOUND_SPUREVERB_H
