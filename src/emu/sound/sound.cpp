// The sound graph: stream generation and resampling, and the manager's
// periodic update and final mix.
#include "sound.h"

#include "device/device.h"
#include "device/disound.h"
#include "emucore.h"
#include "emuinfo.h"
#include "machine/config.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/replacefile.h"
#include "machine/save.h"
#include "machine/schedule.h"
#include "soundresample.h"
#include "speaker.h"
#include "video/video.h"

#include "osdepend.h"

#include "numtext.h"
#include "osdfile.h"
#include "strformat.h"
#include "unicode.h"
#include "wavwrite.h"
#include "xmlfile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr u32 NO_RATE_PENDING = 0xffffffff;

// Sample indexes count from the start of the manager's second and stay
// within a second and a few updates of it either way.
constexpr s64 SAMPLE_INDEX_LIMIT = 2 * s64(sound_stream::MAX_SAMPLE_RATE);

// a rate as a stream takes it: at most the fastest it runs at
u32 bounded_rate(int rate)
{
	return std::min(u32(rate), sound_stream::MAX_SAMPLE_RATE);
}

static_assert(sound_stream::FRAC_BITS == emu::detail::RESAMPLE_FRAC_BITS, "one resampling position format");

s16 gain_to_fixed(float gain)
{
	float const scaled = gain * 256.0f;
	if (std::isnan(scaled))
		return 0;
	return s16(std::clamp(scaled, -32768.0f, 32767.0f));
}

float gain_from_fixed(s16 gain)
{
	return float(gain) * 0.00390625f;
}

// time within the manager's second of the given sample index
s32 rescaled_index(s32 index, u32 new_rate, u32 old_rate)
{
	return s32((s64(index) * s64(new_rate)) / s64(old_rate));
}

} // anonymous namespace


//**************************************************************************
//  STREAMS
//**************************************************************************

sound_stream::sound_stream(device_t &device, int inputs, int outputs, int sample_rate, stream_update_delegate callback, bool output_rate)
	: m_device(device)
	, m_sound(nullptr)
	, m_machine(device.machine())
	, m_sample_rate((sample_rate == -1) ? 0 : bounded_rate(sample_rate))
	, m_new_sample_rate(NO_RATE_PENDING)
	, m_synchronous(sample_rate == -1)
	, m_output_rate(output_rate)
	, m_attoseconds_per_sample(0)
	, m_max_samples_per_update(0)
	, m_sync_timer(nullptr)
	, m_input(std::size_t(std::max(inputs, 0)))
	, m_input_array(m_input.size(), nullptr)
	, m_resample_bufalloc(0)
	, m_output(std::size_t(std::max(outputs, 0)))
	, m_output_array(m_output.size(), nullptr)
	, m_output_bufalloc(0)
	, m_output_sampindex(0)
	, m_output_update_sampindex(0)
	, m_output_base_sampindex(0)
	, m_callback(std::move(callback))
	, m_saved_capacity(0)
{
	if (!device.interface(m_sound))
		throw emu_fatalerror("Attempted to create a sound_stream with a non-sound device");

	// the tag is the stream's place in the manager's list
	save_manager &save = m_machine.save();
	std::string const tag = std::to_string(m_machine.sound().streams().size());
	if (!m_output_rate)
		save.save_memory(&device, "stream", tag.c_str(), 0, "m_sample_rate", &m_sample_rate, sizeof(m_sample_rate)).range(0, MAX_SAMPLE_RATE);
	save.register_postload(save_prepost_delegate(FUNC(sound_stream::postload), this));
	for (std::size_t i = 0; i < m_input.size(); ++i)
	{
		save.save_memory(&device, "stream", tag.c_str(), u32(i), "m_input[inputnum].m_gain", &m_input[i].m_gain, sizeof(s16));
		save.save_memory(&device, "stream", tag.c_str(), u32(i), "m_input[inputnum].m_user_gain", &m_input[i].m_user_gain, sizeof(s16));
		save.save_memory(&device, "stream", tag.c_str(), u32(i), "m_input[inputnum].m_lowest_source_rate", &m_input[i].m_lowest_source_rate, sizeof(u32));
		save.save_memory(&device, "stream", tag.c_str(), u32(i), "m_input[inputnum].m_highest_source_rate", &m_input[i].m_highest_source_rate, sizeof(u32));
	}
	for (std::size_t i = 0; i < m_output.size(); ++i)
	{
		m_output[i].m_stream = this;
		save.save_memory(&device, "stream", tag.c_str(), u32(i), "m_output[outputnum].m_gain", &m_output[i].m_gain, sizeof(s16));
	}

	if (m_synchronous)
	{
		m_sample_rate = 0;
		m_sync_timer = m_machine.scheduler().timer_alloc(timer_expired_delegate(FUNC(sound_stream::sync_update), this));
	}

	recompute_sample_rate_data();
	m_output_base_sampindex = -m_max_samples_per_update;

	// The rate, the indexes and the samples of a stream at the output rate
	// are the host's: a load makes its samples again from the update before.
	if (m_output_rate)
		return;

	// What resuming exactly takes beyond the rate: the pending rate, the
	// indexes and the samples each output holds, which the speakers and the
	// streams fed from it have still to read.
	save.save_memory(&device, "stream", tag.c_str(), 0, "m_new_sample_rate", &m_new_sample_rate, sizeof(m_new_sample_rate));
	// below MIN_SAMPLE_RATE a stream fed from this one reads before its history
	save.register_check([prefix = "stream/" + tag + "/0/"] (const save_state_view &state) -> std::string
	{
		for (const char *item : { "m_sample_rate", "m_new_sample_rate" })
		{
			s64 rate;
			if (state.value(prefix + item, rate) && (rate != 0) && (rate != s64(NO_RATE_PENDING)) && ((rate < MIN_SAMPLE_RATE) || (rate > MAX_SAMPLE_RATE)))
				return util::string_format("Save state entry %s%s holds a rate outside %d to %d Hz", prefix, item, MIN_SAMPLE_RATE, MAX_SAMPLE_RATE);
		}
		return std::string();
	});
	for (auto const &[index, name] : { std::pair<s32 *, const char *>{ &m_output_sampindex, "m_output_sampindex" },
			{ &m_output_update_sampindex, "m_output_update_sampindex" }, { &m_output_base_sampindex, "m_output_base_sampindex" } })
		save.save_memory(&device, "stream", tag.c_str(), 0, name, index, sizeof(s32), 1, 1, 0, save_value_kind::SIGNED).range(-SAMPLE_INDEX_LIMIT, SAMPLE_INDEX_LIMIT);
	save.register_presave(save_prepost_delegate(FUNC(sound_stream::presave), this));
	m_saved_capacity = m_synchronous ? u32(OUTPUT_BUFFER_UPDATES * (SYNCHRONOUS_SAVED_RATE / sound_manager::STREAMS_UPDATE_FREQUENCY + 1)) : m_output_bufalloc;
	if (!m_saved_capacity)
		return;
	for (std::size_t i = 0; i < m_output.size(); ++i)
	{
		m_saved_output.push_back(std::make_unique<stream_sample_t[]>(m_saved_capacity));
		save.save_memory(&device, "stream", tag.c_str(), u32(i), "m_output[outputnum].m_buffer", m_saved_output.back().get(),
				sizeof(stream_sample_t), m_saved_capacity, 1, 0, save_value_kind::SIGNED);
	}
}

