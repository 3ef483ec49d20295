/*
 * Turns elapsed emulated time into tape movement. update() moves the stored position on by the
 * time since its last stamp, and on the way reads the tape into m_value or records m_value onto
 * it. change_state(), output() and seek() run it before they alter anything, so the span just
 * passed is settled under the old mode, level and position. Loading swaps m_tape and restarts the
 * position; unloading settles a recording before the tape closes. The sound stream reads the tape
 * by itself from the computed position and leaves m_value and the stamp alone.
 */
#include "cassette.h"

#include "emucore.h"
#include "machine/machine.h"
#include "media/softlist_dev.h"
#include "sound/sound.h"

#include "imageutl.h"
#include "wavfile.h"

#include "osdcore.h"

#include "strformat.h"

#include <algorithm>
#include <cstring>
#include <string>

DEFINE_DEVICE_TYPE(CASSETTE, cassette_image_device, "cassette_image", "Cassette")

namespace {

image_error_t image_error_of(cassette_error err)
{
	// Codes without a counterpart, CASSETTE_READ_WRITE_UNSUPPORTED among them, become the
	// unspecified error.
	switch (err)
	{
	case CASSETTE_INTERNAL_ERROR: return IMAGE_ERROR_INTERNAL;
	case CASSETTE_UNSUPPORTED: return IMAGE_ERROR_UNSUPPORTED;
	case CASSETTE_OUT_OF_MEMORY: return IMAGE_ERROR_OUT_OF_MEMORY;
	case CASSETTE_INVALID_IMAGE: return IMAGE_ERROR_INVALID_IMAGE;
	default: return IMAGE_ERROR_UNSPECIFIED;
	}
}

} // anonymous namespace

cassette_image_device::cassette_image_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, CASSETTE, tag, owner, clock)
	, device_image_interface(mconfig, *this)
	, device_sound_interface(mconfig, *this)
{
	m_extensions[0] = '\0';
}

cassette_image_device::~cassette_image_device()
{
	cassette_close(m_tape);
}

const software_list_loader &cassette_image_device::get_software_list_loader() const
{
	return image_software_list_loader::instance();
}

void cassette_image_device::device_config_complete()
{
	m_extensions[0] = '\0';
	// The format list must end with a null pointer; the extensions of all its formats share one
	// fixed-size buffer.
	for (int i = 0; m_formats[i]; ++i)
		image_specify_extension(m_extensions, sizeof(m_extensions), m_formats[i]->extensions);
}

void cassette_image_device::device_start()
{
	// a tape mounted before the start keeps its mode from its load
	if (!m_tape)
		m_state = m_default_state;
	m_value = 0;
	m_stream = stream_alloc(0, m_stereo ? 2 : 1, machine().sample_rate());
}

double cassette_image_device::now() const
{
	// A tape can be mounted before the machine runs; its time stamp is then 0.
	if (!has_running_machine())
		return 0.0;
	const attotime time = machine().time();
	return double(time.seconds()) + (double(time.attoseconds()) * 1e-18);
}

bool cassette_image_device::is_motor_on() const
{
	// A clear motor bit means enabled, so the motor counts as on only when the mode is also not
	// stopped: play with the motor disabled (5) is off.
	return ((m_state & CASSETTE_MASK_UISTATE) != CASSETTE_STOPPED) && ((m_state & CASSETTE_MASK_MOTOR) == CASSETTE_MOTOR_ENABLED);
}

double cassette_image_device::get_position() const
{
	if (!is_motor_on())
		return m_position;
	// Nothing is stored or clamped here, so the result can lie before the start or past the end
	// until update() runs. From 10.0, two seconds in reverse at speed 1 give 8.0.
	return m_position + ((now() - m_position_time) * m_speed * double(m_direction));
}

double cassette_image_device::get_length() const
{
	// a tape with no frequency has no length to speak of
	if (!m_tape || (m_tape->sample_frequency == 0))
		return 0.0;
	CassetteInfo info;
	cassette_get_info(m_tape, &info);
	// The division is done in double to keep fractions of a second: 66150 samples at 44100 Hz are
	// 1.5 seconds.
	return double(info.sample_count) / double(info.sample_frequency);
}

