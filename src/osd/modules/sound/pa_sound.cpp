// The PortAudio sound module.
#include "pa_sound.h"

#include "alsa_messages.h"

#include "machine/emuopts.h"
#include "osdcore.h"

#include <portaudio.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr int MAX_LATENCY = 5;

int pa_callback(const void *input, void *output, unsigned long frames, const PaStreamCallbackTimeInfo *time_info, PaStreamCallbackFlags flags, void *user_data)
{
	(void)input;
	(void)time_info;
	(void)flags;
	// PortAudio counts stereo frames and the ring counts samples, so 256 frames become 512
	// samples.
	return static_cast<sound_pa *>(user_data)->callback(static_cast<std::int16_t *>(output), std::size_t(frames) * 2);
}

} // anonymous namespace

const osd_module_creator SOUND_PORTAUDIO = &module_creator<sound_pa>;


// The samples start uninitialised, which is harmless as long as readers take no more than count()
// reports. Both indexes start at 0, meaning empty.
pa_sample_ring::pa_sample_ring(int capacity) : m_data(new std::int16_t[std::size_t(capacity)]), m_capacity(capacity)
{
}

int pa_sample_ring::count() const
{
	// Equal indexes mean empty. After a wrap the difference is negative: with capacity 48002,
	// write 10 and read 48000 it is -47990, which gives 12 samples.
	const int used = m_write.load() - m_read.load();
	return (used < 0) ? used + m_capacity : used;
}

int pa_sample_ring::free_space() const
{
	// The reserve stops the write index from catching up with the read index, which would make a
	// full ring look empty. Two samples are one stereo frame, so an even capacity leaves an even
	// amount of space.
	return m_capacity - RESERVE - count();
}

namespace {

constexpr int FULL_VOLUME_FACTOR = 32768;

void scale_samples(const std::int16_t *__restrict source, std::int16_t *__restrict dest, int count, int factor)
{
	// full volume leaves every sample as it is
	if (factor == FULL_VOLUME_FACTOR)
	{
		std::memcpy(dest, source, std::size_t(count) * sizeof(std::int16_t));
		return;
	}
	// A factor of 16384 turns 1000 into 500. Factors from 0 to 32768 keep the product within 16
	// bits after the shift.
	for (int index = 0; index < count; ++index)
		dest[index] = std::int16_t((source[index] * factor) >> 15);
}

} // anonymous namespace

// Belongs to the producer, which must have checked free_space() first, as nothing is checked here.
// With capacity 48002, start 48000 and count 10, two samples go to the end, eight to the front,
// and the write index becomes 8.
void pa_sample_ring::write_scaled(const std::int16_t *data, int count, int factor)
{
	const int start = m_write.load(std::memory_order_relaxed);
	const int first = std::min(count, m_capacity - start);
	scale_samples(data, m_data.get() + start, first, factor);
	scale_samples(data + first, m_data.get(), count - first, factor);
	// Stored last, because the new index is what lets the callback see the samples; earlier, it
	// could read ones not yet written.
	m_write.store((start + count) % m_capacity);
}

void pa_sample_ring::write_silence(int count)
{
	const int start = m_write.load(std::memory_order_relaxed);
	const int first = std::min(count, m_capacity - start);
	std::fill_n(m_data.get() + start, first, std::int16_t(0));
	std::fill_n(m_data.get(), count - first, std::int16_t(0));
	m_write.store((start + count) % m_capacity);
}

// Belongs to the consumer, and count must not exceed count().
void pa_sample_ring::read(std::int16_t *data, int count)
{
	const int start = m_read.load(std::memory_order_relaxed);
	const int first = std::min(count, m_capacity - start);
	std::memcpy(data, m_data.get() + start, std::size_t(first) * sizeof(std::int16_t));
	std::memcpy(data + first, m_data.get(), std::size_t(count - first) * sizeof(std::int16_t));
	// Moving the index frees the space for the producer, so it has to wait until the samples are
	// copied out.
	m_read.store((start + count) % m_capacity);
}

// Drops the oldest samples by moving the read index, so only the consumer may call it, with no
// more than count() samples.
void pa_sample_ring::skip(int count)
{
	m_read.store((m_read.load(std::memory_order_relaxed) + count) % m_capacity);
}


sound_pa::sound_pa() : osd_module("sound", "portaudio")
{
}

sound_pa::~sound_pa() = default;

int sound_pa::attenuation_factor(int attenuation_db)
{
	// 0 dB gives 32768, the value scale_samples copies without scaling; -20 dB gives 3276 and -32
	// dB gives 823, quiet but not silent.
	return int(std::pow(10.0f, float(attenuation_db) / 20.0f) * 32768.0f);
}

void sound_pa::reset_state()
{
	m_has_underflowed = false;
	m_has_overflowed = false;
	m_underflows = 0;
	m_overflows = 0;
	// Zero stands for no write yet, and the callback then does not report an underflow.
	m_last_write_ticks = 0;
	m_window_start_ticks = 0;
	m_ticks_per_second = osd_ticks_per_second();
	m_min_level = INT_MAX;
	// The clamp must come before compute_skip_threshold, which reads this value.
	m_audio_latency = std::clamp(m_audio_latency, 0, MAX_LATENCY);
}