sound_stream::~sound_stream() = default;

void sound_stream::set_input(int index, sound_stream *input_stream, int output_index, float gain)
{
	if (u32(index) >= u32(input_count()))
		throw emu_fatalerror("stream_set_input attempted to configure nonexistent input %d (%d max)\n", index, input_count());
	if (input_stream && (u32(output_index) >= u32(input_stream->output_count())))
		throw emu_fatalerror("stream_set_input attempted to use a nonexistent output %d (%d max)\n", output_index, input_stream->output_count());

	stream_input &input = m_input[index];
	if (input.m_source)
		--input.m_source->m_dependents;
	input.m_source = input_stream ? &input_stream->m_output[output_index] : nullptr;
	input.m_gain = gain_to_fixed(gain);
	input.m_user_gain = 0x100;
	if (input.m_source)
		++input.m_source->m_dependents;

	recompute_sample_rate_data();
}

// Only one second's difference is accounted: the manager runs every 1/50 s.
s32 sound_stream::update_target() const
{
	attotime const now = m_machine.scheduler().time();
	s32 target = s32(now.attoseconds() / m_attoseconds_per_sample);
	seconds_t const base = m_machine.sound().last_update().seconds();
	if (now.seconds() > base)
		target += s32(m_sample_rate);
	else if (now.seconds() < base)
		target -= s32(m_sample_rate);
	return target;
}

void sound_stream::update()
{
	if (!m_attoseconds_per_sample)
		return;
	s32 const target = update_target();
	if (m_output_sampindex >= target)
		return;
	u32 const samples = u32(target - m_output_sampindex);
	make_room(samples);
	generate_samples(int(samples));
	m_output_sampindex = target;
}

const stream_sample_t *sound_stream::output_since_last_update(int outputnum, int &numsamples)
{
	update();
	numsamples = m_output_sampindex - m_output_update_sampindex;
	// a stream of no rate has made no buffer, and has no sample to point at
	return m_output[outputnum].m_buffer.data() + std::size_t(m_output_update_sampindex - m_output_base_sampindex);
}

void sound_stream::set_sample_rate(int new_rate)
{
	u32 const current = (m_new_sample_rate != NO_RATE_PENDING) ? m_new_sample_rate : m_sample_rate;
	u32 const rate = bounded_rate(new_rate);
	if (rate != current)
		m_new_sample_rate = rate;
}

attotime sound_stream::sample_time() const
{
	return attotime(m_machine.sound().last_update().seconds(), 0) + attotime(0, s64(m_output_sampindex) * m_attoseconds_per_sample);
}

