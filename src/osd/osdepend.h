// What the emulation core asks of the OS layer for a running machine.
#ifndef VEXO_OSD_OSDEPEND_H
#define VEXO_OSD_OSDEPEND_H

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
};

#endif // VEXO_OSD_OSDEPEND_H
