// The cassette recorder as an image device: it mounts a tape image (a file
// of the first of its formats that accepts it, or a new empty WAV tape) and
// moves its position with the emulated clock while the motor runs; the
// machine reads the level under the head or sets the level to record, and
// the played signal is heard through a sound stream. The position is computed from the emulated time when
// asked and brought up to date only when the machine or the UI acts on the
// deck; there is no timer.
#ifndef VEXO_DEVICES_IMAGEDEV_CASSETTE_H
#define VEXO_DEVICES_IMAGEDEV_CASSETTE_H

#include "device/device.h"
#include "device/diimage.h"
#include "device/disound.h"

#include "cassimg.h"

#include <string>

// the deck's state bits: the mode, the motor and the speaker
enum cassette_state : int
{
	CASSETTE_STOPPED = 0,
	CASSETTE_PLAY = 1,
	CASSETTE_RECORD = 2,
	CASSETTE_MASK_UISTATE = 3,

	CASSETTE_MOTOR_ENABLED = 0,
	CASSETTE_MOTOR_DISABLED = 4,
	CASSETTE_MASK_MOTOR = 4,

	CASSETTE_SPEAKER_ENABLED = 0,
	CASSETTE_SPEAKER_MUTED = 8,
	CASSETTE_MASK_SPEAKER = 8
};

constexpr cassette_state operator|(cassette_state a, cassette_state b) { return cassette_state(int(a) | int(b)); }
constexpr cassette_state operator&(cassette_state a, cassette_state b) { return cassette_state(int(a) & int(b)); }
constexpr cassette_state operator~(cassette_state a) { return cassette_state(~int(a)); }

DECLARE_DEVICE_TYPE(CASSETTE, cassette_image_device)

class cassette_image_device : public device_t, public device_image_interface, public device_sound_interface
{
public:
	cassette_image_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
	~cassette_image_device() override;

	// configuration, before the machine starts
	void set_default_state(cassette_state state) { m_default_state = state; }
	void set_interface(const char *interface) { m_interface = interface; }
	void set_formats(const CassetteFormat *const *formats) { m_formats = formats; }
	void set_create_opts(const CassetteOptions *create_opts) { m_create_opts = create_opts; }
	void set_stereo() { m_stereo = true; }

	image_init_result call_load() override;
	image_init_result call_create(int format_type, util::option_resolution *format_options) override;
	void call_unload() override;
	std::string call_display() override;

	iodevice_t image_type() const noexcept override { return IO_CASSETTE; }
	bool is_readable() const noexcept override { return true; }
	bool is_writeable() const noexcept override { return true; }
	bool is_creatable() const noexcept override { return true; }
	bool must_be_loaded() const noexcept override { return false; }
	bool is_reset_on_load() const noexcept override { return false; }
	const char *image_interface() const noexcept override { return m_interface; }
	const char *file_extensions() const noexcept override { return m_extensions; }
	bool use_software_list_file_extension_for_filetype() const noexcept override { return true; }
	const software_list_loader &get_software_list_loader() const override;

	// the masked bits of the state take those of state, after bringing the
	// position up to date
	void change_state(cassette_state state, cassette_state mask);
	cassette_state get_state() const { return m_state; }
	bool is_motor_on() const;

	// the level under the head, -1 to 1
	double input();
	// the level to record, -1 to 1; only in record mode
	void output(double value);

	// seconds from the start, moved on to the present while the motor runs
	double get_position() const;
	// seconds of tape; 0 with no tape mounted or no sample frequency
	double get_length() const;
	// origin 0 the start, 1 the current position, 2 the end; clamped to the tape
	void seek(double time, int origin);

	void set_speed(double speed) { m_speed = speed; }
	void go_forward() { m_direction = 1; }
	void go_reverse() { m_direction = -1; }
	void set_channel(int channel) { m_channel = channel; }

	// the mounted tape; null when none
	cassette_image *get_image() const { return m_tape; }

protected:
	void device_config_complete() override;
	void device_start() override;
	void sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples) override;

private:
	double now() const;
	void update();
	image_init_result load_or_create(bool create);

	cassette_image *m_tape = nullptr;
	cassette_state m_state = CASSETTE_STOPPED;
	double m_position = 0.0;
	double m_position_time = 0.0;
	s32 m_value = 0;
	int m_channel = 0;
	double m_speed = 0.0;
	int m_direction = 0;
	char m_extensions[256];

	cassette_state m_default_state = CASSETTE_PLAY;
	const CassetteFormat *const *m_formats = cassette_default_formats;
	const CassetteOptions *m_create_opts = nullptr;
	const char *m_interface = nullptr;
	bool m_stereo = false;
	sound_stream *m_stream = nullptr;
};

#endif // VEXO_DEVICES_IMAGEDEV_CASSETTE_H
