// The input type table: its rows in order, the UI keys and their defaults,
// the OS layer's changes, and the lookups by type, player and token.
#include "input_test_support.h"
#include "inputtype.h"

#include "osdepend.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

using emu_test::fake_input_host;
using emu_test::key_code;

namespace {

// renames one OS row and gives it a key, as a host's OS layer does
class renaming_osd : public emu_test::null_osd
{
public:
	// Counts the calls so a test can check that filling the table asks the OS layer exactly once.
	int calls = 0;

	// Changes the rows in place through the reference. It touches only tokens, names and default
	// sequences, yet the tests read the new keys back through type_seq, so the table has to take a
	// row's current sequence from the default as it stands after this call.
	void customize_input_type_list(std::vector<input_type_entry> &typelist) override
	{
		++calls;
		for (input_type_entry &row : typelist)
		{
			if (row.type() == IPT_OSD_1)
			{
				// Both token and name are replaced, so the row is no longer found under its old
				// token OSD_1.
				row.configure_osd("TOGGLE_FULLSCREEN", "Toggle Fullscreen");
				// Without an argument defseq gives the standard sequence as something that can be
				// assigned to. The two codes form one chord: Enter together with left Alt.
				row.defseq() = input_seq(key_code(ITEM_ID_ENTER), key_code(ITEM_ID_LALT));
			}
			else if (row.type() == IPT_UI_PAUSE)
				row.defseq() = input_seq(key_code(ITEM_ID_PAUSE));
		}
	}
};

// a host with every standard key and the first joystick's stick and button
class typed_host
{
public:
	// Adds all devices first and fills the table last, so the osd sees a table whose host is
	// already complete.
	explicit typed_host(osd_interface &osd)
	{
		// As the first keyboard this gets device index 0, the index key_code uses by default. A
		// keyboard added before it would leave the codes in these tests pointing at the wrong
		// device.
		input_device &keyboard = host.add_device(DEVICE_CLASS_KEYBOARD);
		// The ids run without gaps, and each item is pushed in id order, which is what lets key()
		// find an item by subtraction.
		for (int id = ITEM_ID_FIRST_VALID; id <= ITEM_ID_CANCEL; ++id)
			keys.push_back(&host.add_item(keyboard, input_item_id(id)));
		// The stick and button give the UI rows' JOYCODE_1 codes a device to refer to. Their
		// states are not kept in keys, since no test here moves them.
		input_device &joystick = host.add_device(DEVICE_CLASS_JOYSTICK);
		host.add_item(joystick, ITEM_ID_XAXIS);
		host.add_item(joystick, ITEM_ID_YAXIS);
		host.add_item(joystick, ITEM_ID_BUTTON1);
		table.init_port_types(osd);
	}

	// Valid for ids from ITEM_ID_FIRST_VALID to ITEM_ID_CANCEL; nothing checks the range. The
	// first valid id maps to element 0.
	emu_test::fake_item &key(input_item_id id) { return *keys[id - ITEM_ID_FIRST_VALID]; }

	// Must stay declared before the table, whose initialiser calls host.input(); members are built
	// in the order of declaration.
	fake_input_host host;
	// Points into the host's deque, which owns the states. Adding at the end of a deque leaves
	// references to its elements valid, so the pointers survive the joystick items added later.
	std::vector<emu_test::fake_item *> keys;
	// Bound to the input manager before the constructor body runs, so at that moment it has
	// neither devices nor rows.
	input_type_table table{ host.input() };
};

} // anonymous namespace

