// The host-independent side of the OS interface.
#include "osdobj_common.h"

#include "osdplaceholders.h"

#include "osdconsole.h"

#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/osdnet.h"
#include "machine/output.h"
#include "video/video.h"

#include "strformat.h"
#include "invariant.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// the frontend's status for a fatal error
constexpr int VIDEO_INIT_FAILED_EXIT_CODE = 3;

} // anonymous namespace

std::list<std::shared_ptr<osd_window> > osd_common_t::s_window_list;

// "auto" takes the first module of a kind that survives its probe, so the
// order within a kind is the order of preference
const osd_common_t::module_entry osd_common_t::s_module_table[] =
{
	{ "FONT_OSX", FONT_OSX },
	{ "FONT_WINDOWS", FONT_WINDOWS },
	{ "FONT_DWRITE", FONT_DWRITE },
	{ "FONT_SDL", nullptr },
	{ "FONT_NONE", FONT_NONE },
	{ "SOUND_DSOUND", SOUND_DSOUND },
	{ "SOUND_XAUDIO2", SOUND_XAUDIO2 },
	{ "SOUND_COREAUDIO", SOUND_COREAUDIO },
	{ "SOUND_JS", SOUND_JS },
	{ "SOUND_SDL", nullptr },
	{ "SOUND_PORTAUDIO", nullptr },
	{ "SOUND_NONE", SOUND_NONE },
	{ "MONITOR_SDL", nullptr },
	{ "MONITOR_WIN32", MONITOR_WIN32 },
	{ "MONITOR_DXGI", MONITOR_DXGI },
	{ "MONITOR_MAC", MONITOR_MAC },
	{ "DEBUG_WINDOWS", DEBUG_WINDOWS },
	{ "DEBUG_QT", DEBUG_QT },
	{ "DEBUG_IMGUI", DEBUG_IMGUI },
	{ "DEBUG_GDBSTUB", DEBUG_GDBSTUB },
	{ "DEBUG_NONE", DEBUG_NONE },
	{ "NETDEV_TAPTUN", nullptr },
	{ "NETDEV_PCAP", NETDEV_PCAP },
	{ "NETDEV_NONE", NETDEV_NONE },
	{ "MIDI_PM", nullptr },
	{ "MIDI_NONE", MIDI_NONE },
	{ "KEYBOARDINPUT_SDL", nullptr },
	{ "KEYBOARDINPUT_RAWINPUT", KEYBOARDINPUT_RAWINPUT },
	{ "KEYBOARDINPUT_DINPUT", KEYBOARDINPUT_DINPUT },
	{ "KEYBOARDINPUT_WIN32", KEYBOARDINPUT_WIN32 },
	{ "KEYBOARDINPUT_UWP", KEYBOARDINPUT_UWP },
	{ "KEYBOARD_NONE", KEYBOARD_NONE },
	{ "MOUSEINPUT_SDL", nullptr },
	{ "MOUSEINPUT_RAWINPUT", MOUSEINPUT_RAWINPUT },
	{ "MOUSEINPUT_DINPUT", MOUSEINPUT_DINPUT },
	{ "MOUSEINPUT_WIN32", MOUSEINPUT_WIN32 },
	{ "MOUSE_NONE", MOUSE_NONE },
	{ "LIGHTGUN_X11", nullptr },
	{ "LIGHTGUNINPUT_RAWINPUT", LIGHTGUNINPUT_RAWINPUT },
	{ "LIGHTGUNINPUT_WIN32", LIGHTGUNINPUT_WIN32 },
	{ "LIGHTGUN_NONE", LIGHTGUN_NONE },
	{ "JOYSTICKINPUT_SDL", nullptr },
	{ "JOYSTICKINPUT_WINHYBRID", JOYSTICKINPUT_WINHYBRID },
	{ "JOYSTICKINPUT_DINPUT", JOYSTICKINPUT_DINPUT },
	{ "JOYSTICKINPUT_XINPUT", JOYSTICKINPUT_XINPUT },
	{ "JOYSTICKINPUT_UWP", JOYSTICKINPUT_UWP },
	{ "JOYSTICK_NONE", JOYSTICK_NONE },
	{ "OUTPUT_NONE", OUTPUT_NONE },
	{ "OUTPUT_CONSOLE", OUTPUT_CONSOLE },
	{ "OUTPUT_NETWORK", nullptr },
	{ "OUTPUT_WIN32", OUTPUT_WIN32 },
};
// The header declares the array without a bound, so code elsewhere cannot take its size and needs
// this count.
const std::size_t osd_common_t::s_module_table_size = std::size(osd_common_t::s_module_table);