std::string sound_stream::input_name(int inputnum) const
{
	std::string result = util::string_format("%s '%s': ", m_device.name(), m_device.tag());
	if (u32(inputnum) >= u32(input_count()))
		return result;

	stream_output const *const source = m_input[inputnum].m_source;
	if (!source)
		return result;
	device_t &source_device = source->m_stream->device();
	result += util::string_format("%s '%s'", source_device.name(), source_device.tag());

	device_sound_interface *sound;
	if (source_device.interface(sound) && (sound->outputs() > 1))
	{
		int streamoutput;
		for (int o = 0; sound_stream *const stream = sound->output_to_stream_output(o, streamoutput); ++o)
		{
			if ((stream == source->m_stream) && (&stream->m_output[streamoutput] == source))
			{
				result += util::string_format(" Ch.%d", o);
				break;
			}
		}
	}
	return result;
}

device_t *sound_stream::input_source_device(int inputnum) const
{
	if ((u32(inputnum) >= u32(input_count())) || !m_input[inputnum].m_source)
		return nullptr;
	return &m_input[inputnum].m_source->m_stream->device();
}

int sound_stream::input_source_outputnum(int inputnum) const
{
	if ((u32(inputnum) >= u32(input_count())) || !m_input[inputnum].m_source)
		return -1;
	stream_output const &source = *m_input[inputnum].m_source;
	return source.m_stream->output_index(source);
}

int sound_stream::output_index(const stream_output &output) const
{
	return int(&output - m_output.data());
}

float sound_stream::user_gain(int inputnum) const
{
	return (u32(inputnum) < u32(input_count())) ? gain_from_fixed(m_input[inputnum].m_user_gain) : 0.0f;
}

float sound_stream::input_gain(int inputnum) const
{
	return (u32(inputnum) < u32(input_count())) ? gain_from_fixed(m_input[inputnum].m_gain) : 0.0f;
}

float sound_stream::output_gain(int outputnum) const
{
	return (u32(outputnum) < u32(output_count())) ? gain_from_fixed(m_output[outputnum].m_gain) : 0.0f;
}

void sound_stream::set_user_gain(int inputnum, float gain)
{
	if (u32(inputnum) >= u32(input_count()))
		return;
	update();
	m_input[inputnum].m_user_gain = gain_to_fixed(gain);
}

void sound_stream::set_input_gain(int inputnum, float gain)
{
	if (u32(inputnum) >= u32(input_count()))
		return;
	update();
	m_input[inputnum].m_gain = gain_to_fixed(gain);
}

void sound_stream::set_output_gain(int outputnum, float gain)
{
	if (u32(outputnum) >= u32(output_count()))
		return;
	update();
	m_output[outputnum].m_gain = gain_to_fixed(gain);
}

void sound_stream::update_with_accounting(bool second_tick)
{
	update();

	s32 const bufindex = m_output_sampindex - m_output_base_sampindex;
	if (second_tick)
	{
		m_output_sampindex -= s32(m_sample_rate);
		m_output_base_sampindex -= s32(m_sample_rate);
	}
	m_output_update_sampindex = m_output_sampindex;

	// one update of history stays for the streams that resample from it
	if ((m_output_bufalloc - u32(bufindex)) < u32(2 * m_max_samples_per_update))
	{
		s32 const lose = bufindex - m_max_samples_per_update;
		if (lose > 0)
		{
			for (stream_output &output : m_output)
				std::copy_n(output.m_buffer.begin() + lose, m_max_samples_per_update, output.m_buffer.begin());
			m_output_base_sampindex += lose;
		}
	}
}

void sound_stream::apply_sample_rate_changes()
{
	if (m_new_sample_rate == NO_RATE_PENDING)
		return;

	u32 const old_rate = m_sample_rate;
	m_sample_rate = m_new_sample_rate;
	m_new_sample_rate = NO_RATE_PENDING;
	recompute_sample_rate_data();

	if (old_rate)
	{
		m_output_sampindex = rescaled_index(m_output_sampindex, m_sample_rate, old_rate);
		m_output_update_sampindex = rescaled_index(m_output_update_sampindex, m_sample_rate, old_rate);
	}
	else
	{
		attoseconds_t const since = m_machine.sound().last_update().attoseconds();
		m_output_sampindex = m_output_update_sampindex = m_attoseconds_per_sample ? s32(since / m_attoseconds_per_sample) : 0;
	}
	m_output_base_sampindex = m_output_sampindex - m_max_samples_per_update;
	for (stream_output &output : m_output)
		std::fill_n(output.m_buffer.begin(), m_max_samples_per_update, 0);
}

// Buffers that outgrew their size at construction are not held whole: such
// a state resumes with silent history.
void sound_stream::presave()
{
	s64 const fill = s64(m_output_sampindex) - m_output_base_sampindex;
	std::size_t const held = std::size_t(std::clamp<s64>(fill, 0, m_saved_capacity));
	for (std::size_t i = 0; i < m_saved_output.size(); ++i)
	{
		std::copy_n(m_output[i].m_buffer.begin(), held, m_saved_output[i].get());
		std::fill(m_saved_output[i].get() + held, m_saved_output[i].get() + m_saved_capacity, 0);
	}
}