// Pins the layout of the whole table by sampling the ends of its blocks, then checks over all rows
// that no pair of type and player and no token occurs twice.
TEST(InputTypeTable, RowsInTheirOrder)
{
	emu_test::null_osd osd;
	typed_host typed(osd);
	const std::vector<input_type_entry> &rows = typed.table.types();
	// Stops the test here on a mismatch, because the samples index the vector directly, up to row
	// 696.
	ASSERT_EQ(697U, rows.size());

	struct sample { std::size_t index; ioport_type type; int player; ioport_group group; const char *token; };
	// Player 1 has 95 rows (0 to 94), player 2 has 69 (95 to 163) and players 3 to 10 have 30
	// each, so player 10 starts at 164 + 7 * 30 = 374. The analog rows run by type first: PEDAL
	// takes 441 to 450, one row for each of ten players, and PEDAL2 starts at 451. Players count
	// from 0 here but from 1 in the tokens.
	std::vector<sample> const samples{
		{ 0, IPT_JOYSTICK_UP, 0, IPG_PLAYER1, "P1_JOYSTICK_UP" },
		{ 11, IPT_JOYSTICKLEFT_RIGHT, 0, IPG_PLAYER1, "P1_JOYSTICKLEFT_RIGHT" },
		{ 27, IPT_BUTTON16, 0, IPG_PLAYER1, "P1_BUTTON16" },
		{ 28, IPT_START, 0, IPG_PLAYER1, "P1_START" },
		{ 29, IPT_SELECT, 0, IPG_PLAYER1, "P1_SELECT" },
		{ 30, IPT_MAHJONG_A, 0, IPG_PLAYER1, "P1_MAHJONG_A" },
		{ 58, IPT_MAHJONG_SMALL, 0, IPG_PLAYER1, "P1_MAHJONG_SMALL" },
		{ 59, IPT_HANAFUDA_A, 0, IPG_PLAYER1, "P1_HANAFUDA_A" },
		{ 68, IPT_HANAFUDA_NO, 0, IPG_PLAYER1, "P1_HANAFUDA_NO" },
		{ 69, IPT_GAMBLE_KEYIN, 0, IPG_PLAYER1, "P1_GAMBLE_KEYIN" },
		{ 82, IPT_GAMBLE_PAYOUT, 0, IPG_PLAYER1, "P1_GAMBLE_PAYOUT" },
		{ 83, IPT_POKER_HOLD1, 0, IPG_PLAYER1, "P1_POKER_HOLD1" },
		{ 89, IPT_POKER_BET, 0, IPG_PLAYER1, "P1_POKER_BET" },
		{ 90, IPT_SLOT_STOP1, 0, IPG_PLAYER1, "P1_SLOT_STOP1" },
		{ 94, IPT_SLOT_STOP_ALL, 0, IPG_PLAYER1, "P1_SLOT_STOP_ALL" },
		{ 95, IPT_JOYSTICK_UP, 1, IPG_PLAYER2, "P2_JOYSTICK_UP" },
		{ 124, IPT_SELECT, 1, IPG_PLAYER2, "P2_SELECT" },
		{ 125, IPT_MAHJONG_A, 1, IPG_PLAYER2, "P2_MAHJONG_A" },
		{ 154, IPT_HANAFUDA_A, 1, IPG_PLAYER2, "P2_HANAFUDA_A" },
		{ 163, IPT_HANAFUDA_NO, 1, IPG_PLAYER2, "P2_HANAFUDA_NO" },
		{ 164, IPT_JOYSTICK_UP, 2, IPG_PLAYER3, "P3_JOYSTICK_UP" },
		{ 374, IPT_JOYSTICK_UP, 9, IPG_PLAYER10, "P10_JOYSTICK_UP" },
		{ 403, IPT_SELECT, 9, IPG_PLAYER10, "P10_SELECT" },
		{ 404, IPT_START1, 0, IPG_OTHER, "START1" },
		{ 411, IPT_START8, 0, IPG_OTHER, "START8" },
		{ 412, IPT_COIN1, 0, IPG_OTHER, "COIN1" },
		{ 424, IPT_BILL1, 0, IPG_OTHER, "BILL1" },
		{ 425, IPT_SERVICE1, 0, IPG_OTHER, "SERVICE1" },
		{ 429, IPT_TILT1, 0, IPG_OTHER, "TILT1" },
		{ 433, IPT_POWER_ON, 0, IPG_OTHER, "POWER_ON" },
		{ 438, IPT_MEMORY_RESET, 0, IPG_OTHER, "MEMORY_RESET" },
		{ 439, IPT_VOLUME_DOWN, 0, IPG_OTHER, "VOLUME_DOWN" },
		{ 440, IPT_VOLUME_UP, 0, IPG_OTHER, "VOLUME_UP" },
		{ 441, IPT_PEDAL, 0, IPG_PLAYER1, "P1_PEDAL" },
		{ 450, IPT_PEDAL, 9, IPG_PLAYER10, "P10_PEDAL" },
		{ 451, IPT_PEDAL2, 0, IPG_PLAYER1, "P1_PEDAL2" },
		{ 471, IPT_PADDLE, 0, IPG_PLAYER1, "P1_PADDLE" },
		{ 491, IPT_POSITIONAL, 0, IPG_PLAYER1, "P1_POSITIONAL" },
		{ 511, IPT_DIAL, 0, IPG_PLAYER1, "P1_DIAL" },
		{ 531, IPT_TRACKBALL_X, 0, IPG_PLAYER1, "P1_TRACKBALL_X" },
		{ 551, IPT_AD_STICK_X, 0, IPG_PLAYER1, "P1_AD_STICK_X" },
		{ 581, IPT_LIGHTGUN_X, 0, IPG_PLAYER1, "P1_LIGHTGUN_X" },
		{ 601, IPT_MOUSE_X, 0, IPG_PLAYER1, "P1_MOUSE_X" },
		{ 620, IPT_MOUSE_Y, 9, IPG_PLAYER10, "P10_MOUSE_Y" },
		{ 621, IPT_KEYPAD, 0, IPG_OTHER, "KEYPAD" },
		{ 622, IPT_KEYBOARD, 0, IPG_OTHER, "KEYBOARD" },
		{ 623, IPT_UI_ON_SCREEN_DISPLAY, 0, IPG_UI, "UI_ON_SCREEN_DISPLAY" },
		{ 673, IPT_UI_AUDIT_ALL, 0, IPG_UI, "UI_AUDIT_ALL" },
		{ 674, IPT_OSD_1, 0, IPG_UI, "OSD_1" },
		{ 689, IPT_OSD_16, 0, IPG_UI, "OSD_16" },
		{ 690, IPT_UNKNOWN, 0, IPG_INVALID, "UNKNOWN" },
		{ 691, IPT_UNUSED, 0, IPG_INVALID, "UNUSED" },
		{ 692, IPT_SPECIAL, 0, IPG_INVALID, "SPECIAL" },
		{ 693, IPT_OTHER, 0, IPG_INVALID, "OTHER" },
		{ 694, IPT_ADJUSTER, 0, IPG_INVALID, "ADJUSTER" },
		{ 695, IPT_DIPSWITCH, 0, IPG_INVALID, "DIPSWITCH" },
		{ 696, IPT_CONFIG, 0, IPG_INVALID, "CONFIG" },
	};
	for (const sample &s : samples)
	{
		const input_type_entry &row = rows[s.index];
		EXPECT_EQ(s.type, row.type()) << s.index;
		EXPECT_EQ(s.player, row.player()) << s.index;
		EXPECT_EQ(s.group, row.group()) << s.index;
		EXPECT_STREQ(s.token, row.token()) << s.index;
	}
	EXPECT_STREQ("Keypad", rows[621].name());
	EXPECT_STREQ("Keyboard", rows[622].name());

	// every pair and every token once; every row reachable through the index
	std::set<std::pair<u32, int> > pairs;
	// Holds copies of the token texts, so two rows with equal text at different addresses still
	// count as a duplicate.
	std::set<std::string> tokens;
	for (const input_type_entry &row : rows)
	{
		// The second member of emplace's result is false when the value was already in the set,
		// which makes a repeated pair fail at the row that repeats it.
		EXPECT_TRUE(pairs.emplace(row.type(), row.player()).second) << row.token();
		EXPECT_TRUE(tokens.emplace(row.token()).second) << row.token();
		// Compares addresses, not contents: entry() has to hand out the row in the table's own
		// vector, so that a change made through the table shows in types() too.
		EXPECT_EQ(&row, typed.table.entry(row.type(), row.player()));
	}
	// These enumerators have no row. Some are markers for ranges, and START9 and START10 lie
	// beyond the eight start rows; the lookup must give null for them and not a neighbouring row.
	for (ioport_type const missing : { IPT_INVALID, IPT_END, IPT_PORT, IPT_START9, IPT_START10, IPT_CUSTOM, IPT_OUTPUT, IPT_UI_FIRST, IPT_ANALOG_LAST })
		EXPECT_EQ(nullptr, typed.table.entry(missing, 0)) << missing;
}

