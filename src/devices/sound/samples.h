// The sample player: recorded sounds (mono WAV or FLAC files, 8 or 16
// bits) loaded by name from the sample path, played on a number of
// channels, each its own stream at the machine's rate with linear
// interpolation. Derived devices reuse the loader with lists of their own.
#ifndef VEXO_DEVICES_SOUND_SAMPLES_H
#define VEXO_DEVICES_SOUND_SAMPLES_H

#include "device/devdelegate.h"
#include "device/device.h"
#include "device/disound.h"

#include <vector>

class emu_file;

DECLARE_DEVICE_TYPE(SAMPLES, samples_device)

class samples_device : public device_t, public device_sound_interface
{
public:
	using start_cb_delegate = emu::device_delegate<void ()>;

	// one loaded sound
	struct sample_t
	{
		u32 frequency = 0;
		std::vector<s16> data;
	};

	samples_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	// Configuration. A list of names ends with a null entry; a first entry
	// "*dir" names a folder searched after the system's own, and no sample.
	void set_channel_count(u8 channels) { m_channels = channels; }
	void set_sample_names(const char *const *names) { m_names = names; }
	const char *const *sample_names() const { return m_names; }
	template <typename... T>
	void set_start_callback(T &&... args) { m_samples_start_cb.set(std::forward<T>(args)...); }

	// Channel numbers must be below the channel count; nothing checks them.
	void start(u8 channel, u32 samplenum, bool loop = false);
	// the caller keeps the data alive while it plays
	void start_raw(u8 channel, const s16 *sampledata, u32 samples, u32 frequency, bool loop = false);
	void set_frequency(u8 channel, u32 frequency);
	void set_volume(u8 channel, float volume);
	void pause(u8 channel, bool pause = true);
	void stop(u8 channel);
	void stop_all();
	u32 base_frequency(u8 channel);
	bool playing(u8 channel);

	// false when a sample was not found, or loading is switched off
	bool load_samples();
	// one WAV or FLAC file; false, with a warning, when it cannot be used
	static bool read_sample(emu_file &file, sample_t &sample);

	u8 channel_count() const { return m_channels; }
	sound_stream *channel_stream(u8 channel) const { return m_channel[channel].stream; }

protected:
	samples_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock);

	void device_start() override;
	void device_reset() override;
	void device_post_load() override;
	void sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples) override;

	std::vector<sample_t> m_sample;

private:
	struct channel_t
	{
		sound_stream *stream = nullptr;
		const s16 *source = nullptr;
		s32 source_length = 0;
		s32 source_num = -1;
		u32 pos = 0;
		u32 frac = 0;        // 24 bits
		u32 step = 0;        // 8.24 source values per output sample
		u32 basefreq = 0;
		bool loop = false;
		bool paused = false;
		// what start_raw gave, kept out of saved states
		const s16 *raw_source = nullptr;
		s32 raw_length = 0;
	};

	u32 step_of(u32 frequency) const;
	static void halt(channel_t &chan) { chan.source = nullptr; chan.source_num = -1; }
	static bool read_wav_sample(emu_file &file, sample_t &sample);
	static bool read_flac_sample(emu_file &file, sample_t &sample);

	u8 m_channels;
	const char *const *m_names;
	start_cb_delegate m_samples_start_cb;
	std::vector<channel_t> m_channel;
};

#endif // VEXO_DEVICES_SOUND_SAMPLES_H