void sound_stream::postload()
{
	if (m_new_sample_rate != NO_RATE_PENDING)
		m_new_sample_rate = std::min(m_new_sample_rate, MAX_SAMPLE_RATE);
	// An input's latency is the largest the source rates it was worked out
	// for ask at this stream's rate, whatever the host's rate: the two
	// extremes give it back, and the source's present rate, which the run
	// that went on had not taken, adds nothing.
	std::vector<std::pair<u32, u32> > seen;
	for (stream_input &input : m_input)
	{
		// a rate a state gives a source at the host's rate is the saving
		// run's, which an uninterrupted run under this one never saw
		if (input.m_source && input.m_source->m_stream->m_output_rate)
			input.m_lowest_source_rate = input.m_highest_source_rate = 0;
		for (u32 *const rate : { &input.m_lowest_source_rate, &input.m_highest_source_rate })
			if (*rate)
				*rate = std::clamp(*rate, MIN_SAMPLE_RATE, MAX_SAMPLE_RATE);
		seen.emplace_back(input.m_lowest_source_rate, input.m_highest_source_rate);
	}
	// A synchronous stream's timer came with the state, armed at the sample
	// the saving run had reached: armed again now it would hold the load's
	// time, and a state saved at once would not be the one loaded.
	u32 const loaded_rate = m_sample_rate;
	recompute_sample_rate_data(false);
	if (m_synchronous && ((m_sample_rate != loaded_rate) || !m_sync_timer->enabled()))
		arm_sync_timer();
	for (std::size_t i = 0; i < m_input.size(); ++i)
	{
		// a source without a rate now reads with none, one at the host's rate
		// as the present rate asks; a state that saw no rate keeps the present one
		stream_input &input = m_input[i];
		u32 const rate = input.m_source ? input.m_source->m_stream->m_sample_rate : 0;
		if (rate && input.m_source->m_stream->m_output_rate)
			input.m_latency_attoseconds = input_latency(rate);
		auto const [lowest, highest] = seen[i];
		if (!input.m_highest_source_rate || !highest)
			continue;
		input.m_lowest_source_rate = lowest ? std::min(lowest, highest) : highest;
		input.m_highest_source_rate = highest;
		input.m_latency_attoseconds = std::max(input_latency(input.m_lowest_source_rate), input_latency(highest));
	}
	if (m_output_rate || !restore_outputs())
		restart_outputs();
}

// Every stream's indexes follow the manager's time within a few samples,
// and keep an update of history: then the streams that read this one find
// their samples in its buffers, and the next generation fits them.
bool sound_stream::restore_outputs()
{
	if (!m_attoseconds_per_sample)
		return false;
	s64 const index = m_output_sampindex;
	s64 const update_index = m_output_update_sampindex;
	s64 const base = m_output_base_sampindex;
	s64 const fill = index - base;
	if ((base > update_index) || (update_index > index) || (update_index - base < m_max_samples_per_update) || (fill > s64(m_saved_capacity)))
		return false;
	s64 const expected = m_machine.sound().last_update().attoseconds() / m_attoseconds_per_sample;
	if ((update_index < expected - 2) || (update_index > expected + 2))
		return false;
	if (s64(update_target()) - index > s64(m_output_bufalloc) - fill)
		return false;
	for (std::size_t i = 0; i < m_saved_output.size(); ++i)
		std::copy_n(m_saved_output[i].get(), std::size_t(fill), m_output[i].m_buffer.begin());
	return true;
}

void sound_stream::restart_outputs()
{
	for (stream_output &output : m_output)
		std::fill(output.m_buffer.begin(), output.m_buffer.end(), 0);
	attoseconds_t const since = m_machine.sound().last_update().attoseconds();
	m_output_sampindex = m_output_update_sampindex = m_attoseconds_per_sample ? s32(since / m_attoseconds_per_sample) : 0;
	m_output_base_sampindex = m_output_sampindex - m_max_samples_per_update;
}

void sound_stream::sync_update(void *ptr, s32 param)
{
	(void)ptr;
	(void)param;
	update();
	arm_sync_timer();
}

// at the next sample boundary
void sound_stream::arm_sync_timer()
{
	if (!m_attoseconds_per_sample)
	{
		m_sync_timer->adjust(attotime::never);
		return;
	}
	attotime const now = m_machine.scheduler().time();
	m_sync_timer->adjust(attotime(0, m_attoseconds_per_sample - now.attoseconds() % m_attoseconds_per_sample));
}