// Checks every UI row's token, name and default keys as text, then presses keys to see that the
// NOT conditions keep rows sharing a key apart.
TEST(InputTypeTable, UserInterfaceRowsAndTheirDefaults)
{
	emu_test::null_osd osd;
	typed_host typed(osd);

	struct ui { const char *token; const char *name; const char *defseq; };
	// The position in this list is the row's offset from 623, so a new UI row has to go in at the
	// same place here as in the table.
	std::vector<ui> const expected{
		{ "UI_ON_SCREEN_DISPLAY", "On Screen Display", "KEYCODE_TILDE NOT KEYCODE_LSHIFT" },
		{ "UI_DEBUG_BREAK", "Break in Debugger", "KEYCODE_TILDE NOT KEYCODE_LSHIFT" },
		{ "UI_CONFIGURE", "Config Menu", "KEYCODE_TAB" },
		{ "UI_PAUSE", "Pause", "KEYCODE_P NOT KEYCODE_LSHIFT NOT KEYCODE_RSHIFT" },
		{ "UI_PAUSE_SINGLE", "Pause - Single Step", "KEYCODE_P KEYCODE_LSHIFT" },
		{ "UI_REWIND_SINGLE", "Rewind - Single Step", "KEYCODE_TILDE KEYCODE_LSHIFT" },
		{ "UI_RESET_MACHINE", "Reset Machine", "KEYCODE_F3 KEYCODE_LSHIFT" },
		{ "UI_SOFT_RESET", "Soft Reset", "KEYCODE_F3 NOT KEYCODE_LSHIFT" },
		{ "UI_SHOW_GFX", "Show Gfx", "KEYCODE_F4" },
		{ "UI_FRAMESKIP_DEC", "Frameskip Dec", "KEYCODE_F8" },
		{ "UI_FRAMESKIP_INC", "Frameskip Inc", "KEYCODE_F9" },
		{ "UI_THROTTLE", "Throttle", "KEYCODE_F10" },
		{ "UI_FAST_FORWARD", "Fast Forward", "KEYCODE_INSERT" },
		{ "UI_SHOW_FPS", "Show FPS", "KEYCODE_F11 NOT KEYCODE_LSHIFT" },
		{ "UI_SNAPSHOT", "Save Snapshot", "KEYCODE_F12 NOT KEYCODE_LSHIFT" },
		{ "UI_TIMECODE", "Write current timecode", "KEYCODE_F12 NOT KEYCODE_LSHIFT" },
		{ "UI_RECORD_MNG", "Record MNG", "KEYCODE_F12 KEYCODE_LSHIFT NOT KEYCODE_LCONTROL" },
		{ "UI_RECORD_AVI", "Record AVI", "KEYCODE_F12 KEYCODE_LSHIFT KEYCODE_LCONTROL" },
		{ "UI_TOGGLE_CHEAT", "Toggle Cheat", "KEYCODE_F6" },
		{ "UI_UP", "UI Up", "KEYCODE_UP OR JOYCODE_1_YAXIS_UP_SWITCH" },
		{ "UI_DOWN", "UI Down", "KEYCODE_DOWN OR JOYCODE_1_YAXIS_DOWN_SWITCH" },
		{ "UI_LEFT", "UI Left", "KEYCODE_LEFT OR JOYCODE_1_XAXIS_LEFT_SWITCH" },
		{ "UI_RIGHT", "UI Right", "KEYCODE_RIGHT OR JOYCODE_1_XAXIS_RIGHT_SWITCH" },
		{ "UI_HOME", "UI Home", "KEYCODE_HOME" },
		{ "UI_END", "UI End", "KEYCODE_END" },
		{ "UI_PAGE_UP", "UI Page Up", "KEYCODE_PGUP" },
		{ "UI_PAGE_DOWN", "UI Page Down", "KEYCODE_PGDN" },
		{ "UI_FOCUS_NEXT", "UI Focus Next", "KEYCODE_TAB NOT KEYCODE_LSHIFT" },
		{ "UI_FOCUS_PREV", "UI Focus Previous", "KEYCODE_TAB KEYCODE_LSHIFT" },
		{ "UI_SELECT", "UI Select", "KEYCODE_ENTER OR JOYCODE_1_BUTTON1 OR KEYCODE_ENTERPAD" },
		{ "UI_CANCEL", "UI Cancel", "KEYCODE_ESC" },
		{ "UI_DISPLAY_COMMENT", "UI Display Comment", "KEYCODE_SPACE" },
		{ "UI_CLEAR", "UI Clear", "KEYCODE_DEL" },
		{ "UI_ZOOM_IN", "UI Zoom In", "KEYCODE_EQUALS" },
		{ "UI_ZOOM_OUT", "UI Zoom Out", "KEYCODE_MINUS" },
		{ "UI_PREV_GROUP", "UI Previous Group", "KEYCODE_OPENBRACE" },
		{ "UI_NEXT_GROUP", "UI Next Group", "KEYCODE_CLOSEBRACE" },
		{ "UI_ROTATE", "UI Rotate", "KEYCODE_R" },
		{ "UI_SHOW_PROFILER", "Show Profiler", "KEYCODE_F11 KEYCODE_LSHIFT" },
		{ "UI_TOGGLE_UI", "UI Toggle", "KEYCODE_SCRLOCK NOT KEYCODE_LSHIFT" },
		{ "UI_PASTE", "UI Paste Text", "KEYCODE_SCRLOCK KEYCODE_LSHIFT" },
		{ "UI_TOGGLE_DEBUG", "Toggle Debugger", "KEYCODE_F5" },
		{ "UI_SAVE_STATE", "Save State", "KEYCODE_F7 KEYCODE_LSHIFT" },
		{ "UI_LOAD_STATE", "Load State", "KEYCODE_F7 NOT KEYCODE_LSHIFT" },
		{ "UI_TAPE_START", "UI (First) Tape Start", "KEYCODE_F2 NOT KEYCODE_LSHIFT" },
		{ "UI_TAPE_STOP", "UI (First) Tape Stop", "KEYCODE_F2 KEYCODE_LSHIFT" },
		{ "UI_DATS", "UI External DAT View", "KEYCODE_LALT KEYCODE_D" },
		{ "UI_FAVORITES", "UI Add/Remove favorites", "KEYCODE_LALT KEYCODE_F" },
		{ "UI_EXPORT", "UI Export list", "KEYCODE_LALT KEYCODE_E" },
		{ "UI_AUDIT_FAST", "UI Audit Unavailable", "KEYCODE_F1 NOT KEYCODE_LSHIFT" },
		{ "UI_AUDIT_ALL", "UI Audit All", "KEYCODE_F1 KEYCODE_LSHIFT" },
	};
	const std::vector<input_type_entry> &rows = typed.table.types();
	// Rows 623 to 673 are 51 rows. Without this count a row missing at the end of the list would
	// go unchecked.
	ASSERT_EQ(51U, expected.size());
	for (std::size_t index = 0; index < expected.size(); ++index)
	{
		const input_type_entry &row = rows[623 + index];
		SCOPED_TRACE(expected[index].token);
		EXPECT_STREQ(expected[index].token, row.token());
		EXPECT_STREQ(expected[index].name, row.name());
		EXPECT_EQ(IPG_UI, row.group());
		// Turning the sequence into tokens compares the codes as well as the places of OR and NOT,
		// and leaves readable text when it fails.
		EXPECT_EQ(expected[index].defseq, typed.host.input().seq_to_tokens(row.defseq(SEQ_TYPE_STANDARD)));
		// Nothing has been configured yet, so the current sequence must still equal the default.
		EXPECT_EQ(row.defseq(SEQ_TYPE_STANDARD), row.seq(SEQ_TYPE_STANDARD));
		// UI rows are digital, so nothing may be bound to the sequences that step an analog value.
		EXPECT_TRUE(row.defseq(SEQ_TYPE_INCREMENT).empty());
		EXPECT_TRUE(row.defseq(SEQ_TYPE_DECREMENT).empty());
	}

	// the UI polls its keys through the table
	typed.key(ITEM_ID_P).value = 1;
	// P alone meets "P NOT LSHIFT NOT RSHIFT", while the single step also wants the left Shift
	// key.
	EXPECT_TRUE(typed.table.type_pressed(IPT_UI_PAUSE));
	EXPECT_FALSE(typed.table.type_pressed(IPT_UI_PAUSE_SINGLE));
	// With P still held, adding Shift swaps the two results: the NOT now blocks Pause, and "P
	// LSHIFT" is complete.
	typed.key(ITEM_ID_LSHIFT).value = 1;
	EXPECT_FALSE(typed.table.type_pressed(IPT_UI_PAUSE));
	EXPECT_TRUE(typed.table.type_pressed(IPT_UI_PAUSE_SINGLE));
	// A type without a row counts as not pressed, whatever keys are down.
	EXPECT_FALSE(typed.table.type_pressed(IPT_START9));
}

