// The machine's sound graph: streams that produce samples on demand and
// resample their inputs from other streams' outputs, and the manager that
// owns them, brings them up to date fifty times per emulated second and
// mixes the speakers into one 16-bit stereo block.
#ifndef VEXO_EMU_SOUND_H
#define VEXO_EMU_SOUND_H

#include "attotime.h"

#include "coretypes.h"
#include "delegate.h"

#include <memory>
#include <string>
#include <vector>

namespace util::xml { class data_node; }

class device_mixer_interface;
class device_sound_interface;
class device_t;
class emu_timer;
class replacing_file;
class running_machine;
class save_state_view;
class sound_stream;
struct wav_file;
enum class config_type : int;

// a full-scale 16-bit source swings +/-32767; only the final mix clamps
using stream_sample_t = s32;

// (stream, input buffers, output buffers, number of samples)
using stream_update_delegate = delegate<void (sound_stream &, stream_sample_t **, stream_sample_t **, int)>;


class sound_stream
{
	friend class sound_manager;

public:
	// resampling positions in source samples
	static constexpr int FRAC_BITS = 22;
	static constexpr u32 FRAC_ONE = 1U << FRAC_BITS;
	static constexpr u32 FRAC_MASK = FRAC_ONE - 1;
	// each output holds this many manager updates of samples
	static constexpr int OUTPUT_BUFFER_UPDATES = 5;
	// The fastest a stream runs, and a state may hold: five updates of it stay
	// within a few megabytes per output, and its step against any rate above
	// 8192 Hz fits the resampler's 32 bits.
	static constexpr u32 MAX_SAMPLE_RATE = 1U << 23;
	// the lowest rate other than 0 a loaded state may give a stream
	static constexpr u32 MIN_SAMPLE_RATE = 1000;
	// A synchronous stream learns its rate only when its inputs are routed,
	// after its state is registered: its history is saved for rates up to this.
	static constexpr u32 SYNCHRONOUS_SAVED_RATE = 96000;

	sound_stream(const sound_stream &) = delete;
	sound_stream &operator=(const sound_stream &) = delete;
	~sound_stream();

	device_t &device() const { return m_device; }
	int input_count() const { return int(m_input.size()); }
	int output_count() const { return int(m_output.size()); }
	int sample_rate() const { return int(m_sample_rate); }
	bool synchronous() const { return m_synchronous; }
	attoseconds_t attoseconds_per_sample() const { return m_attoseconds_per_sample; }
	s32 max_samples_per_update() const { return m_max_samples_per_update; }

	// Feeds an input from one output of another stream; a null stream
	// disconnects the input. The user gain goes back to 1.0.
	void set_input(int index, sound_stream *input_stream, int output_index = 0, float gain = 1.0f);

	// generates the samples due up to the current emulated time
	void update();
	// the samples of that output since the manager's last update
	const stream_sample_t *output_since_last_update(int outputnum, int &numsamples);

	// the new rate takes effect at the end of the manager's next update
	void set_sample_rate(int new_rate);
	// the time of the next sample to be generated
	attotime sample_time() const;

	std::string input_name(int inputnum) const;
	// the device owning the stream that feeds an input, null when unconnected
	device_t *input_source_device(int inputnum) const;
	// the number of that output within its stream, -1 when unconnected
	int input_source_outputnum(int inputnum) const;

	// gains are 8.8 fixed point; the setters first bring the stream up to date
	float user_gain(int inputnum) const;
	float input_gain(int inputnum) const;
	float output_gain(int outputnum) const;
	void set_user_gain(int inputnum, float gain);
	void set_input_gain(int inputnum, float gain);
	void set_output_gain(int outputnum, float gain);

	// the manager's steps of each update, and the copy into and the resumption
	// from a state
	void update_with_accounting(bool second_tick);
	void apply_sample_rate_changes();
	void presave();
	void postload();

	// indexes in this stream's samples from the start of the manager's second
	s32 output_sampindex() const { return m_output_sampindex; }
	s32 output_update_sampindex() const { return m_output_update_sampindex; }
	s32 output_base_sampindex() const { return m_output_base_sampindex; }

private:
	struct stream_output
	{
		sound_stream *m_stream = nullptr;
		// entry i holds sample m_output_base_sampindex + i
		std::vector<stream_sample_t> m_buffer;
		int m_dependents = 0;
		s16 m_gain = 0x100;
	};

	struct stream_input
	{
		stream_output *m_source = nullptr;
		// the source at this stream's rate, as the callback receives it
		std::vector<stream_sample_t> m_resample;
		attoseconds_t m_latency_attoseconds = 0;
		// the lowest and highest rates its source has had: the latency never
		// decreases, so a load gives it back from them
		u32 m_lowest_source_rate = 0;
		u32 m_highest_source_rate = 0;
		s16 m_gain = 0x100;
		s16 m_user_gain = 0x100;
	};

	sound_stream(device_t &device, int inputs, int outputs, int sample_rate, stream_update_delegate callback, bool output_rate);

	void sync_update(void *ptr, s32 param);
	void arm_sync_timer();
	s32 update_target() const;
	// arm false leaves a synchronous stream's timer as it is
	void recompute_sample_rate_data(bool arm = true);
	// how far behind this stream's time an input reads a source of this rate
	attoseconds_t input_latency(u32 source_rate) const;
	void allocate_resample_buffers();
	void allocate_output_buffers();
	void make_room(u32 samples);
	void generate_samples(int samples);
	stream_sample_t *generate_resampled_data(stream_input &input, u32 samples);
	int output_index(const stream_output &output) const;
	// puts the saved samples back when the loaded indexes fit them and the
	// manager's time; false leaves the buffers as they were
	bool restore_outputs();
	// silent history up to the manager's last update
	void restart_outputs();

