// A CD audio player: plays a run of audio sectors of an attached CD image
// as a stereo stream, for the CD-ROM drive's play-audio commands.
#ifndef VEXO_DEVICES_SOUND_CDDA_H
#define VEXO_DEVICES_SOUND_CDDA_H

#include "device/device.h"
#include "device/disound.h"

#include "cdrom.h"

#include <memory>

DECLARE_DEVICE_TYPE(CDDA, cdda_device)

class cdda_device : public device_t, public device_sound_interface
{
public:
	// the cache holds this many raw sectors of 588 stereo frames
	static constexpr u32 CACHE_SECTORS = 4;
	static constexpr u32 FRAMES_PER_SECTOR = 588;
	static constexpr u32 CACHE_BYTES = CACHE_SECTORS * CD_MAX_SECTOR_DATA;

	cdda_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
	~cdda_device() override;

	// the disc to play from, not owned; null detaches it
	void set_cdrom(void *file);

	void start_audio(u32 startlba, u32 numblocks);
	void stop_audio();
	// non-zero pauses, 0 resumes
	void pause_audio(int pause);

	u32 get_audio_lba();
	int audio_active();
	int audio_paused();
	int audio_ended();
	// the first sample of channel 0 or 1 in the last update; 0 for others
	s16 get_channel_volume(int channel);

	// fills both channels with that many frames
	void get_audio_data(stream_sample_t *bufL, stream_sample_t *bufR, u32 samples_wanted);

protected:
	void device_start() override;
	void device_post_load() override;
	void sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples) override;

private:
	void refill_cache();

	cdrom_file *m_disc;
	sound_stream *m_stream;
	s8 m_audio_playing;
	s8 m_audio_pause;
	s8 m_audio_ended_normally;
	u32 m_audio_lba;
	u32 m_audio_length;
	std::unique_ptr<u8[]> m_audio_cache;
	u32 m_audio_samples;
	// in 16-bit words
	u32 m_audio_bptr;
	s16 m_audio_data[2];
};

#endif // VEXO_DEVICES_SOUND_CDDA_H