// From here on the object receives output, so the members that output_callback reads have to be
// initialised before the body runs. The destructor makes the matching pop.
osd_common_t::osd_common_t(osd_options &options) : m_options(options)
{
	osd_output::push(this);
}

osd_common_t::~osd_common_t()
{
	// Popped first, so that text printed during the rest of the teardown, such as by the
	// destructors of the modules in m_mod_man, no longer reaches this object.
	osd_output::pop(this);
	m_option_descs.clear();
	m_video_names.clear();
	m_sliders.clear();
	// This dot call is the unique_ptr's reset and destroys the watchdog, unlike the arrow call in
	// update.
	m_watchdog.reset();
}

// Registers first and describes afterwards, because the help text lists only modules that passed
// their probe. A second call would register the modules again and append their names to
// descriptions that are already complete.
void osd_common_t::register_options()
{
	for (const module_entry &entry : s_module_table)
	{
		// A creator in the table wins. For a null one, such as that of SOUND_SDL, the host is
		// asked by name, and the entry is skipped if it has none either.
		const osd_module_creator creator = entry.creator ? entry.creator : host_module(entry.creator_name);
		if (creator)
			m_mod_man.register_module(creator);
	}

	static constexpr const char *s_provider_options[] =
	{
		"monitorprovider", "uifontprovider", "keyboardprovider", "mouseprovider",
		"lightgunprovider", "joystickprovider", "sound", "debugger", "output"
	};
	for (const char *option : s_provider_options)
	{
		// The size has to match the limit passed to get_module_names. The pointers refer to
		// strings inside the modules, which live as long as m_mod_man.
		const char *names[20];
		int count = 0;
		m_mod_man.get_module_names(option, 20, &count, names);
		std::vector<const char *> values(names, names + count);
		update_option(option, values);
	}

	// Added before video_register, so "none" comes first in the help text and the methods an
	// override adds follow it.
	video_options_add("none", nullptr);
	video_register();
	update_option(OSDOPTION_VIDEO, m_video_names);
}

// Appends the values to the present description. With a, b and c the text gains "a, b or c"; a
// single value gets no separator, and an empty list leaves the wording as it was.
void osd_common_t::update_option(const std::string &key, std::vector<const char *> &values)
{
	const char *const current = options().description(key.c_str());
	VEXO_ASSERT(current, "the option to complete exists");
	std::string text(current);
	for (std::size_t index = 0; index < values.size(); ++index)
	{
		// With three values, index 1 gets a comma because 2 is not 3, and index 2 gets " or "
		// because it is the last.
		if (index > 0)
			text.append((index + 1 == values.size()) ? " or " : ", ");
		text.append(values[index]);
	}
	// The option is given a pointer into this string, so the string has to stay in place. A
	// std::map does not move its entries when other keys are added.
	std::string &stored = m_option_descs[key];
	stored = std::move(text);
	options().set_description(key.c_str(), stored.c_str());
}

// The option's name is also the module type, so the two must be spelt alike. An unknown value is
// reported and treated as "auto", which becomes an empty name and so picks the first registered
// module of the type. The result joins the manager's selection and is null when the type has no
// module.
osd_module *osd_common_t::select_module_by_option(const osd_options &options, const char *opt_name)
{
	const char *const value = options.value(opt_name);
	std::string name = value ? value : "";
	if (name == "auto")
		name.clear();
	else if (!m_mod_man.type_has_name(opt_name, name.c_str()))
	{
		osd_printf_warning("Value %s not supported for option %s - falling back to auto\n", name, opt_name);
		name.clear();
	}
	return m_mod_man.select_module(opt_name, name.c_str());
}

