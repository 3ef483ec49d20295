// The SDL host's OS interface.
#ifndef VEXO_OSD_SDL_OSDSDL_H
#define VEXO_OSD_SDL_OSDSDL_H

#include "sdlopts.h"

#include "osdobj_common.h"
#include "osdwindow.h"

#include "input/inputcode.h"

#include <string>
#include <vector>

class sdl_osd_interface : public osd_common_t
{
public:
	explicit sdl_osd_interface(sdl_options &options);
	~sdl_osd_interface() override;

	void init(running_machine &machine) override;
	void osd_exit() override;
	void update(bool skip_redraw) override;
	void wait_for_debugger(device_t &device, bool firststop) override;
	void input_update() override;
	void customize_input_type_list(std::vector<input_type_entry> &typelist) override;
	bool has_display() const override;

	// the video layer and its windows
	void video_register() override;
	bool video_init() override;
	void video_exit() override;
	bool window_init() override;
	void window_exit() override;
	void build_slider_list() override;
	void update_slider_list() override;
	void extract_video_config();
	// the mode screen index asks for through "resolution<index>" and "resolution"
	static osd_window_config window_config_for(osd_options &options, int index);
	// the SDL hints and their values, as the verbose report lists them
	static std::string hint_report();

	// host events and input
	void process_events_buf();
	void poll_inputs(running_machine &machine);
	void release_keys();
	bool should_hide_mouse();
	void osd_set_aggressive_input_focus(bool aggressive_focus);
	// the key "uimodekey" names; "auto" is Scroll Lock
	static input_item_id ui_mode_key(const char *option_value);

	sdl_options &options() override { return m_options; }

	// the value of "gl_lib" the renderers may use: "auto" unless the command line gave one
	const std::string &gl_lib() const noexcept { return m_gl_lib; }

	void output_oslog(const char *buffer);

	// "gl_lib" when the command line gave it, else "auto" with a warning for a value from elsewhere
	static std::string checked_gl_lib(osd_options &options);

	// the lines of the build report, each ending in a newline
	static std::string build_report();

protected:
	osd_module_creator host_module(const char *creator_name) const override;

private:
	void apply_driver_options();
	void apply_numprocessors();
	void print_sdl_report();

	sdl_options &m_options;
	std::string m_gl_lib = "auto";
};

// the host's own hotkeys, once per frame
void check_osd_inputs(running_machine &machine);

#endif // VEXO_OSD_SDL_OSDSDL_H
