// The SDL host's option set: the OS options plus the SDL table.
#ifndef VEXO_OSD_SDL_SDLOPTS_H
#define VEXO_OSD_SDL_SDLOPTS_H

#include "osdoptions.h"

constexpr const char *SDLOPTION_INIPATH = "inipath";
constexpr const char *SDLOPTION_VIDEODRIVER = "videodriver";
constexpr const char *SDLOPTION_RENDERDRIVER = "renderdriver";
constexpr const char *SDLOPTION_AUDIODRIVER = "audiodriver";
constexpr const char *SDLOPTION_GL_LIB = "gl_lib";

class sdl_options : public osd_options
{
public:
	sdl_options();

	static const options_entry s_option_entries[];
};

#endif // VEXO_OSD_SDL_SDLOPTS_H
