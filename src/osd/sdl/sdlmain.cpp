// The SDL host's start-up and shut-down of a machine.
#include "osdsdl.h"

#include "alsa_messages.h"
#include "display_probe.h"
#include "exitsignals.h"
#include "font_sdl.h"
#include "input_sdl.h"
#include "input_x11_creator.h"
#include "libmessages.h"
#include "monitor_sdl.h"
#include "output_network.h"
#include "pa_sound.h"
#include "pm_midi.h"
#include "sdl_sound.h"
#include "taptun.h"

#include "emuinfo.h"
#include "machine/emuopts.h"
#include "machine/machine.h"

#include "osdfile.h"
#include "numtext.h"
#include "osdsync.h"
#include "strformat.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Two steps are needed because # does not expand its argument. With PTR64 defined as 1, the outer
// macro expands it first and gives "1"; the inner one alone would give "PTR64".
#define SDLVEXO_STRINGIZE_INNER(x) #x
#define SDLVEXO_STRINGIZE(x) SDLVEXO_STRINGIZE_INNER(x)

namespace {

// the most processors the work queues are told of
constexpr long MAX_PROCESSORS = 0x7fff;

// what the frontend ends with for a fatal error and for a bad option value
constexpr int EXIT_FATAL = 3;
constexpr int EXIT_BAD_OPTION = 6;

// "auto" leaves SDL's own choice alone
bool is_set(const char *value)
{
	// Null counts as unset, like "auto".
	return value && std::strcmp(value, "auto");
}

} // anonymous namespace

sdl_osd_interface::sdl_osd_interface(sdl_options &options) : osd_common_t(options), m_options(options)
{
}

sdl_osd_interface::~sdl_osd_interface() = default;

osd_module_creator sdl_osd_interface::host_module(const char *creator_name) const
{
	// Creators are found by exact name; a name in neither this test nor the table gives null.
	if (!std::strcmp(creator_name, "MONITOR_SDL"))
		return MONITOR_SDL;
	static const struct { const char *name; osd_module_creator creator; } s_service_modules[] =
	{
		{ "FONT_SDL", FONT_SDL }, { "SOUND_SDL", SOUND_SDL }, { "SOUND_PORTAUDIO", SOUND_PORTAUDIO }, { "OUTPUT_NETWORK", OUTPUT_NETWORK },
		{ "NETDEV_TAPTUN", NETDEV_TAPTUN }, { "MIDI_PM", MIDI_PM },
		{ "LIGHTGUN_X11", LIGHTGUN_X11 },
		{ "KEYBOARDINPUT_SDL", KEYBOARDINPUT_SDL }, { "MOUSEINPUT_SDL", MOUSEINPUT_SDL }, { "JOYSTICKINPUT_SDL", JOYSTICKINPUT_SDL }
	};
	for (const auto &module : s_service_modules)
		if (!std::strcmp(creator_name, module.name))
			return module.creator;
	return nullptr;
}

void sdl_osd_interface::output_oslog(const char *buffer)
{
	std::fputs(buffer, stderr);
}

