// The SDL sound module.
#include "sdl_sound.h"

#include "osdcore.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int MIN_LATENCY = 1;
constexpr int MAX_LATENCY = 5;
constexpr int MIN_ATTENUATION = -32;
constexpr std::uint32_t RING_GRANULE_BYTES = 1024;

} // anonymous namespace

const osd_module_creator SOUND_SDL = &module_creator<sound_sdl>;


// One byte more than asked for is allocated, because equal head and tail mean empty and a full
// ring must differ from that.
sound_sdl::ring_buffer::ring_buffer(std::size_t size) : m_buffer(new std::int8_t[size + 1]()), m_size(size + 1)
{
}

std::size_t sound_sdl::ring_buffer::used_bytes() const
{
	// Adding the size keeps the remainder from going negative after a wrap: head 1000, tail 10 and
	// size 1025 give 35 bytes.
	return std::size_t((std::ptrdiff_t(m_tail) - std::ptrdiff_t(m_head) + std::ptrdiff_t(m_size)) % std::ptrdiff_t(m_size));
}

std::size_t sound_sdl::ring_buffer::free_bytes() const
{
	// The byte taken off is the spare one, so used and free bytes always add up to the size asked
	// for.
	return std::size_t((std::ptrdiff_t(m_head) - std::ptrdiff_t(m_tail) - 1 + std::ptrdiff_t(m_size)) % std::ptrdiff_t(m_size));
}

int sound_sdl::ring_buffer::append(const void *data, std::size_t size)
{
	// All or nothing: a block that does not fit leaves the ring untouched.
	if (free_bytes() < size)
		return -1;
	const auto *const source = static_cast<const std::int8_t *>(data);
	const int tail = m_tail;
	const std::size_t first = std::min(size, m_size - std::size_t(tail));
	std::memcpy(&m_buffer[tail], source, first);
	if (first < size)
		std::memcpy(&m_buffer[0], source + first, size - first);
	// The tail moves once both pieces are in, so the used bytes never include data still to be
	// copied.
	m_tail = int((std::size_t(tail) + size) % m_size);
	return 0;
}

int sound_sdl::ring_buffer::pop(void *data, std::size_t size)
{
	if (used_bytes() < size)
		return -1;
	auto *const dest = static_cast<std::int8_t *>(data);
	const int head = m_head;
	const std::size_t first = std::min(size, m_size - std::size_t(head));
	std::memcpy(dest, &m_buffer[head], first);
	std::memset(&m_buffer[head], 0, first);
	if (first < size)
	{
		std::memcpy(dest + first, &m_buffer[0], size - first);
		std::memset(&m_buffer[0], 0, size - first);
	}
	m_head = int((std::size_t(head) + size) % m_size);
	return 0;
}


sound_sdl::sound_sdl() : osd_module("sound", "sdl")
{
}

sound_sdl::~sound_sdl() = default;

// The ring lasts latency + 2 thirtieths of a second of 16-bit stereo. At 48000 Hz and latency 1
// that is 19200 bytes, rounded down to 18432. Very low rates still get one granule.
std::uint32_t sound_sdl::ring_size(int sample_rate, int latency)
{
	const int clamped = std::clamp(latency, MIN_LATENCY, MAX_LATENCY);
	const std::int64_t bytes = (std::int64_t(clamped) + 2) * (std::int64_t(sample_rate) * 2) * 2 / 30;
	// The mask rounds down only because the granule is a power of two.
	const std::uint32_t rounded = std::uint32_t(bytes) & ~(RING_GRANULE_BYTES - 1);
	return std::max(rounded, RING_GRANULE_BYTES);
}

int sound_sdl::attenuation_factor(int attenuation_db)
{
	// 0 dB gives 128, -6 dB gives 64 and -32 dB gives 3, in the 7-bit fixed point that attenuate
	// shifts back out.
	return int(std::pow(10.0, double(attenuation_db) / 20.0) * 128.0);
}

void sound_sdl::attenuate(std::int16_t *data, int bytes, int factor)
{
	const int count = bytes / 2;
	for (int index = 0; index < count; ++index)
		data[index] = std::int16_t((data[index] * factor) >> 7);
}

int sound_sdl::init(const osd_options &options)
{
	(void)options;
	if (m_sample_rate == 0)
		return 0;

	if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
	{
		osd_printf_error("Could not initialize SDL %s\n", SDL_GetError());
		return -1;
	}

	osd_printf_verbose("Audio: Start initialization\n");
	// Zeroed and one byte longer than the copy, so a long driver name still ends in a terminator.
	char driver[17] = { };
	if (const char *const current = SDL_GetCurrentAudioDriver())
		std::strncpy(driver, current, 16);
	osd_printf_verbose("Audio: Driver is %s\n", driver);

	m_sdl_xfer_samples = 512;
	m_stream_started = false;

	SDL_AudioSpec spec;
	std::memset(&spec, 0, sizeof(spec));
	spec.freq = m_sample_rate;
	spec.format = AUDIO_S16LSB;
	spec.channels = 2;
	spec.samples = Uint16(m_sdl_xfer_samples);
	spec.callback = &sound_sdl::sdl_callback;
	spec.userdata = this;

	// without an obtained spec SDL converts to whatever the device plays, so
	// the ring's format is the one the callback is asked for
	if (SDL_OpenAudio(&spec, nullptr) < 0)
	{
		osd_printf_verbose("Audio: Initialization failed. SDL error: %s\n", SDL_GetError());
		// said once a process, however many machines start
		static std::atomic<bool> s_said{ false };
		if (!s_said.exchange(true))
			osd_printf_warning("The audio device is not available, so the run has no sound (%s)\n", SDL_GetError());
		return -1;
	}
	m_device_open = true;
	// SDL opens the device paused, so the callback does not run yet and the ring can be created
	// afterwards.
	m_device_paused = true;

	osd_printf_verbose("Audio: frequency: %d, channels: %d, samples: %d\n", spec.freq, spec.channels, spec.samples);
	m_sdl_xfer_samples = spec.samples;

	m_ring_bytes = ring_size(m_sample_rate, m_audio_latency);
	if (sdl_create_buffers() != 0)
	{
		SDL_CloseAudio();
		m_device_open = false;
		return -1;
	}

	// Clamps the stored volume. The stream has not started, so this leaves the device paused.
	set_mastervolume(m_attenuation);
	osd_printf_verbose("Audio: End initialization\n");
	return 0;
}

