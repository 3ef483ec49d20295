// The sound manager and its streams, as the device interfaces meet them:
// streams owned by the manager in allocation order, inputs fed from other
// streams' outputs with a gain, and updates up to the current emulated time.
#ifndef VEXO_EMU_SOUND_H
#define VEXO_EMU_SOUND_H

#include "attotime.h"

#include "coretypes.h"
#include "delegate.h"
#include "standin.h"

#include <memory>
#include <vector>

class device_sound_interface;
class device_t;
class running_machine;
class sound_stream;

using stream_sample_t = s32;

// (stream, input buffers, output buffers, number of samples)
using stream_update_delegate = delegate<void (sound_stream &, stream_sample_t **, stream_sample_t **, int)>;


class sound_stream
{
	friend class sound_manager;

public:
	sound_stream(const sound_stream &) = delete;
	sound_stream &operator=(const sound_stream &) = delete;
	~sound_stream();

	device_t &device() const { return m_device; }
	int input_count() const { return int(m_inputs.size()); }
	int output_count() const { return int(m_outputs.size()); }
	int sample_rate() const { return m_sample_rate; }

	// Feeds an input from one output of another stream; a null stream
	// disconnects the input.
	void set_input(int index, sound_stream *input_stream, int output_index = 0, float gain = 1.0f);

	// generates the samples due up to the current emulated time
	void update();

	// the new rate takes effect at the next update
	void set_sample_rate(int rate);

	// gains are kept as 8.8 fixed point
	float input_gain(int inputnum) const;
	float output_gain(int outputnum) const;
	void set_input_gain(int inputnum, float gain);
	void set_output_gain(int outputnum, float gain);

	// the device owning the stream that feeds an input, null when unconnected
	device_t *input_source_device(int inputnum) const;
	// the number of that output within its stream, -1 when unconnected
	int input_source_outputnum(int inputnum) const;

	// Samples are counted from the last change of sample rate. The history
	// of an output holds the samples from history_start() on: as many as the
	// streams it feeds still need, and at least those of the last update.
	u64 samples_generated() const { return m_generated; }
	u64 history_start() const { return m_history_start; }
	const std::vector<stream_sample_t> &output_history(int outputnum) const { return m_outputs[outputnum].history; }

private:
	struct stream_input
	{
		sound_stream *source = nullptr;
		int source_output = -1;
		s16 gain = 0x100;
	};

	struct stream_output
	{
		std::vector<stream_sample_t> history;
		s16 gain = 0x100;
	};

	sound_stream(device_t &device, device_sound_interface &sound, running_machine &machine, int inputs, int outputs, int sample_rate, stream_update_delegate callback);

	u64 samples_due(const attotime &time) const;
	attotime sample_time(u64 index) const;
	u64 source_index(const sound_stream &source, u64 index) const;
	void apply_pending_rate(const attotime &now);
	void generate(u64 count);
	void fill_input(stream_input &input, stream_sample_t *buffer, u64 first, u64 count) const;
	void trim_history(u64 last_block);
	void add_consumer(sound_stream &consumer);
	void remove_consumer(sound_stream &consumer);

	device_t &m_device;
	device_sound_interface &m_sound;
	running_machine &m_machine;
	stream_update_delegate m_callback;
	int m_sample_rate;
	int m_pending_rate = 0;
	bool m_rate_pending = false;
	attotime m_base_time;
	u64 m_generated = 0;
	u64 m_history_start = 0;
	bool m_updating = false;
	std::vector<stream_input> m_inputs;
	std::vector<stream_output> m_outputs;
	// the streams reading this one's outputs, once per connected input
	std::vector<sound_stream *> m_consumers;
	std::vector<std::vector<stream_sample_t> > m_input_buffers;
	std::vector<std::vector<stream_sample_t> > m_output_buffers;
	std::vector<stream_sample_t *> m_input_pointers;
	std::vector<stream_sample_t *> m_output_pointers;
};


class sound_manager
{
public:
	explicit sound_manager(running_machine &machine);
	sound_manager(const sound_manager &) = delete;
	sound_manager &operator=(const sound_manager &) = delete;
	~sound_manager();

	running_machine &machine() const { return m_machine; }

	// An unbound callback calls the device's sound_stream_update.
	sound_stream *stream_alloc(device_t &device, int inputs, int outputs, int sample_rate, stream_update_delegate callback = stream_update_delegate());

	// every stream of the machine, in allocation order
	const std::vector<std::unique_ptr<sound_stream> > &streams() const { return m_stream_list; }

	static constexpr u8 MUTE_REASON_UI = 0x02;

	// Sets or clears one reason for silence. The OS layer that would be told
	// the volume is not there yet.
	void mute(bool mute, u8 reason) { m_muted = mute ? (m_muted | reason) : (m_muted & ~reason); }
	void ui_mute(bool turn_off = true) { mute(turn_off, MUTE_REASON_UI); }
	u8 muted() const { return m_muted; }
	// opens the "wavwrite" file; nothing is recorded yet
	void start_recording() { emu::standin::note("sound_manager::start_recording"); }

private:
	running_machine &m_machine;
	u8 m_muted = 0;
	std::vector<std::unique_ptr<sound_stream> > m_stream_list;
};

#endif // VEXO_EMU_SOUND_H
