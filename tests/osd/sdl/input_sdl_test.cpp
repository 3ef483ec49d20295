// The SDL keyboard over a test machine: its items, the characters its key
// events type, and the key map file that moves and renames keys.
#include "input_sdl.h"
#include "keymap.h"

#include "input_focus_window.h"

#include "osdobj_common.h"
#include "osdwindow.h"
#include "renderer_test_window.h"
#include "sdlopts.h"

#include "emu_test_support.h"
#include "machine_access.h"
#include "osd_output_capture.h"

#include "input/inputdev.h"
#include "input/uiinput.h"
#include "machine/machine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// the first window of the list, where key-down characters go
using char_window = renderer_test::quiet_window<osd_window>;

// Runs a real keyboard module over a small test machine. A test calls start() once to build the
// device, sends events with key() or through SDL's queue, and then reads what reached the UI with
// chars(). The window list is static and shared with the rest of the process, so a window that a
// test puts there has to be gone before the machine is.
class SdlKeyboardTest : public testing::Test
{
protected:
	void SetUp() override
	{
		// The events subsystem is enough for pushing and draining events without a display. SDL
		// counts subsystem starts, so the quit in TearDown balances this one even where a test
		// also brings up video.
		ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_EVENTS)) << SDL_GetError();
		m_machine.start();
		emu_test::machine_access::set_phase(m_machine.machine(), machine_phase::INIT);
		// each test its own file: the tests of this suite run side by side
		m_keymap_path = testing::TempDir() + "inmod_keymap_" + testing::UnitTest::GetInstance()->current_test_info()->name() + "_"
				+ std::to_string(getpid()) + ".dat";
	}

	// The module lets go of its devices while the machine is still alive. The list is cleared next
	// because a char_window is built on m_machine, and the static list would otherwise keep it
	// after the fixture is destroyed. Removing a key map file that was never written just fails,
	// and the result is ignored.
	void TearDown() override
	{
		m_module.exit();
		osd_common_t::s_window_list.clear();
		SDL_QuitSubSystem(SDL_INIT_EVENTS);
		std::remove(m_keymap_path.c_str());
	}

	// With an empty key map the options keep their defaults and no file is written. The checks in
	// here are EXPECT because ASSERT returns without a value and cannot be used in a function that
	// returns a reference. The cast relies on the first device of this module being an
	// sdl_keyboard_device.
	sdl_keyboard_device &start(const std::string &keymap = std::string())
	{
		if (!keymap.empty())
		{
			// The unnamed stream is destroyed at the end of this statement, which flushes and
			// closes the file before init() gets to read it.
			std::ofstream(m_keymap_path) << keymap;
			m_options.set_value("keymap", 1, OPTION_PRIORITY_CMDLINE);
			m_options.set_value("keymap_file", m_keymap_path, OPTION_PRIORITY_CMDLINE);
		}
		EXPECT_EQ(0, m_module.init(m_options));
		m_module.input_init(m_machine.machine());
		return *static_cast<sdl_keyboard_device *>(m_module.devicelist().at(0));
	}

	// events as SDL's queue hands them over, drained into the keyboard
	void key(sdl_keyboard_device &keyboard, Uint32 type, SDL_Scancode scancode, SDL_Keycode sym)
	{
		// The event starts zeroed and its modifier field is left at 0, and a pushed event does not
		// change SDL's own keyboard state. Ctrl or Shift therefore has to be sent as a key event
		// of its own and stays held until its release is sent.
		SDL_Event event{};
		event.type = type;
		event.key.keysym.scancode = scancode;
		event.key.keysym.sym = sym;
		// SDL_PushEvent gives 1 when the event was queued, 0 when a filter dropped it and a
		// negative value on error, so the test is for exactly 1.
		ASSERT_EQ(1, SDL_PushEvent(&event));
		// Two steps are needed: the event manager takes the event from SDL's queue to the
		// keyboard, and the keyboard's poll() then brings keystate up to date.
		sdl_event_manager::instance().process_events(m_machine.machine());
		keyboard.poll();
	}

	// Reading empties the UI queue, so a second call returns just what was typed since the first.
	// Events of other kinds are taken out and dropped on the way.
	std::vector<char32_t> chars()
	{
		std::vector<char32_t> result;
		ui_event event;
		while (m_machine.machine().ui_input().pop_event(&event))
			if (event.kind == ui_event_kind::CHAR)
				result.push_back(event.ch);
		return result;
	}

	// Declared before the module so that it is destroyed after it, members being destroyed in
	// reverse order.
	emu_test::mini_machine m_machine{ [] (machine_config &, device_t &) { } };
	sdl_options m_options;
	sdl_keyboard_module m_module;
	std::string m_keymap_path;
};

