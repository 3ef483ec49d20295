// Movie recording: one MNG or AVI file written frame by frame in emulated time.
#ifndef VEXO_EMU_RECORDING_H
#define VEXO_EMU_RECORDING_H

#include "attotime.h"

#include "bitmap.h"
#include "coretypes.h"
#include "palette.h"

#include <memory>
#include <string>

class emu_file;
class replacing_file;
class running_machine;
class screen_device;

class movie_recording
{
public:
	enum class format
	{
		MNG = 0,
		AVI = 1
	};

	using ptr = std::unique_ptr<movie_recording>;

	movie_recording(const movie_recording &) = delete;
	movie_recording &operator=(const movie_recording &) = delete;
	virtual ~movie_recording();

	// Null when the movie cannot be started; the reason is printed. The
	// movie is written into file, a new one of its own, or into out, which
	// replaces the older file when the movie ends whole.
	static ptr create(running_machine &machine, screen_device *screen, format fmt, std::unique_ptr<emu_file> &&file, std::unique_ptr<replacing_file> &&out, bitmap_rgb32 &snap_bitmap);
	static const char *format_file_extension(format fmt);

	// Appends the bitmap once for every frame period that has come due by
	// emutime: a late frame is repeated, an early one dropped.
	bool append_video_frame(bitmap_rgb32 &bitmap, attotime emutime);
	// count interleaved stereo sample pairs
	virtual bool add_sound_to_recording(const s16 *samples, int count) = 0;

	format movie_format() const { return m_format; }
	screen_device *screen() const { return m_screen; }
	attotime frame_period() const { return m_frame_period; }
	attotime next_frame_time() const { return m_next_frame_time; }
	void set_next_frame_time(attotime time) { m_next_frame_time = time; }
	u32 frame_count() const { return m_frame_count; }
	// the size of every frame, the snapshot bitmap's when the movie began
	s32 frame_width() const { return m_frame_width; }
	s32 frame_height() const { return m_frame_height; }
	// the movie file's full name, for messages
	const std::string &path() const { return m_path; }
	// the failure that ends the movie was said: the end says nothing more
	void failure_said() { m_failure_said = true; }

protected:
	movie_recording(screen_device *screen, format fmt);

	virtual bool append_single_video_frame(bitmap_rgb32 &bitmap, const rgb_t *palette, int palette_entries) = 0;

	emu_file &file();
	// Ends the file, whole when written is true, errno at the reason when
	// not; a new file cut short stays when readable, the older file always.
	void store(bool written, bool readable);

private:
	screen_device *const m_screen;
	format const m_format;
	std::string m_path;
	std::unique_ptr<emu_file> m_file;
	std::unique_ptr<replacing_file> m_out;
	bool m_failure_said = false;
	attotime const m_frame_period;
	attotime m_next_frame_time;
	u32 m_frame_count = 0;
	s32 m_frame_width = 0;
	s32 m_frame_height = 0;
};

#endif // VEXO_EMU_RECORDING_H