void sound_stream::recompute_sample_rate_data(bool arm)
{
	if (m_synchronous)
	{
		m_sample_rate = 0;
		for (stream_input const &input : m_input)
		{
			if (!input.m_source)
				continue;
			u32 const rate = input.m_source->m_stream->m_sample_rate;
			if (!m_sample_rate)
				m_sample_rate = rate;
			else if (rate != m_sample_rate)
				throw emu_fatalerror("Incompatible sample rates as input of a synchronous stream: %d and %d\n", int(m_sample_rate), int(rate));
		}
	}

	bool const had_rate = m_attoseconds_per_sample != 0;
	if (m_sample_rate)
	{
		m_attoseconds_per_sample = ATTOSECONDS_PER_SECOND / m_sample_rate;
		attoseconds_t const update = m_machine.sound().update_attoseconds();
		m_max_samples_per_update = s32((update + m_attoseconds_per_sample - 1) / m_attoseconds_per_sample);
	}
	else
	{
		m_attoseconds_per_sample = 0;
		m_max_samples_per_update = 0;
	}

	allocate_resample_buffers();
	allocate_output_buffers();
	// a synchronous stream that has just found its rate keeps an update of
	// silent history below its index, as a stream born with a rate does, for
	// readers whose latency reaches back past its first sample
	if (m_synchronous && !had_rate && m_attoseconds_per_sample)
		m_output_base_sampindex = m_output_sampindex - m_max_samples_per_update;

	for (stream_input &input : m_input)
	{
		u32 const rate = input.m_source ? input.m_source->m_stream->m_sample_rate : 0;
		if (!rate)
		{
			input.m_latency_attoseconds = 0;
			input.m_lowest_source_rate = input.m_highest_source_rate = 0;
			continue;
		}
		input.m_latency_attoseconds = std::max(input.m_latency_attoseconds, input_latency(rate));
		// the host's rate is no part of a state, which runs under any
		if (input.m_source->m_stream->m_output_rate)
		{
			input.m_lowest_source_rate = input.m_highest_source_rate = 0;
			continue;
		}
		input.m_lowest_source_rate = input.m_lowest_source_rate ? std::min(input.m_lowest_source_rate, rate) : rate;
		input.m_highest_source_rate = std::max(input.m_highest_source_rate, rate);
	}

	if (m_synchronous && arm)
		arm_sync_timer();
}

attoseconds_t sound_stream::input_latency(u32 source_rate) const
{
	attoseconds_t const source_aps = ATTOSECONDS_PER_SECOND / source_rate;
	attoseconds_t const longer = std::max(m_attoseconds_per_sample, source_aps);
	if (source_rate < m_sample_rate)
		return source_aps + longer;
	return (source_rate == m_sample_rate) ? 0 : longer;
}

void sound_stream::allocate_resample_buffers()
{
	u32 const need = u32(2 * m_max_samples_per_update);
	if (m_resample_bufalloc >= need)
		return;
	m_resample_bufalloc = need;
	for (stream_input &input : m_input)
		input.m_resample.resize(need, 0);
}

void sound_stream::allocate_output_buffers()
{
	u32 const need = u32(OUTPUT_BUFFER_UPDATES * m_max_samples_per_update);
	if (m_output_bufalloc >= need)
		return;
	m_output_bufalloc = need;
	for (stream_output &output : m_output)
		output.m_buffer.resize(need, 0);
}

// Updates come at least every 1/50 s, which the buffers are sized for; a
// stream asked for more (one allocated long after the last update, say)
// grows them rather than write past them.
void sound_stream::make_room(u32 samples)
{
	u32 const end = u32(m_output_sampindex - m_output_base_sampindex) + samples;
	if (end > m_output_bufalloc)
	{
		m_output_bufalloc = end;
		for (stream_output &output : m_output)
			output.m_buffer.resize(end, 0);
	}
	if (samples > m_resample_bufalloc)
	{
		m_resample_bufalloc = samples;
		for (stream_input &input : m_input)
			input.m_resample.resize(samples, 0);
	}
}

void sound_stream::generate_samples(int samples)
{
	for (std::size_t i = 0; i < m_input.size(); ++i)
	{
		stream_input &input = m_input[i];
		if (input.m_source && input.m_source->m_stream->m_attoseconds_per_sample)
			input.m_source->m_stream->update();
		m_input_array[i] = generate_resampled_data(input, u32(samples));
	}
	std::size_t const offset = std::size_t(m_output_sampindex - m_output_base_sampindex);
	for (std::size_t j = 0; j < m_output.size(); ++j)
		m_output_array[j] = m_output[j].m_buffer.data() + offset;

	stream_sample_t **const inputs = m_input.empty() ? nullptr : m_input_array.data();
	stream_sample_t **const outputs = m_output.empty() ? nullptr : m_output_array.data();
	if (m_callback.isnull())
		m_sound->sound_stream_update(*this, inputs, outputs, samples);
	else
		m_callback(*this, inputs, outputs, samples);
}

