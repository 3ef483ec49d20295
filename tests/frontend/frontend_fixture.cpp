/*
 * Drives real machines from test scripts, one call per frame, and supplies the small systems they
 * run. For each new machine, init forgets the last one and plugs in a keyboard with a single key.
 * Until the machine runs, update only works that key to get past waiting boxes; from then on it
 * calls the step whose index matches the machine's place in the order of running. Two helpers
 * serve the tests around a run: one points the options at a folder, the other reads a Lua global
 * as text.
 */
#include "frontend_fixture.h"

#include "ui/ui.h"
#include "vexomain.h"

#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "emucore.h"
#include "input/input.h"
#include "input/inputdev.h"
#include "machine/machine.h"
#include "media/romentry.h"
#include "video/screen.h"

#include <lua.hpp>

namespace frontend_test {


namespace {

// The item is the address init registered, so each poll reads the current value of m_answer_key;
// an item of another type must not be registered with this function.
s32 answer_state(void *, void *item)
{
	return *static_cast<const s32 *>(item);
}

} // anonymous namespace

void scripted_osd::init(running_machine &machine)
{
	// If the old pointer stayed and the addresses matched, update would miss the change, go on
	// counting frames and call the previous machine's step.
	m_current = nullptr;
	m_answer_key = 0;
	input_device &keyboard = *machine.input().device_class(DEVICE_CLASS_KEYBOARD).add_device("answer", "answer", nullptr);
	// The keyboard gets the member's address, not its value, so this object must outlive the
	// machine.
	keyboard.add_item("Space", ITEM_ID_SPACE, &answer_state, &m_answer_key);
}

// The skip flag is ignored, so a script's frame count includes frames that are not redrawn.
void scripted_osd::update(bool)
{
	vexo_machine_manager &manager = *vexo_machine_manager::instance();
	running_machine *const machine = manager.machine();
	// The UI draws the start-up texts and screens before the machine runs;
	// an exit or reset asked for then may be dropped, so scripts see only
	// the frames of a running machine. A box waiting for a key gets one.
	if (machine->phase() != machine_phase::RUNNING)
	{
		const bool waiting = manager.ui().handler_kind() == ui_callback_type::MODAL;
		// While a box waits the key alternates 1, 0, 1, 0 from call to call, so a second box sees
		// a fresh press instead of a key still held.
		m_answer_key = (waiting && !m_answer_key) ? 1 : 0;
		return;
	}
	m_answer_key = 0;
	if (machine != m_current)
	{
		m_current = machine;
		m_frame = 0;
		m_machines.emplace_back(machine->system().name);
	}
	// The list cannot be empty here: init left m_current null, so the first running frame has
	// added a name. With one step and two machines, the second gets index 1, finds no step and is
	// told to exit on its frame 0.
	const std::size_t index = m_machines.size() - 1;
	if (index < m_steps.size())
		m_steps[index](*machine, m_frame);
	else if (m_frame == 0)
		machine->schedule_exit();
	++m_frame;
}

std::string script_global(lua_State *L, const char *name)
{
	if (lua_getglobal(L, name) == LUA_TNIL)
	{
		lua_pop(L, 1);
		return "(nil)";
	}
	std::size_t length = 0;
	const char *const text = luaL_tolstring(L, -1, &length);
	// Copied by length, so embedded zero bytes survive, and before the pop, after which Lua may
	// free the text.
	std::string result(text, length);
	// Two values go: the global itself and the string luaL_tolstring pushed above it.
	lua_pop(L, 2);
	return result;
}

void point_options_at(emu_options &options, const std::string &folder)
{
	for (const char *name : { OPTION_INIPATH, OPTION_CFG_DIRECTORY, OPTION_NVRAM_DIRECTORY, OPTION_SNAPSHOT_DIRECTORY,
			OPTION_STATE_DIRECTORY, OPTION_INPUT_DIRECTORY, OPTION_DIFF_DIRECTORY, OPTION_COMMENT_DIRECTORY,
			OPTION_PLUGINSPATH, OPTION_LANGUAGEPATH, OPTION_HOMEPATH })
		options.set_default_value(name, folder.c_str());
	// Unthrottled, so a run does not wait for real time.
	options.set_default_value(OPTION_THROTTLE, "0");
}

} // namespace frontend_test

namespace {

class fixture_state : public driver_device
{
public:
	fixture_state(const machine_config &mconfig, device_type type, const char *tag)
		: driver_device(mconfig, type, tag)
	{
	}

	void raster(machine_config &config) { add_screen(config, "screen", SCREEN_TYPE_RASTER); }

	// a first screen of a kind no INI is named after, then a vector one
	void svg_then_vector(machine_config &config)
	{
		add_screen(config, "svg", SCREEN_TYPE_SVG);
		add_screen(config, "vector", SCREEN_TYPE_VECTOR);
	}

	std::vector<std::string> searchpath() const override { return { }; }

private:
	// The visible bounds are inclusive: 0 to 63 by 0 to 47 covers the whole 64 by 48 total,
	// leaving no border.
	void add_screen(machine_config &config, const char *tag, screen_type_enum type)
	{
		screen_device &screen = config.device_add<screen_device>(tag, SCREEN, 0);
		screen.set_screen_type(type);
		screen.set_screen_update(&fixture_state::screen_update, "fixture_state::screen_update");
		screen.set_total_size(64, 48);
		screen.set_default_visible_area(0, 63, 0, 47);
		screen.set_refresh_rate(60);
	}

	u32 screen_update(screen_device &, bitmap_rgb32 &bitmap, const rectangle &cliprect)
	{
		bitmap.fill(rgb_t(0, 0, 0), cliprect);
		return 0;
	}
};

const tiny_rom_entry fixture_rom_none[] = {
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

} // anonymous namespace

// a BIOS root, as a clone's parent may only be a clone of one
SYSTEM_DRIVER(fxgrand, 0, "1990", "Fixture", fixture_state, raster, nullptr, empty_init, fixture_rom_none,
		machine_flags::TYPE_ARCADE | machine_flags::IS_BIOS_ROOT | machine_flags::NO_SOUND_HW, "Fixture Grandparent", __FILE__)
SYSTEM_DRIVER(fxparent, fxgrand, "1991", "Fixture", fixture_state, raster, nullptr, empty_init, fixture_rom_none,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "Fixture Parent", __FILE__)
SYSTEM_DRIVER(fxclone, fxparent, "1992", "Fixture", fixture_state, raster, nullptr, empty_init, fixture_rom_none,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "Fixture Clone", __FILE__)
SYSTEM_DRIVER(fxvert, 0, "1993", "Fixture", fixture_state, svg_then_vector, nullptr, empty_init, fixture_rom_none,
		machine_flags::ROT90 | machine_flags::TYPE_CONSOLE | machine_flags::NO_SOUND_HW, "Fixture Vertical", __FILE__)
SYSTEM_DRIVER(fxtype32, 0, "1994", "Fixture", fixture_state, raster, nullptr, empty_init, fixture_rom_none,
		machine_flags::type(32) | machine_flags::NO_SOUND_HW, "Fixture Type 32", __FILE__)
SYSTEM_DRIVER(fxtype40, 0, "1995", "Fixture", fixture_state, raster, nullptr, empty_init, fixture_rom_none,
		machine_flags::type(40) | machine_flags::NO_SOUND_HW, "Fixture Type 40", __FILE__)