void sdl_osd_interface::init(running_machine &machine)
{
	osd_common_t::init(machine);

	// The option's value is also the length of the run: 30 turns throttling, sound and video off
	// and stops after 30 emulated seconds. The highest priority keeps other settings from winning,
	// and this must come before the subsystems start and read them.
	const int bench = options().int_value(OSDOPTION_BENCH);
	if (bench > 0)
	{
		options().set_value(OPTION_THROTTLE, 0, OPTION_PRIORITY_MAXIMUM);
		options().set_value(OSDOPTION_SOUND, "none", OPTION_PRIORITY_MAXIMUM);
		options().set_value(OSDOPTION_VIDEO, "none", OPTION_PRIORITY_MAXIMUM);
		options().set_value(OPTION_SECONDS_TO_RUN, bench, OPTION_PRIORITY_MAXIMUM);
	}

	// Has to precede SDL_InitSubSystem, which picks its video driver from the environment set
	// here.
	apply_driver_options();
	apply_numprocessors();

	exit_signals::install();
	// before SDL's drivers or any module opens a display, sound or MIDI device
	alsa_messages::install();
	library_messages::install();
	if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
	{
		// the machine unwinds, so that its exit notifiers and files are done with
		const char *const videodriver = options().value(SDLOPTION_VIDEODRIVER);
		// The option is tested before the environment because apply_driver_options has already
		// copied it into SDL_VIDEODRIVER; the other way round, a bad option would be reported as a
		// bad variable. Only this case ends with the bad-option code.
		if (is_set(videodriver))
			throw emu_fatalerror(EXIT_BAD_OPTION, util::make_format_argument_pack("Could not initialize SDL video with -videodriver %s: %s", videodriver, SDL_GetError()));
		const char *const exported = std::getenv("SDL_VIDEODRIVER");
		if (exported && *exported)
			throw emu_fatalerror(EXIT_FATAL, util::make_format_argument_pack("Could not initialize SDL video with SDL_VIDEODRIVER=%s (-videodriver auto): %s", exported, SDL_GetError()));
		throw emu_fatalerror(EXIT_FATAL, util::make_format_argument_pack("Could not initialize SDL video: %s", SDL_GetError()));
	}

	print_sdl_report();
	// SDL falls back to drawing offscreen by itself when it finds no display:
	// the windows asked for would exist nowhere, which the user is told with
	// the displays tried
	const char *const asked = std::getenv("SDL_VIDEODRIVER");
	// A driver asked for by name gives no warning, whether it came from the user's environment or
	// from -videodriver, which is exported to the same variable. Nor does a run with video "none".
	if (!has_display() && !(asked && *asked) && std::strcmp(options().value(OSDOPTION_VIDEO), "none"))
	{
		// An empty answer means the probe found nothing wrong with the display itself, so the
		// blame goes to SDL's drivers.
		std::string fault = display_probe::window_fault();
		if (fault.empty())
			fault = "none of SDL's video drivers took the display named, though it opens";
		osd_printf_warning("No window could be made: %s; the run goes on without one\n", fault);
	}
	osd_printf_verbose("%s", build_report());

	init_subsystems();

	// The callback holds a plain pointer to this object, which must therefore outlive the
	// machine's logging.
	if (options().int_value(OPTION_OSLOG) != 0)
		machine.add_logerror_callback([this] (const char *text) { output_oslog(text); });

	// Makes SDL deliver typed characters as events of their own, apart from key presses.
	SDL_EventState(SDL_TEXTINPUT, SDL_ENABLE);
}

bool sdl_osd_interface::has_display() const
{
	// SDL falls back to drawing offscreen when it finds no display to open
	const char *const driver = SDL_GetCurrentVideoDriver();
	// Null means that SDL's video has not been started. The three drivers named run without
	// showing a window on any screen.
	return driver && std::strcmp(driver, "offscreen") && std::strcmp(driver, "dummy") && std::strcmp(driver, "evdev");
}

void sdl_osd_interface::apply_driver_options()
{
	const char *const audiodriver = options().value(SDLOPTION_AUDIODRIVER);
	if (is_set(audiodriver))
	{
		osd_printf_verbose("Setting SDL audiodriver '%s' ...\n", audiodriver);
		osd_setenv("SDL_AUDIODRIVER", audiodriver, 1);
	}

	const char *const videodriver = options().value(SDLOPTION_VIDEODRIVER);
	if (is_set(videodriver))
	{
		osd_printf_verbose("Setting SDL videodriver '%s' ...\n", videodriver);
		osd_setenv("SDL_VIDEODRIVER", videodriver, 1);
	}

	const char *const renderdriver = options().value(SDLOPTION_RENDERDRIVER);
	if (is_set(renderdriver))
	{
		osd_printf_verbose("Setting SDL renderdriver '%s' ...\n", renderdriver);
		// This is a hint of normal priority, so an SDL_RENDER_DRIVER variable in the user's
		// environment still wins, unlike the two settings above.
		SDL_SetHint(SDL_HINT_RENDER_DRIVER, renderdriver);
	}

	// Kept in the member as well, so that renderers asking gl_lib() get the checked value and not
	// the raw option.
	m_gl_lib = checked_gl_lib(options());
	if (m_gl_lib != "auto")
	{
		osd_setenv("SDL_VIDEO_GL_DRIVER", m_gl_lib.c_str(), 1);
		osd_printf_verbose("Setting SDL_VIDEO_GL_DRIVER = '%s' ...\n", m_gl_lib);
	}
}