// The result is in samples, two per frame. At 48000 Hz, a latency setting of 2 and an output
// latency of 15 ms give 20 + 15 = 35 ms, or 3360 samples. Setting 0 takes the requested PortAudio
// latency, or the device's own when that is 0.
int sound_pa::compute_skip_threshold(double output_latency, double device_latency, double pa_latency) const
{
	double seconds;
	if (m_audio_latency >= 1)
	{
		const double base = std::clamp(output_latency * 1000.0, 10.0, 20.0);
		seconds = ((m_audio_latency - 1) * 20.0 + base) / 1000.0;
	}
	else
	{
		seconds = (pa_latency != 0.0) ? pa_latency : device_latency;
	}
	return int(seconds * m_sample_rate * 2 + 0.5);
}

void sound_pa::start_without_device(double output_latency)
{
	reset_state();
	m_ring = std::make_unique<pa_sample_ring>(m_sample_rate + 2);
	m_skip_threshold = compute_skip_threshold(output_latency, output_latency, 0.0);
}

int sound_pa::init(const osd_options &options)
{
	// A rate of 0 means sound is off, which counts as success. The failure paths below set the
	// rate to 0 too, so later calls to exit and update_audio_stream return at once.
	if (m_sample_rate == 0)
		return 0;

	// the option holds one whole number from -32 to 0
	m_attenuation = options.int_value(OPTION_VOLUME);
	reset_state();

	// One second's rate in samples is half a second of stereo; the two extra make up for the
	// ring's reserve.
	m_ring.reset(new (std::nothrow) pa_sample_ring(m_sample_rate + 2));
	if (!m_ring)
	{
		osd_printf_error("PortAudio: Unable to allocate audio buffer, sound is disabled\n");
		m_sample_rate = 0;
		return -1;
	}

	alsa_messages::install();
	PaError err = Pa_Initialize();
	const PaDeviceInfo *device_info = nullptr;
	PaStreamParameters params;
	if (err == paNoError)
	{
		const PaDeviceIndex device = list_get_devidx(options.value("pa_api"), options.value("pa_device"));
		device_info = (device >= 0) ? Pa_GetDeviceInfo(device) : nullptr;
		// no output device at all: nothing to open a stream on
		if (!device_info)
			err = paDeviceUnavailable;
		std::memset(&params, 0, sizeof(params));
		params.device = device;
		params.channelCount = 2;
		params.sampleFormat = paInt16;
		const double pa_latency = options.float_value("pa_latency");
		if (device_info)
			params.suggestedLatency = (pa_latency != 0.0) ? pa_latency : device_info->defaultLowOutputLatency;
		params.hostApiSpecificStreamInfo = nullptr;
	}
	if (err == paNoError)
		err = Pa_OpenStream(&m_pa_stream, nullptr, &params, m_sample_rate, paFramesPerBufferUnspecified, paClipOff, &pa_callback, this);
	if (err == paNoError)
	{
		const PaStreamInfo *const stream_info = Pa_GetStreamInfo(m_pa_stream);
		const PaHostApiInfo *const api_info = Pa_GetHostApiInfo(device_info->hostApi);
		const double output_latency = stream_info ? stream_info->outputLatency : device_info->defaultLowOutputLatency;
		// Set before the stream starts, since the callback compares against it from its first run.
		m_skip_threshold = compute_skip_threshold(output_latency, device_info->defaultLowOutputLatency, options.float_value("pa_latency"));

		osd_printf_verbose("PortAudio: Using device \"%s\" on API \"%s\"\n", device_info->name, api_info ? api_info->name : "");
		osd_printf_verbose("PortAudio: Sample rate is %0.0f Hz, device output latency is %0.2f ms\n",
				stream_info ? stream_info->sampleRate : double(m_sample_rate), output_latency * 1000.0);
		osd_printf_verbose("PortAudio: Allowed additional buffering latency is %0.2f ms/%d frames\n",
				m_skip_threshold * 0.5 / (m_sample_rate / 1000.0), m_skip_threshold / 2);

		err = Pa_StartStream(m_pa_stream);
	}
	if (err == paNoError)
		return 0;

	m_ring.reset();
	osd_printf_error("PortAudio error: %s\n", Pa_GetErrorText(err));
	if (m_pa_stream)
		Pa_CloseStream(m_pa_stream);
	m_pa_stream = nullptr;
	Pa_Terminate();
	m_sample_rate = 0;
	return -1;
}

