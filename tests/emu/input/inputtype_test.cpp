// The input type table: its rows in order, the UI keys and their defaults,
// the OS layer's changes, and the lookups by type, player and token.
#include "input/inputtype.h"
#include "input_test_support.h"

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
	// Counts how often the hook runs, so that a test can show that building one table calls it
	// exactly once.
	int calls = 0;

	// The list arrives by reference and is edited in place: rows are changed here, not added,
	// removed or reordered, so the positions and the type and player pairs stay as they were.
	void customize_input_type_list(std::vector<input_type_entry> &typelist) override
	{
		++calls;
		for (input_type_entry &row : typelist)
		{
			// Rows are found by type and not by position, so this keeps working when the table's
			// order shifts. Rows of other types pass through untouched.
			if (row.type() == IPT_OSD_1)
			{
				// This replaces both the token and the display name. Afterwards the row answers to
				// TOGGLE_FULLSCREEN and the token OSD_1 no longer finds it.
				row.configure_osd("TOGGLE_FULLSCREEN", "Toggle Fullscreen");
				// The non-const defseq() hands out the stored default itself, so assigning to it
				// changes the row. Two codes without an OR between them form a chord: Enter and
				// left Alt must be down together.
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
	// The members are already built when this body runs, so host.input() is usable. The devices
	// are added first and the table's rows are set up last, which is also the moment the OS
	// layer's hook gets its turn.
	explicit typed_host(osd_interface &osd)
	{
		input_device &keyboard = host.add_device(DEVICE_CLASS_KEYBOARD);
		// Both ends are included and no id is skipped, so the position in keys is the id minus
		// ITEM_ID_FIRST_VALID. The key() accessor depends on that; leaving out one id would shift
		// the keys after it by one.
		for (int id = ITEM_ID_FIRST_VALID; id <= ITEM_ID_CANCEL; ++id)
			keys.push_back(&host.add_item(keyboard, input_item_id(id)));
		input_device &joystick = host.add_device(DEVICE_CLASS_JOYSTICK);
		host.add_item(joystick, ITEM_ID_XAXIS);
		host.add_item(joystick, ITEM_ID_YAXIS);
		host.add_item(joystick, ITEM_ID_BUTTON1);
		table.init_port_types(osd);
	}

	// The id must lie between ITEM_ID_FIRST_VALID and ITEM_ID_CANCEL, as the index is not checked.
	// ITEM_ID_FIRST_VALID itself gives index 0. Writing to the value of the returned item presses
	// or releases that key.
	emu_test::fake_item &key(input_item_id id) { return *keys[id - ITEM_ID_FIRST_VALID]; }

	// Must stay declared before the table: members are initialised in declaration order, and the
	// table's initialiser calls host.input().
	fake_input_host host;
	// Pointers to the items that add_item returned by reference; this vector does not own them.
	std::vector<emu_test::fake_item *> keys;
	input_type_table table{ host.input() };
};

} // anonymous namespace

// The 697 rows add up by block: 95 for player 1, 69 for player 2, 30 for each of players 3 to 10
// (404 so far), 37 cabinet rows, 180 analog rows, keypad and keyboard, 51 UI rows, 16 OS rows and
// 7 rows of IPG_INVALID. A row added in one block moves all the blocks behind it, and the indices
// below must move too.
TEST(InputTypeTable, RowsInTheirOrder)
{
	emu_test::null_osd osd;
	typed_host typed(osd);
	const std::vector<input_type_entry> &rows = typed.table.types();
	// An ASSERT rather than an EXPECT, since the samples index the vector without a check: the
	// highest index is 696, so a shorter table would be read past its end.
	ASSERT_EQ(697U, rows.size());

	struct sample { std::size_t index; ioport_type type; int player; ioport_group group; const char *token; };
	// The samples sit mostly at the edges of blocks, where a missing or extra row shows up.
	// Players count from 0 while tokens count from 1, so P10 is player 9. Player 2 has no
	// gambling, poker or slot rows, which is why its block ends at 163: 95 + 69 - 1. From player 3
	// on a block is 30 rows long, so player 10 starts at 164 + 7 * 30 = 374.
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
		{ 69, IPT_GAMBLE_HIGH, 0, IPG_PLAYER1, "P1_GAMBLE_HIGH" },
		{ 77, IPT_GAMBLE_KEYIN, 0, IPG_PLAYER1, "P1_GAMBLE_KEYIN" },
		{ 79, IPT_GAMBLE_PAYOUT, 0, IPG_PLAYER1, "P1_GAMBLE_PAYOUT" },
		{ 82, IPT_GAMBLE_BOOK, 0, IPG_PLAYER1, "P1_GAMBLE_BOOK" },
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
		// The index is streamed into the message because all samples share these four lines, and a
		// failure would otherwise not tell which row it means.
		EXPECT_EQ(s.type, row.type()) << s.index;
		EXPECT_EQ(s.player, row.player()) << s.index;
		EXPECT_EQ(s.group, row.group()) << s.index;
		EXPECT_STREQ(s.token, row.token()) << s.index;
	}
	EXPECT_STREQ("Keypad", rows[621].name());
	EXPECT_STREQ("Keyboard", rows[622].name());

	// every pair and every token once; every row reachable through the index
	std::set<std::pair<u32, int> > pairs;
	std::set<std::string> tokens;
	for (const input_type_entry &row : rows)
	{
		// emplace() reports false in second when the element is already there, so a repeated type
		// and player pair fails here and names the row that came later.
		EXPECT_TRUE(pairs.emplace(row.type(), row.player()).second) << row.token();
		EXPECT_TRUE(tokens.emplace(row.token()).second) << row.token();
		// Addresses are compared, not contents: entry() has to return the very row inside the
		// vector. Two rows with the same pair could not both pass, as the lookup gives one answer
		// per pair.
		EXPECT_EQ(&row, typed.table.entry(row.type(), row.player()));
	}
	// These enumerators have a value but no row, so the lookup has to answer null. START9 and
	// START10 belong here because the cabinet start rows end at START8.
	for (ioport_type const missing : { IPT_INVALID, IPT_END, IPT_PORT, IPT_START9, IPT_START10, IPT_CUSTOM, IPT_OUTPUT, IPT_UI_FIRST, IPT_ANALOG_LAST })
		EXPECT_EQ(nullptr, typed.table.entry(missing, 0)) << missing;
}