TEST(InputTypeTable, LookupsOfMissingRowsAndOutOfRangeIndices)
{
	emu_test::null_osd osd;
	typed_host typed(osd);
	input_type_table &table = typed.table;

	EXPECT_STREQ("Pause", table.type_name(IPT_UI_PAUSE, 0));
	// UI rows exist for player 0 alone, so the same type with player 1 finds nothing.
	EXPECT_EQ(nullptr, table.entry(IPT_UI_PAUSE, 1));
	EXPECT_STREQ("???", table.type_name(IPT_UI_PAUSE, 1));
	EXPECT_STREQ("???", table.type_name(IPT_OSD_3, 0));
	EXPECT_STREQ("???", table.type_name(IPT_START9, 0));
	EXPECT_EQ(IPG_INVALID, table.type_group(IPT_END, 0));
	EXPECT_EQ(IPG_UI, table.type_group(IPT_UI_PAUSE, 0));
	// The address is compared because type_seq returns a reference: for a missing row it has to be
	// the shared empty sequence, not something temporary.
	EXPECT_EQ(&input_seq::empty_seq, &table.type_seq(IPT_END, 0, SEQ_TYPE_STANDARD));
	// The write must be dropped. Were it to go through the reference to the shared empty sequence,
	// the next line would find key A in it, as would all other missing rows.
	table.set_type_seq(IPT_END, 0, SEQ_TYPE_STANDARD, input_seq(key_code(ITEM_ID_A)));
	EXPECT_TRUE(table.type_seq(IPT_END, 0).empty());

	// types and players a configuration file names, inside the table or not
	struct outside { ioport_type type; int player; };
	// Takes in types far past the end and just past it, and players on both sides of the valid
	// range 0 to 9. The type 0xffffffff and player -1 would turn into wild indices if they were
	// used unchecked.
	for (outside const o : { outside{ ioport_type(5000), 0 }, outside{ IPT_COUNT, 0 }, outside{ IPT_BUTTON1, 10 }, outside{ IPT_BUTTON1, 255 }, outside{ IPT_BUTTON1, -1 }, outside{ ioport_type(0xffffffff), 0 } })
	{
		SCOPED_TRACE(testing::Message() << o.type << "," << o.player);
		EXPECT_EQ(nullptr, table.entry(o.type, o.player));
		// The cast turns player -1 into 255, which has no row either.
		EXPECT_STREQ("???", table.type_name(o.type, u8(o.player)));
		EXPECT_EQ(IPG_INVALID, table.type_group(o.type, o.player));
		EXPECT_TRUE(table.type_seq(o.type, o.player, SEQ_TYPE_INCREMENT).empty());
		table.set_type_seq(o.type, o.player, SEQ_TYPE_STANDARD, input_seq(key_code(ITEM_ID_A)));
		EXPECT_FALSE(table.type_pressed(o.type, o.player));
		// A pair without a row is written as numbers, so it can be read back later. Type
		// 0xffffffff converted to int prints as -1, giving "TYPE_OTHER(-1,0)".
		EXPECT_EQ(util::string_format("TYPE_OTHER(%d,%d)", int(o.type), o.player), table.input_type_to_token(o.type, o.player));
	}
	// Starts at a value the parser does not give here, so that the 0 below shows it was really
	// stored.
	int player = -1;
	// Reading the numeric form does not check the table: 5000 comes back as a type although no row
	// has it, and the lookups have to cope with it.
	EXPECT_EQ(ioport_type(5000), table.token_to_input_type("TYPE_OTHER(5000,0)", player));
	EXPECT_EQ(0, player);
	// The two arguments may be evaluated in either order; player is already 0 from the call above,
	// so both orders pass the same value.
	EXPECT_STREQ("???", table.type_name(table.token_to_input_type("TYPE_OTHER(5000,0)", player), u8(player)));
	// Number 64 is BUTTON1, a type that does have rows, but player 12 is kept as written, and so
	// the group lookup below still finds nothing.
	EXPECT_EQ(IPT_BUTTON1, table.token_to_input_type("TYPE_OTHER(64,12)", player));
	EXPECT_EQ(12, player);
	EXPECT_EQ(IPG_INVALID, table.type_group(IPT_BUTTON1, player));
}