void sound_sdl::start_without_device()
{
	m_stream_started = false;
	m_ring_bytes = ring_size(m_sample_rate, m_audio_latency);
	sdl_create_buffers();
	set_mastervolume(m_attenuation);
}

void sound_sdl::exit()
{
	if (m_sample_rate == 0)
		return;

	osd_printf_verbose("sdl_kill: closing audio\n");
	// Closing the device ends the callbacks, which must happen before the ring they read is
	// destroyed.
	SDL_CloseAudio();
	m_device_open = false;
	m_device_paused = true;
	SDL_QuitSubSystem(SDL_INIT_AUDIO);
	sdl_destroy_buffers();

	if (m_buffer_overflows || m_buffer_underflows)
		osd_printf_verbose("Sound buffer: overflows=%d underflows=%d\n", m_buffer_overflows, m_buffer_underflows);
}

void sound_sdl::update_audio_stream(bool is_throttled, const std::int16_t *buffer, int samples_this_frame)
{
	if ((m_sample_rate == 0) || !m_ring || !buffer || (samples_this_frame < 0))
		return;

	// Half the free space is filled with silence as a head start for the callback. A ring of 18432
	// bytes gets 9216, which is 48 ms at 48000 Hz.
	if (!m_stream_started)
	{
		// the device stays paused until the silence is in, so no lock is needed
		const std::vector<std::int8_t> silence(m_ring->free_bytes() / 2, 0);
		m_ring->append(silence.data(), silence.size());
		pause_device(false);
		m_stream_started = true;
	}

	// A stereo frame takes 4 bytes, so 735 frames need 2940.
	const std::uint32_t bytes = std::uint32_t(samples_this_frame) * 4;
	// A block that does not fit is dropped whole and counted, unlike a partial write, which would
	// cut the sound inside the block.
	if (bytes > m_ring->free_bytes())
	{
		++m_buffer_overflows;
		return;
	}
	copy_sample_data(is_throttled, buffer, bytes);
}

void sound_sdl::set_mastervolume(int attenuation)
{
	m_attenuation = std::clamp(attenuation, MIN_ATTENUATION, 0);
	// The lowest setting mutes by pausing the device. Before the stream starts only the value is
	// kept, as unpausing would run the callback ahead of the opening silence.
	if (m_stream_started)
		pause_device(m_attenuation == MIN_ATTENUATION);
}

void sound_sdl::fill(std::uint8_t *stream, int len)
{
	if (!m_ring || (len < 0))
		return;
	// Too little data gives a whole buffer of silence, and the bytes already in the ring stay
	// there for a later request.
	if (m_ring->used_bytes() < std::size_t(len))
	{
		++m_buffer_underflows;
		std::memset(stream, 0, std::size_t(len));
		return;
	}
	m_ring->pop(stream, std::size_t(len));
	// Volume is applied on the way out, so a change also affects sound already queued.
	attenuate(reinterpret_cast<std::int16_t *>(stream), len, attenuation_factor(m_attenuation));
}

void sound_sdl::sdl_callback(void *userdata, std::uint8_t *stream, int len)
{
	static_cast<sound_sdl *>(userdata)->fill(stream, len);
}

void sound_sdl::lock_buffer()
{
	// Calls may nest: only the outermost pair takes and releases SDL's lock, so each lock needs
	// its unlock.
	if (m_buffer_locked++ == 0)
		SDL_LockAudio();
}

void sound_sdl::unlock_buffer()
{
	if (--m_buffer_locked == 0)
		SDL_UnlockAudio();
}

void sound_sdl::copy_sample_data(bool is_throttled, const std::int16_t *data, std::uint32_t bytes)
{
	(void)is_throttled;
	// The lock keeps the callback from popping while the append moves data and the tail.
	lock_buffer();
	if (m_ring->free_bytes() >= bytes)
		m_ring->append(data, bytes);
	unlock_buffer();
}

int sound_sdl::sdl_create_buffers()
{
	osd_printf_verbose("sdl_create_buffers: creating stream buffer of %u bytes\n", m_ring_bytes);
	m_ring = std::make_unique<ring_buffer>(m_ring_bytes);
	m_buffer_locked = 0;
	return 0;
}

void sound_sdl::sdl_destroy_buffers()
{
	m_ring.reset();
}

void sound_sdl::pause_device(bool pause)
{
	// The state is recorded even when no device is open, but SDL is called only for an open one.
	m_device_paused = pause;
	if (m_device_open)
		SDL_PauseAudio(pause ? 1 : 0);
}
