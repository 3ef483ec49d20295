// The CD audio player.
#include "cdda.h"

#include <algorithm>
#include <cstring>

// Plays audio sectors from a disc through a two-channel stream. start_audio sets a range; the
// stream callback then drains a sector cache, which refill_cache tops up from the disc. Position
// and play flags change while rendering, so the transport calls and most queries bring the stream
// up to date first. set_cdrom must follow device_start, which clears the disc.
DEFINE_DEVICE_TYPE(CDDA, cdda_device, "cdda", "CD/DA")

namespace {

// the cache's samples are big-endian, as audio sectors come from the disc
stream_sample_t cache_sample(const u8 *cache, u32 word)
{
	// The cast to s16 restores the sign: bytes 0xff 0xfe give -2.
	return s16(u16((cache[2 * word] << 8) | cache[2 * word + 1]));
}

} // anonymous namespace

cdda_device::cdda_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, CDDA, tag, owner, clock)
	, device_sound_interface(mconfig, *this)
	, m_disc(nullptr)
	, m_stream(nullptr)
	, m_audio_playing(0)
	, m_audio_pause(0)
	, m_audio_ended_normally(0)
	, m_audio_lba(0)
	, m_audio_length(0)
	, m_audio_samples(0)
	, m_audio_bptr(0)
	, m_audio_data{ 0, 0 }
{
}

cdda_device::~cdda_device() = default;

void cdda_device::device_start()
{
	m_audio_cache = std::make_unique<u8[]>(CACHE_BYTES);
	// The device clock serves directly as the sample rate.
	m_stream = stream_alloc(0, 2, int(clock()));

	m_audio_playing = 0;
	m_audio_pause = 0;
	m_audio_ended_normally = 0;
	m_audio_lba = 0;
	m_audio_length = 0;
	m_audio_samples = 0;
	m_audio_bptr = 0;
	m_disc = nullptr;

	save_item(m_audio_playing, "m_audio_playing");
	save_item(m_audio_pause, "m_audio_pause");
	save_item(m_audio_ended_normally, "m_audio_ended_normally");
	save_item(m_audio_lba, "m_audio_lba");
	save_item(m_audio_length, "m_audio_length");
	save_pointer(m_audio_cache, "m_audio_cache", CACHE_BYTES);
	save_item(m_audio_samples, "m_audio_samples");
	save_item(m_audio_bptr, "m_audio_bptr");
}

// A state from elsewhere may point past the cache: such a run stops rather
// than read outside it.
void cdda_device::device_post_load()
{
	u32 const words = CACHE_BYTES / 2;
	// m_audio_bptr counts 16-bit words and m_audio_samples stereo pairs, hence the division by 2.
	// Testing the pointer first keeps the unsigned subtraction from wrapping.
	if ((m_audio_bptr <= words) && (m_audio_samples <= (words - m_audio_bptr) / 2))
		return;
	m_audio_samples = 0;
	m_audio_bptr = 0;
	m_audio_length = 0;
	m_audio_playing = 0;
	m_audio_ended_normally = 1;
}

// The pointer must really be a cdrom_file, as the cast is unchecked. Null plays as silence.
void cdda_device::set_cdrom(void *file)
{
	m_disc = static_cast<cdrom_file *>(file);
}

void cdda_device::start_audio(u32 startlba, u32 numblocks)
{
	m_stream->update();
	m_audio_lba = startlba;
	m_audio_length = numblocks;
	m_audio_playing = 1;
	m_audio_pause = 0;
	m_audio_ended_normally = 0;
	// Drops what is left in the cache, so the next render reads from startlba.
	m_audio_samples = 0;
}

void cdda_device::stop_audio()
{
	m_stream->update();
	m_audio_playing = 0;
	m_audio_ended_normally = 1;
}

void cdda_device::pause_audio(int pause)
{
	m_stream->update();
	m_audio_pause = s8(pause ? 1 : 0);
}

// Gives the next sector to read, not the one being heard: it runs ahead by what the cache holds.
u32 cdda_device::get_audio_lba()
{
	m_stream->update();
	return m_audio_lba;
}

// Stays 1 while paused.
int cdda_device::audio_active()
{
	m_stream->update();
	return m_audio_playing;
}

int cdda_device::audio_paused()
{
	// Needs no update, as rendering never changes the pause flag.
	return m_audio_pause;
}

int cdda_device::audio_ended()
{
	m_stream->update();
	return m_audio_ended_normally;
}

// The first sample of the latest block, not a volume setting.
s16 cdda_device::get_channel_volume(int channel)
{
	return ((channel == 0) || (channel == 1)) ? m_audio_data[channel] : 0;
}

void cdda_device::sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples)
{
	(void)stream;
	(void)inputs;
	// An empty block has no first sample to keep below.
	if (samples <= 0)
		return;
	get_audio_data(outputs[0], outputs[1], u32(samples));
	m_audio_data[0] = s16(outputs[0][0]);
	m_audio_data[1] = s16(outputs[1][0]);
}

void cdda_device::get_audio_data(stream_sample_t *bufL, stream_sample_t *bufR, u32 samples_wanted)
{
	while (samples_wanted)
	{
		// Returns before the position moves, so a paused run resumes at the same sample.
		if (!m_disc || !m_audio_playing || m_audio_pause)
		{
			std::fill_n(bufL, samples_wanted, 0);
			std::fill_n(bufR, samples_wanted, 0);
			return;
		}
		// The end is noticed on the request after the last sample, once the cache is drained and
		// no sectors remain.
		if (!m_audio_samples && !m_audio_length)
		{
			m_audio_playing = 0;
			m_audio_ended_normally = 1;
			std::fill_n(bufL, samples_wanted, 0);
			std::fill_n(bufR, samples_wanted, 0);
			return;
		}

		u32 const frames = std::min(m_audio_samples, samples_wanted);
		const u8 *const cache = m_audio_cache.get();
		for (u32 i = 0; i < frames; ++i)
		{
			*bufL++ = cache_sample(cache, m_audio_bptr++);
			*bufR++ = cache_sample(cache, m_audio_bptr++);
		}
		m_audio_samples -= frames;
		samples_wanted -= frames;

		// Also reached right after start_audio, when frames is 0. With no sectors left the count
		// stays 0, and the next pass ends the run.
		if (!m_audio_samples)
			refill_cache();
	}
}

// A sector that fails to read plays as silence, not as what the slot held.
void cdda_device::refill_cache()
{
	u32 const sectors = std::min(m_audio_length, CACHE_SECTORS);
	for (u32 i = 0; i < sectors; ++i)
	{
		u8 *const slot = m_audio_cache.get() + i * CD_MAX_SECTOR_DATA;
		if (!cdrom_read_data(m_disc, m_audio_lba, slot, CD_TRACK_AUDIO, false))
			std::memset(slot, 0, CD_MAX_SECTOR_DATA);
		// Moves past a failed sector too, so the run keeps its length.
		++m_audio_lba;
	}
	m_audio_bptr = 0;
	m_audio_length -= sectors;
	m_audio_samples = sectors * FRAMES_PER_SECTOR;
}