TEST_F(SdlKeyboardTest, ItemsInTableOrder)
{
	// The capture has to exist before start(), since the registration message checked below is
	// written while the device is being made.
	osd_output_capture capture;
	sdl_keyboard_device &keyboard = start();
	input_device &device = *keyboard.device();
	// the kind the "keyboardprovider" option selects among
	EXPECT_STREQ("keyboardprovider", m_module.type());
	EXPECT_STREQ("sdl", m_module.name());
	EXPECT_STREQ("System keyboard", device.name());
	EXPECT_EQ("System keyboard", keyboard.id());
	EXPECT_EQ(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_VERBOSE).find("Keymap:")) << "keymap is off";
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_VERBOSE).find("Keyboard: Registered System keyboard\n"));

	int items = 0, other_switches = 0;
	// The bound includes maxitem() itself. Ids without an item give null and are passed over, so
	// the count is of items and not of the id range.
	for (int id = ITEM_ID_FIRST_VALID; id <= device.maxitem(); ++id)
		if (input_device_item *const item = device.item(input_item_id(id)))
		{
			++items;
			other_switches += (std::string(item->name()) == "OTHER_SWITCH") ? 1 : 0;
		}
	EXPECT_EQ(127, items);
	// Twelve items share one name, so a name does not identify an item; the checks that follow
	// look items up by id.
	EXPECT_EQ(12, other_switches);
	EXPECT_EQ("ESCAPE", std::string(device.item(ITEM_ID_ESC)->name()));
	EXPECT_EQ("RETURN", std::string(device.item(ITEM_ID_ENTER)->name()));
	EXPECT_EQ("DELETE", std::string(device.item(ITEM_ID_DEL)->name()));
	// The item points straight at the keystate entry of its scancode. Whatever poll() writes there
	// is what the item reads, with no copy between them.
	EXPECT_EQ(&keyboard.keystate[SDL_SCANCODE_ESCAPE], device.item(ITEM_ID_ESC)->internal());
}

