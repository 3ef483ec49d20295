/*
 * Runs a system under the UI and lets a test script act between frames. ui_run prepares the
 * options and creates the manager; run() passes the script to ui_host, whose update() calls it
 * once per frame and then counts the frame. Input goes through fake items: tap() and hold() change
 * a value in the host's map, and the devices added in init() were given the addresses of those
 * values. items_of() and text_rows() turn what was drawn back into data to check. The systems
 * defined at the end share one machine configuration.
 */
#include "ui_fixture.h"

#include "ui/ui.h"
#include "vexomain.h"

#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "emucore.h"
#include "input/input.h"
#include "input/ioport.h"
#include "input/ioport_field.h"
#include "machine/machine.h"
#include "media/romentry.h"
#include "render/rendfont.h"
#include "video/screen.h"

#include <cmath>

namespace ui_test {

void ui_host::init(running_machine &machine)
{
	// Restarts the numbering, so a script sees frame 0 again for each machine the host is
	// initialised with.
	m_frame = 0;
	m_window = machine.render().target_alloc();
	m_window->set_bounds(640, 480);
	m_window->set_view(m_window->configured_view("auto", 0, 1));
	machine.render().set_ui_target(*m_window);

	input_manager &input = machine.input();
	input_device &keyboard = *input.device_class(DEVICE_CLASS_KEYBOARD).add_device("keyboard", "kbd", nullptr);
	// The naming relies on the order of the ids: letters, then digits, then the rest. ITEM_ID_A +
	// 2 is named "C" and ITEM_ID_0 + 7 is named "7".
	for (int key = ITEM_ID_A; key <= ITEM_ID_CANCEL; ++key)
	{
		// letters and digits by themselves, as a host names them; the rest by number
		const std::string name = (key <= ITEM_ID_Z) ? std::string(1, char('A' + (key - ITEM_ID_A)))
				: (key <= ITEM_ID_9) ? std::string(1, char('0' + (key - ITEM_ID_0))) : ("Key " + std::to_string(key));
		// The device keeps the address of the item, which stays valid because entries of a
		// std::map do not move when others are added. set() reaches the same entry through the
		// same key code.
		keyboard.add_item(name, input_item_id(key), &emu_test::fake_getstate, &item(emu_test::key_code(input_item_id(key))));
	}
	m_answer.value = 0;
	// A keyboard apart from the first, with a state outside m_items, so answering a box does not
	// disturb keys a script holds down.
	input_device &answer = *input.device_class(DEVICE_CLASS_KEYBOARD).add_device("answer", "answer", nullptr);
	answer.add_item("Answer", ITEM_ID_SPACE, &emu_test::fake_getstate, &m_answer);
	input_device &joystick = *input.device_class(DEVICE_CLASS_JOYSTICK).add_device("joystick", "joy", nullptr);
	// The index in the code, 0 here and 1 for the second joystick, follows the order in which they
	// are added.
	for (input_item_id axis : { ITEM_ID_XAXIS, ITEM_ID_YAXIS })
		joystick.add_item("axis", axis, &emu_test::fake_getstate, &item(emu_test::axis_code(DEVICE_CLASS_JOYSTICK, 0, axis)));
	joystick.add_item("button", ITEM_ID_BUTTON1, &emu_test::fake_getstate,
			&item(emu_test::switch_code(DEVICE_CLASS_JOYSTICK, 0, ITEM_ID_BUTTON1)));
	// a second joystick with three buttons, for the slots named by buttons
	input_device &second = *input.device_class(DEVICE_CLASS_JOYSTICK).add_device("joystick 2", "joy2", nullptr);
	for (int button = ITEM_ID_BUTTON1; button <= ITEM_ID_BUTTON3; ++button)
		second.add_item("button", input_item_id(button), &emu_test::fake_getstate,
				&item(emu_test::switch_code(DEVICE_CLASS_JOYSTICK, 1, input_item_id(button))));
}

// Once the machine runs, the order matters: release the old taps, call the script, count the
// frame.
void ui_host::update(bool)
{
	running_machine *const machine = vexo_machine_manager::instance()->machine();
	if (!m_startup_frames && (machine->phase() != machine_phase::RUNNING))
	{
		// a start-up box waiting for a key gets one, pressed every other frame
		const bool waiting = vexo_machine_manager::instance()->ui().handler_kind() == ui_callback_type::MODAL;
		// While a box waits the value goes 1, 0, 1, 0, so each press is a new one; with no box
		// waiting it drops to 0.
		m_answer.value = (waiting && !m_answer.value) ? 1 : 0;
		return;
	}
	// The last box may have closed with the key still down.
	m_answer.value = 0;
	for (input_item_id key : m_taps)
		set(key, false);
	// Cleared before the script runs, because the script adds new taps to this list. A tap made in
	// frame 4 is seen by the UI in frame 5 and released before the script of frame 5.
	m_taps.clear();
	if (m_script)
		m_script(*machine, m_frame);
	else
		machine->schedule_exit();
	// Counted after the script returns. A frame drawn from inside the script therefore comes with
	// the same number and is counted first.
	++m_frame;
}

ui_run::ui_run(const char *system)
	: m_folder("ui")
{
	// Points the listed directories at the temporary folder, so a run does not pick up or change a
	// user's own files. As these are defaults, a test can still set its own values.
	for (const char *name : { OPTION_INIPATH, OPTION_CFG_DIRECTORY, OPTION_NVRAM_DIRECTORY, OPTION_SNAPSHOT_DIRECTORY,
			OPTION_STATE_DIRECTORY, OPTION_INPUT_DIRECTORY, OPTION_DIFF_DIRECTORY, OPTION_COMMENT_DIRECTORY,
			OPTION_PLUGINSPATH, OPTION_LANGUAGEPATH, OPTION_HOMEPATH })
		m_options.set_default_value(name, m_folder.path().c_str());
#ifdef VEXO_UI_ZN_ROMS
	m_options.set_default_value(OPTION_MEDIAPATH, VEXO_UI_ZN_ROMS);
#endif
	// Throttling would pace frames by the host clock, which does not move by itself here.
	m_options.set_default_value(OPTION_THROTTLE, "0");
	// no system-information box unless a test asks for one
	m_options.set_default_value(OPTION_SKIP_GAMEINFO, "1");
	m_options.set_system_name(std::string(system));
	// The UI manager's static state outlives a manager, so it is reset before one is created and
	// again after it is deleted.
	vexo_ui_manager::reset_shared_state();
	m_manager = vexo_machine_manager::instance(m_options, m_host);
}

ui_run::~ui_run()
{
	// Deleted in the body, while the options and the host it was created with still exist.
	delete m_manager;
	vexo_ui_manager::reset_shared_state();
}

int ui_run::run(ui_host::step script)
{
	m_host.set_script(std::move(script));
	return m_manager->execute();
}

vexo_ui_manager &ui_run::ui()
{
	return m_manager->ui();
}

void ui_run::advance_seconds(double seconds)
{
	// Rounded to the nearest tick: at 1,000,000 ticks per second, 0.25 becomes 250,000.
	m_clock.sleep(osd_ticks_t(std::llround(seconds * double(osd_ticks_per_second()))));
}

// Hands out letters in the order types are first asked for: A, then B, and the same key again for
// a known type. The first request rebinds the type in the running machine, so it must come from a
// script.
input_item_id ui_run::key_of(ioport_type type)
{
	const auto found = m_keys.find(type);
	if (found != m_keys.end())
		return found->second;
	const input_item_id key = input_item_id(ITEM_ID_A + int(m_keys.size()));
	m_keys.emplace(type, key);
	running_machine &machine = *m_manager->machine();
	machine.ioport().set_type_seq(type, 0, SEQ_TYPE_STANDARD, input_seq(emu_test::key_code(key)));
	return key;
}

void ui_run::tap(ioport_type type)
{
	m_host.tap(key_of(type));
}

// The key is not entered among the taps, so it stays down until this is called with false.
void ui_run::hold(ioport_type type, bool down)
{
	m_host.set(key_of(type), down);
}

// The pointers lead into the container and do not outlast its items; a script that needs an item
// later must copy it.
std::vector<const render_container::item *> items_of(const render_container &container, u8 type)
{
	std::vector<const render_container::item *> found;
	for (const render_container::item &item : container.items())
		if ((item.type == type) && !item.is_char())
			found.push_back(&item);
	return found;
}

std::vector<std::string> text_rows(const render_container &container, render_font &font)
{
	// each character has a texture of its own in the font, whatever its size
	std::map<const render_texture *, char> chars;
	for (char ch = ' '; ch <= '~'; ++ch)
	{
		render_bounds bounds = { 0, 0, 0, 0 };
		if (render_texture *const texture = font.get_char_texture_and_bounds(0.05f, 1.0f, char32_t(ch), bounds))
			chars.emplace(texture, ch);
	}
	// Rows are keyed by the exact top edge and so come out from top to bottom. Within a row the
	// characters stand in drawing order, and texts side by side at the same height join into one
	// string.
	std::map<float, std::string> rows;
	for (const render_container::item &item : container.items())
		if (item.is_char())
		{
			// A texture not found among the printable ASCII glyphs reads as "?".
			const auto found = chars.find(item.texture);
			// a glyph without a bitmap is a space
			rows[item.bounds.y0] += !item.texture ? ' ' : (found != chars.end()) ? found->second : '?';
		}
	std::vector<std::string> result;
	for (auto &[top, row] : rows)
		result.push_back(row);
	return result;
}

} // namespace ui_test

