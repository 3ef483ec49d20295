// The tape control menu: a cassette deck driven like a tape recorder (stop,
// play, record, rewind, fast forward, and the position stepped by a second
// on the status row), one deck at a time.
#ifndef VEXO_FRONTEND_UI_TAPECTRL_H
#define VEXO_FRONTEND_UI_TAPECTRL_H

#include "ui/devctrl.h"

#include "imagedev/cassette.h"

#include <string>

namespace ui {

class menu_tape_control : public menu_device_control<cassette_image_device>
{
public:
	menu_tape_control(vexo_ui_manager &mui, render_container &container, cassette_image_device *device);
	~menu_tape_control() override;

	// "%04d/%04d" of the position and the length in whole seconds; the whole
	// seconds are also stored through the pointers that are not null
	static void get_time_string(std::string &dest, cassette_image_device *cassette, int *curpos, int *endpos);

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_TAPECTRL_H