// Walks through all the APIs even after a match, so that the verbose log lists every device.
int sound_pa::list_get_devidx(const char *api_str, const char *device_str)
{
	const std::string api = api_str ? api_str : "";
	const std::string wanted = device_str ? device_str : "";
	int result = -1;
	const PaHostApiIndex api_count = Pa_GetHostApiCount();
	for (PaHostApiIndex api_index = 0; api_index < api_count; ++api_index)
	{
		const PaHostApiInfo *const api_info = Pa_GetHostApiInfo(api_index);
		if (!api_info)
			continue;
		osd_printf_verbose("PortAudio: API %s has %d devices\n", api_info->name, api_info->deviceCount);
		const bool named_api = (api == api_info->name);
		for (int dev_index = 0; dev_index < api_info->deviceCount; ++dev_index)
		{
			const PaDeviceIndex index = Pa_HostApiDeviceIndexToDeviceIndex(api_index, dev_index);
			const PaDeviceInfo *const device_info = Pa_GetDeviceInfo(index);
			const char *const name = (device_info && device_info->name) ? device_info->name : "";
			if (named_api)
			{
				// When several devices of the API share the wanted name, the last one wins.
				if (wanted == name)
					result = index;
				// The API's default is considered only at its last device, once no name has
				// matched.
				if ((dev_index == api_info->deviceCount - 1) && (result == -1))
					result = api_info->defaultOutputDevice;
			}
			osd_printf_verbose("PortAudio: %s: \"%s\"%s\n", api_info->name, name, (index == api_info->defaultOutputDevice) ? " (default)" : "");
		}
	}
	// Also catches a named API without a default output, whose device index is negative.
	if (result < 0)
	{
		osd_printf_verbose("PortAudio: Unable to find specified API or device or none set, reverting to default\n");
		result = Pa_GetDefaultOutputDevice();
	}
	return result;
}

void sound_pa::exit()
{
	if (m_sample_rate == 0)
		return;

	if (m_pa_stream)
	{
		// The stream stops before the ring is released below, because the callback reads from the
		// ring.
		PaError err = Pa_StopStream(m_pa_stream);
		if (err == paNoError)
			err = Pa_CloseStream(m_pa_stream);
		if (err != paNoError)
			osd_printf_error("PortAudio error: %s\n", Pa_GetErrorText(err));
		m_pa_stream = nullptr;
		Pa_Terminate();
	}
	m_ring.reset();

	if (m_overflows || m_underflows)
		osd_printf_verbose("Sound: overflows=%d underflows=%d\n", m_overflows, m_underflows);
}

void sound_pa::update_audio_stream(bool is_throttled, const std::int16_t *buffer, int samples_this_frame)
{
	(void)is_throttled;
	if ((m_sample_rate == 0) || !m_ring || !buffer || (samples_this_frame < 0))
		return;

	// The callback only raises the flag; the silence is written here because this thread is the
	// ring's one producer. Several short callbacks between two updates count as one underflow.
	if (m_has_underflowed)
	{
		++m_underflows;
		// a cushion against running dry again, in whole frames
		m_ring->write_silence(whole_frames(std::min(m_ring->free_space(), m_skip_threshold / 4)));
		m_has_underflowed = false;
	}
	if (m_has_overflowed)
	{
		++m_overflows;
		m_has_overflowed = false;
	}

	// Samples that do not fit are dropped from the end of the frame and are not counted as an
	// overflow.
	const int count = whole_frames(std::min(m_ring->free_space(), samples_this_frame * 2));
	m_ring->write_scaled(buffer, count, attenuation_factor(m_attenuation));
	m_last_write_ticks = osd_ticks();
}

int sound_pa::callback(std::int16_t *output, std::size_t count)
{
	const int wanted = int(count);
	const int avail = m_ring->count();
	// Plays what there is and pads with silence, then restarts the window, since a ring that ran
	// dry has no excess latency.
	if (avail < wanted)
	{
		m_ring->read(output, avail);
		std::fill_n(output + avail, wanted - avail, std::int16_t(0));
		if (m_last_write_ticks != 0)
			m_has_underflowed = true;
		m_window_start_ticks = m_last_write_ticks;
		return paContinue;
	}

	m_ring->read(output, wanted);
	const int left = avail - wanted;
	// The lowest level left after a read since the last time the window ran out. A window
	// restarted early does not reset it.
	m_min_level = std::min(m_min_level, left);
	const std::uint64_t last_write = m_last_write_ticks;
	if (left < m_skip_threshold)
	{
		m_window_start_ticks = last_write;
		return paContinue;
	}
	// The window is measured by the time of the last write, so it does not advance while the
	// emulation writes nothing.
	if (last_write - m_window_start_ticks <= m_ticks_per_second)
		return paContinue;

	if (m_audio_latency == 0)
	{
		// The minimum includes the current level, so the skip cannot pass the end of the data.
		// Whole frames keep left and right from swapping.
		m_ring->skip(whole_frames(m_min_level));
		m_has_overflowed = true;
	}
	else
	{
		// Aims to leave half the threshold. With a threshold of 3360 and a minimum of 5000 the
		// excess is 3320 samples, or 1660 frames, well over the 2 ms (96 frames at 48000 Hz) below
		// which a skip is not worthwhile. A negative excess fails the test too.
		const int excess = whole_frames(m_min_level - m_skip_threshold / 2);
		if (excess / 2 > m_sample_rate / 500)
		{
			m_ring->skip(excess);
			m_has_overflowed = true;
		}
	}
	m_window_start_ticks = last_write;
	m_min_level = INT_MAX;
	return paContinue;
}