// The source as a step function, averaged over each of this stream's
// sample intervals.
stream_sample_t *sound_stream::generate_resampled_data(stream_input &input, u32 samples)
{
	stream_sample_t *const dest = input.m_resample.data();
	stream_output const *const source = input.m_source;
	if (!source || !source->m_stream->m_attoseconds_per_sample)
	{
		std::fill_n(dest, samples, 0);
		return dest;
	}

	sound_stream const &input_stream = *source->m_stream;
	// three full-range gains overflow 32 bits
	s32 const gain = s32((s64(input.m_gain) * input.m_user_gain * source->m_gain) >> 16);

	s64 const basetime = s64(m_output_sampindex) * m_attoseconds_per_sample;
	s64 const x = basetime - input.m_latency_attoseconds;
	s64 const source_aps = input_stream.m_attoseconds_per_sample;
	s64 const basesample = (x >= 0) ? (x / source_aps) : (-((-x) / source_aps) - 1);
	s64 const first = basesample - input_stream.m_output_base_sampindex;
	VEXO_HOT_ASSERT((first >= 0) && (u64(first) < source->m_buffer.size()), "an input reads inside its source's buffer");
	stream_sample_t const *p = source->m_buffer.data() + first;

	u32 const step = u32((u64(input_stream.m_sample_rate) << FRAC_BITS) / m_sample_rate);
	if (step == FRAC_ONE)
	{
		emu::detail::resample_copy(dest, p, samples, gain);
		return dest;
	}

	u32 const frac = u32((x - basesample * source_aps) / ((source_aps + FRAC_MASK) >> FRAC_BITS));
	if (step < FRAC_ONE)
		emu::detail::resample_up(dest, p, samples, frac, step, gain);
	else
		emu::detail::resample_down(dest, p, samples, frac, step, gain);
	return dest;
}


//**************************************************************************
//  MANAGER
//**************************************************************************

sound_manager::sound_manager(running_machine &machine)
	: m_machine(machine)
	, m_update_timer(nullptr)
	, m_finalmix_leftover(0)
	, m_finalmix(std::size_t(std::max(machine.sample_rate(), 0)), 0)
	, m_leftmix(m_finalmix.size(), 0)
	, m_rightmix(m_finalmix.size(), 0)
	, m_recordmix(2 * m_finalmix.size(), 0)
	, m_samples_this_update(0)
	, m_muted(0)
	, m_attenuation(0)
	, m_nosound_mode(machine.osd().no_sound() ? 1 : 0)
	, m_wavfile(nullptr)
	, m_update_attoseconds(STREAMS_UPDATE_ATTOTIME.attoseconds())
	, m_last_update(attotime::zero)
	, m_finalmix_speed(1000)
{
	emu_options const &options = machine.options();
	auto const empty = [&options] (const char *name) { const char *const value = options.value(name); return !value || !*value; };
	if (m_nosound_mode && empty(OPTION_WAVWRITE) && empty(OPTION_AVIWRITE))
		machine.set_sample_rate(11025);

	machine.configuration().config_register("mixer",
			configuration_manager::load_delegate(FUNC(sound_manager::config_load), this),
			configuration_manager::save_delegate(FUNC(sound_manager::config_save), this));

	machine.add_notifier(MACHINE_NOTIFY_PAUSE, machine_notify_delegate(&sound_manager::pause, this));
	machine.add_notifier(MACHINE_NOTIFY_RESUME, machine_notify_delegate(&sound_manager::resume, this));
	machine.add_notifier(MACHINE_NOTIFY_RESET, machine_notify_delegate(&sound_manager::reset, this));
	machine.add_notifier(MACHINE_NOTIFY_EXIT, machine_notify_delegate(&sound_manager::stop_recording, this));

	machine.save().save_item(nullptr, "global", nullptr, 0, m_last_update, "m_last_update");
	// the final mix's place within a frame when the speed is not 100 %
	machine.save().save_memory(nullptr, "global", nullptr, 0, "m_finalmix_leftover", &m_finalmix_leftover, sizeof(m_finalmix_leftover));

	m_attenuation = options.int_value(OPTION_VOLUME);
	set_effective_volume();

	m_update_timer = machine.scheduler().timer_alloc(timer_expired_delegate(FUNC(sound_manager::update), this));
	m_update_timer->adjust(STREAMS_UPDATE_ATTOTIME, 0, STREAMS_UPDATE_ATTOTIME);
	machine.save().register_check([] (const save_state_view &state) { return check_update_times(state); });
}

// The mix runs every update period from the last update: a state whose
// update timer has another period, or whose last update lies far from the
// base time, would mix a gap of any length at once, or without end.
std::string sound_manager::check_update_times(const save_state_view &state)
{
	static constexpr const char *TIMER = "timer/sound_manager::update/0";
	attotime base, last, period, expire;
	if (!state.time("global/0/m_basetime", base) || !state.time("global/0/m_last_update", last))
		return std::string();
	attotime const earliest = (base > STREAMS_UPDATE_ATTOTIME * 2) ? (base - STREAMS_UPDATE_ATTOTIME * 2) : attotime::zero;
	if ((last < earliest) || (last > base + STREAMS_UPDATE_ATTOTIME))
		return "Save state entry global/0/m_last_update is more than an update period from global/0/m_basetime";
	if (state.time(std::string(TIMER) + "/m_period", period) && (period != STREAMS_UPDATE_ATTOTIME))
		return util::string_format("Save state entry %s/m_period is not the update period", TIMER);
	if (state.time(std::string(TIMER) + "/m_expire", expire) && ((expire < last) || (expire > last + STREAMS_UPDATE_ATTOTIME * 2)))
		return util::string_format("Save state entry %s/m_expire is more than an update period from global/0/m_last_update", TIMER);
	return std::string();
}

