// The SDL host's OS interface.
#ifndef VEXO_OSD_SDL_OSDSDL_H
#define VEXO_OSD_SDL_OSDSDL_H

#include "sdlopts.h"

#include "osdobj_common.h"

#include <string>

class sdl_osd_interface : public osd_common_t
{
public:
	explicit sdl_osd_interface(sdl_options &options);
	~sdl_osd_interface() override;

	void init(running_machine &machine) override;
	void osd_exit() override;
	void update(bool skip_redraw) override;
	void input_update() override { }
	bool video_init() override;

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

#endif // VEXO_OSD_SDL_OSDSDL_H
