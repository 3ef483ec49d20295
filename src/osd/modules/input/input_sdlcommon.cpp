// Event fan-out and the poll hooks of the SDL input modules.
#include "input_sdlcommon.h"

void sdl_input_module::exit()
{
	sdl_event_manager::instance().unsubscribe(this);
	input_module_base::exit();
}

void sdl_input_module::handle_event(SDL_Event &event)
{
	// every device of an SDL module is fed by SDL events
	devicelist().for_each_device([&event] (device_info *device) { static_cast<sdl_device *>(device)->queue_events(&event, 1); });
}

bool sdl_input_module::should_poll_devices(running_machine &)
{
	return sdl_event_manager::instance().has_focus() && input_enabled();
}

void sdl_input_module::before_poll(running_machine &machine)
{
	sdl_event_manager::instance().process_events(machine);
}