TEST(InputTypeTable, GameControlRowsComeFirstWithTheirNamesAndDefaults)
{
	emu_test::null_osd osd;
	typed_host typed(osd);
	const std::vector<input_type_entry> &rows = typed.table.types();
	// Index of the first row after the game controls. The analog part is 18 types with ten players
	// each, 180 rows, and 441 + 180 = 621.
	constexpr std::size_t GAME_ROWS = 621;
	// Number of digital rows, which is also the index of the first analog one, P1_PEDAL. The
	// cabinet rows up to VOLUME_UP are included.
	constexpr std::size_t DIGITAL_ROWS = 441;
	// Strictly less, because rows[GAME_ROWS] itself is read a few lines further down.
	ASSERT_LT(GAME_ROWS, rows.size());
	EXPECT_STREQ("P1_JOYSTICK_UP", rows[0].token());
	EXPECT_STREQ("VOLUME_UP", rows[DIGITAL_ROWS - 1].token());
	EXPECT_STREQ("P10_MOUSE_Y", rows[GAME_ROWS - 1].token());
	EXPECT_EQ(IPT_KEYPAD, rows[GAME_ROWS].type());

	for (std::size_t index = 0; index < GAME_ROWS; ++index)
	{
		const input_type_entry &row = rows[index];
		SCOPED_TRACE(row.token());
		ASSERT_NE(nullptr, row.name());
		// a per-player row's group is its player's; cabinet rows belong to nobody
		if (row.group() == IPG_OTHER)
			EXPECT_EQ(0, row.player());
		else
			EXPECT_EQ(IPG_PLAYER1 + row.player(), row.group());
		// Both comparisons are strict, since the FIRST and LAST values only mark the ends of the
		// range; IPT_ANALOG_LAST, for one, has no row.
		bool const analog = (row.type() > IPT_ANALOG_FIRST) && (row.type() < IPT_ANALOG_LAST);
		// One comparison checks both directions: no analog row before index 441 and no digital row
		// from there on.
		EXPECT_EQ(index >= DIGITAL_ROWS, analog);
		if (!analog)
		{
			// A digital control is just pressed or not, so its keys are all in the standard
			// sequence. Decrement and increment keys make sense for a value that moves, such as a
			// paddle's.
			EXPECT_TRUE(row.defseq(SEQ_TYPE_INCREMENT).empty());
			EXPECT_TRUE(row.defseq(SEQ_TYPE_DECREMENT).empty());
		}
		// Nothing has changed a sequence since the table was built, so the one in use must equal
		// the default for all three kinds.
		for (int seqtype = SEQ_TYPE_STANDARD; seqtype < SEQ_TYPE_TOTAL; ++seqtype)
			EXPECT_EQ(row.defseq(input_seq_type(seqtype)), row.seq(input_seq_type(seqtype)));
	}

	// the code layout: class, index, item class, modifier, item id
	const input_type_entry &button1 = *typed.table.entry(IPT_BUTTON1, 0);
	// Read from the left, 0x1001006E is class 1, index 00, item class 1, modifier 0 and item id
	// 06E. The index counts from 0, so device 1 of a token such as JOYCODE_1 has index 00.
	EXPECT_EQ(0x1001006EU, button1.defseq()[0].raw()) << "KEYCODE_LCONTROL";
	// Position 2 and not 1, because the OR between two alternatives takes a place of its own in
	// the sequence: key, OR, joystick button.
	EXPECT_EQ(0x40010081U, button1.defseq()[2].raw()) << "JOYCODE_1_BUTTON1";
	EXPECT_EQ(0x20030079U, typed.table.entry(IPT_PADDLE, 0)->defseq()[2].raw()) << "MOUSECODE_1_XAXIS";
	// The light gun comes first in this row, hence position 0. Its item id 079 is the same as the
	// mouse's X axis above; the device class and the item class tell the two codes apart.
	EXPECT_EQ(0x30020079U, typed.table.entry(IPT_LIGHTGUN_X, 0)->defseq()[0].raw()) << "GUNCODE_1_XAXIS";
	EXPECT_EQ(0x10010050U, typed.table.entry(IPT_PADDLE, 0)->defseq(SEQ_TYPE_DECREMENT)[0].raw()) << "KEYCODE_LEFT";

	// rows as their tokens name them, with sequences in the configuration files' form
	struct game { const char *token; ioport_type type; int player; const char *name; const char *standard; const char *decrement; const char *increment; };
	// The last three columns are the standard, decrement and increment sequences, and an empty
	// text stands for an empty sequence. Most analog names carry no number for player 1 and a
	// trailing one from player 2 on, as in Paddle and Paddle 2; the pedals keep the P1 prefix and
	// number the pedal instead.
	std::vector<game> const expected{
		{ "P1_JOYSTICK_UP", IPT_JOYSTICK_UP, 0, "P1 Up", "KEYCODE_UP OR JOYCODE_1_YAXIS_UP_SWITCH", "", "" },
		{ "P4_JOYSTICK_RIGHT", IPT_JOYSTICK_RIGHT, 3, "P4 Right", "KEYCODE_6PAD OR JOYCODE_4_XAXIS_RIGHT_SWITCH", "", "" },
		{ "P1_JOYSTICKLEFT_DOWN", IPT_JOYSTICKLEFT_DOWN, 0, "P1 Left Stick/Down", "KEYCODE_D OR JOYCODE_1_YAXIS_DOWN_SWITCH", "", "" },
		{ "P2_JOYSTICKRIGHT_UP", IPT_JOYSTICKRIGHT_UP, 1, "P2 Right Stick/Up", "", "", "" },
		{ "P1_BUTTON2", IPT_BUTTON2, 0, "P1 Button 2", "KEYCODE_LALT OR JOYCODE_1_BUTTON2 OR MOUSECODE_1_BUTTON3 OR GUNCODE_1_BUTTON2", "", "" },
		{ "P2_BUTTON3", IPT_BUTTON3, 1, "P2 Button 3", "KEYCODE_Q OR JOYCODE_2_BUTTON3 OR MOUSECODE_2_BUTTON2", "", "" },
		{ "P3_BUTTON1", IPT_BUTTON1, 2, "P3 Button 1", "KEYCODE_RCONTROL OR JOYCODE_3_BUTTON1 OR GUNCODE_3_BUTTON1", "", "" },
		{ "P4_BUTTON2", IPT_BUTTON2, 3, "P4 Button 2", "KEYCODE_DELPAD OR JOYCODE_4_BUTTON2", "", "" },
		{ "P1_BUTTON16", IPT_BUTTON16, 0, "P1 Button 16", "JOYCODE_1_BUTTON16", "", "" },
		{ "P7_BUTTON3", IPT_BUTTON3, 6, "P7 Button 3", "JOYCODE_7_BUTTON3", "", "" },
		{ "P7_START", IPT_START, 6, "P7 Start", "", "", "" },
		{ "P10_BUTTON16", IPT_BUTTON16, 9, "P10 Button 16", "JOYCODE_10_BUTTON16", "", "" },
		{ "P1_START", IPT_START, 0, "P1 Start", "KEYCODE_1 OR JOYCODE_1_START", "", "" },
		{ "P1_SELECT", IPT_SELECT, 0, "P1 Select", "KEYCODE_5 OR JOYCODE_1_SELECT", "", "" },
		{ "P1_MAHJONG_P", IPT_MAHJONG_P, 0, "P1 Mahjong P", "KEYCODE_COLON", "", "" },
		{ "P1_MAHJONG_LAST_CHANCE", IPT_MAHJONG_LAST_CHANCE, 0, "P1 Mahjong Last Chance", "KEYCODE_RALT", "", "" },
		{ "P2_MAHJONG_KAN", IPT_MAHJONG_KAN, 1, "P2 Mahjong Kan", "", "", "" },
		{ "P1_HANAFUDA_A", IPT_HANAFUDA_A, 0, "P1 Hanafuda A/1", "KEYCODE_A", "", "" },
		{ "P2_HANAFUDA_NO", IPT_HANAFUDA_NO, 1, "P2 Hanafuda No", "", "", "" },
		{ "P1_GAMBLE_BOOK", IPT_GAMBLE_BOOK, 0, "Book-Keeping", "KEYCODE_0", "", "" },
		{ "P1_GAMBLE_SERVICE", IPT_GAMBLE_SERVICE, 0, "Service", "KEYCODE_9", "", "" },
		{ "P1_POKER_CANCEL", IPT_POKER_CANCEL, 0, "Cancel", "KEYCODE_N", "", "" },
		{ "P1_SLOT_STOP_ALL", IPT_SLOT_STOP_ALL, 0, "Stop All Reels", "KEYCODE_Z", "", "" },
		{ "START1", IPT_START1, 0, "1 Player Start", "KEYCODE_1 OR JOYCODE_1_START", "", "" },
		{ "START2", IPT_START2, 0, "2 Players Start", "KEYCODE_2 OR JOYCODE_2_START", "", "" },
		{ "START5", IPT_START5, 0, "5 Players Start", "", "", "" },
		{ "COIN1", IPT_COIN1, 0, "Coin 1", "KEYCODE_5 OR JOYCODE_1_SELECT", "", "" },
		{ "COIN12", IPT_COIN12, 0, "Coin 12", "", "", "" },
		{ "BILL1", IPT_BILL1, 0, "Bill 1", "KEYCODE_BACKSPACE", "", "" },
		{ "SERVICE4", IPT_SERVICE4, 0, "Service 4", "KEYCODE_EQUALS", "", "" },
		{ "TILT", IPT_TILT, 0, "Tilt", "KEYCODE_T", "", "" },
		{ "INTERLOCK", IPT_INTERLOCK, 0, "Door Interlock", "", "", "" },
		{ "MEMORY_RESET", IPT_MEMORY_RESET, 0, "Memory Reset", "KEYCODE_F1", "", "" },
		{ "VOLUME_DOWN", IPT_VOLUME_DOWN, 0, "Volume Down", "KEYCODE_MINUS", "", "" },
		{ "P1_PEDAL", IPT_PEDAL, 0, "P1 Pedal 1", "JOYCODE_1_ZAXIS_NEG", "", "KEYCODE_LCONTROL OR JOYCODE_1_BUTTON1" },
		{ "P4_PEDAL", IPT_PEDAL, 3, "P4 Pedal 1", "JOYCODE_4_ZAXIS_NEG", "", "KEYCODE_0PAD OR JOYCODE_4_BUTTON1" },
		{ "P5_PEDAL2", IPT_PEDAL2, 4, "P5 Pedal 2", "JOYCODE_5_RZAXIS_NEG", "", "JOYCODE_5_BUTTON2" },
		{ "P1_PEDAL3", IPT_PEDAL3, 0, "P1 Pedal 3", "", "", "KEYCODE_SPACE OR JOYCODE_1_BUTTON3" },
		{ "P10_PEDAL3", IPT_PEDAL3, 9, "P10 Pedal 3", "", "", "JOYCODE_10_BUTTON3" },
		{ "P1_PADDLE", IPT_PADDLE, 0, "Paddle", "JOYCODE_1_XAXIS OR MOUSECODE_1_XAXIS", "KEYCODE_LEFT", "KEYCODE_RIGHT" },
		{ "P2_PADDLE", IPT_PADDLE, 1, "Paddle 2", "JOYCODE_2_XAXIS OR MOUSECODE_2_XAXIS", "KEYCODE_D", "KEYCODE_G" },
		{ "P3_POSITIONAL_V", IPT_POSITIONAL_V, 2, "Positional V 3", "MOUSECODE_3_YAXIS OR JOYCODE_3_YAXIS", "KEYCODE_I", "KEYCODE_K" },
		{ "P4_TRACKBALL_X", IPT_TRACKBALL_X, 3, "Track X 4", "MOUSECODE_4_XAXIS OR JOYCODE_4_XAXIS", "", "" },
		{ "P1_AD_STICK_Z", IPT_AD_STICK_Z, 0, "AD Stick Z", "JOYCODE_1_ZAXIS", "KEYCODE_A", "KEYCODE_Z" },
		{ "P2_AD_STICK_Z", IPT_AD_STICK_Z, 1, "AD Stick Z 2", "JOYCODE_2_ZAXIS", "", "" },
		{ "P2_LIGHTGUN_Y", IPT_LIGHTGUN_Y, 1, "Lightgun Y 2", "GUNCODE_2_YAXIS OR MOUSECODE_2_YAXIS OR JOYCODE_2_YAXIS", "KEYCODE_R", "KEYCODE_F" },
		{ "P10_MOUSE_Y", IPT_MOUSE_Y, 9, "Mouse Y 10", "MOUSECODE_10_YAXIS", "", "" },
	};
	input_manager &input = typed.host.input();
	// Each call fills a new sequence, so nothing is left over from the row before. Parsing the
	// expected text lets the rows be compared code by code rather than by spelling.
	auto const parsed = [&input] (const char *text) { input_seq seq; input.seq_from_tokens(seq, text); return seq; };
	for (const game &g : expected)
	{
		SCOPED_TRACE(g.token);
		// No row has player -1, so a lookup that finds the type but forgets to set the player is
		// caught two lines below.
		int player = -1;
		// These two are ASSERTs because the row is dereferenced right after them, and entry()
		// gives null for a pair without a row.
		ASSERT_EQ(g.type, typed.table.token_to_input_type(g.token, player));
		ASSERT_EQ(g.player, player);
		const input_type_entry &row = *typed.table.entry(g.type, g.player);
		EXPECT_STREQ(g.name, row.name());
		EXPECT_EQ(parsed(g.standard), row.defseq(SEQ_TYPE_STANDARD));
		EXPECT_EQ(parsed(g.decrement), row.defseq(SEQ_TYPE_DECREMENT));
		EXPECT_EQ(parsed(g.increment), row.defseq(SEQ_TYPE_INCREMENT));
	}

	// panels of players that have none answer as types without a row
	struct missing { ioport_type type; int player; };
	// The first four name a real type with a player who has no such panel: mahjong and hanafuda
	// stop at player 2, gambling and slots at player 1. The other four are range markers, which
	// have no row for player 0.
	for (missing const m : { missing{ IPT_MAHJONG_A, 2 }, missing{ IPT_HANAFUDA_NO, 9 }, missing{ IPT_GAMBLE_HIGH, 1 }, missing{ IPT_SLOT_STOP_ALL, 1 },
			missing{ IPT_DIGITAL_JOYSTICK_FIRST, 0 }, missing{ IPT_MAHJONG_LAST, 0 }, missing{ IPT_GAMBLING_FIRST, 0 }, missing{ IPT_ANALOG_ABSOLUTE_LAST, 0 } })
	{
		SCOPED_TRACE(testing::Message() << m.type << "," << m.player);
		EXPECT_EQ(IPG_INVALID, typed.table.type_group(m.type, m.player));
		// The player parameter of type_name is narrower than that of the other lookups, hence the
		// cast.
		EXPECT_STREQ("???", typed.table.type_name(m.type, u8(m.player)));
		EXPECT_TRUE(typed.table.type_seq(m.type, m.player).empty());
	}
}

