// The video manager's frame timer.
#include "video.h"

#include "machine.h"
#include "schedule.h"
#include "standin.h"

#include "strformat.h"

namespace {

// A repeating 60 Hz timer calls screenless_frame, which ends a frame through frame_update and so
// advances the frame count. Starting a recording only sends a note to the start-up listener.
constexpr attotime FRAME_PERIOD = attotime::from_hz(60);

} // anonymous namespace

video_manager::video_manager(running_machine &machine)
	: m_machine(machine)
	, m_screenless_frame_timer(machine.scheduler().timer_alloc(timer_expired_delegate(FUNC(video_manager::screenless_frame), this)))
{
	emu::standin::note("video_manager");
	// The first expiry comes one full period after construction; the last argument makes it repeat
	// at that same period.
	m_screenless_frame_timer->adjust(FRAME_PERIOD, 0, FRAME_PERIOD);
}

void video_manager::frame_update(bool from_debugger)
{
	(void)from_debugger;
	++m_frame_count;
}

void video_manager::begin_recording(const char *name, movie_recording::format format)
{
	std::string const note = util::string_format("video_manager::begin_recording %s %s", (format == movie_recording::format::MNG) ? "MNG" : "AVI", name);
	emu::standin::note(note.c_str());
}

void video_manager::screenless_frame(void *ptr, int param)
{
	(void)ptr;
	(void)param;
	frame_update();
}
