/*
 * Records the machine's picture and sound into an AVI file, paced by emulated time rather than by
 * how often frames are handed in. Starting a recording ends the one before, derives the frame
 * rate, opens a named or a numbered file and creates the writer over it. From then on
 * m_output_file decides whether the video and audio calls write or return at once. A failed write
 * ends the recording from inside the call, and every recording ends through end_avi_recording(),
 * which finishes the movie and keeps or discards a named file.
 */
#include "aviwrite.h"

#include "machine/fileio.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/replacefile.h"
#include "video/screen.h"
#include "video/video.h"

#include "osdcore.h"

#include <cerrno>
#include <cstring>

avi_write::avi_write(running_machine &machine, std::uint32_t width, std::uint32_t height)
	: m_machine(machine), m_recording(false), m_width(width), m_height(height), m_frame(0)
	, m_frame_period(attotime::zero), m_next_frame_time(attotime::zero), m_info()
	, m_time([&machine] () { return machine.time(); })
{
}

avi_write::~avi_write()
{
	if (m_recording)
		stop();
	end_avi_recording();
}

void avi_write::record(const char *name)
{
	end_avi_recording();
	begin_avi_recording(name);
}

void avi_write::begin_avi_recording(const char *name)
{
	end_avi_recording();
	m_frame = 0;
	m_next_frame_time = m_time();

	screen_device *const screen = device_type_iterator<screen_device>(m_machine.root_device()).first();
	std::uint32_t timescale = 60000;
	// The rate counts frames in 1000 seconds: a period of 2e16 attoseconds gives 50 * 1000 =
	// 50000, and m_frame_period becomes 1000 s / 50000 = 20 ms. Without a usable screen, 60000
	// means 60 frames a second.
	if (screen && screen->frame_period_attoseconds() > 0)
		timescale = std::uint32_t(int(1.0e18 / double(screen->frame_period_attoseconds()) * 1000.0));
	m_frame_period = attotime::from_seconds(1000) / timescale;

	m_info.video_fourcc = 0;
	m_info.video_rate = timescale;
	m_info.video_scale = 1000;
	m_info.video_frames = 0;
	m_info.video_width = m_width;
	m_info.video_height = m_height;
	m_info.video_depth = 24;
	m_info.audio_fourcc = 0;
	m_info.audio_rate = std::uint32_t(m_machine.sample_rate());
	m_info.audio_scale = 1;
	m_info.audio_samples = 0;
	m_info.audio_channels = 2;
	m_info.audio_bits = 16;
	m_info.audio_sample_rate = std::uint32_t(m_machine.sample_rate());

	// a movie named is written under a temporary name and replaces the older
	// file only when it ends whole; a numbered one takes a new free name
	const char *const folder = m_machine.options().value("snapshot_directory");
	u32 const flags = OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS;
	std::string path;
	if (name && *name && std::string(name) != "auto")
	{
		m_replacing = std::make_unique<replacing_file>(folder, flags | OPEN_FLAG_DEVICE);
		if (m_replacing->open(name) != osd_file::error::NONE)
		{
			osd_printf_error("Could not create movie file %s: %s\n", name, m_replacing->reason());
			m_replacing.reset();
			return;
		}
		path = m_replacing->target();
	}
	else
	{
		m_numbered = std::make_unique<emu_file>(folder, flags);
		if (m_machine.video().open_next(*m_numbered, "avi", 0) != osd_file::error::NONE)
		{
			m_numbered.reset();
			return;
		}
		path = m_numbered->fullpath();
	}
	emu_file &file = m_replacing ? m_replacing->file() : *m_numbered;
	// Cleared so that an older error is not reported as the cause; EIO stands in when the failure
	// sets none.
	errno = 0;
	const avi_file::error avierr = avi_file::create(file, m_info, m_output_file);
	if (avierr != avi_file::error::NONE)
	{
		osd_printf_error("Error creating AVI: %s: %s: %s\n", avi_file::error_string(avierr), path, std::strerror(errno ? errno : EIO));
		// a movie without its headers is not kept
		if (m_numbered)
			m_numbered->remove_on_close();
		m_numbered.reset();
		m_replacing.reset();
		return;
	}
	m_path = path;
	m_recording = true;
}

void avi_write::video_frame(bitmap_rgb32 &snap)
{
	if (!m_output_file)
		return;
	const attotime now = m_time();
	// Repeats or skips pictures to hold the rate. With a 20 ms period and the next frame due at 40
	// ms, a call at 85 ms writes the picture three times, for 40, 60 and 80, and a call at 90 ms
	// writes nothing.
	while (m_next_frame_time <= now)
	{
		const avi_file::error avierr = m_output_file->append_video_frame(snap);
		if (avierr != avi_file::error::NONE)
		{
			osd_printf_error("Error while logging AVI video frame: %s\n", avi_file::error_string(avierr));
			osd_printf_error("Stopping AVI recording.\n");
			end_avi_recording();
			// The writer is gone after end_avi_recording(), so the loop must not go round again.
			return;
		}
		m_next_frame_time += m_frame_period;
		++m_frame;
	}
}

void avi_write::audio_frame(const std::int16_t *buffer, int samples_this_frame)
{
	if (!m_output_file)
		return;
	avi_file::error avierr = m_output_file->append_sound_samples(0, buffer + 0, std::uint32_t(samples_this_frame), 1);
	if (avierr == avi_file::error::NONE)
		avierr = m_output_file->append_sound_samples(1, buffer + 1, std::uint32_t(samples_this_frame), 1);
	if (avierr != avi_file::error::NONE)
	{
		osd_printf_error("Error while logging AVI audio frame: %s\n", avi_file::error_string(avierr));
		osd_printf_error("Stopping AVI recording.\n");
		end_avi_recording();
	}
}

void avi_write::stop()
{
	// Printed first, because end_avi_recording() sets m_frame back to 0.
	osd_printf_info("Stopping AVI recording after %d frames.\n", m_frame);
	end_avi_recording();
}

void avi_write::end_avi_recording()
{
	m_recording = false;
	m_frame = 0;
	if (!m_output_file)
		return;
	errno = 0;
	bool const written = m_output_file->finish() == avi_file::error::NONE;
	// Saved at once, as the calls that follow may change errno.
	int const reason = errno ? errno : EIO;
	m_output_file.reset();
	m_numbered.reset();
	if (!m_replacing)
		return;
	// The commit is tried only when the movie finished whole, so a broken one does not replace the
	// older file.
	if (!written || !m_replacing->commit())
	{
		m_replacing->discard();
		osd_printf_error("Could not write movie file %s: %s\n", m_path, m_replacing->reason_or(reason));
	}
	m_replacing.reset();
}