void cassette_image_device::update()
{
	const double cur_time = now();
	if (is_motor_on())
	{
		double new_position = m_position + ((cur_time - m_position_time) * m_speed * double(m_direction));
		switch (m_state & CASSETTE_MASK_UISTATE)
		{
		case CASSETTE_PLAY:
			if (m_tape)
			{
				cassette_get_sample(m_tape, m_channel, new_position, 0.0, &m_value);
				const double length = get_length();
				if (new_position > length)
				{
					// Only the mode bits change. m_state is set directly because change_state()
					// would call update() again with the position and mode still unchanged, and
					// never come back.
					m_state = (m_state & ~CASSETTE_MASK_UISTATE) | CASSETTE_STOPPED;
					new_position = length;
				}
				else if (new_position < 0.0)
				{
					m_state = (m_state & ~CASSETTE_MASK_UISTATE) | CASSETTE_STOPPED;
					new_position = 0.0;
				}
			}
			break;
		case CASSETTE_RECORD:
			// The level held since the last update is written over the whole span from the old
			// position to the new one. Unlike play, recording is not stopped at the present
			// length.
			if (m_tape)
				cassette_put_sample(m_tape, m_channel, m_position, new_position - m_position, m_value);
			break;
		default:
			break;
		}
		m_position = new_position;
	}
	// Stamped even with the motor off; otherwise the time spent stopped would count as tape
	// movement once it starts.
	m_position_time = cur_time;
}

void cassette_image_device::change_state(cassette_state state, cassette_state mask)
{
	// Bits outside the mask are kept: state 5 (play, motor disabled) with state 0 and the motor
	// mask gives 1, play with the motor running.
	const cassette_state new_state = (m_state & ~mask) | (state & mask);
	if (new_state != m_state)
	{
		// Must come before the new state is stored, since update() uses the old mode and motor
		// bits for the time already gone.
		update();
		m_state = new_state;
	}
}

double cassette_image_device::input()
{
	update();
	return double(m_value) / 2147483647.0;
}

void cassette_image_device::output(double value)
{
	if ((m_state & CASSETTE_MASK_UISTATE) != CASSETTE_RECORD)
		return;
	s32 level;
	// Limiting comes before the conversion, because converting a double outside the range of s32
	// is undefined. The limits are symmetric, so -1 and 1 map to equal magnitudes.
	if (value > 1.0)
		level = 0x7fffffff;
	else if (value < -1.0)
		level = -0x7fffffff;
	else
		level = s32(value * 2147483647.0);
	// An unchanged level needs no write yet; the next update() covers the longer span in one go.
	if (level == m_value)
		return;
	// Records the old level up to this moment, so the new one starts exactly here.
	update();
	m_value = level;
}

void cassette_image_device::seek(double time, int origin)
{
	// Also renews the time stamp, so movement after the seek counts from now.
	update();
	const double length = get_length();
	switch (origin)
	{
	case 1:
		time += get_position();
		break;
	case 2:
		time += length;
		// A negative time lands on the tape here: -5 on a 60 second tape gives 55.
		break;
	default:
		break;
	}
	m_position = std::clamp(time, 0.0, length);
}

image_init_result cassette_image_device::call_load()
{
	return load_or_create(false);
}

image_init_result cassette_image_device::call_create(int format_type, util::option_resolution *format_options)
{
	(void)format_type;
	(void)format_options;
	return load_or_create(true);
}

