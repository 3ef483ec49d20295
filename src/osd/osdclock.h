// A host clock put in place of the real one: tests pace what runs against
// real time without waiting for it. osd_ticks and osd_sleep ask it while it
// is set.
#ifndef VEXO_OSD_OSDCLOCK_H
#define VEXO_OSD_OSDCLOCK_H

#include "osdcore.h"

class osd_clock_override
{
public:
	virtual ~osd_clock_override() = default;

	virtual osd_ticks_t ticks() = 0;
	virtual void sleep(osd_ticks_t duration) = 0;
};

// null puts the real clock back; the caller keeps the clock alive while it is set
void osd_set_clock_override(osd_clock_override *clock) noexcept;

#endif // VEXO_OSD_OSDCLOCK_H
