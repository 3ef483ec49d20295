// The movie writer of the bgfx renderer: frames repeated or skipped to
// follow emulated time, and the sound beside them.
#ifndef VEXO_OSD_MODULES_RENDER_AVIWRITE_H
#define VEXO_OSD_MODULES_RENDER_AVIWRITE_H

#include "aviio.h"
#include "attotime.h"
#include "bitmap.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class emu_file;
class replacing_file;
class running_machine;

class avi_write
{
public:
	avi_write(running_machine &machine, std::uint32_t width, std::uint32_t height);
	~avi_write();

	void record(const char *name);
	void stop();
	void audio_frame(const std::int16_t *buffer, int samples_this_frame);
	void video_frame(bitmap_rgb32 &snap);

	bool recording() const { return m_recording; }
	std::int32_t frame() const { return m_frame; }
	attotime frame_period() const { return m_frame_period; }
	const avi_file::movie_info &movie_info() const { return m_info; }

	// where emulated time is read; the scheduler's by default
	void set_time_source(std::function<attotime ()> source) { m_time = std::move(source); }

private:
	void begin_avi_recording(const char *name);
	void end_avi_recording();

	running_machine &m_machine;
	bool m_recording;
	std::uint32_t m_width;
	std::uint32_t m_height;
	// the movie is written into one of these: the second replaces the
	// older file named when the movie ends whole
	std::unique_ptr<emu_file> m_numbered;
	std::unique_ptr<replacing_file> m_replacing;
	std::string m_path;
	avi_file::ptr m_output_file;
	std::int32_t m_frame;
	attotime m_frame_period;
	attotime m_next_frame_time;
	avi_file::movie_info m_info;
	std::function<attotime ()> m_time;
};

#endif // VEXO_OSD_MODULES_RENDER_AVIWRITE_H
