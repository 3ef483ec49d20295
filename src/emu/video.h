// The video manager: ends each emulated frame and records movies. For now it
// only keeps frames coming: a machine without screens relies on its frame
// timer, since a time slice returns only when some timer expires.
#ifndef VEXO_EMU_VIDEO_H
#define VEXO_EMU_VIDEO_H

#include "recording.h"

#include <string>

class emu_timer;
class running_machine;

class video_manager
{
public:
	explicit video_manager(running_machine &machine);
	video_manager(const video_manager &) = delete;
	video_manager &operator=(const video_manager &) = delete;

	running_machine &machine() const { return m_machine; }

	// the end of a frame; from_debugger updates the display only
	void frame_update(bool from_debugger = false);
	void begin_recording(const char *name, movie_recording::format format);

	// frames ended so far, by the frame timer or a paused machine's loop
	u64 frame_count() const { return m_frame_count; }

private:
	void screenless_frame(void *ptr, int param);

	running_machine &m_machine;
	emu_timer *m_screenless_frame_timer;
	u64 m_frame_count = 0;
};

#endif // VEXO_EMU_VIDEO_H
