// The SDL input modules' common part: it hears the host dispatcher's events
// and hands a copy of each to every device of the module.
#ifndef VEXO_OSD_MODULES_INPUT_INPUT_SDLCOMMON_H
#define VEXO_OSD_MODULES_INPUT_INPUT_SDLCOMMON_H

#include "input_common.h"
#include "sdlevents.h"

using sdl_device = event_based_device<SDL_Event>;

class sdl_input_module : public input_module_base, public sdl_event_subscriber
{
public:
	void exit() override;
	void handle_event(SDL_Event &event) override;

protected:
	using input_module_base::input_module_base;

	bool should_poll_devices(running_machine &machine) override;
	void before_poll(running_machine &machine) override;
};

#endif // VEXO_OSD_MODULES_INPUT_INPUT_SDLCOMMON_H
