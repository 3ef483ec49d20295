// Sound through SDL's callback audio: a byte ring between the emulation
// thread's blocks and the audio thread's fixed-size requests, guarded by
// SDL's audio lock.
#ifndef VEXO_OSD_MODULES_SOUND_SDL_SOUND_H
#define VEXO_OSD_MODULES_SOUND_SDL_SOUND_H

#include "osdmodkinds.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class sound_sdl : public osd_module, public sound_module
{
public:
	// One producer, one consumer; one byte always stays free.
	class ring_buffer
	{
	public:
		explicit ring_buffer(std::size_t size);

		// 0, or -1 with nothing changed when the bytes do not fit or are not there
		int append(const void *data, std::size_t size);
		// popped bytes read zero in the ring afterwards
		int pop(void *data, std::size_t size);

		std::size_t used_bytes() const;
		std::size_t free_bytes() const;
		// every byte of the storage, held or not
		const std::int8_t *storage() const { return m_buffer.get(); }
		std::size_t storage_size() const { return m_size; }

	private:
		std::unique_ptr<std::int8_t[]> m_buffer;
		std::size_t m_size;
		// the producer reads the consumer's position unlocked before it locks
		std::atomic<int> m_head{ 0 };
		std::atomic<int> m_tail{ 0 };
	};

	sound_sdl();
	~sound_sdl() override;

	int init(const osd_options &options) override;
	void exit() override;
	void update_audio_stream(bool is_throttled, const std::int16_t *buffer, int samples_this_frame) override;
	void set_mastervolume(int attenuation) override;

	// the ring for a sample rate and latency, a multiple of 1024 bytes
	static std::uint32_t ring_size(int sample_rate, int latency);
	// the 7-bit fixed point factor of an attenuation in decibels
	static int attenuation_factor(int attenuation_db);
	static void attenuate(std::int16_t *data, int bytes, int factor);

	// Without SDL: the ring as init makes it, and the audio thread's part
	// for a request of len bytes.
	void start_without_device();
	void fill(std::uint8_t *stream, int len);

	std::uint32_t ring_bytes() const { return m_ring_bytes; }
	const ring_buffer *ring() const { return m_ring.get(); }
	int attenuation() const { return m_attenuation; }
	bool stream_started() const { return m_stream_started; }
	bool device_paused() const { return m_device_paused; }
	int overflows() const { return m_buffer_overflows; }
	int underflows() const { return m_buffer_underflows; }

private:
	static void sdl_callback(void *userdata, std::uint8_t *stream, int len);

	void lock_buffer();
	void unlock_buffer();
	void copy_sample_data(bool is_throttled, const std::int16_t *data, std::uint32_t bytes);
	int sdl_create_buffers();
	void sdl_destroy_buffers();
	void pause_device(bool pause);

	int m_sdl_xfer_samples = 512;
	bool m_stream_started = false;
	bool m_device_open = false;
	bool m_device_paused = true;
	// written by the emulation thread, read once per callback
	std::atomic<int> m_attenuation{ 0 };
	int m_buffer_locked = 0;
	std::unique_ptr<ring_buffer> m_ring;
	std::uint32_t m_ring_bytes = 0;
	int m_buffer_underflows = 0;
	int m_buffer_overflows = 0;
};

extern const osd_module_creator SOUND_SDL;

#endif // VEXO_OSD_MODULES_SOUND_SDL_SOUND_H
