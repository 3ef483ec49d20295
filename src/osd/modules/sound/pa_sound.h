// Sound through PortAudio: a lock-free ring of samples between the emulation
// thread and PortAudio's callback, which pads short reads with silence and
// skips samples when the latency stays above its allowance.
#ifndef VEXO_OSD_MODULES_SOUND_PA_SOUND_H
#define VEXO_OSD_MODULES_SOUND_PA_SOUND_H

#include "osdmodkinds.h"

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>

// One producer, one consumer, counted in 16-bit samples.
class pa_sample_ring
{
public:
	explicit pa_sample_ring(int capacity);

	int count() const;
	int free_space() const;

	// copies count samples in, each scaled by the 15-bit fixed point factor
	void write_scaled(const std::int16_t *data, int count, int factor);
	void write_silence(int count);
	void read(std::int16_t *data, int count);
	void skip(int count);

private:
	std::unique_ptr<std::int16_t[]> m_data;
	int m_capacity;
	static constexpr int RESERVE = 2;
	std::atomic<int> m_read{ 0 };
	std::atomic<int> m_write{ 0 };
};

class sound_pa : public osd_module, public sound_module
{
public:
	sound_pa();
	~sound_pa() override;

	int init(const osd_options &options) override;
	void exit() override;
	void update_audio_stream(bool is_throttled, const std::int16_t *buffer, int samples_this_frame) override;
	void set_mastervolume(int attenuation) override { m_attenuation = attenuation; }

	// the 15-bit fixed point factor of an attenuation in decibels
	static int attenuation_factor(int attenuation_db);

	// Without PortAudio: the ring and counters as init sets them, for a
	// device of the given output latency in seconds.
	void start_without_device(double output_latency);
	// what the callback does for a request of count samples
	int callback(std::int16_t *output, std::size_t count);

	int skip_threshold() const { return m_skip_threshold; }
	unsigned overflows() const { return m_overflows; }
	unsigned underflows() const { return m_underflows; }
	const pa_sample_ring *ring() const { return m_ring.get(); }

private:
	int list_get_devidx(const char *api_str, const char *device_str);
	void reset_state();
	int compute_skip_threshold(double output_latency, double device_latency, double pa_latency) const;
	// an even sample count: a whole number of stereo frames
	static int whole_frames(int samples) { return samples & ~1; }

	void *m_pa_stream = nullptr;
	int m_attenuation = 0;
	std::unique_ptr<pa_sample_ring> m_ring;
	std::atomic<bool> m_has_underflowed{ false };
	std::atomic<bool> m_has_overflowed{ false };
	unsigned m_underflows = 0;
	unsigned m_overflows = 0;
	int m_skip_threshold = 0;
	std::atomic<std::uint64_t> m_last_write_ticks{ 0 };
	std::uint64_t m_window_start_ticks = 0;
	std::uint64_t m_ticks_per_second = 1;
	int m_min_level = INT_MAX;
};

extern const osd_module_creator SOUND_PORTAUDIO;

#endif // VEXO_OSD_MODULES_SOUND_PA_SOUND_H
