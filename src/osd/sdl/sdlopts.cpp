// The SDL host's option table.
#include "sdlopts.h"

#include "emuinfo.h"
#include "corestr.h"

// Supplies the option rows that the SDL host adds to the OS layer's options, and gives the ini
// search path a default built from the program's name. A row holds the option's names, its default
// as text, its type and its help text; rows with a null name and type HEADER are section headings,
// and the INVALID row marks the end. The constructor hands the table to the option set and then
// reads row 0 by position, so the inipath row has to stay first. Defaults are text whatever the
// type, so a BOOLEAN is written "0" or "1".
const options_entry sdl_options::s_option_entries[] =
{
	{ "inipath", "$HOME/.APP_NAME;.;ini", core_options::option_type::STRING, "path to ini files" },
	{ nullptr, nullptr, core_options::option_type::HEADER, "SDL PERFORMANCE OPTIONS" },
	{ "sdlvideofps", "0", core_options::option_type::BOOLEAN, "show sdl video performance" },
	{ nullptr, nullptr, core_options::option_type::HEADER, "SDL VIDEO OPTIONS" },
	{ "centerh", "1", core_options::option_type::BOOLEAN, "center horizontally within the view area" },
	{ "centerv", "1", core_options::option_type::BOOLEAN, "center vertically within the view area" },
	{ "scalemode;sm", "none", core_options::option_type::STRING, "Scale mode: none, hwblit, hwbest, yv12, yuy2, yv12x2, yuy2x2 (-video soft only)" },
	{ nullptr, nullptr, core_options::option_type::HEADER, "SDL FULL SCREEN OPTIONS" },
	{ "useallheads", "0", core_options::option_type::BOOLEAN, "split full screen image across monitors" },
	{ nullptr, nullptr, core_options::option_type::HEADER, "SDL KEYBOARD MAPPING" },
	{ "keymap", "0", core_options::option_type::BOOLEAN, "enable keymap" },
	{ "keymap_file", "keymap.dat", core_options::option_type::STRING, "keymap filename" },
	{ nullptr, nullptr, core_options::option_type::HEADER, "SDL JOYSTICK MAPPING" },
	{ "joy_idx1", "auto", core_options::option_type::STRING, "name of joystick mapped to joystick #1" },
	{ "joy_idx2", "auto", core_options::option_type::STRING, "name of joystick mapped to joystick #2" },
	{ "joy_idx3", "auto", core_options::option_type::STRING, "name of joystick mapped to joystick #3" },
	{ "joy_idx4", "auto", core_options::option_type::STRING, "name of joystick mapped to joystick #4" },
	{ "joy_idx5", "auto", core_options::option_type::STRING, "name of joystick mapped to joystick #5" },
	{ "joy_idx6", "auto", core_options::option_type::STRING, "name of joystick mapped to joystick #6" },
	{ "joy_idx7", "auto", core_options::option_type::STRING, "name of joystick mapped to joystick #7" },
	{ "joy_idx8", "auto", core_options::option_type::STRING, "name of joystick mapped to joystick #8" },
	{ "sixaxis", "0", core_options::option_type::BOOLEAN, "use special handling for PS3 Sixaxis controllers" },
	{ nullptr, nullptr, core_options::option_type::HEADER, "SDL LIGHTGUN MAPPING" },
	{ "lightgun_index1", "auto", core_options::option_type::STRING, "name of lightgun mapped to lightgun #1" },
	{ "lightgun_index2", "auto", core_options::option_type::STRING, "name of lightgun mapped to lightgun #2" },
	{ "lightgun_index3", "auto", core_options::option_type::STRING, "name of lightgun mapped to lightgun #3" },
	{ "lightgun_index4", "auto", core_options::option_type::STRING, "name of lightgun mapped to lightgun #4" },
	{ "lightgun_index5", "auto", core_options::option_type::STRING, "name of lightgun mapped to lightgun #5" },
	{ "lightgun_index6", "auto", core_options::option_type::STRING, "name of lightgun mapped to lightgun #6" },
	{ "lightgun_index7", "auto", core_options::option_type::STRING, "name of lightgun mapped to lightgun #7" },
	{ "lightgun_index8", "auto", core_options::option_type::STRING, "name of lightgun mapped to lightgun #8" },
	{ nullptr, nullptr, core_options::option_type::HEADER, "SDL MOUSE MAPPING" },
	{ "mouse_index1", "auto", core_options::option_type::STRING, "name of mouse mapped to mouse #1" },
	{ "mouse_index2", "auto", core_options::option_type::STRING, "name of mouse mapped to mouse #2" },
	{ "mouse_index3", "auto", core_options::option_type::STRING, "name of mouse mapped to mouse #3" },
	{ "mouse_index4", "auto", core_options::option_type::STRING, "name of mouse mapped to mouse #4" },
	{ "mouse_index5", "auto", core_options::option_type::STRING, "name of mouse mapped to mouse #5" },
	{ "mouse_index6", "auto", core_options::option_type::STRING, "name of mouse mapped to mouse #6" },
	{ "mouse_index7", "auto", core_options::option_type::STRING, "name of mouse mapped to mouse #7" },
	{ "mouse_index8", "auto", core_options::option_type::STRING, "name of mouse mapped to mouse #8" },
	{ nullptr, nullptr, core_options::option_type::HEADER, "SDL KEYBOARD MAPPING" },
	{ "keyb_idx1", "auto", core_options::option_type::STRING, "name of keyboard mapped to keyboard #1" },
	{ "keyb_idx2", "auto", core_options::option_type::STRING, "name of keyboard mapped to keyboard #2" },
	{ "keyb_idx3", "auto", core_options::option_type::STRING, "name of keyboard mapped to keyboard #3" },
	{ "keyb_idx4", "auto", core_options::option_type::STRING, "name of keyboard mapped to keyboard #4" },
	{ "keyb_idx5", "auto", core_options::option_type::STRING, "name of keyboard mapped to keyboard #5" },
	{ "keyb_idx6", "auto", core_options::option_type::STRING, "name of keyboard mapped to keyboard #6" },
	{ "keyb_idx7", "auto", core_options::option_type::STRING, "name of keyboard mapped to keyboard #7" },
	{ "keyb_idx8", "auto", core_options::option_type::STRING, "name of keyboard mapped to keyboard #8" },
	{ nullptr, nullptr, core_options::option_type::HEADER, "SDL LOW-LEVEL DRIVER OPTIONS" },
	{ "videodriver;vd", "auto", core_options::option_type::STRING, "SDL video driver to use ('x11', 'directfb', ... or 'auto' for SDL default" },
	{ "renderdriver;rd", "auto", core_options::option_type::STRING, "SDL render driver to use ('software', 'opengl', 'directfb' ... or 'auto' for SDL default" },
	{ "audiodriver;ad", "auto", core_options::option_type::STRING, "SDL audio driver to use ('alsa', 'arts', ... or 'auto' for SDL default" },
	{ "gl_lib", "auto", core_options::option_type::STRING, "alternative libGL.so to use; 'auto' for system default" },
	{ nullptr, nullptr, core_options::option_type::INVALID, nullptr }
};

// The base class is already built when this body runs, so the SDL rows join a set that exists. The
// steps depend on their order: the rows go in first, then the final ini path is worked out and put
// over the default that the set holds for that name by then.
sdl_options::sdl_options()
{
	// Passes the table without a length, so the closing INVALID row is what shows where it stops.
	// A new option belongs above that row and below row 0, which the next statement reads by
	// index.
	add_entries(s_option_entries);
	// the emulator's own row of the same name stays, so the default comes from this table
	std::string ini_path(s_option_entries[0].defvalue);
	// Works on a local copy, as the table is const and keeps its placeholder. With a lower-case
	// name of "demo", "$HOME/.APP_NAME;.;ini" becomes "$HOME/.demo;.;ini": three places, of which
	// the first alone depends on the program. $HOME is still plain text at this point.
	strreplace(ini_path, "APP_NAME", emulator_info::get_appname_lower());
	// The name constant comes from the header and has to match the name in row 0. If the two
	// drifted apart, the text taken from one row would be offered as the default of a different
	// name.
	set_default_value(SDLOPTION_INIPATH, ini_path.c_str());
}