void osd_common_t::init(running_machine &machine)
{
	m_machine = &machine;
	// Only ever switches verbose output on; a zero option leaves an earlier set_verbose(true) in
	// force.
	if (machine.options().int_value(OPTION_VERBOSE))
		set_verbose(true);
	// Ties the teardown to the machine's exit, so osd_exit needs no direct call from here.
	machine.add_notifier(MACHINE_NOTIFY_EXIT, machine_notify_delegate(&osd_common_t::osd_exit, this));

	const int watchdog_seconds = machine.options().int_value(OSDOPTION_WATCHDOG);
	// Zero means no watchdog, and m_watchdog then stays null.
	if (watchdog_seconds != 0)
	{
		m_watchdog = std::make_unique<osd_watchdog>();
		m_watchdog->setTimeout(watchdog_seconds);
	}
}

void osd_common_t::update(bool skip_redraw)
{
	(void)skip_redraw;
	// The arrow calls the watchdog's own reset, which restarts its wait. It happens on skipped
	// frames too, since skip_redraw plays no part.
	if (m_watchdog)
		m_watchdog->reset();
	if (m_output)
		m_output->frame_update();
	update_slider_list();
}

void osd_common_t::init_debugger()
{
	m_debugger->init_debugger(machine());
}

void osd_common_t::wait_for_debugger(device_t &device, bool firststop)
{
	m_debugger->wait_for_debugger(device, firststop);
}

void osd_common_t::debugger_update()
{
	if (m_debugger)
		m_debugger->debugger_update();
}

void osd_common_t::update_audio_stream(const std::int16_t *buffer, int samples_this_frame)
{
	m_sound->update_audio_stream(machine().video().throttled(), buffer, samples_this_frame);
}

void osd_common_t::set_mastervolume(int attenuation)
{
	if (m_sound)
		m_sound->set_mastervolume(attenuation);
}

// Judges by the option's text alone, so the answer does not depend on init_subsystems having
// picked a sound module.
bool osd_common_t::no_sound()
{
	const char *const value = options().value(OSDOPTION_SOUND);
	return value && !std::strcmp(value, "none");
}

// Gives null when no font module is selected, so the caller has to expect that.
std::unique_ptr<osd_font> osd_common_t::font_alloc()
{
	return m_font_module ? m_font_module->font_alloc() : nullptr;
}

bool osd_common_t::get_font_families(const std::string &font_path, std::vector<std::pair<std::string, std::string> > &result)
{
	// Without a font module the result list is left untouched and the answer is false.
	return m_font_module && m_font_module->get_font_families(font_path, result);
}

std::vector<ui::menu_item> osd_common_t::get_slider_list()
{
	return m_sliders;
}

std::unique_ptr<osd_midi_device> osd_common_t::create_midi_device()
{
	return m_midi->create_midi_device();
}

// The return value says whether the command was recognised, not whether anything was listed:
// "listmidi" without a usable module still gives true. The module is started and stopped directly,
// so the listing does not start the rest of the selection.
bool osd_common_t::execute_command(const char *command)
{
	if (!std::strcmp(command, "listnetwork"))
	{
		osd_module *const module = select_module_by_option(options(), "netdevprovider");
		if (module && module->probe())
		{
			module->init(options());
			osd_list_network_adapters();
			module->exit();
		}
		return true;
	}
	if (!std::strcmp(command, "listmidi"))
	{
		osd_module *const module = select_module_by_option(options(), "midiprovider");
		// The listing needs the MIDI interface, and the cast gives null for a null module or one
		// of another kind.
		midi_module *const midi = dynamic_cast<midi_module *>(module);
		if (module && midi && module->probe())
		{
			module->init(options());
			midi->list_midi_devices();
			module->exit();
		}
		return true;
	}
	return false;
}

