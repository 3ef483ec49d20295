// The sound manager's streams: connections, gains and updates.
#include "sound.h"

#include "device.h"
#include "disound.h"
#include "emucore.h"
#include "machine.h"
#include "schedule.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// an update longer than this is made in several calls of the callback
constexpr u64 MAX_SAMPLES_PER_CALL = 4096;

constexpr u64 NO_SAMPLE = std::numeric_limits<u64>::max();

// Converts a gain to signed 8.8 fixed point: 0.5 becomes 128 and 1.0 becomes 256. Values outside
// the s16 range are clamped, so 200.0 (51200) is stored as 32767, a little under 128.0.
s16 gain_to_fixed(float gain)
{
	float const scaled = gain * 256.0f;
	// NaN has to be caught before the clamp, which would pass it through to an integer cast with
	// no defined result.
	if (std::isnan(scaled))
		return 0;
	return s16(std::clamp(scaled, -32768.0f, 32767.0f));
}

float gain_from_fixed(s16 gain)
{
	return float(gain) / 256.0f;
}

stream_sample_t apply_gain(stream_sample_t sample, s16 gain)
{
	// The product is taken in 64 bits because a full-range sample times the gain overflows 32. A
	// sample of 1000 at gain 128 gives 128000 >> 8 = 500.
	return stream_sample_t((s64(sample) * gain) >> 8);
}

} // anonymous namespace


//**************************************************************************
//  STREAMS
//**************************************************************************

sound_stream::sound_stream(device_t &device, device_sound_interface &sound, running_machine &machine, int inputs, int outputs, int sample_rate, stream_update_delegate callback)
	: m_device(device)
	, m_sound(sound)
	, m_machine(machine)
	, m_callback(std::move(callback))
	, m_sample_rate(sample_rate)
	, m_base_time(machine.scheduler().time())
	, m_inputs(std::size_t(std::max(inputs, 0)))
	, m_outputs(std::size_t(std::max(outputs, 0)))
	, m_input_buffers(m_inputs.size())
	, m_output_buffers(m_outputs.size())
	, m_input_pointers(m_inputs.size(), nullptr)
	, m_output_pointers(m_outputs.size(), nullptr)
{
}

sound_stream::~sound_stream() = default;

void sound_stream::set_input(int index, sound_stream *input_stream, int output_index, float gain)
{
	// Both checks come before any change, so a throw leaves the old connection in place.
	if ((index < 0) || (index >= input_count()))
		throw emu_fatalerror("stream_set_input attempted to configure nonexistent input %d (%d max)\n", index, input_count());
	if (input_stream && ((output_index < 0) || (output_index >= input_stream->output_count())))
		throw emu_fatalerror("stream_set_input attempted to use a nonexistent output %d (%d max)\n", output_index, input_stream->output_count());

	stream_input &input = m_inputs[index];
	// One consumer entry goes for each connected input, so the old source loses exactly one here
	// even if it also feeds other inputs of this stream.
	if (input.source)
		input.source->remove_consumer(*this);
	input.source = input_stream;
	input.source_output = input_stream ? output_index : -1;
	input.gain = gain_to_fixed(gain);
	if (input_stream)
		input_stream->add_consumer(*this);
}

void sound_stream::update()
{
	// a stream feeding itself, directly or round a loop, reads what is there
	if (m_updating)
		return;

	// Clears the flag on every way out, including an exception from the callback; a flag left set
	// would turn all later updates into no-ops.
	struct updating_guard
	{
		bool &flag;
		explicit updating_guard(bool &f) : flag(f) { flag = true; }
		~updating_guard() { flag = false; }
	} const guard(m_updating);

	attotime const now = m_machine.scheduler().time();
	// This may move the base time and reset the sample count, so the samples due are worked out
	// only afterwards.
	apply_pending_rate(now);
	u64 const due = samples_due(now);
	// The counts are unsigned: without this test, a count already ahead of the time would wrap to
	// a huge request.
	if (due > m_generated)
		generate(due - m_generated);
}

void sound_stream::set_sample_rate(int rate)
{
	// Only stored here, so of several calls before an update the last one wins, and sample_rate()
	// reports the old rate until then.
	m_pending_rate = rate;
	m_rate_pending = true;
}

float sound_stream::input_gain(int inputnum) const
{
	if ((inputnum < 0) || (inputnum >= input_count()))
		return 0.0f;
	return gain_from_fixed(m_inputs[inputnum].gain);
}

float sound_stream::output_gain(int outputnum) const
{
	if ((outputnum < 0) || (outputnum >= output_count()))
		return 0.0f;
	return gain_from_fixed(m_outputs[outputnum].gain);
}