std::string sdl_osd_interface::checked_gl_lib(osd_options &options)
{
	const char *const gl_lib = options.value(SDLOPTION_GL_LIB);
	if (!is_set(gl_lib))
		return "auto";
	// "inipath" holds the working directory, so an INI file there must not
	// name a library for the process to load
	const auto entry = options.get_entry(SDLOPTION_GL_LIB);
	// The entry's priority tells where its value came from; anything ranked below the command line
	// is refused with a warning, and the caller sees "auto".
	if (entry && entry->priority() < OPTION_PRIORITY_CMDLINE)
	{
		osd_printf_warning("Option %s is only taken from the command line; ignoring '%s'\n", SDLOPTION_GL_LIB, gl_lib);
		return "auto";
	}
	return gl_lib;
}

void sdl_osd_interface::apply_numprocessors()
{
	// Zero stands for "auto" and stays in place on each early return below, except for the one
	// that caps the count.
	osd_num_processors = 0;
	const char *const value = options().value(OSDOPTION_NUMPROCESSORS);
	if (!value || !std::strcmp(value, "auto"))
		return;
	// read whole, as the option's check has it; a count past a long is one past the most
	const long long count = util::whole_number<long long>(value).value_or(0);
	// Text that yields no number has become 0 above and ends here too, together with "0" and
	// negative counts.
	if (count < 1)
	{
		osd_printf_warning("numprocessors < 1 doesn't make much sense. Assuming auto ...\n");
		return;
	}
	// A value of 40000 is cut to 32767, and the warning quotes the text as the user gave it.
	if (count > MAX_PROCESSORS)
	{
		osd_printf_warning("numprocessors %s is more than %d. Assuming %d ...\n", value, MAX_PROCESSORS, MAX_PROCESSORS);
		osd_num_processors = MAX_PROCESSORS;
		return;
	}
	// The count now lies between 1 and 32767, so the cast loses nothing.
	osd_num_processors = int(count);
}

void sdl_osd_interface::print_sdl_report()
{
	// Spares a quiet run the many SDL queries below, whose results go only to the verbose channel.
	if (!verbose())
		return;

	osd_printf_verbose("Available videodrivers: ");
	for (int index = 0; index < SDL_GetNumVideoDrivers(); ++index)
		osd_printf_verbose("%s ", SDL_GetVideoDriver(index));
	osd_printf_verbose("\n");
	const char *const current = SDL_GetCurrentVideoDriver();
	osd_printf_verbose("Current Videodriver: %s\n", current ? current : "");

	for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display)
	{
		osd_printf_verbose("\tDisplay #%d\n", display);
		SDL_DisplayMode mode;
		// SDL returns 0 on success. On failure the mode is not to be relied on, so its line is
		// left out.
		if (SDL_GetDesktopDisplayMode(display, &mode) == 0)
			osd_printf_verbose("\t\tDesktop Mode:         %dx%d-%d@%d\n", mode.w, mode.h, SDL_BITSPERPIXEL(mode.format), mode.refresh_rate);
		if (SDL_GetCurrentDisplayMode(display, &mode) == 0)
			osd_printf_verbose("\t\tCurrent Display Mode: %dx%d-%d@%d\n", mode.w, mode.h, SDL_BITSPERPIXEL(mode.format), mode.refresh_rate);
		osd_printf_verbose("\t\tRenderdrivers:\n");
		// The list of render drivers does not depend on the display, so the same lines come under
		// each one.
		for (int driver = 0; driver < SDL_GetNumRenderDrivers(); ++driver)
		{
			SDL_RendererInfo info;
			if (SDL_GetRenderDriverInfo(driver, &info) == 0)
				osd_printf_verbose("\t\t\t%10s (%dx%d)\n", info.name, info.max_texture_width, info.max_texture_height);
		}
	}

	osd_printf_verbose("Available audio drivers: \n");
	for (int index = 0; index < SDL_GetNumAudioDrivers(); ++index)
		osd_printf_verbose("\t%-20s\n", SDL_GetAudioDriver(index));
}