// Tokens are matched with case and in full, while names of sequence types ignore case but must
// also be complete.
TEST(InputTypeTable, TokensBothWays)
{
	emu_test::null_osd osd;
	typed_host typed(osd);
	input_type_table &table = typed.table;

	EXPECT_EQ("TYPE_OTHER(15,0)", table.input_type_to_token(IPT_START9, 0));
	EXPECT_EQ("P2_BUTTON3", table.input_type_to_token(IPT_BUTTON3, 1));
	EXPECT_EQ("UI_PAUSE", table.input_type_to_token(IPT_UI_PAUSE, 0));

	struct token { const char *text; ioport_type type; int player; };
	// A text that cannot be read gives IPT_UNKNOWN with player 0. That includes a token in the
	// wrong case and a TYPE_OTHER without its player.
	std::vector<token> const tokens{
		{ "TYPE_OTHER(15,0)", IPT_START9, 0 },
		{ "P2_BUTTON3", IPT_BUTTON3, 1 },
		{ "p2_button3", IPT_UNKNOWN, 0 },
		{ "P10_MOUSE_Y", IPT_MOUSE_Y, 9 },
		{ "CONFIG", IPT_CONFIG, 0 },
		{ "TYPE_OTHER(15)", IPT_UNKNOWN, 0 },
		{ "", IPT_UNKNOWN, 0 },
	};
	for (const token &t : tokens)
	{
		// Reset for each token, so a player left over from the one before cannot make a case pass.
		int player = -1;
		EXPECT_EQ(t.type, table.token_to_input_type(t.text, player)) << t.text;
		EXPECT_EQ(t.player, player) << t.text;
	}

	struct seqtype { const char *text; input_seq_type kind; };
	// "incr" is a mere beginning and "standards" is too long by one letter; neither may match,
	// which rules out comparing only a prefix.
	for (seqtype const s : { seqtype{ "standard", SEQ_TYPE_STANDARD }, seqtype{ "Increment", SEQ_TYPE_INCREMENT }, seqtype{ "DECREMENT", SEQ_TYPE_DECREMENT },
			seqtype{ "", SEQ_TYPE_INVALID }, seqtype{ "incr", SEQ_TYPE_INVALID }, seqtype{ "standards", SEQ_TYPE_INVALID } })
		EXPECT_EQ(s.kind, input_type_table::token_to_seq_type(s.text)) << s.text;
	EXPECT_STREQ("decrement", input_type_table::seqtypestrings[SEQ_TYPE_DECREMENT]);
}