TEST(InputTypeTable, UserInterfaceRowsAndTheirDefaults)
{
	emu_test::null_osd osd;
	typed_host typed(osd);

	struct ui { const char *token; const char *name; const char *defseq; };
	// The NOT terms separate rows that share a key. With F7 alone the state is loaded, with F7 and
	// left Shift it is saved; without the NOT on the load row, Shift and F7 would match both. Rows
	// with equal sequences, such as UI_SNAPSHOT and UI_TIMECODE, match at the same time.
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
	// Ties this list to the table: the UI block runs from row 623 to row 673, which is 51 rows. A
	// new UI row needs a line here at the same position.
	ASSERT_EQ(51U, expected.size());
	for (std::size_t index = 0; index < expected.size(); ++index)
	{
		const input_type_entry &row = rows[623 + index];
		SCOPED_TRACE(expected[index].token);
		EXPECT_STREQ(expected[index].token, row.token());
		EXPECT_STREQ(expected[index].name, row.name());
		EXPECT_EQ(IPG_UI, row.group());
		// The opposite direction to the game control rows: here the stored codes are turned into
		// text, so the spelling and the order of the NOT terms count as well.
		EXPECT_EQ(expected[index].defseq, typed.host.input().seq_to_tokens(row.defseq(SEQ_TYPE_STANDARD)));
		EXPECT_EQ(row.defseq(SEQ_TYPE_STANDARD), row.seq(SEQ_TYPE_STANDARD));
		EXPECT_TRUE(row.defseq(SEQ_TYPE_INCREMENT).empty());
		EXPECT_TRUE(row.defseq(SEQ_TYPE_DECREMENT).empty());
	}

	// the UI polls its keys through the table
	typed.key(ITEM_ID_P).value = 1;
	// Only P is down, which satisfies "P NOT LSHIFT NOT RSHIFT" but not the chord "P LSHIFT".
	EXPECT_TRUE(typed.table.type_pressed(IPT_UI_PAUSE));
	EXPECT_FALSE(typed.table.type_pressed(IPT_UI_PAUSE_SINGLE));
	// P is still held from above, so adding left Shift turns the result round: the NOT term now
	// blocks the pause and the single step matches.
	typed.key(ITEM_ID_LSHIFT).value = 1;
	EXPECT_FALSE(typed.table.type_pressed(IPT_UI_PAUSE));
	EXPECT_TRUE(typed.table.type_pressed(IPT_UI_PAUSE_SINGLE));
	// A type without a row reads as not pressed, so callers may poll it without looking it up
	// first.
	EXPECT_FALSE(typed.table.type_pressed(IPT_START9));
}

