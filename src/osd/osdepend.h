// What the emulation core asks of the OS layer for a running machine.
#ifndef VEXO_OSD_OSDEPEND_H
#define VEXO_OSD_OSDEPEND_H

#include "osdfont.h"
#include "uimenuitem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class device_t;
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
	// whether the verbose channel is printed
	virtual void set_verbose(bool print_verbose) { (void)print_verbose; }
	// false when nobody can see the windows (a host drawing offscreen or into nothing)
	virtual bool has_display() const { return true; }

	// the debugger front-end
	virtual void init_debugger() { }
	virtual void wait_for_debugger(device_t &device, bool firststop) { (void)device; (void)firststop; }

	// Sound: a block of interleaved stereo frames to play, the volume in
	// decibels (0 full, -32 silent), and whether sound output is off. The
	// OS layer's own movie recorder takes each block too.
	virtual void update_audio_stream(const std::int16_t *buffer, int samples_this_frame) { (void)buffer; (void)samples_this_frame; }
	virtual void set_mastervolume(int attenuation) { (void)attenuation; }
	virtual bool no_sound() { return false; }
	virtual void add_audio_to_recording(const std::int16_t *buffer, int samples_this_frame) { (void)buffer; (void)samples_this_frame; }
	// may change any input type's defaults, token and name once the table is
	// built; adds and removes no rows
	virtual void customize_input_type_list(std::vector<input_type_entry> &typelist) { (void)typelist; }

	// a new, unopened font of the module "uifontprovider" chose; null without one
	virtual std::unique_ptr<osd_font> font_alloc() { return nullptr; }
	// the host's font families as (name, display name) pairs; false when it cannot list them
	virtual bool get_font_families(const std::string &font_path, std::vector<std::pair<std::string, std::string> > &result) { (void)font_path; (void)result; return false; }

	// a copy of the host's sliders
	virtual std::vector<ui::menu_item> get_slider_list() { return {}; }
	// true when the command was a verb of the OS layer and has been carried out
	virtual bool execute_command(const char *command) { (void)command; return false; }
};

#endif // VEXO_OSD_OSDEPEND_H