void sound_stream::set_input_gain(int inputnum, float gain)
{
	if ((inputnum < 0) || (inputnum >= input_count()))
		return;
	// Samples due up to now are made with the old gain first, so the change starts at the current
	// time.
	update();
	m_inputs[inputnum].gain = gain_to_fixed(gain);
}

void sound_stream::set_output_gain(int outputnum, float gain)
{
	if ((outputnum < 0) || (outputnum >= output_count()))
		return;
	// The output gain is applied as samples enter the history, so those already stored keep the
	// gain they were made with.
	update();
	m_outputs[outputnum].gain = gain_to_fixed(gain);
}

device_t *sound_stream::input_source_device(int inputnum) const
{
	if ((inputnum < 0) || (inputnum >= input_count()) || !m_inputs[inputnum].source)
		return nullptr;
	return &m_inputs[inputnum].source->device();
}

int sound_stream::input_source_outputnum(int inputnum) const
{
	if ((inputnum < 0) || (inputnum >= input_count()) || !m_inputs[inputnum].source)
		return -1;
	return m_inputs[inputnum].source_output;
}

u64 sound_stream::samples_due(const attotime &time) const
{
	// The base time can lie ahead of now just after a rate change, since it is then the time of
	// the next sample not yet made.
	if ((m_sample_rate <= 0) || (time < m_base_time))
		return 0;
	return (time - m_base_time).as_ticks(u32(m_sample_rate));
}

// The first moment at which the sample is due, rounded up to the attosecond
// so that samples_due() of it counts the sample in.
attotime sound_stream::sample_time(u64 index) const
{
	if (m_sample_rate <= 0)
		return attotime::never;
	u64 const rate = u64(m_sample_rate);
	u64 const whole = index / rate;
	// The fraction of a second is divided in two steps of 10^9, as multiplying by 10^18 at once
	// would overflow 64 bits. At 48000 Hz, index 48001 gives whole 1, part 10^9, part / rate 20833
	// and remainder 16000, hence 20833333333334 attoseconds after rounding up.
	u64 const part = (index % rate) * u64(ATTOSECONDS_PER_SECOND_SQRT);
	u64 const rest = (part % rate) * u64(ATTOSECONDS_PER_SECOND_SQRT);
	u64 const attos = (part / rate) * u64(ATTOSECONDS_PER_SECOND_SQRT) + (rest + rate - 1) / rate;
	if (whole >= u64(ATTOTIME_MAX_SECONDS))
		return attotime::never;
	return m_base_time + attotime(seconds_t(whole), attoseconds_t(attos));
}

// The source's sample playing at the time of this stream's sample, or
// NO_SAMPLE before the source's first.
u64 sound_stream::source_index(const sound_stream &source, u64 index) const
{
	// With equal rate and base the two numberings coincide, and no time conversion is needed.
	if ((source.m_sample_rate == m_sample_rate) && (source.m_base_time == m_base_time))
		return index;
	if ((source.m_sample_rate <= 0) || (m_sample_rate <= 0))
		return NO_SAMPLE;
	attotime const time = sample_time(index);
	if (time.is_never() || (time < source.m_base_time))
		return NO_SAMPLE;
	// With a common base, sample 5 at 48000 Hz falls at about 104.2 microseconds, which is sample
	// 2 of a 24000 Hz source.
	return (time - source.m_base_time).as_ticks(u32(source.m_sample_rate));
}

void sound_stream::apply_pending_rate(const attotime &now)
{
	if (!m_rate_pending)
		return;

	// what is due at the old rate comes first
	u64 const due = samples_due(now);
	if (due > m_generated)
		generate(due - m_generated);

	// The new rate starts where the next old sample would have played, leaving neither gap nor
	// overlap. A stream that had no rate starts from now.
	m_base_time = (m_sample_rate > 0) ? sample_time(m_generated) : now;
	m_sample_rate = m_pending_rate;
	m_rate_pending = false;
	// Indexes count from the base time, so the count, the history start and the histories must all
	// restart together.
	m_generated = 0;
	m_history_start = 0;
	for (stream_output &output : m_outputs)
		output.history.clear();
}