TEST(InputTypeTable, LookupsOfMissingRowsAndOutOfRangeIndices)
{
	emu_test::null_osd osd;
	typed_host typed(osd);
	input_type_table &table = typed.table;

	EXPECT_STREQ("Pause", table.type_name(IPT_UI_PAUSE, 0));
	// The type has a row, but UI rows exist for player 0 alone; the lookup needs both parts of the
	// pair to match.
	EXPECT_EQ(nullptr, table.entry(IPT_UI_PAUSE, 1));
	EXPECT_STREQ("???", table.type_name(IPT_UI_PAUSE, 1));
	// Unlike the others, OSD_3 does have a row. It still reads as unknown because no OS layer has
	// given it a name through configure_osd.
	EXPECT_STREQ("???", table.type_name(IPT_OSD_3, 0));
	EXPECT_STREQ("???", table.type_name(IPT_START9, 0));
	EXPECT_EQ(IPG_INVALID, table.type_group(IPT_END, 0));
	EXPECT_EQ(IPG_UI, table.type_group(IPT_UI_PAUSE, 0));
	// The addresses are compared: type_seq returns a reference, and for a missing row it refers to
	// the one shared empty sequence rather than to a temporary.
	EXPECT_EQ(&input_seq::empty_seq, &table.type_seq(IPT_END, 0, SEQ_TYPE_STANDARD));
	// Setting a sequence for a missing row has to be dropped. If it were written through the
	// shared empty sequence, every other missing row would suddenly have a key.
	table.set_type_seq(IPT_END, 0, SEQ_TYPE_STANDARD, input_seq(key_code(ITEM_ID_A)));
	EXPECT_TRUE(table.type_seq(IPT_END, 0).empty());

	// types and players a configuration file names, inside the table or not
	struct outside { ioport_type type; int player; };
	// The values lie just outside and far outside the table: players run from 0 to 9, so 10 is the
	// first one too many, and IPT_COUNT is tried next to 5000. The -1 and 0xffffffff cases show
	// whether a sign or a wide unsigned value slips past the range check.
	for (outside const o : { outside{ ioport_type(5000), 0 }, outside{ IPT_COUNT, 0 }, outside{ IPT_BUTTON1, 10 }, outside{ IPT_BUTTON1, 255 }, outside{ IPT_BUTTON1, -1 }, outside{ ioport_type(0xffffffff), 0 } })
	{
		SCOPED_TRACE(testing::Message() << o.type << "," << o.player);
		EXPECT_EQ(nullptr, table.entry(o.type, o.player));
		// For player -1 the cast yields 255, which is out of range too, so the answer is the same.
		EXPECT_STREQ("???", table.type_name(o.type, u8(o.player)));
		EXPECT_EQ(IPG_INVALID, table.type_group(o.type, o.player));
		EXPECT_TRUE(table.type_seq(o.type, o.player, SEQ_TYPE_INCREMENT).empty());
		table.set_type_seq(o.type, o.player, SEQ_TYPE_STANDARD, input_seq(key_code(ITEM_ID_A)));
		EXPECT_FALSE(table.type_pressed(o.type, o.player));
		// The token holds plain decimal numbers and the type goes through int, so 0xffffffff is
		// written as TYPE_OTHER(-1,0).
		EXPECT_EQ(util::string_format("TYPE_OTHER(%d,%d)", int(o.type), o.player), table.input_type_to_token(o.type, o.player));
	}
	int player = -1;
	// The numeric form is taken as it stands, even for a type the table does not know, so an entry
	// in a configuration file keeps its number when read and written again.
	EXPECT_EQ(ioport_type(5000), table.token_to_input_type("TYPE_OTHER(5000,0)", player));
	EXPECT_EQ(0, player);
	// The compiler may evaluate the two arguments in either order. That does no harm here, as
	// player is already 0 from the call above and the inner call sets it to 0 again.
	EXPECT_STREQ("???", table.type_name(table.token_to_input_type("TYPE_OTHER(5000,0)", player), u8(player)));
	// 64 is the value of IPT_BUTTON1. Player 12 comes back unchanged, not limited to the ten
	// players, so the lookups that follow have to cope with it.
	EXPECT_EQ(IPT_BUTTON1, table.token_to_input_type("TYPE_OTHER(64,12)", player));
	EXPECT_EQ(12, player);
	EXPECT_EQ(IPG_INVALID, table.type_group(IPT_BUTTON1, player));
}