namespace {

class uitest_state : public driver_device
{
public:
	uitest_state(const machine_config &mconfig, device_type type, const char *tag)
		: driver_device(mconfig, type, tag)
	{
	}

	void uitest(machine_config &config)
	{
		screen_device &screen = config.device_add<screen_device>("screen", SCREEN, 0);
		screen.set_screen_type(SCREEN_TYPE_RASTER);
		screen.set_screen_update(&uitest_state::screen_update, "uitest_state::screen_update");
		screen.set_total_size(320, 240);
		// The bounds are inclusive, so the visible area is the whole 320 x 240 raster.
		screen.set_default_visible_area(0, 319, 0, 239);
		screen.set_refresh_rate(60);
	}

	std::vector<std::string> searchpath() const override { return { }; }

private:
	u32 screen_update(screen_device &, bitmap_rgb32 &bitmap, const rectangle &cliprect)
	{
		bitmap.fill(rgb_t(0, 0, 0), cliprect);
		return 0;
	}
};

// Each field's default equals its mask, so an idle input reads 1. Up is 0x01, down 0x02, left
// 0x04, right 0x08 and the button 0x10.
void construct_ioport_uitest(device_t &owner, ioport_list &portlist, std::string &errorbuf)
{
	ioport_configurer ports(owner, portlist, errorbuf);
	ports.port_alloc("IN0");
	constexpr ioport_type JOY[5] = { IPT_JOYSTICK_UP, IPT_JOYSTICK_DOWN, IPT_JOYSTICK_LEFT, IPT_JOYSTICK_RIGHT, IPT_BUTTON1 };
	for (int bit = 0; bit < 5; ++bit)
		ports.field_alloc(JOY[bit], 1 << bit, 1 << bit);
}

// Here the default is 0, so an idle key reads 0; "a" is 0x01 and "h" is 0x80.
void construct_ioport_uitestkb(device_t &owner, ioport_list &portlist, std::string &errorbuf)
{
	ioport_configurer ports(owner, portlist, errorbuf);
	ports.port_alloc("KEYS");
	// the keys of "a" to "h", which the natural keyboard types into
	for (int bit = 0; bit < 8; ++bit)
		ports.field_alloc(IPT_KEYBOARD, 0, 1 << bit).field_add_char({ char32_t('a' + bit) });
}

// Holds just the end marker, so there is nothing to load.
const tiny_rom_entry rom_none[] = {
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

} // anonymous namespace

// The first argument is the short name a test passes to ui_run. The two systems differ in their
// ports and in the type flag.
SYSTEM_DRIVER(uitest, 0, "2026", "Fixture", uitest_state, uitest, construct_ioport_uitest, empty_init, rom_none,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "UI Test", __FILE__)
SYSTEM_DRIVER(uitestkb, 0, "2026", "Fixture", uitest_state, uitest, construct_ioport_uitestkb, empty_init, rom_none,
		machine_flags::TYPE_COMPUTER | machine_flags::NO_SOUND_HW, "UI Test Keyboard", __FILE__)
