// The cassette recorder as an image device: it mounts a tape image (a WAV
// file, or a new empty tape) and moves its position with the emulated clock
// while the motor runs. The position is computed from the emulated time when
// asked and brought up to date only when the machine or the UI acts on the
// deck; there is no timer.
#ifndef VEXO_DEVICES_IMAGEDEV_CASSETTE_H
#define VEXO_DEVICES_IMAGEDEV_CASSETTE_H

#include "device.h"
#include "diimage.h"

#include "cassimg.h"

#include <memory>
#include <string>

namespace util { class core_file; }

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

class cassette_image_device : public device_t, public device_image_interface
{
public:
	cassette_image_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
	~cassette_image_device() override;

	// configuration, before the machine starts
	void set_default_state(cassette_state state) { m_default_state = state; }
	void set_interface(const char *interface) { m_interface = interface; }

	// Reads a whole tape image file: a mono 8- or 16-bit WAV file (or FLAC
	// stream) as the sample player reads them. Null when it cannot be used.
	static std::unique_ptr<cassette_image> read_tape(util::core_file &file);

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

	// seconds from the start, moved on to the present while the motor runs
	double get_position() const;
	// seconds of tape; 0 with no tape mounted
	double get_length() const;
	// origin 0 the start, 1 the current position, 2 the end; clamped to the tape
	void seek(double time, int origin);

	void set_speed(double speed) { m_speed = speed; }
	void go_forward() { m_direction = 1; }
	void go_reverse() { m_direction = -1; }
	void set_channel(int channel) { m_channel = channel; }

	// the mounted tape; null when none
	const cassette_image *get_image() const { return m_tape.get(); }

protected:
	void device_config_complete() override;
	void device_start() override;

private:
	double now() const;
	void update();
	image_init_result load_or_create(bool create);

	std::unique_ptr<cassette_image> m_tape;
	cassette_state m_state = CASSETTE_STOPPED;
	double m_position = 0.0;
	double m_position_time = 0.0;
	s32 m_value = 0;
	int m_channel = 0;
	double m_speed = 0.0;
	int m_direction = 0;
	char m_extensions[256];

	cassette_state m_default_state = CASSETTE_PLAY;
	const char *m_interface = nullptr;
};

#endif // VEXO_DEVICES_IMAGEDEV_CASSETTE_H