TEST(InputTypeTable, TokensBothWays)
{
	emu_test::null_osd osd;
	typed_host typed(osd);
	input_type_table &table = typed.table;

	// START9 has no row to take a token from, so the numeric form steps in with its enum value,
	// 15, and the player.
	EXPECT_EQ("TYPE_OTHER(15,0)", table.input_type_to_token(IPT_START9, 0));
	EXPECT_EQ("P2_BUTTON3", table.input_type_to_token(IPT_BUTTON3, 1));
	EXPECT_EQ("UI_PAUSE", table.input_type_to_token(IPT_UI_PAUSE, 0));

	struct token { const char *text; ioport_type type; int player; };
	// Row tokens are matched with their exact case, so p2_button3 is unknown. A numeric form that
	// lacks the player is rejected as a whole and does not yield type 15.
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
		// Starting from -1 shows that the player is written on failure as well: unknown tokens
		// must leave 0 behind.
		int player = -1;
		EXPECT_EQ(t.type, table.token_to_input_type(t.text, player)) << t.text;
		EXPECT_EQ(t.player, player) << t.text;
	}

	struct seqtype { const char *text; input_seq_type kind; };
	// Unlike row tokens, these names ignore case. The whole word has to match, so both a shortened
	// "incr" and a longer "standards" are invalid.
	for (seqtype const s : { seqtype{ "standard", SEQ_TYPE_STANDARD }, seqtype{ "Increment", SEQ_TYPE_INCREMENT }, seqtype{ "DECREMENT", SEQ_TYPE_DECREMENT },
			seqtype{ "", SEQ_TYPE_INVALID }, seqtype{ "incr", SEQ_TYPE_INVALID }, seqtype{ "standards", SEQ_TYPE_INVALID } })
		EXPECT_EQ(s.kind, input_type_table::token_to_seq_type(s.text)) << s.text;
	// The string array is indexed by the sequence type, so its order has to follow the enum.
	EXPECT_STREQ("decrement", input_type_table::seqtypestrings[SEQ_TYPE_DECREMENT]);
}