// Checks that changes made by the OS layer reach all lookups: by name, by token in both directions
// and by sequence.
TEST(InputTypeTable, TheOsLayerCustomisesRowsBeforeTheyAreCopied)
{
	renaming_osd osd;
	typed_host typed(osd);
	EXPECT_EQ(1, osd.calls);
	input_type_table &table = typed.table;

	EXPECT_STREQ("Toggle Fullscreen", table.type_name(IPT_OSD_1, 0));
	EXPECT_EQ("TOGGLE_FULLSCREEN", table.input_type_to_token(IPT_OSD_1, 0));
	int player = -1;
	EXPECT_EQ(IPT_OSD_1, table.token_to_input_type("TOGGLE_FULLSCREEN", player));
	// The old token must not linger in the token lookup after the rename.
	EXPECT_EQ(IPT_UNKNOWN, table.token_to_input_type("OSD_1", player));
	// The osd set only the default, so seeing the key here shows that it became the current
	// sequence too.
	EXPECT_EQ(input_seq(key_code(ITEM_ID_PAUSE)), table.type_seq(IPT_UI_PAUSE, 0));
	EXPECT_EQ(input_seq(key_code(ITEM_ID_ENTER), key_code(ITEM_ID_LALT)), table.type_seq(IPT_OSD_1, 0));
	EXPECT_STREQ("???", table.type_name(IPT_OSD_3, 0));

	// Setting a sequence replaces the current one and leaves the OS layer's default in place, so
	// it can still be restored.
	table.set_type_seq(IPT_UI_PAUSE, 0, SEQ_TYPE_STANDARD, input_seq(key_code(ITEM_ID_Q)));
	EXPECT_EQ(input_seq(key_code(ITEM_ID_Q)), table.type_seq(IPT_UI_PAUSE, 0));
	EXPECT_EQ(input_seq(key_code(ITEM_ID_PAUSE)), table.entry(IPT_UI_PAUSE, 0)->defseq());
}