sound_manager::~sound_manager() = default;

sound_stream *sound_manager::stream_alloc(device_t &device, int inputs, int outputs, int sample_rate, stream_update_delegate callback)
{
	m_stream_list.push_back(std::unique_ptr<sound_stream>(new sound_stream(device, inputs, outputs, sample_rate, std::move(callback), false)));
	return m_stream_list.back().get();
}

sound_stream *sound_manager::output_stream_alloc(device_t &device, int inputs, int outputs)
{
	m_stream_list.push_back(std::unique_ptr<sound_stream>(new sound_stream(device, inputs, outputs, m_machine.sample_rate(), stream_update_delegate(), true)));
	return m_stream_list.back().get();
}

void sound_manager::update(void *ptr, s32 param)
{
	(void)ptr;
	(void)param;

	m_samples_this_update = 0;
	bool const suppress = (m_muted & MUTE_REASON_SYSTEM) != 0;
	for (speaker_device &speaker : device_type_iterator<speaker_device>(m_machine.root_device()))
		speaker.mix(m_leftmix.data(), m_rightmix.data(), int(m_leftmix.size()), m_samples_this_update, suppress);

	int const speed = speed_factor();
	bool const as_mixed = (speed == 1000) && (m_finalmix_leftover == 0);
	int const values = final_mix(speed);
	if ((values > 0) && !m_nosound_mode)
		m_machine.osd().update_audio_stream(m_finalmix.data(), values / 2);

	// The recordings take the emulated time's frames, whatever speed the
	// host plays them at, so that a movie's sound lasts as long as its picture.
	int const frames = as_mixed ? (values / 2) : recorded_mix();
	s16 *const recorded = as_mixed ? m_finalmix.data() : m_recordmix.data();
	if (frames > 0)
	{
		hand_to_recorders(recorded, frames);
		if (m_wavfile)
			wav_add_data_16(m_wavfile, recorded, 2 * frames);
	}

	// Everything is brought up to date before any index is lowered: a stream
	// no speaker reads would otherwise pull a source already accounted for
	// the new second, which takes the indexes for the old one.
	for (auto &stream : m_stream_list)
		stream->update();
	attotime const now = m_machine.scheduler().time();
	bool const second_tick = now.seconds() != m_last_update.seconds();
	for (auto &stream : m_stream_list)
		stream->update_with_accounting(second_tick);
	m_last_update = now;
	for (auto &stream : m_stream_list)
		stream->apply_sample_rate_changes();

	emulator_info::sound_hook();
}

// Faster speeds skip frames, slower ones repeat them; the position carries
// over between updates in thousandths of a frame.
int sound_manager::final_mix(int speed)
{
	speed = std::max(speed, 1);
	size_finalmix(speed);

	u32 const end = u32(m_samples_this_update) * 1000;
	u32 pos = m_finalmix_leftover;
	std::size_t n = 0;
	std::size_t const limit = m_finalmix.size() & ~std::size_t(1);
	while ((pos < end) && (n < limit))
	{
		u32 const i = pos / 1000;
		m_finalmix[n] = s16(std::clamp(m_leftmix[i], -32768, 32767));
		m_finalmix[n + 1] = s16(std::clamp(m_rightmix[i], -32768, 32767));
		n += 2;
		pos += u32(speed);
	}
	m_finalmix_leftover = (pos >= end) ? (pos - end) : 0;
	return int(n);
}

int sound_manager::recorded_mix()
{
	int const frames = std::min(m_samples_this_update, int(m_recordmix.size() / 2));
	for (int i = 0; i < frames; ++i)
	{
		m_recordmix[2 * i] = s16(std::clamp(m_leftmix[i], -32768, 32767));
		m_recordmix[2 * i + 1] = s16(std::clamp(m_rightmix[i], -32768, 32767));
	}
	return frames;
}

// A nominal update at the lowest speeds writes many times the mixed frames;
// the buffer grows to that once, when the speed changes.
void sound_manager::size_finalmix(int speed)
{
	if (speed == m_finalmix_speed)
		return;
	m_finalmix_speed = speed;
	u64 const frames = u64(m_machine.sample_rate() / STREAMS_UPDATE_FREQUENCY + 2) * 1000 / u64(speed) + 2;
	if ((2 * frames) > m_finalmix.size())
		m_finalmix.resize(std::size_t(2 * frames), 0);
}

void sound_manager::samples(s16 *buffer) const
{
	std::copy_n(m_finalmix.begin(), std::min<std::size_t>(2 * std::size_t(m_samples_this_update), m_finalmix.size()), buffer);
}

int sound_manager::speed_factor() const
{
	return m_machine.video().speed_factor();
}

void sound_manager::hand_to_recorders(const s16 *buffer, int frames)
{
	m_machine.video().add_sound_to_recording(buffer, frames);
	m_machine.osd().add_audio_to_recording(buffer, frames);
}