TEST(InputTypeTable, TheOsLayerCustomisesRowsBeforeTheyAreCopied)
{
	renaming_osd osd;
	typed_host typed(osd);
	// The constructor of typed_host has already set up the table, and the hook must have run once
	// in that time, not once per row or per lookup.
	EXPECT_EQ(1, osd.calls);
	input_type_table &table = typed.table;

	EXPECT_STREQ("Toggle Fullscreen", table.type_name(IPT_OSD_1, 0));
	EXPECT_EQ("TOGGLE_FULLSCREEN", table.input_type_to_token(IPT_OSD_1, 0));
	int player = -1;
	EXPECT_EQ(IPT_OSD_1, table.token_to_input_type("TOGGLE_FULLSCREEN", player));
	// The new token replaces the old one rather than standing beside it, so the old text falls
	// back to unknown.
	EXPECT_EQ(IPT_UNKNOWN, table.token_to_input_type("OSD_1", player));
	// The whole default was replaced, NOT terms included. That the sequence in use shows it too
	// proves that the hook ran before defaults were copied into it.
	EXPECT_EQ(input_seq(key_code(ITEM_ID_PAUSE)), table.type_seq(IPT_UI_PAUSE, 0));
	EXPECT_EQ(input_seq(key_code(ITEM_ID_ENTER), key_code(ITEM_ID_LALT)), table.type_seq(IPT_OSD_1, 0));
	EXPECT_STREQ("???", table.type_name(IPT_OSD_3, 0));

	// From here on the user's choice and the default part ways: this changes the sequence in use,
	// and entry()->defseq() still gives the OS layer's key.
	table.set_type_seq(IPT_UI_PAUSE, 0, SEQ_TYPE_STANDARD, input_seq(key_code(ITEM_ID_Q)));
	EXPECT_EQ(input_seq(key_code(ITEM_ID_Q)), table.type_seq(IPT_UI_PAUSE, 0));
	EXPECT_EQ(input_seq(key_code(ITEM_ID_PAUSE)), table.entry(IPT_UI_PAUSE, 0)->defseq());
}

