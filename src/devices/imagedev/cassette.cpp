#include "cassette.h"

#include "emucore.h"
#include "fileio.h"
#include "machine.h"
#include "softlist_dev.h"

#include "sound/samples.h"

#include "imageutl.h"
#include "openflags.h"
#include "strformat.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

DEFINE_DEVICE_TYPE(CASSETTE, cassette_image_device, "cassette_image", "Cassette")

namespace {

// the extensions of the deck's only format, WAV
constexpr const char *WAV_EXTENSIONS = "wav";

} // anonymous namespace

cassette_image_device::cassette_image_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, CASSETTE, tag, owner, clock)
	, device_image_interface(mconfig, *this)
{
	m_extensions[0] = '\0';
}

cassette_image_device::~cassette_image_device() = default;

const software_list_loader &cassette_image_device::get_software_list_loader() const
{
	return image_software_list_loader::instance();
}

void cassette_image_device::device_config_complete()
{
	m_extensions[0] = '\0';
	image_specify_extension(m_extensions, sizeof(m_extensions), WAV_EXTENSIONS);
}

void cassette_image_device::device_start()
{
	// a tape mounted before the start keeps its mode from its load
	if (!m_tape)
		m_state = m_default_state;
	m_value = 0;
}

double cassette_image_device::now() const
{
	return has_running_machine() ? machine().time().as_double() : 0.0;
}

bool cassette_image_device::is_motor_on() const
{
	return ((m_state & CASSETTE_MASK_UISTATE) != CASSETTE_STOPPED) && ((m_state & CASSETTE_MASK_MOTOR) == CASSETTE_MOTOR_ENABLED);
}

double cassette_image_device::get_position() const
{
	if (!is_motor_on())
		return m_position;
	return m_position + ((now() - m_position_time) * m_speed * double(m_direction));
}

double cassette_image_device::get_length() const
{
	// a tape with no frequency has no length to speak of
	if (!m_tape || (m_tape->sample_frequency == 0))
		return 0.0;
	CassetteInfo info;
	cassette_get_info(m_tape.get(), &info);
	return double(info.sample_count) / double(info.sample_frequency);
}

void cassette_image_device::update()
{
	const double cur_time = now();
	if (is_motor_on())
	{
		double new_position = m_position + ((cur_time - m_position_time) * m_speed * double(m_direction));
		if (((m_state & CASSETTE_MASK_UISTATE) == CASSETTE_PLAY) && m_tape)
		{
			if ((new_position >= 0.0) && (m_tape->sample_frequency != 0))
				m_value = cassette_sample_at(m_tape.get(), m_channel, std::size_t(new_position * double(m_tape->sample_frequency)));
			const double length = get_length();
			if (new_position > length)
			{
				m_state = (m_state & ~CASSETTE_MASK_UISTATE) | CASSETTE_STOPPED;
				new_position = length;
			}
			else if (new_position < 0.0)
			{
				m_state = (m_state & ~CASSETTE_MASK_UISTATE) | CASSETTE_STOPPED;
				new_position = 0.0;
			}
		}
		m_position = new_position;
	}
	m_position_time = cur_time;
}

void cassette_image_device::change_state(cassette_state state, cassette_state mask)
{
	const cassette_state new_state = (m_state & ~mask) | (state & mask);
	if (new_state != m_state)
	{
		update();
		m_state = new_state;
	}
}

void cassette_image_device::seek(double time, int origin)
{
	update();
	const double length = get_length();
	switch (origin)
	{
	case 1:
		time += get_position();
		break;
	case 2:
		time += length;
		break;
	default:
		break;
	}
	m_position = std::clamp(time, 0.0, length);
}

std::unique_ptr<cassette_image> cassette_image_device::read_tape(util::core_file &file)
{
	// the sample reader takes files up to 4 GB
	const u64 size = file.size();
	if ((size == 0) || (size > std::numeric_limits<u32>::max()))
		return nullptr;
	std::vector<u8> bytes(static_cast<std::size_t>(size));
	if ((file.seek(0, SEEK_SET) != 0) || (file.read(bytes.data(), u32(size)) != u32(size)))
		return nullptr;

	emu_file ram(OPEN_FLAG_READ);
	if (ram.open_ram(bytes.data(), u32(size)) != osd_file::error::NONE)
		return nullptr;
	samples_device::sample_t sample;
	if (!samples_device::read_sample(ram, sample))
		return nullptr;

	const CassetteOptions options{ 1, 16, sample.frequency };
	std::unique_ptr<cassette_image> tape = cassette_create_empty(&options, 0);
	cassette_put_pcm16(tape.get(), 0, 0, sample.data.data(), sample.data.size());
	tape->flags &= ~CASSETTE_FLAG_DIRTY;
	return tape;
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
	if (!create)
	{
		if (!is_loaded())
			throw emu_fatalerror("%s(%s): Illegal operation on unmounted image", shortname(), tag());
		// an empty file is a new tape
		create = image_core_file().size() == 0;
	}

	std::unique_ptr<cassette_image> tape;
	if (create)
	{
		tape = cassette_create_empty(nullptr, CASSETTE_FLAG_SAVEONEXIT);
	}
	else
	{
		// only formats listing the file's extension are tried
		if (image_find_extension(m_extensions, filetype().c_str()))
			tape = read_tape(image_core_file());
		if (!tape)
		{
			seterror(IMAGE_ERROR_INVALID_IMAGE, "");
			return image_init_result::FAIL;
		}
		tape->flags = is_readonly() ? CASSETTE_FLAG_READONLY : CASSETTE_FLAG_SAVEONEXIT;
	}

	m_tape = std::move(tape);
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
	if ((m_state & CASSETTE_MASK_UISTATE) == CASSETTE_RECORD)
		update();
	m_tape.reset();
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