// Needs init to have run, since it uses machine(). The order of the selections below is also the
// order in which m_mod_man.init starts the modules, and osd_exit stops them in reverse.
void osd_common_t::init_subsystems()
{
	m_monitor_module = dynamic_cast<monitor_module *>(select_module_by_option(options(), "monitorprovider"));
	// Started here, ahead of the general init further down, so that it is ready when video_init
	// runs.
	if (m_monitor_module)
		m_monitor_module->init(options());

	// a fatal error ends the run as any other, with its status and the saves
	// of what had started
	if (!video_init())
	{
		// Lets an override release what a partly finished video_init had set up before the
		// exception leaves this method.
		video_exit();
		throw emu_fatalerror(VIDEO_INIT_FAILED_EXIT_CODE, util::make_format_argument_pack("video_init: Initialization failed!"));
	}

	m_keyboard_input = dynamic_cast<input_module *>(select_module_by_option(options(), "keyboardprovider"));
	m_mouse_input = dynamic_cast<input_module *>(select_module_by_option(options(), "mouseprovider"));
	m_lightgun_input = dynamic_cast<input_module *>(select_module_by_option(options(), "lightgunprovider"));
	m_joystick_input = dynamic_cast<input_module *>(select_module_by_option(options(), "joystickprovider"));
	m_font_module = dynamic_cast<font_module *>(select_module_by_option(options(), "uifontprovider"));
	m_sound = dynamic_cast<sound_module *>(select_module_by_option(options(), OSDOPTION_SOUND));
	if (m_sound)
	{
		// Set before m_mod_man.init, so that the sound module's init finds the rate and latency in
		// place.
		m_sound->m_sample_rate = options().int_value(OPTION_SAMPLERATE);
		m_sound->m_audio_latency = options().int_value(OSDOPTION_AUDIO_LATENCY);
	}

	m_debugger = dynamic_cast<debug_module *>(select_module_by_option(options(), "debugger"));
	// The result is not kept because selecting is enough: the manager starts and stops the module,
	// and nothing else here calls it.
	select_module_by_option(options(), "netdevprovider");
	m_midi = dynamic_cast<midi_module *>(select_module_by_option(options(), "midiprovider"));
	m_output = dynamic_cast<output_module *>(select_module_by_option(options(), "output"));
	if (m_output)
	{
		// The module gets its machine before the notifier is installed, so a notification cannot
		// reach it without one.
		m_output->set_machine(&machine());
		machine().output().set_notifier(nullptr, output_notifier_callback, this);
	}

	m_mod_man.init(options());
	// Comes after m_mod_man.init, so the input modules have been started before they are given the
	// machine.
	input_init();

	machine().add_notifier(MACHINE_NOTIFY_PAUSE, machine_notify_delegate(&osd_common_t::input_pause, this));
	machine().add_notifier(MACHINE_NOTIFY_RESUME, machine_notify_delegate(&osd_common_t::input_resume, this));
}

bool osd_common_t::input_init()
{
	for (input_module *module : { m_keyboard_input, m_mouse_input, m_lightgun_input, m_joystick_input })
		if (module)
			module->input_init(machine());
	return true;
}

void osd_common_t::input_pause()
{
	for (input_module *module : { m_keyboard_input, m_mouse_input, m_lightgun_input, m_joystick_input })
		if (module)
			module->pause();
}

void osd_common_t::input_resume()
{
	for (input_module *module : { m_keyboard_input, m_mouse_input, m_lightgun_input, m_joystick_input })
		if (module)
			module->resume();
}

// The modules stop before exit_subsystems closes the video, so the video side is still there while
// they shut down.
void osd_common_t::osd_exit()
{
	m_mod_man.exit();
	exit_subsystems();
}

void osd_common_t::video_options_add(const char *name, void *type)
{
	(void)type;
	// Stores the pointer and not a copy, so the text has to outlive this object's use of it; a
	// string literal does.
	m_video_names.push_back(name);
}

void osd_common_t::output_callback(osd_output_channel channel, const util::detail::format_argument_pack<std::ostream> &args)
{
	// verbose text with verbose off is dropped before anything is formatted
	std::FILE *const destination = osd_console_destination(channel, verbose());
	if (destination)
		osd_console_write(destination, args);
}

void output_notifier_callback(const char *outname, std::int32_t value, void *param)
{
	// The cast is right only for a pointer that was passed as osd_common_t. The class has two
	// bases, so the address of a base part could differ.
	osd_common_t &osd = *static_cast<osd_common_t *>(param);
	if (osd.m_output)
		osd.m_output->notify(outname, value);
}