image_init_result cassette_image_device::load_or_create(bool create)
{
	if (!is_loaded())
		throw emu_fatalerror("%s(%s): Illegal operation on unmounted image", shortname(), tag());
	device_image_interface *const image = this;

	// an empty file is a new tape
	if (!create && (image_core_file().size() == 0))
		create = true;

	cassette_image *tape = nullptr;
	cassette_error err;
	std::string notice;
	if (create)
	{
		err = cassette_create(image, &image_ioprocs, &wavfile_format, m_create_opts, CASSETTE_FLAG_SAVEONEXIT, &tape);
	}
	else
	{
		// only formats listing the file's extension are tried
		const int flags = is_readonly() ? CASSETTE_FLAG_READONLY : CASSETTE_FLAG_SAVEONEXIT;
		err = cassette_open_choices(image, &image_ioprocs, filetype().c_str(), m_formats, flags, &tape, &notice);
		if (err == CASSETTE_READ_WRITE_UNSUPPORTED)
		{
			// The format can read this image but not write it, so the image is marked read-only
			// and opened a second time without write access.
			make_readonly();
			err = cassette_open_choices(image, &image_ioprocs, filetype().c_str(), m_formats, CASSETTE_FLAG_READONLY, &tape, &notice);
		}
	}
	if (err != CASSETTE_SUCCESS)
	{
		// the error's own text, and what the format found wrong
		seterror(image_error_of(err), "");
		if (!notice.empty())
			seterror(image_error_of(err), (std::string(error()) + ": " + notice).c_str());
		return image_init_result::FAIL;
	}
	if (!notice.empty())
		osd_printf_warning("%s: %s\n", filename(), notice);

	// The old tape is closed only once the new one has opened; a failed load returns above with
	// m_tape untouched.
	cassette_close(m_tape);
	m_tape = tape;
	change_state(m_default_state, CASSETTE_MASK_UISTATE);
	m_position = 0.0;
	m_position_time = now();
	m_channel = 0;
	m_speed = 1.0;
	m_direction = 1;
	return image_init_result::PASS;
}

void cassette_image_device::call_unload()
{
	// Writes the last stretch of the recording while the tape is still open.
	if ((m_state & CASSETTE_MASK_UISTATE) == CASSETTE_RECORD)
		update();
	cassette_close(m_tape);
	m_tape = nullptr;
	// With m_tape already null, the update() inside this call touches no samples.
	change_state(CASSETTE_STOPPED, CASSETTE_MASK_UISTATE);
}

std::string cassette_image_device::call_display()
{
	if (!exists() || !is_motor_on())
		return std::string();

	// a spinner turning with the seconds, then play or record
	static const char *const shapes[4] = { "\xe2\x94\x80", "\xe2\x95\xb2", "\xe2\x94\x82", "\xe2\x95\xb1" };
	const double position = get_position();
	const double length = get_length();
	// Whole seconds drive both the clock and the spinner: 125 shows as 02:05 (0125) with shape 125
	// & 3 = 1.
	const int n = int(position);
	const int m = int(length);
	const bool playing = (m_state & CASSETTE_MASK_UISTATE) == CASSETTE_PLAY;
	std::string result = util::string_format("%s %s %02d:%02d (%04d) [%02d:%02d (%04d)]",
			shapes[n & 3], playing ? "\xe2\x96\xba" : "\xe2\x97\x8f",
			n / 60, n % 60, n, m / 60, m % 60, m);

	if (playing && m_tape && (position > length))
		m_state = (m_state & ~CASSETTE_MASK_UISTATE) | CASSETTE_STOPPED;
	return result;
}

void cassette_image_device::sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples)
{
	(void)stream;
	(void)inputs;
	const int outs = m_stereo ? 2 : 1;
	// The mask takes in the motor and speaker bits too, so a disabled motor or a muted speaker
	// (play + muted = 9) gives silence.
	if (exists() && m_tape && ((m_state & 15) == CASSETTE_PLAY) && (samples > 0))
	{
		const double time = get_position();
		const double duration = double(samples) / double(machine().sample_rate());
		for (int ch = 0; ch < outs; ++ch)
		{
			// packed 16-bit values first, widened in place from the last
			u8 *const narrow = reinterpret_cast<u8 *>(outputs[ch]);
			cassette_get_samples(m_tape, ch, time, duration, std::size_t(samples), 2, narrow, CASSETTE_WAVEFORM_16BIT);
			// Going forwards, a widened value would overwrite packed ones not yet read.
			for (int i = samples - 1; i >= 0; --i)
			{
				s16 value;
				// The copy avoids reading the byte buffer through a pointer of another type.
				std::memcpy(&value, narrow + (2 * i), 2);
				outputs[ch][i] = value;
			}
		}
	}
	else
	{
		for (int ch = 0; ch < outs; ++ch)
			std::fill_n(outputs[ch], samples, 0);
	}
}