// Works on a single row without a table. Each of its three sequences exists twice, as default and
// as current.
TEST(InputTypeEntry, SequencesReplacedAndRestored)
{
	input_code const A = key_code(ITEM_ID_A);
	input_code const B = key_code(ITEM_ID_B);
	input_code const C = key_code(ITEM_ID_C);
	// the three-sequence form takes standard, decrement, increment
	input_type_entry row(IPT_PADDLE, IPG_PLAYER2, 1, "P2_PADDLE", "Paddle 2", input_seq(A), input_seq(B), input_seq(A, B));
	// Note the argument order: B is the third sequence's neighbour in the call, passed before "A
	// B", so it must land in decrement and not in increment.
	EXPECT_EQ(input_seq(B), row.defseq(SEQ_TYPE_DECREMENT));
	EXPECT_EQ(input_seq(A, B), row.seq(SEQ_TYPE_INCREMENT));
	EXPECT_EQ(1, row.player());

	// Replaces the code wherever it occurs in the current sequences: A becomes C, "A B" becomes "C
	// B", and the decrement sequence B has nothing to replace. The defaults keep A.
	row.replace_code(A, C);
	EXPECT_EQ(input_seq(C), row.seq(SEQ_TYPE_STANDARD));
	EXPECT_EQ(input_seq(C, B), row.seq(SEQ_TYPE_INCREMENT));
	EXPECT_EQ(input_seq(B), row.seq(SEQ_TYPE_DECREMENT));
	EXPECT_EQ(input_seq(A), row.defseq(SEQ_TYPE_STANDARD));
	// Copies the defaults back over the current sequences, which undoes the replacement in
	// standard and increment alike.
	row.restore_default_seq();
	EXPECT_EQ(input_seq(A), row.seq(SEQ_TYPE_STANDARD));
	EXPECT_EQ(input_seq(A, B), row.seq(SEQ_TYPE_INCREMENT));
}