TEST(InputTypeEntry, SequencesReplacedAndRestored)
{
	input_code const A = key_code(ITEM_ID_A);
	input_code const B = key_code(ITEM_ID_B);
	input_code const C = key_code(ITEM_ID_C);
	// the three-sequence form takes standard, decrement, increment
	input_type_entry row(IPT_PADDLE, IPG_PLAYER2, 1, "P2_PADDLE", "Paddle 2", input_seq(A), input_seq(B), input_seq(A, B));
	// Decrement is the second sequence argument and increment the third; swapping them would make
	// a paddle's keys move it the wrong way.
	EXPECT_EQ(input_seq(B), row.defseq(SEQ_TYPE_DECREMENT));
	EXPECT_EQ(input_seq(A, B), row.seq(SEQ_TYPE_INCREMENT));
	EXPECT_EQ(1, row.player());

	// Works on the sequences in use, in all three kinds, and swaps the code wherever it stands: "A
	// B" becomes "C B", while the decrement sequence has no A and stays as it is.
	row.replace_code(A, C);
	EXPECT_EQ(input_seq(C), row.seq(SEQ_TYPE_STANDARD));
	EXPECT_EQ(input_seq(C, B), row.seq(SEQ_TYPE_INCREMENT));
	EXPECT_EQ(input_seq(B), row.seq(SEQ_TYPE_DECREMENT));
	// The default must survive the replacement, since restore_default_seq copies from it.
	EXPECT_EQ(input_seq(A), row.defseq(SEQ_TYPE_STANDARD));
	row.restore_default_seq();
	EXPECT_EQ(input_seq(A), row.seq(SEQ_TYPE_STANDARD));
	EXPECT_EQ(input_seq(A, B), row.seq(SEQ_TYPE_INCREMENT));
}