	device_t &m_device;
	device_sound_interface *m_sound;
	running_machine &m_machine;
	u32 m_sample_rate;
	u32 m_new_sample_rate;
	bool m_synchronous;
	// at the host's output rate: a state holds only its gains
	bool m_output_rate;
	attoseconds_t m_attoseconds_per_sample;
	s32 m_max_samples_per_update;
	emu_timer *m_sync_timer;
	std::vector<stream_input> m_input;
	std::vector<stream_sample_t *> m_input_array;
	u32 m_resample_bufalloc;
	std::vector<stream_output> m_output;
	std::vector<stream_sample_t *> m_output_array;
	u32 m_output_bufalloc;
	s32 m_output_sampindex;
	s32 m_output_update_sampindex;
	s32 m_output_base_sampindex;
	stream_update_delegate m_callback;
	// each output's samples from the base index on, as a state holds them;
	// as many as the buffers held at construction
	u32 m_saved_capacity;
	std::vector<std::unique_ptr<stream_sample_t[]> > m_saved_output;
};


// one input of one mixer, as the mixer UI enumerates them
struct mixer_input
{
	device_mixer_interface *mixer = nullptr;
	sound_stream *stream = nullptr;
	int inputnum = 0;
};


class sound_manager
{
public:
	static constexpr int STREAMS_UPDATE_FREQUENCY = 50;
	static constexpr attotime STREAMS_UPDATE_ATTOTIME = attotime(0, 20'000'000'000'000'000);

	static constexpr u8 MUTE_REASON_PAUSE = 0x01;
	static constexpr u8 MUTE_REASON_UI = 0x02;
	static constexpr u8 MUTE_REASON_DEBUGGER = 0x04;
	// also keeps the speakers out of the mix
	static constexpr u8 MUTE_REASON_SYSTEM = 0x08;

	explicit sound_manager(running_machine &machine);
	sound_manager(const sound_manager &) = delete;
	sound_manager &operator=(const sound_manager &) = delete;
	~sound_manager();

	running_machine &machine() const { return m_machine; }
	attotime last_update() const { return m_last_update; }
	attoseconds_t update_attoseconds() const { return m_update_attoseconds; }

	// The manager keeps ownership. An empty callback calls the device's
	// sound_stream_update.
	sound_stream *stream_alloc(device_t &device, int inputs, int outputs, int sample_rate, stream_update_delegate callback = stream_update_delegate());
	// A stream at the host's output rate, as the mixers' are: what it makes
	// follows from its inputs and the time alone, so that a state holds only
	// its gains and loads whatever the rate of the run that took it.
	sound_stream *output_stream_alloc(device_t &device, int inputs, int outputs);
	// every stream of the machine, in allocation order
	const std::vector<std::unique_ptr<sound_stream> > &streams() const { return m_stream_list; }

	// the timer's work, every 1/50 s of emulated time
	void update(void *ptr, s32 param);
	static std::string check_update_times(const save_state_view &state);
	// the last update's frames, interleaved left and right
	void samples(s16 *buffer) const;
	int samples_this_update() const { return m_samples_this_update; }
	u32 finalmix_leftover() const { return m_finalmix_leftover; }

	// the "wavwrite" file
	void start_recording();
	void stop_recording();

	// decibels, 0 = full volume; while muted the OS layer gets -32
	void set_attenuation(int attenuation);
	int attenuation() const { return m_attenuation; }
	void mute(bool mute, u8 reason);
	void ui_mute(bool turn_off = true) { mute(turn_off, MUTE_REASON_UI); }
	void debugger_mute(bool turn_off = true) { mute(turn_off, MUTE_REASON_DEBUGGER); }
	void system_mute(bool turn_off = true) { mute(turn_off, MUTE_REASON_SYSTEM); }
	u8 muted() const { return m_muted; }
	bool nosound_mode() const { return m_nosound_mode != 0; }

	// every mixer input of the machine numbered in device-tree order; false
	// past the last
	bool indexed_mixer_input(int index, mixer_input &info) const;

	// the "mixer" node: user gains that differ from unity
	void config_load(config_type cfg_type, util::xml::data_node const *parentnode);
	void config_save(config_type cfg_type, util::xml::data_node *parentnode);

private:
	void pause();
	void resume();
	void reset();
	void set_effective_volume();
	// the video manager's speed in thousandths, 1000 = normal
	int speed_factor() const;
	void hand_to_recorders(const s16 *buffer, int frames);
	void size_finalmix(int speed);
	int final_mix(int speed);
	// the mixed frames once each, clamped and interleaved; returns the frames
	int recorded_mix();

	running_machine &m_machine;
	emu_timer *m_update_timer;
	u32 m_finalmix_leftover;
	std::vector<s16> m_finalmix;
	std::vector<s32> m_leftmix;
	std::vector<s32> m_rightmix;
	// what the recorders take at speeds other than normal
	std::vector<s16> m_recordmix;
	int m_samples_this_update;
	u8 m_muted;
	int m_attenuation;
	int m_nosound_mode;
	wav_file *m_wavfile;
	// the file the recording replaces the older one with once it is whole
	std::unique_ptr<replacing_file> m_wavout;
	std::vector<std::unique_ptr<sound_stream> > m_stream_list;
	attoseconds_t m_update_attoseconds;
	attotime m_last_update;
	// the speed the final-mix buffer was last sized for
	int m_finalmix_speed;
};

#endif // VEXO_EMU_SOUND_H