void sound_stream::generate(u64 count)
{
	// Kept because the loop counts down to zero, while the trim needs the length of the whole
	// update.
	u64 const block = count;
	while (count)
	{
		// An update of 10000 samples is made as 4096, 4096 and 1808.
		u64 const chunk = std::min(count, MAX_SAMPLES_PER_CALL);
		int const samples = int(chunk);

		for (std::size_t i = 0; i < m_inputs.size(); ++i)
		{
			m_input_buffers[i].resize(chunk);
			// Resizing may move the buffer, so the pointer is taken again for each chunk.
			m_input_pointers[i] = m_input_buffers[i].data();
			fill_input(m_inputs[i], m_input_pointers[i], m_generated, chunk);
		}
		for (std::size_t i = 0; i < m_outputs.size(); ++i)
		{
			// Zeroed each time, so an output the callback does not write is silent instead of
			// repeating the previous chunk.
			m_output_buffers[i].assign(chunk, 0);
			m_output_pointers[i] = m_output_buffers[i].data();
		}

		if (m_callback.isnull())
			m_sound.sound_stream_update(*this, m_input_pointers.data(), m_output_pointers.data(), samples);
		else
			m_callback(*this, m_input_pointers.data(), m_output_pointers.data(), samples);

		for (std::size_t i = 0; i < m_outputs.size(); ++i)
		{
			stream_output &output = m_outputs[i];
			for (stream_sample_t const sample : m_output_buffers[i])
				output.history.push_back(apply_gain(sample, output.gain));
		}
		// Advanced per chunk, as the next one fills its inputs from this index.
		m_generated += chunk;
		count -= chunk;
	}
	trim_history(block);
}

void sound_stream::fill_input(stream_input &input, stream_sample_t *buffer, u64 first, u64 count) const
{
	if (!input.source)
	{
		std::fill_n(buffer, count, 0);
		return;
	}

	sound_stream &source = *input.source;
	// Pulls the source up to the current time first, which works back through the whole chain of
	// sources. The history start is read after this, since the update may trim the history or
	// restart it at a new rate.
	source.update();
	std::vector<stream_sample_t> const &history = source.m_outputs[input.source_output].history;
	u64 const start = source.m_history_start;
	// between two rates a sample can fall just past the source's last one:
	// that one holds
	for (u64 i = 0; i < count; ++i)
	{
		u64 const index = source_index(source, first + i);
		stream_sample_t sample = 0;
		// Samples from before the source's history are silent. With a start of 100 and 50 samples
		// held, index 149 reads the last one and 150 repeats it.
		if ((index != NO_SAMPLE) && (index >= start) && !history.empty())
			sample = ((index - start) < history.size()) ? history[index - start] : history.back();
		buffer[i] = apply_gain(sample, input.gain);
	}
}

// Drops the samples no reader needs any more; the last block stays for
// whoever reads the stream from outside.
void sound_stream::trim_history(u64 last_block)
{
	u64 keep_from = m_generated - std::min(last_block, m_generated);
	for (const sound_stream *consumer : m_consumers)
	{
		// The source sample matching the next one the consumer will make; a consumer that lags
		// therefore holds the history back. With 1000 generated and a last block of 300, the
		// history is kept from 700, or from 650 if a consumer still needs that.
		u64 const needed = consumer->source_index(*this, consumer->m_generated);
		if (needed != NO_SAMPLE)
			keep_from = std::min(keep_from, needed);
	}
	if (keep_from <= m_history_start)
		return;

	u64 const drop = keep_from - m_history_start;
	for (stream_output &output : m_outputs)
		output.history.erase(output.history.begin(), output.history.begin() + std::ptrdiff_t(std::min<u64>(drop, output.history.size())));
	// Element 0 of each history is the sample of this index, so erasing and moving the start
	// belong together.
	m_history_start = keep_from;
}

void sound_stream::add_consumer(sound_stream &consumer)
{
	m_consumers.push_back(&consumer);
}

void sound_stream::remove_consumer(sound_stream &consumer)
{
	// Removes a single entry, leaving those of other inputs still fed by this stream.
	auto const found = std::find(m_consumers.begin(), m_consumers.end(), &consumer);
	if (found != m_consumers.end())
		m_consumers.erase(found);
}


//**************************************************************************
//  MANAGER
//**************************************************************************

sound_manager::sound_manager(running_machine &machine)
	: m_machine(machine)
{
}

sound_manager::~sound_manager() = default;

sound_stream *sound_manager::stream_alloc(device_t &device, int inputs, int outputs, int sample_rate, stream_update_delegate callback)
{
	device_sound_interface *sound = nullptr;
	if (!device.interface(sound))
		throw emu_fatalerror("Attempted to create a sound_stream with a non-sound device");

	// The constructor is private to the manager as a friend, which rules out make_unique. The
	// manager keeps ownership, and the returned pointer stays valid as the list grows because only
	// the owning pointers move.
	m_stream_list.push_back(std::unique_ptr<sound_stream>(new sound_stream(device, *sound, m_machine, inputs, outputs, sample_rate, std::move(callback))));
	return m_stream_list.back().get();
}