// The recording is written under a temporary name and renamed over the older
// file when it ends whole, so a failed one costs the user nothing; a device
// named takes the recording in place.
void sound_manager::start_recording()
{
	const char *const name = m_machine.options().value(OPTION_WAVWRITE);
	if (!name || !*name || m_wavfile)
		return;
	auto out = std::make_unique<replacing_file>("", OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS | OPEN_FLAG_DEVICE | OPEN_FLAG_NO_BOM);
	if (out->open(name) == osd_file::error::NONE)
		m_wavfile = wav_open(out->file(), m_machine.sample_rate(), 2);
	if (!m_wavfile)
	{
		out->discard();
		osd_printf_error("Could not create WAV file %s: %s\n", name, out->reason_or(ENOMEM));
		return;
	}
	m_wavout = std::move(out);
}

void sound_manager::stop_recording()
{
	if (!m_wavfile)
		return;
	errno = 0;
	const bool written = wav_close(m_wavfile);
	m_wavfile = nullptr;
	const int reason = errno;
	std::unique_ptr<replacing_file> const out = std::move(m_wavout);
	if (written && out->commit())
		return;
	out->discard();
	std::string const why = out->reason_or(reason ? reason : EIO);
	osd_printf_error("Could not write WAV file %s: %s\n", m_machine.options().value(OPTION_WAVWRITE), why);
}

void sound_manager::set_attenuation(int attenuation)
{
	m_attenuation = attenuation;
	set_effective_volume();
}

void sound_manager::mute(bool mute, u8 reason)
{
	m_muted = mute ? (m_muted | reason) : (m_muted & ~reason);
	set_effective_volume();
}

void sound_manager::set_effective_volume()
{
	m_machine.osd().set_mastervolume(m_muted ? -32 : m_attenuation);
}

void sound_manager::pause()
{
	mute(true, MUTE_REASON_PAUSE);
}

void sound_manager::resume()
{
	mute(false, MUTE_REASON_PAUSE);
}

void sound_manager::reset()
{
	for (device_sound_interface &sound : device_interface_iterator<device_sound_interface>(m_machine.root_device()))
		m_machine.reset_device(sound.device());
}

bool sound_manager::indexed_mixer_input(int index, mixer_input &info) const
{
	if (index >= 0)
	{
		for (device_mixer_interface &mixer : device_interface_iterator<device_mixer_interface>(m_machine.root_device()))
		{
			int const count = mixer.inputs();
			if (index < count)
			{
				info.mixer = &mixer;
				info.stream = mixer.input_to_stream_input(index, info.inputnum);
				return info.stream != nullptr;
			}
			index -= count;
		}
	}
	info.mixer = nullptr;
	info.stream = nullptr;
	return false;
}

void sound_manager::config_load(config_type cfg_type, util::xml::data_node const *parentnode)
{
	if ((cfg_type != config_type::SYSTEM) || !parentnode)
		return;

	for (util::xml::data_node const *channel = parentnode->get_child("channel"); channel; channel = channel->get_next_sibling("channel"))
	{
		mixer_input info;
		// an index read in part would give one input another's volume
		if (!m_machine.configuration().whole_attributes(*channel, "mixer channel", { "index" }))
			continue;
		int const index = channel->get_attribute_int("index", -1);
		if (!indexed_mixer_input(index, info))
			continue;
		const char *const newtext = channel->get_attribute_string("newvol", nullptr);
		if (!newtext)
			continue;
		// Within the volume slider's range: 1e30 would be stored as the most
		// the fixed-point gain holds, -1 as a gain that inverts the wave.
		auto const passed_over = [this, channel, index] (const char *name, const std::string &refusal)
		{
			osd_printf_warning("Configuration file %s: line %d: mixer channel %d %s %s; it is passed over\n",
					m_machine.configuration().file_being_read(), channel->get_line(), index, name, utf8_escaped(refusal));
		};
		const char *const deftext = channel->get_attribute_string("defvol", "1.0");
		if (std::string const refusal = util::number_refusal<float>(newtext, "0", "2.0"); !refusal.empty())
		{
			passed_over("newvol", refusal);
			continue;
		}
		if (std::string const refusal = util::number_refusal<float>(deftext, "0.001", "1000"); !refusal.empty())
		{
			passed_over("defvol", refusal);
			continue;
		}
		float const gain = *util::whole_number<float>(newtext) / *util::whole_number<float>(deftext);
		if (gain > 2.0f)
		{
			passed_over("newvol", util::string_format("over defvol gives a gain of %g, more than 2.0", gain));
			continue;
		}
		info.stream->set_user_gain(info.inputnum, gain);
	}
}

void sound_manager::config_save(config_type cfg_type, util::xml::data_node *parentnode)
{
	if ((cfg_type != config_type::SYSTEM) || !parentnode)
		return;

	mixer_input info;
	for (int i = 0; indexed_mixer_input(i, info); ++i)
	{
		float const newvol = info.stream->user_gain(info.inputnum);
		if (newvol == 1.0f)
			continue;
		util::xml::data_node *const channel = parentnode->add_child("channel", nullptr);
		if (!channel)
			continue;
		channel->set_attribute_int("index", i);
		channel->set_attribute_float("newvol", newvol);
	}
}