TEST_F(SdlKeyboardTest, KeyStatesAndTypedCharacters)
{
	sdl_keyboard_device &keyboard = start();
	// Key-down characters need a window in the list, not the focus. Without this line the
	// characters expected below would be dropped, as the end of the test shows.
	osd_common_t::s_window_list.push_back(std::make_shared<char_window>(m_machine.machine()));

	key(keyboard, SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_q);
	EXPECT_EQ(0x80, keyboard.keystate[SDL_SCANCODE_Q]);
	key(keyboard, SDL_KEYUP, SDL_SCANCODE_Q, SDLK_q);
	EXPECT_EQ(0, keyboard.keystate[SDL_SCANCODE_Q]);
	EXPECT_TRUE(chars().empty()) << "plain letters come as text events";

	// held Backspace repeats its character; Enter types 13 with or without Ctrl
	key(keyboard, SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
	// A second press with no release between stands for the host's auto-repeat, and each press
	// types an 8.
	key(keyboard, SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
	key(keyboard, SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN);
	// The left Ctrl is not released again in this test, so the keys after it are pressed with Ctrl
	// held.
	key(keyboard, SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL);
	key(keyboard, SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN);
	key(keyboard, SDL_KEYDOWN, SDL_SCANCODE_C, SDLK_c);
	key(keyboard, SDL_KEYDOWN, SDL_SCANCODE_F1, SDLK_F1);
	key(keyboard, SDL_KEYDOWN, SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET);
	key(keyboard, SDL_KEYDOWN, SDL_SCANCODE_6, SDLK_6);
	// Now Shift is held as well. The 6 that typed nothing one line earlier gives 30 this time, the
	// control code of "^" (0x5e & 0x1f = 0x1e), and Minus gives 31, that of "_" (0x5f & 0x1f).
	key(keyboard, SDL_KEYDOWN, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT);
	key(keyboard, SDL_KEYDOWN, SDL_SCANCODE_6, SDLK_6);
	key(keyboard, SDL_KEYDOWN, SDL_SCANCODE_MINUS, SDLK_MINUS);
	key(keyboard, SDL_KEYDOWN, SDL_SCANCODE_7, SDLK_7);
	// In order: 8 and 8 from Backspace, 13 from Enter and 13 from Ctrl+Enter, 3 from Ctrl+C, 27
	// from Ctrl+[, 30 from Ctrl+Shift+6 and 31 from Ctrl+Shift+Minus. The modifiers themselves,
	// F1, Ctrl+6 and Ctrl+Shift+7 add nothing.
	EXPECT_EQ((std::vector<char32_t>{ 8, 8, 13, 13, 3, 27, 30, 31 }), chars());

	// text typed while no window has the focus goes nowhere
	SDL_Event text{};
	// The char_window is still in the list, yet that does not help here: text events go by the
	// focus window, a different route from key-down characters.
	text.type = SDL_TEXTINPUT;
	std::strcpy(text.text.text, "\xc3\xa9");
	ASSERT_EQ(1, SDL_PushEvent(&text));
	sdl_event_manager::instance().process_events(m_machine.machine());
	keyboard.poll();
	EXPECT_TRUE(chars().empty());

	// no window: key-down characters are dropped
	osd_common_t::s_window_list.clear();
	key(keyboard, SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
	EXPECT_TRUE(chars().empty());

	// The left Ctrl was pressed above and never let go, so its entry is still set when reset() has
	// to clear it.
	keyboard.reset();
	EXPECT_EQ(0, keyboard.keystate[SDL_SCANCODE_LCTRL]);
}

TEST_F(SdlKeyboardTest, TextOfTheFocusWindowDecodesUtf8)
{
	input_test::video_scope video;
	if (!video.started())
		GTEST_SKIP() << "SDL video: " << video.error();
	sdl_keyboard_device &keyboard = start();
	// Text reaches the UI through the window with the focus, so this has to come before the first
	// text event.
	video.give_focus(m_machine.machine());
	// Two bytes C3 A9 decode as (3 << 6) + 0x29 = 0xe9, and three bytes E2 82 AC as (2 << 12) + (2
	// << 6) + 0x2c = 0x20ac. A byte that starts no character becomes U+FFFD and decoding goes on
	// with the next byte, so the "z" after it is kept. Empty text types nothing.
	const struct { const char *text; std::vector<char32_t> expected; } cases[] =
	{
		{ "\xc3\xa9", { 0xe9 } },
		{ "\xff", { 0xfffd } },
		{ "a\xffz", { 'a', 0xfffd, 'z' } },
		{ "\xe2\x82\xac!", { 0x20ac, '!' } },
		{ "", {} },
	};
	for (const auto &c : cases)
	{
		SDL_Event text{};
		text.type = SDL_TEXTINPUT;
		std::strcpy(text.text.text, c.text);
		ASSERT_EQ(1, SDL_PushEvent(&text));
		sdl_event_manager::instance().process_events(m_machine.machine());
		keyboard.poll();
		EXPECT_EQ(c.expected, chars()) << c.text;
	}
}

// Fast typing puts many key and text events between two polls, more than a
// device's queue holds: every character still reaches the UI, in order, and
// every key reads as the host left it. A letter
// typed with Ctrl, the left Alt or a system key is a command, not text; the
// right Alt is the third-level shift of many layouts and still types.
TEST_F(SdlKeyboardTest, EveryCharacterOfABurstAndNoneOfAChord)
{
	input_test::video_scope video;
	if (!video.started())
		GTEST_SKIP() << "SDL video: " << video.error();
	sdl_keyboard_device &keyboard = start();
	video.give_focus(m_machine.machine());
	// Unlike key(), this just puts the event in SDL's queue. Nothing reaches the keyboard until
	// drain(), which lets a test pile up many events before a single poll.
	const auto queue = [] (Uint32 type, SDL_Scancode scancode, const char *text)
	{
		SDL_Event event{};
		event.type = type;
		if (type == SDL_TEXTINPUT)
			std::strcpy(event.text.text, text);
		else
		{
			event.key.keysym.scancode = scancode;
			event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
		}
		ASSERT_EQ(1, SDL_PushEvent(&event));
	};
	const auto drain = [this, &keyboard] ()
	{
		sdl_event_manager::instance().process_events(m_machine.machine());
		keyboard.poll();
	};

	// Down held before the burst, let go at its start; the left Shift
	// pressed at its start and held
	queue(SDL_KEYDOWN, SDL_SCANCODE_DOWN, nullptr);
	// Drained on its own so that Down already reads as held when the burst starts; its release is
	// then a change that the burst must not lose.
	drain();
	ASSERT_EQ(0x80, keyboard.keystate[SDL_SCANCODE_DOWN]);
	queue(SDL_KEYUP, SDL_SCANCODE_DOWN, nullptr);
	queue(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT, nullptr);
	const std::string typed = "0123456789abcdefghijklmnopqrstuvwxyz";
	std::vector<char32_t> expected;
	for (const char c : typed)
	{
		// For digits and lower-case letters the SDL keycode equals the ASCII code, so the
		// character can be cast to find its key.
		const SDL_Scancode scancode = SDL_GetScancodeFromKey(SDL_Keycode(c));
		const char text[2] = { c, '\0' };
		queue(SDL_KEYDOWN, scancode, nullptr);
		// The character comes from this event and not from the key and Shift: with RSHIFT held
		// throughout, "a" is still expected as "a".
		queue(SDL_TEXTINPUT, scancode, text);
		queue(SDL_KEYUP, scancode, nullptr);
		expected.push_back(char32_t(c));
	}
	// 36 characters of three events each, with the two events before them, make 110 events for one
	// poll.
	drain();
	EXPECT_EQ(expected, chars()) << typed.size() * 3 << " events between two polls";
	EXPECT_EQ(0, keyboard.keystate[SDL_SCANCODE_DOWN]) << "a release the queue had no room for";
	EXPECT_EQ(0x80, keyboard.keystate[SDL_SCANCODE_RSHIFT]) << "a press the queue had no room for";
	for (const char c : typed)
		EXPECT_EQ(0, keyboard.keystate[SDL_GetScancodeFromKey(SDL_Keycode(c))]) << c;
	// Releases Shift so that the chords below start with no modifier held.
	queue(SDL_KEYUP, SDL_SCANCODE_RSHIFT, nullptr);
	drain();

	// the text is the layout's: the right Alt with Q gives "@" on a German one
	const struct { SDL_Scancode modifier; char key; const char *text; std::vector<char32_t> typed; } chords[] =
	{
		{ SDL_SCANCODE_LALT, 'f', "f", {} },
		{ SDL_SCANCODE_LCTRL, 'f', "f", { 6 } },
		{ SDL_SCANCODE_RCTRL, 'd', "d", { 4 } },
		{ SDL_SCANCODE_LGUI, 'e', "e", {} },
		{ SDL_SCANCODE_RGUI, 'e', "e", {} },
		{ SDL_SCANCODE_RALT, 'q', "@", { '@' } },
		{ SDL_SCANCODE_LSHIFT, 'f', "F", { 'F' } },
	};
	for (const auto &chord : chords)
	{
		const SDL_Scancode key = SDL_GetScancodeFromKey(SDL_Keycode(chord.key));
		// The modifier is pressed and released within the same drain, so it is already up when the
		// last event is handled. Each text must be judged by the modifiers held at its own place
		// in the order, not by the state at the end.
		queue(SDL_KEYDOWN, chord.modifier, nullptr);
		queue(SDL_KEYDOWN, key, nullptr);
		queue(SDL_TEXTINPUT, key, chord.text);
		queue(SDL_KEYUP, key, nullptr);
		queue(SDL_KEYUP, chord.modifier, nullptr);
		drain();
		EXPECT_EQ(chord.typed, chars()) << SDL_GetScancodeName(chord.modifier) << " with " << chord.text;
		// the modifier let go, the same key types again
		queue(SDL_TEXTINPUT, key, "x");
		drain();
		EXPECT_EQ(std::vector<char32_t>{ 'x' }, chars()) << "after " << SDL_GetScancodeName(chord.modifier);
	}
}

TEST_F(SdlKeyboardTest, KeymapMovesAndRenamesAKey)
{
	osd_output_capture capture;
	// The section heading is the second line, so the mapping of B above it must have no effect.
	// The comment and the blank line map nothing but still count towards the 7 lines reported.
	sdl_keyboard_device &keyboard = start(
			"ITEM_ID_B SDL_SCANCODE_W Before\n"
			"[SDL2]\n"
			"ITEM_ID_A SDL_SCANCODE_Q Key A\n"
			"# a comment\n"
			"\n"
			"ITEM_ID_S SDL_SCANCODE_K " + std::string(50, 'x') + "\n"
			"ITEM_ID_D SDL_SCANCODE_L A name longer than eighteen\n");
	input_device &device = *keyboard.device();
	EXPECT_EQ("Key A", std::string(device.item(ITEM_ID_A)->name()));
	// The item keeps its id while its state pointer moves from the A key's entry to that of Q.
	EXPECT_EQ(&keyboard.keystate[SDL_SCANCODE_Q], device.item(ITEM_ID_A)->internal());
	EXPECT_EQ("B", std::string(device.item(ITEM_ID_B)->name())) << "before the section nothing maps";
	EXPECT_EQ(&keyboard.keystate[SDL_SCANCODE_B], device.item(ITEM_ID_B)->internal());
	// Names are cut twice. The 50 characters become 40 in the key table and 18 in the device item,
	// just as "A name longer than eighteen" loses its last word in the item.
	EXPECT_EQ(std::string(18, 'x'), std::string(device.item(ITEM_ID_S)->name()));
	EXPECT_STREQ(std::string(40, 'x').c_str(), m_module.key_table()[m_module.key_table().lookup_vexo_index("ITEM_ID_S")].ui_name);
	EXPECT_EQ("A name longer than", std::string(device.item(ITEM_ID_D)->name()));
	EXPECT_STREQ("B", keyboard_trans_table::instance()[keyboard_trans_table::instance().lookup_vexo_index("ITEM_ID_B")].ui_name);
	// The comparison stops at the first "Keyboard:" because the key map is read, and its messages
	// written, before the device is registered.
	EXPECT_EQ(std::string("Keymap: Start reading keymap_file ") + m_keymap_path + "\n"
			"Keymap: Mapped <SDL_SCANCODE_Q> to <ITEM_ID_A> with ui-text <Key A>\n"
			"Keymap: Mapped <SDL_SCANCODE_K> to <ITEM_ID_S> with ui-text <" + std::string(40, 'x') + ">\n"
			"Keymap: Mapped <SDL_SCANCODE_L> to <ITEM_ID_D> with ui-text <A name longer than eighteen>\n"
			"Keymap: Processed 7 lines\n",
			capture.text(OSD_OUTPUT_CHANNEL_VERBOSE).substr(0, capture.text(OSD_OUTPUT_CHANNEL_VERBOSE).find("Keyboard:")));
	EXPECT_TRUE(capture.text(OSD_OUTPUT_CHANNEL_ERROR).empty());
}

TEST_F(SdlKeyboardTest, KeymapErrorsAndMissingFile)
{
	osd_output_capture capture;
	start("[SDL2]\n"
			"ITEM_ID_A SDL_SCANCODE_Q\n"
			"ITEM_ID_NOPE SDL_SCANCODE_Q Nope\n"
			"ITEM_ID_NOPE SDL_SCANCODE_NOPE Nope\n"
			"ITEM_ID_A sdl_scancode_q lower\n"
			"   \n");
	EXPECT_EQ("Keymap: Error on line 2 of " + m_keymap_path + " : Expected 3 parameters, got 2\n"
			"Keymap: Error on line 3 of " + m_keymap_path + " - vexo key not found: ITEM_ID_NOPE SDL_SCANCODE_Q Nope\n"
			"Keymap: Error on line 4 of " + m_keymap_path + " - sdl key not found: ITEM_ID_NOPE SDL_SCANCODE_NOPE Nope\n"
			"Keymap: Error on line 5 of " + m_keymap_path + " - sdl key not found: ITEM_ID_A sdl_scancode_q lower\n"
			"Keymap: Error on line 6 of " + m_keymap_path + " : Expected 3 parameters, got -1\n"
			"Keymap: Error on line 6 of " + m_keymap_path + " - sdl key not found:    \n",
			capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	// the short line still applies, with an empty name
	sdl_keyboard_device &keyboard = *static_cast<sdl_keyboard_device *>(m_module.devicelist().at(0));
	EXPECT_EQ("", std::string(keyboard.device()->item(ITEM_ID_A)->name()));
	EXPECT_EQ(&keyboard.keystate[SDL_SCANCODE_Q], keyboard.device()->item(ITEM_ID_A)->internal());

	// The same module is started again with options that still name the file, now removed. That is
	// a warning rather than a failure: init() returns 0 and key_table() is the shared default
	// table itself, not a copy, hence the comparison of addresses.
	m_module.exit();
	std::remove(m_keymap_path.c_str());
	EXPECT_EQ(0, m_module.init(m_options));
	m_module.input_init(m_machine.machine());
	EXPECT_EQ("Keymap: Unable to open keymap " + m_keymap_path + ", using default\n", capture.text(OSD_OUTPUT_CHANNEL_WARNING));
	EXPECT_EQ(&keyboard_trans_table::instance(), &m_module.key_table());
}

// A file of many bad lines says the first few and the count of the rest; a
// control byte from the file is escaped.
TEST_F(SdlKeyboardTest, AKeymapOfManyBadLinesIsCounted)
{
	std::string many = "[SDL2]\nITEM_ID_A SDL_SCANCODE_\x1b[2J x\n";
	for (int i = 0; i < 1000; ++i)
		many += "ITEM_ID_NOPE SDL_SCANCODE_Q Nope\n";
	osd_output_capture flood;
	start(many);
	EXPECT_EQ("Keymap: Error on line 2 of " + m_keymap_path + " - sdl key not found: ITEM_ID_A SDL_SCANCODE_\\x1B[2J x\n"
			"Keymap: Error on line 3 of " + m_keymap_path + " - vexo key not found: ITEM_ID_NOPE SDL_SCANCODE_Q Nope\n"
			"Keymap: Error on line 4 of " + m_keymap_path + " - vexo key not found: ITEM_ID_NOPE SDL_SCANCODE_Q Nope\n"
			"Keymap: Error on line 5 of " + m_keymap_path + " - vexo key not found: ITEM_ID_NOPE SDL_SCANCODE_Q Nope\n"
			"Keymap: Error on line 6 of " + m_keymap_path + " - vexo key not found: ITEM_ID_NOPE SDL_SCANCODE_Q Nope\n"
			"Keymap: 996 more bad lines of " + m_keymap_path + " not shown\n",
			flood.text(OSD_OUTPUT_CHANNEL_ERROR));
}

// Every shape of text an editor leaves maps the same key; a line that is too
// long or holds a NUL is refused whole and said, never read in pieces.
TEST(KeymapTest, ShapesOfTheFile)
{
	using namespace std::string_literals;
	// Little-endian UTF-16 by hand: the mark FF FE, then each ASCII character followed by a zero
	// byte. The braces matter, since std::string(c, '\0') would make c zero bytes instead of the
	// pair.
	const std::string utf16 = "\xff\xfe"s + [] {
		std::string wide;
		for (char c : "[SDL2]\r\nITEM_ID_A SDL_SCANCODE_Q Wide\r\n"s)
			wide += std::string{ c, '\0' };
		return wide;
	}();
	// a_name is the name that key A must end up with. "A" is its default, for a line that was
	// refused, and null stands for 39 times "x", the name too long to write in the table.
	struct shape { const char *name; std::string text; const char *a_name; const char *errors; };
	// The comment line has over a million spaces against a limit of 4096 bytes, and the mapping at
	// its end must not be taken for a line of its own. The NUL case needs the s suffix, or the
	// string would end at the NUL. In the last case 39 bytes and a two-byte character make 41; a
	// cut at 40 would split the character, so it goes whole.
	const shape shapes[] = {
		{ "CR LF", "[SDL2]\r\nITEM_ID_A SDL_SCANCODE_Q Key A\r\n", "Key A", "" },
		{ "UTF-8 mark", "\xef\xbb\xbf[SDL2]\nITEM_ID_A SDL_SCANCODE_Q Key A", "Key A", "" },
		{ "UTF-16 mark", utf16, "Wide", "" },
		{ "a long comment holds no mapping", "[SDL2]\n#" + std::string(1 << 20, ' ') + "ITEM_ID_E SDL_SCANCODE_F x\nITEM_ID_A SDL_SCANCODE_Q Key A\n", "Key A",
				"Keymap: Error on line 2 of shaped.map - the line is longer than 4096 bytes and is ignored\n" },
		{ "NUL", "[SDL2]\nITEM_ID_A SDL_SCANCODE_Q Key\0 A\n"s, "A", "Keymap: Error on line 2 of shaped.map - the line holds a NUL byte and is ignored\n" },
		{ "a character is never cut", "[SDL2]\nITEM_ID_A SDL_SCANCODE_Q " + std::string(39, 'x') + "\xc3\xa9\n", nullptr, "" },
	};
	const keyboard_trans_table &defaults = keyboard_trans_table::instance();
	// The index is found in the default table and used on the table that read_keymap() returns,
	// which works because both keep their keys in the same order.
	const int a = defaults.lookup_vexo_index("ITEM_ID_A");
	const int e = defaults.lookup_vexo_index("ITEM_ID_E");
	for (const shape &sh : shapes)
	{
		SCOPED_TRACE(sh.name);
		util::core_file::ptr file;
		// Data and size are passed rather than a C string, so the zero bytes of the UTF-16 and NUL
		// cases reach the reader.
		ASSERT_EQ(util::core_file::open_ram_copy(sh.text.data(), sh.text.size(), OPEN_FLAG_READ, file), osd_file::error::NONE);
		osd_output_capture capture;
		const std::unique_ptr<keyboard_trans_table> table = read_keymap(*file, "shaped.map");
		EXPECT_EQ(sh.errors, capture.text(OSD_OUTPUT_CHANNEL_ERROR));
		EXPECT_STREQ(sh.a_name ? sh.a_name : std::string(39, 'x').c_str(), (*table)[a].ui_name);
		// E must keep its default key in each shape; it would move to F if the tail of the long
		// comment were read as a mapping.
		EXPECT_EQ(defaults[e].sdl_scancode, (*table)[e].sdl_scancode);
		if (sh.a_name && (std::string(sh.a_name) != "A"))
		{
			EXPECT_EQ(SDL_SCANCODE_Q, (*table)[a].sdl_scancode);
		}
	}
}

TEST(KeymapTest, ScancodeNames)
{
	// SDL_SCANCODE_UNKNOWN is 0 and a valid answer, so a name that is not found has to give -1
	// instead. Callers must not treat 0 as a failure.
	EXPECT_EQ(SDL_SCANCODE_UNKNOWN, sdl_scancode_from_name("SDL_SCANCODE_UNKNOWN"));
	EXPECT_EQ(SDL_SCANCODE_Q, sdl_scancode_from_name("SDL_SCANCODE_Q"));
	EXPECT_EQ(SDL_SCANCODE_KP_00, sdl_scancode_from_name("SDL_SCANCODE_KP_00"));
	EXPECT_EQ(SDL_SCANCODE_APP2, sdl_scancode_from_name("SDL_SCANCODE_APP2"));
	EXPECT_EQ(-1, sdl_scancode_from_name("SDL_SCANCODE_SOFTLEFT"));
	EXPECT_EQ(-1, sdl_scancode_from_name("SDL_SCANCODE_q"));
	EXPECT_EQ(-1, sdl_scancode_from_name(""));
}

} // anonymous namespace