// Gathers what was fixed at compile time. A define that is not set leaves no item, but the label
// of its line still appears.
std::string sdl_osd_interface::build_report()
{
	std::string report = util::string_format("Build version:      %s\n", emulator_info::get_build_version());
	// Adds to the report by reference, as in "PTR64=1 "; the space at the end parts it from the
	// next item.
	const auto item = [&report] (const char *name, const char *value) { report += util::string_format("%s=%s ", name, value); };

	report += "Build architecure:  \n";

	report += "Build defines 1:    ";
#if defined(SDLVEXO_UNIX)
	// The #if around each item matters: an undefined name would be stringized as itself and look
	// like a value.
	item("SDLVEXO_UNIX", SDLVEXO_STRINGIZE(SDLVEXO_UNIX));
#endif
#if defined(SDLVEXO_X11)
	item("SDLVEXO_X11", SDLVEXO_STRINGIZE(SDLVEXO_X11));
#endif
#if defined(SDLVEXO_LINUX)
	item("SDLVEXO_LINUX", SDLVEXO_STRINGIZE(SDLVEXO_LINUX));
#endif
	report += "\n";

	report += "Build defines 1:    ";
#if defined(LSB_FIRST)
	item("LSB_FIRST", SDLVEXO_STRINGIZE(LSB_FIRST));
#endif
#if defined(PTR64)
	item("PTR64", SDLVEXO_STRINGIZE(PTR64));
#endif
	report += "\n";

	report += "SDL/OpenGL defines: ";
	// The version of the SDL headers built against, which can differ from the library loaded at
	// run time.
	report += util::string_format("SDL_COMPILEDVERSION=%d ", int(SDL_COMPILEDVERSION));
#if defined(USE_OPENGL)
	item("USE_OPENGL", SDLVEXO_STRINGIZE(USE_OPENGL));
#endif
	report += "\n";

	report += "Compiler defines A: ";
#if defined(__GNUC__)
	item("__GNUC__", SDLVEXO_STRINGIZE(__GNUC__));
#endif
#if defined(__GNUC_MINOR__)
	item("__GNUC_MINOR__", SDLVEXO_STRINGIZE(__GNUC_MINOR__));
#endif
#if defined(__GNUC_PATCHLEVEL__)
	item("__GNUC_PATCHLEVEL__", SDLVEXO_STRINGIZE(__GNUC_PATCHLEVEL__));
#endif
#if defined(__VERSION__)
	// This macro is itself a string literal, so stringizing it puts its quotation marks into the
	// report.
	item("__VERSION__", SDLVEXO_STRINGIZE(__VERSION__));
#endif
	report += "\n";

	report += "Compiler defines B: ";
#if defined(__amd64__)
	item("__amd64__", SDLVEXO_STRINGIZE(__amd64__));
#endif
#if defined(__x86_64__)
	item("__x86_64__", SDLVEXO_STRINGIZE(__x86_64__));
#endif
#if defined(__unix__)
	item("__unix__", SDLVEXO_STRINGIZE(__unix__));
#endif
	report += "\n";

	report += "Compiler defines C: ";
#if defined(__USE_FORTIFY_LEVEL)
	// Set by glibc's headers and not by the compiler, so it depends on the C library and the
	// fortify setting of the build.
	item("__USE_FORTIFY_LEVEL", SDLVEXO_STRINGIZE(__USE_FORTIFY_LEVEL));
#endif
	report += "\n";
	return report;
}

void sdl_osd_interface::osd_exit()
{
	// The base class shuts down first, while SDL's video is still up. SDL counts the starts of a
	// subsystem, and the call after this one balances the one in init().
	osd_common_t::osd_exit();
	SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
