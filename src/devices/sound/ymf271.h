// The Yamaha YMF271 OPX: 48 slots in 12 groups of four, each slot an FM
// operator or a PCM voice reading external memory, mixed into four output
// channels; two interval timers raise an interrupt, and the host reaches the
// external memory a byte at a time.
#ifndef VEXO_DEVICES_SOUND_YMF271_H
#define VEXO_DEVICES_SOUND_YMF271_H

#include "device/devcb.h"
#include "device/device.h"
#include "device/dirom.h"
#include "device/disound.h"

#include <memory>
#include <vector>

DECLARE_DEVICE_TYPE(YMF271, ymf271_device)

class ymf271_device : public device_t, public device_sound_interface, public device_rom_interface
{
public:
	static constexpr int SLOTS = 48;
	static constexpr int GROUPS = 12;

	ymf271_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	static constexpr feature_type imperfect_features() { return feature::SOUND; }

	auto irq_handler() { return m_irq_line.bind(); }

	u8 read(offs_t offset);
	void write(offs_t offset, u8 data);

	sound_stream *get_stream() const { return m_stream; }

	// the gain tables, in 16.16
	s32 env_volume(int level) const { return m_env_volume[level]; }
	s32 channel_attenuation(int level) const { return m_channel_attenuation[level]; }
	s32 total_level(int level) const { return m_total_level[level]; }
	// the clock-corrected tables: LFO rates in Hz, times in samples at 44,100 Hz
	double lfo_rate(int index) const { return m_lfo_rate[index]; }
	double attack_time(int rate) const { return m_attack_time[rate]; }
	double decay_time(int rate) const { return m_decay_time[rate]; }

	static const double LFO_frequency_table[256];

protected:
	void device_start() override;
	void device_reset() override;
	void device_post_load() override;
	void device_clock_changed() override;
	void device_timer(emu_timer &timer, u32 id, int param, void *ptr) override;
	void sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples) override;
	void rom_bank_updated() override;

private:
	struct YMF271Slot
	{
		u8 ext_en;
		u8 ext_out;
		u8 lfoFreq;
		u8 lfo_waveform;
		u8 pms;
		u8 ams;
		u8 detune;
		u8 multiple;
		u8 tl;
		u8 keyscale;
		u8 ar;
		u8 decay1rate;
		u8 decay2rate;
		u8 decay1lvl;
		u8 relrate;
		u8 block;
		u8 fns_hi;
		u32 fns;
		u8 feedback;
		u8 waveform;
		u8 accon;
		u8 algorithm;
		u8 ch0_level;
		u8 ch1_level;
		u8 ch2_level;
		u8 ch3_level;
		u32 startaddr;
		u32 loopaddr;
		u32 endaddr;
		u8 altloop;
		u8 fs;
		u8 srcnote;
		u8 srcb;
		u32 step;
		u64 stepptr;
		u8 active;
		u8 bits;
		s32 volume;
		s32 env_state;
		s32 env_attack_step;
		s32 env_decay1_step;
		s32 env_decay2_step;
		s32 env_release_step;
		s64 feedback_modulation0;
		s64 feedback_modulation1;
		s32 lfo_phase;
		s32 lfo_step;
		s32 lfo_amplitude;
		double lfo_pitch_factor;

		// not saved: step holds calculate_step of the current pitch factor
		bool step_valid;
		// not saved: an FM waveform on the PCM path has been logged
		bool bad_waveform_logged;
	};

	struct YMF271Group
	{
		u8 sync;
		u8 pfm;
	};

	void init_tables();
	void init_state();
	void calculate_clock_correction();
	void calculate_step(YMF271Slot &slot);
	void init_envelope(YMF271Slot &slot);
	void update_envelope(YMF271Slot &slot);
	void init_lfo(YMF271Slot &slot);
	void update_lfo(YMF271Slot &slot);
	s64 calculate_slot_volume(const YMF271Slot &slot) const;
	s64 calculate_op(int slotnum, s64 input);
	void set_feedback(int slotnum, s64 value);
	void update_pcm(int slotnum, s32 *mixp, int samples);
	// how the slots of one FM connection are computed and mixed; operands
	// index the connection's slots in order (S1 to S4, or A and B), and an
	// input of -1 is the first slot's own feedback, -2 none
	struct connection
	{
		struct op { s8 slot; s8 in1; s8 in2; };

		op ops[4];
		u8 count;
		s8 feedback;        // whose output feeds the first slot back
		u8 outputs;         // mask of the slots mixed
	};

	static const connection s_four_slot[16];
	static const connection s_two_slot[4];
	static const connection s_three_slot[8];

	void run_fm(const connection &conn, const int *slots, s32 *mixp);
	void update_group(int group, s32 *mixp, int samples);

	void key_on(int slotnum);
	void write_register(int slotnum, int reg, u8 data);
	void ymf271_write_fm(int bank, u8 address, u8 data);
	void ymf271_write_pcm(u8 address, u8 data);
	void ymf271_write_timer(u8 address, u8 data);
	void clear_irq(u8 bit);

	// the slots and the rate tables (10 KB) are made at start, so that a
	// configuration, which never plays, does not carry them
	std::unique_ptr<YMF271Slot[]> m_slots;
	YMF271Group m_groups[GROUPS];
	u8 m_regs_main[16];
	u32 m_timerA;
	u32 m_timerB;
	u8 m_irqstate;
	u8 m_status;
	u16 m_end_status;
	u8 m_enable;
	u32 m_ext_address;
	u8 m_ext_rw;
	u8 m_ext_readlatch;
	u32 m_master_clock;

	std::unique_ptr<s16[]> m_wave_table;        // [8][1024]
	std::unique_ptr<double[]> m_pitch_lfo_table; // [4][8][256]
	std::unique_ptr<s32[]> m_amp_lfo_table;     // [4][256]
	std::unique_ptr<s32[]> m_env_volume;        // [256]
	std::unique_ptr<s32[]> m_channel_attenuation; // [16]
	std::unique_ptr<s32[]> m_total_level;       // [128]
	std::unique_ptr<double[]> m_attack_time;  // [64]
	std::unique_ptr<double[]> m_decay_time;   // [64]
	std::unique_ptr<double[]> m_lfo_rate;     // [256]

	emu_timer *m_timer_event_a;
	emu_timer *m_timer_event_b;
	sound_stream *m_stream;
	std::vector<s32> m_mix_accum;
	devcb_write_line m_irq_line;
};

#endif // VEXO_DEVICES_SOUND_YMF271_H
