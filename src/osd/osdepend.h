// What the emulation core asks of the OS layer for a running machine.
#ifndef VEXO_OSD_OSDEPEND_H
#define VEXO_OSD_OSDEPEND_H

#include <vector>

class input_type_entry;
class running_machine;

class osd_interface
{
public:
	virtual ~osd_interface() = default;

	// the per-machine set-up, once while the machine starts, before its video manager exists
	virtual void init(running_machine &machine) = 0;
	// processes the windows and draws the render targets; skip_redraw leaves the frame as it is
	virtual void update(bool skip_redraw) = 0;
	// polls the host's input devices
	virtual void input_update() = 0;
	// may change any input type's defaults, token and name once the table is
	// built; adds and removes no rows
	virtual void customize_input_type_list(std::vector<input_type_entry> &typelist) { (void)typelist; }
};

#endif // VEXO_OSD_OSDEPEND_H
