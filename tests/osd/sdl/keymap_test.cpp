// The key map reader: where its section starts, what it says of a file that
// maps nothing, and a row remapped over and over.
#include "keymap.h"

#include "osd_output_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// These tests feed key map text from memory to the reader and compare the table it returns with
// the built-in defaults. A helper opens the text as a file and clears the capture just before the
// read, so one capture serves many cases and holds only the latest read's messages. Key positions
// are looked up in the default table and used for both.
std::unique_ptr<keyboard_trans_table> read(const std::string &text, osd_output_capture &capture)
{
	util::core_file::ptr file;
	EXPECT_EQ(util::core_file::open_ram_copy(text.data(), text.size(), OPEN_FLAG_READ, file), osd_file::error::NONE);
	capture.clear();
	return read_keymap(*file, "keys.map");
}

TEST(KeymapSection, APageBreakBeforeItStillOpensItAndAFileWithoutItIsSaid)
{
	const keyboard_trans_table &defaults = keyboard_trans_table::instance();
	const int a = defaults.lookup_vexo_index("ITEM_ID_A");
	osd_output_capture capture;
	const struct { const char *text; bool mapped; const char *warning; } cases[] =
	{
		{ "\f[SDL2]\nITEM_ID_A SDL_SCANCODE_Q Key A\n", true, "" },
		{ " \t[SDL2]\nITEM_ID_A SDL_SCANCODE_Q Key A\n", true, "" },
		{ "ITEM_ID_A SDL_SCANCODE_Q Key A\n", false, "Keymap: keys.map has no [SDL2] line, so nothing is mapped\n" },
		{ "", false, "Keymap: keys.map has no [SDL2] line, so nothing is mapped\n" },
	};
	for (const auto &c : cases)
	{
		const std::unique_ptr<keyboard_trans_table> table = read(c.text, capture);
		// An unmapped file must still give a whole table, with this key at its default scan code.
		EXPECT_EQ(c.mapped ? SDL_SCANCODE_Q : defaults[a].sdl_scancode, (*table)[a].sdl_scancode) << c.text;
		EXPECT_EQ(c.warning, capture.text(OSD_OUTPUT_CHANNEL_WARNING)) << c.text;
		EXPECT_EQ("", capture.text(OSD_OUTPUT_CHANNEL_ERROR)) << c.text;
	}
}

// the last of many mappings of one key holds, each under its own name
TEST(KeymapSection, TheLastMappingOfAKeyHolds)
{
	std::string text = "[SDL2]\n";
	// The two keys alternate, so a name stored under the wrong key would show up in the checks
	// below.
	for (int i = 0; i < 10000; ++i)
		text += "ITEM_ID_A SDL_SCANCODE_Q Key " + std::to_string(i) + "\nITEM_ID_B SDL_SCANCODE_W Other " + std::to_string(i) + "\n";
	osd_output_capture capture;
	const std::unique_ptr<keyboard_trans_table> table = read(text, capture);
	const keyboard_trans_table &defaults = keyboard_trans_table::instance();
	// The file was closed when the helper returned, so the name must not depend on it.
	EXPECT_STREQ("Key 9999", (*table)[defaults.lookup_vexo_index("ITEM_ID_A")].ui_name);
	EXPECT_STREQ("Other 9999", (*table)[defaults.lookup_vexo_index("ITEM_ID_B")].ui_name);
	EXPECT_EQ(SDL_SCANCODE_W, (*table)[defaults.lookup_vexo_index("ITEM_ID_B")].sdl_scancode);
}

} // anonymous namespace
