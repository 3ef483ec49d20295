// The input type table: the rows in their fixed order (the game controls'
// from inputtype_game.ipp), the UI keys with their defaults, and the lookups
// by type and player and by token.
#include "inputtype.h"

#include "input.h"

#include "osdepend.h"
#include "invariant.h"
#include "numtext.h"
#include "strformat.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

// each type's name without its prefix, which is also the token of its rows without a player
constexpr const char *s_type_names[] = {
	"INVALID", "UNUSED", "END", "UNKNOWN", "PORT", "DIPSWITCH", "CONFIG", "START1", "START2", "START3", "START4",
	"START5", "START6", "START7", "START8", "START9", "START10", "COIN1", "COIN2", "COIN3", "COIN4", "COIN5",
	"COIN6", "COIN7", "COIN8", "COIN9", "COIN10", "COIN11", "COIN12", "BILL1", "SERVICE1", "SERVICE2", "SERVICE3",
	"SERVICE4", "TILT1", "TILT2", "TILT3", "TILT4", "POWER_ON", "POWER_OFF", "SERVICE", "TILT", "INTERLOCK",
	"MEMORY_RESET", "VOLUME_UP", "VOLUME_DOWN", "START", "SELECT", "KEYPAD", "KEYBOARD", "DIGITAL_JOYSTICK_FIRST",
	"JOYSTICK_UP", "JOYSTICK_DOWN", "JOYSTICK_LEFT", "JOYSTICK_RIGHT", "JOYSTICKRIGHT_UP", "JOYSTICKRIGHT_DOWN",
	"JOYSTICKRIGHT_LEFT", "JOYSTICKRIGHT_RIGHT", "JOYSTICKLEFT_UP", "JOYSTICKLEFT_DOWN", "JOYSTICKLEFT_LEFT",
	"JOYSTICKLEFT_RIGHT", "DIGITAL_JOYSTICK_LAST", "BUTTON1", "BUTTON2", "BUTTON3", "BUTTON4", "BUTTON5", "BUTTON6",
	"BUTTON7", "BUTTON8", "BUTTON9", "BUTTON10", "BUTTON11", "BUTTON12", "BUTTON13", "BUTTON14", "BUTTON15",
	"BUTTON16", "MAHJONG_FIRST", "MAHJONG_A", "MAHJONG_B", "MAHJONG_C", "MAHJONG_D", "MAHJONG_E", "MAHJONG_F",
	"MAHJONG_G", "MAHJONG_H", "MAHJONG_I", "MAHJONG_J", "MAHJONG_K", "MAHJONG_L", "MAHJONG_M", "MAHJONG_N",
	"MAHJONG_O", "MAHJONG_P", "MAHJONG_Q", "MAHJONG_KAN", "MAHJONG_PON", "MAHJONG_CHI", "MAHJONG_REACH", "MAHJONG_RON",
	"MAHJONG_BET", "MAHJONG_LAST_CHANCE", "MAHJONG_SCORE", "MAHJONG_DOUBLE_UP", "MAHJONG_FLIP_FLOP", "MAHJONG_BIG",
	"MAHJONG_SMALL", "MAHJONG_LAST", "HANAFUDA_FIRST", "HANAFUDA_A", "HANAFUDA_B", "HANAFUDA_C", "HANAFUDA_D",
	"HANAFUDA_E", "HANAFUDA_F", "HANAFUDA_G", "HANAFUDA_H", "HANAFUDA_YES", "HANAFUDA_NO", "HANAFUDA_LAST",
	"GAMBLING_FIRST", "GAMBLE_KEYIN", "GAMBLE_KEYOUT", "GAMBLE_SERVICE", "GAMBLE_BOOK", "GAMBLE_DOOR", "GAMBLE_HIGH",
	"GAMBLE_LOW", "GAMBLE_HALF", "GAMBLE_DEAL", "GAMBLE_D_UP", "GAMBLE_TAKE", "GAMBLE_STAND", "GAMBLE_BET",
	"GAMBLE_PAYOUT", "POKER_HOLD1", "POKER_HOLD2", "POKER_HOLD3", "POKER_HOLD4", "POKER_HOLD5", "POKER_CANCEL",
	"POKER_BET", "SLOT_STOP1", "SLOT_STOP2", "SLOT_STOP3", "SLOT_STOP4", "SLOT_STOP_ALL", "GAMBLING_LAST",
	"ANALOG_FIRST", "ANALOG_ABSOLUTE_FIRST", "AD_STICK_X", "AD_STICK_Y", "AD_STICK_Z", "PADDLE", "PADDLE_V",
	"PEDAL", "PEDAL2", "PEDAL3", "LIGHTGUN_X", "LIGHTGUN_Y", "POSITIONAL", "POSITIONAL_V", "ANALOG_ABSOLUTE_LAST",
	"DIAL", "DIAL_V", "TRACKBALL_X", "TRACKBALL_Y", "MOUSE_X", "MOUSE_Y", "ANALOG_LAST", "ADJUSTER", "UI_FIRST",
	"UI_CONFIGURE", "UI_ON_SCREEN_DISPLAY", "UI_DEBUG_BREAK", "UI_PAUSE", "UI_PAUSE_SINGLE", "UI_REWIND_SINGLE",
	"UI_RESET_MACHINE", "UI_SOFT_RESET", "UI_SHOW_GFX", "UI_FRAMESKIP_DEC", "UI_FRAMESKIP_INC", "UI_THROTTLE",
	"UI_FAST_FORWARD", "UI_SHOW_FPS", "UI_SNAPSHOT", "UI_TIMECODE", "UI_RECORD_MNG", "UI_RECORD_AVI", "UI_TOGGLE_CHEAT",
	"UI_UP", "UI_DOWN", "UI_LEFT", "UI_RIGHT", "UI_HOME", "UI_END", "UI_PAGE_UP", "UI_PAGE_DOWN", "UI_FOCUS_NEXT",
	"UI_FOCUS_PREV", "UI_SELECT", "UI_CANCEL", "UI_DISPLAY_COMMENT", "UI_CLEAR", "UI_ZOOM_IN", "UI_ZOOM_OUT",
	"UI_PREV_GROUP", "UI_NEXT_GROUP", "UI_ROTATE", "UI_SHOW_PROFILER", "UI_TOGGLE_UI", "UI_TOGGLE_DEBUG", "UI_PASTE",
	"UI_SAVE_STATE", "UI_LOAD_STATE", "UI_TAPE_START", "UI_TAPE_STOP", "UI_DATS", "UI_FAVORITES", "UI_EXPORT",
	"UI_AUDIT_FAST", "UI_AUDIT_ALL", "OSD_1", "OSD_2", "OSD_3", "OSD_4", "OSD_5", "OSD_6", "OSD_7", "OSD_8",
	"OSD_9", "OSD_10", "OSD_11", "OSD_12", "OSD_13", "OSD_14", "OSD_15", "OSD_16", "UI_LAST", "OTHER", "SPECIAL",
	"CUSTOM", "OUTPUT",
};
// The names are looked up with the type's number as the index, so a type added to the enumeration
// needs its name at the same position here. The check catches a missing or extra name, but not two
// names in the wrong order.
static_assert(std::size(s_type_names) == IPT_COUNT);

// The sum of all the groups that init_port_types appends: 441 game rows, 180 analog rows, 2 for
// keypad and keyboard, 51 UI rows, 16 OSD rows and 7 internal ones. Adding a row to a group means
// changing this number too.
constexpr std::size_t TABLE_ROWS = 697;

// A key of the first keyboard, since device indexes count from 0.
constexpr input_code key(input_item_id itemid)
{
	return input_code(DEVICE_CLASS_KEYBOARD, 0, ITEM_CLASS_SWITCH, ITEM_MODIFIER_NONE, itemid);
}

// A switch on the first joystick. An axis can serve as one too: the modifier picks the direction
// that counts as pressed, as the UI arrow rows do with the X and Y axes.
constexpr input_code joy1(input_item_id itemid, input_item_modifier modifier = ITEM_MODIFIER_NONE)
{
	return input_code(DEVICE_CLASS_JOYSTICK, 0, ITEM_CLASS_SWITCH, modifier, itemid);
}

// Short names that keep the rows below readable. NOT stands before the one code it bars, so Pause
// is P with neither shift key, while P followed by the left shift without NOT is the single step.
// OR separates alternatives.
constexpr input_code NOT = input_seq::not_code;
constexpr input_code OR = input_seq::or_code;

struct ui_row
{
	// Also the index into s_type_names, which is where a UI row gets its token; that is why no
	// token is stored here.
	ioport_type type;
	const char *name;
	// The standard sequence. UI rows have no decrement or increment one.
	input_seq defseq;
};

// in table order, which differs from the numeric order in two places
const ui_row s_ui_rows[] = {
	{ IPT_UI_ON_SCREEN_DISPLAY, "On Screen Display", input_seq(key(ITEM_ID_TILDE), NOT, key(ITEM_ID_LSHIFT)) },
	{ IPT_UI_DEBUG_BREAK, "Break in Debugger", input_seq(key(ITEM_ID_TILDE), NOT, key(ITEM_ID_LSHIFT)) },
	{ IPT_UI_CONFIGURE, "Config Menu", input_seq(key(ITEM_ID_TAB)) },
	{ IPT_UI_PAUSE, "Pause", input_seq(key(ITEM_ID_P), NOT, key(ITEM_ID_LSHIFT), NOT, key(ITEM_ID_RSHIFT)) },
	{ IPT_UI_PAUSE_SINGLE, "Pause - Single Step", input_seq(key(ITEM_ID_P), key(ITEM_ID_LSHIFT)) },
	{ IPT_UI_REWIND_SINGLE, "Rewind - Single Step", input_seq(key(ITEM_ID_TILDE), key(ITEM_ID_LSHIFT)) },
	{ IPT_UI_RESET_MACHINE, "Reset Machine", input_seq(key(ITEM_ID_F3), key(ITEM_ID_LSHIFT)) },
	{ IPT_UI_SOFT_RESET, "Soft Reset", input_seq(key(ITEM_ID_F3), NOT, key(ITEM_ID_LSHIFT)) },
	{ IPT_UI_SHOW_GFX, "Show Gfx", input_seq(key(ITEM_ID_F4)) },
	{ IPT_UI_FRAMESKIP_DEC, "Frameskip Dec", input_seq(key(ITEM_ID_F8)) },
	{ IPT_UI_FRAMESKIP_INC, "Frameskip Inc", input_seq(key(ITEM_ID_F9)) },
	{ IPT_UI_THROTTLE, "Throttle", input_seq(key(ITEM_ID_F10)) },
	{ IPT_UI_FAST_FORWARD, "Fast Forward", input_seq(key(ITEM_ID_INSERT)) },
	{ IPT_UI_SHOW_FPS, "Show FPS", input_seq(key(ITEM_ID_F11), NOT, key(ITEM_ID_LSHIFT)) },
	{ IPT_UI_SNAPSHOT, "Save Snapshot", input_seq(key(ITEM_ID_F12), NOT, key(ITEM_ID_LSHIFT)) },
	{ IPT_UI_TIMECODE, "Write current timecode", input_seq(key(ITEM_ID_F12), NOT, key(ITEM_ID_LSHIFT)) },
	{ IPT_UI_RECORD_MNG, "Record MNG", input_seq(key(ITEM_ID_F12), key(ITEM_ID_LSHIFT), NOT, key(ITEM_ID_LCONTROL)) },
	{ IPT_UI_RECORD_AVI, "Record AVI", input_seq(key(ITEM_ID_F12), key(ITEM_ID_LSHIFT), key(ITEM_ID_LCONTROL)) },
	{ IPT_UI_TOGGLE_CHEAT, "Toggle Cheat", input_seq(key(ITEM_ID_F6)) },
	{ IPT_UI_UP, "UI Up", input_seq(key(ITEM_ID_UP), OR, joy1(ITEM_ID_YAXIS, ITEM_MODIFIER_UP)) },
	{ IPT_UI_DOWN, "UI Down", input_seq(key(ITEM_ID_DOWN), OR, joy1(ITEM_ID_YAXIS, ITEM_MODIFIER_DOWN)) },
	{ IPT_UI_LEFT, "UI Left", input_seq(key(ITEM_ID_LEFT), OR, joy1(ITEM_ID_XAXIS, ITEM_MODIFIER_LEFT)) },
	{ IPT_UI_RIGHT, "UI Right", input_seq(key(ITEM_ID_RIGHT), OR, joy1(ITEM_ID_XAXIS, ITEM_MODIFIER_RIGHT)) },
	{ IPT_UI_HOME, "UI Home", input_seq(key(ITEM_ID_HOME)) },
	{ IPT_UI_END, "UI End", input_seq(key(ITEM_ID_END)) },
	{ IPT_UI_PAGE_UP, "UI Page Up", input_seq(key(ITEM_ID_PGUP)) },
	{ IPT_UI_PAGE_DOWN, "UI Page Down", input_seq(key(ITEM_ID_PGDN)) },
	{ IPT_UI_FOCUS_NEXT, "UI Focus Next", input_seq(key(ITEM_ID_TAB), NOT, key(ITEM_ID_LSHIFT)) },
	{ IPT_UI_FOCUS_PREV, "UI Focus Previous", input_seq(key(ITEM_ID_TAB), key(ITEM_ID_LSHIFT)) },
	{ IPT_UI_SELECT, "UI Select", input_seq(key(ITEM_ID_ENTER), OR, joy1(ITEM_ID_BUTTON1), OR, key(ITEM_ID_ENTER_PAD)) },
	{ IPT_UI_CANCEL, "UI Cancel", input_seq(key(ITEM_ID_ESC)) },
	{ IPT_UI_DISPLAY_COMMENT, "UI Display Comment", input_seq(key(ITEM_ID_SPACE)) },
	{ IPT_UI_CLEAR, "UI Clear", input_seq(key(ITEM_ID_DEL)) },
	{ IPT_UI_ZOOM_IN, "UI Zoom In", input_seq(key(ITEM_ID_EQUALS)) },
	{ IPT_UI_ZOOM_OUT, "UI Zoom Out", input_seq(key(ITEM_ID_MINUS)) },
	{ IPT_UI_PREV_GROUP, "UI Previous Group", input_seq(key(ITEM_ID_OPENBRACE)) },
	{ IPT_UI_NEXT_GROUP, "UI Next Group", input_seq(key(ITEM_ID_CLOSEBRACE)) },
	{ IPT_UI_ROTATE, "UI Rotate", input_seq(key(ITEM_ID_R)) },
	{ IPT_UI_SHOW_PROFILER, "Show Profiler", input_seq(key(ITEM_ID_F11), key(ITEM_ID_LSHIFT)) },
	{ IPT_UI_TOGGLE_UI, "UI Toggle", input_seq(key(ITEM_ID_SCRLOCK), NOT, key(ITEM_ID_LSHIFT)) },
	{ IPT_UI_PASTE, "UI Paste Text", input_seq(key(ITEM_ID_SCRLOCK), key(ITEM_ID_LSHIFT)) },
	{ IPT_UI_TOGGLE_DEBUG, "Toggle Debugger", input_seq(key(ITEM_ID_F5)) },
	{ IPT_UI_SAVE_STATE, "Save State", input_seq(key(ITEM_ID_F7), key(ITEM_ID_LSHIFT)) },
	{ IPT_UI_LOAD_STATE, "Load State", input_seq(key(ITEM_ID_F7), NOT, key(ITEM_ID_LSHIFT)) },
	{ IPT_UI_TAPE_START, "UI (First) Tape Start", input_seq(key(ITEM_ID_F2), NOT, key(ITEM_ID_LSHIFT)) },
	{ IPT_UI_TAPE_STOP, "UI (First) Tape Stop", input_seq(key(ITEM_ID_F2), key(ITEM_ID_LSHIFT)) },
	{ IPT_UI_DATS, "UI External DAT View", input_seq(key(ITEM_ID_LALT), key(ITEM_ID_D)) },
	{ IPT_UI_FAVORITES, "UI Add/Remove favorites", input_seq(key(ITEM_ID_LALT), key(ITEM_ID_F)) },
	{ IPT_UI_EXPORT, "UI Export list", input_seq(key(ITEM_ID_LALT), key(ITEM_ID_E)) },
	{ IPT_UI_AUDIT_FAST, "UI Audit Unavailable", input_seq(key(ITEM_ID_F1), NOT, key(ITEM_ID_LSHIFT)) },
	{ IPT_UI_AUDIT_ALL, "UI Audit All", input_seq(key(ITEM_ID_F1), key(ITEM_ID_LSHIFT)) },
};
// The types from the one after IPT_UI_FIRST up to IPT_UI_AUDIT_ALL each need a row, 51 in all;
// IPT_UI_FIRST itself is only a marker. The count alone does not notice a type listed twice in
// place of another.
static_assert(std::size(s_ui_rows) == IPT_UI_AUDIT_ALL - IPT_UI_FIRST);

// These types get rows without a display name or a default sequence. The rows still matter,
// because they let the tokens of these types be written and read back like those of the others.
constexpr ioport_type s_internal_types[] = { IPT_UNKNOWN, IPT_UNUSED, IPT_SPECIAL, IPT_OTHER, IPT_ADJUSTER, IPT_DIPSWITCH, IPT_CONFIG };

// device numbers count from 1, as the tokens write them
constexpr input_code joy(int number, input_item_class itemclass, input_item_id itemid, input_item_modifier modifier = ITEM_MODIFIER_NONE)
{
	// The input code wants an index from 0, so joy(1, ...) names the same device as joy1 does. The
	// number must be at least 1.
	return input_code(DEVICE_CLASS_JOYSTICK, number - 1, itemclass, modifier, itemid);
}

constexpr input_code mouse(int number, input_item_class itemclass, input_item_id itemid)
{
	return input_code(DEVICE_CLASS_MOUSE, number - 1, itemclass, ITEM_MODIFIER_NONE, itemid);
}

constexpr input_code gun(int number, input_item_class itemclass, input_item_id itemid)
{
	return input_code(DEVICE_CLASS_LIGHTGUN, number - 1, itemclass, ITEM_MODIFIER_NONE, itemid);
}

// the standard sequence; an analog row's decrement and increment ones follow it
template <std::size_t Sequences>
struct game_row
{
	// Unlike a UI row, a game row brings its own token, because one type can have a row for each
	// of several players and the token has to tell them apart.
	ioport_type type;
	ioport_group group;
	// Counts from 0 and must stay below MAX_PLAYERS, as it becomes the second index of the lookup
	// table.
	u8 player;
	const char *token;
	const char *name;
	// Analog rows hold standard, decrement, increment in this order. seqtypestrings lists
	// increment before decrement, so these positions must not be used as input_seq_type values.
	input_seq seq[Sequences];
};

#include "inputtype_game.ipp"

// Both counts are part of TABLE_ROWS; a row added to the included file has to be counted here and
// there.
static_assert(std::size(s_game_rows) == 441);
static_assert(std::size(s_game_analog_rows) == 180);

} // anonymous namespace


//**************************************************************************
//  ROWS
//**************************************************************************

input_type_entry::input_type_entry(ioport_type type, ioport_group group, int player, const char *token, const char *name, const input_seq &standard) noexcept
	: m_type(type)
	, m_group(group)
	, m_player(u8(player))
	, m_token(token)
	, m_name(name)
{
	// Sets the standard sequence alone, then starts the sequences in use as a copy of the
	// defaults. The two sets are separate from here on, so a changed setting leaves the default
	// intact.
	m_defseq[SEQ_TYPE_STANDARD] = standard;
	m_seq = m_defseq;
}

input_type_entry::input_type_entry(ioport_type type, ioport_group group, int player, const char *token, const char *name,
		const input_seq &standard, const input_seq &decrement, const input_seq &increment) noexcept
	: input_type_entry(type, group, player, token, name, standard)
{
	m_defseq[SEQ_TYPE_DECREMENT] = decrement;
	m_defseq[SEQ_TYPE_INCREMENT] = increment;
	// The constructor delegated to has already copied the defaults, but before the decrement and
	// increment sequences were stored. Without this second copy the row would start without them.
	m_seq = m_defseq;
}

void input_type_entry::replace_code(input_code oldcode, input_code newcode) noexcept
{
	// Goes through every kind of sequence in use, and leaves m_defseq with the old code.
	for (input_seq &seq : m_seq)
		seq.replace(oldcode, newcode);
}

void input_type_entry::configure_osd(const char *token, const char *name) noexcept
{
	// The pointers are kept, not the text, so both strings must live as long as the row. The row's
	// type, player and sequences stay as they are.
	m_token = token;
	m_name = name;
}


//**************************************************************************
//  THE TABLE
//**************************************************************************

const char *const input_type_table::seqtypestrings[SEQ_TYPE_TOTAL] = { "standard", "increment", "decrement" };

// The table starts without rows; init_port_types has to run before lookups can find anything. The
// input manager is kept for type_pressed.
input_type_table::input_type_table(input_manager &input)
	: m_input(input)
{
}

// Builds the table in three steps whose order matters: append the built-in rows, let the OS layer
// change them, then index them by type and player. The index takes addresses and types last, so it
// matches what the OS layer left behind.
void input_type_table::init_port_types(osd_interface &osd)
{
	// A second run would append every row again and exceed the reserved space.
	VEXO_ASSERT(m_typelist.empty(), "the type table is built once");
	// the index points into the rows: they must never move
	if (m_typelist.capacity() < TABLE_ROWS)
		m_typelist.reserve(TABLE_ROWS);

	for (const game_row<1> &row : s_game_rows)
		m_typelist.emplace_back(row.type, row.group, row.player, row.token, row.name, row.seq[0]);
	// The three sequences are passed in the order the longer constructor takes them: standard,
	// decrement, increment.
	for (const game_row<3> &row : s_game_analog_rows)
		m_typelist.emplace_back(row.type, row.group, row.player, row.token, row.name, row.seq[0], row.seq[1], row.seq[2]);
	// These two have a name to show but no default sequence.
	m_typelist.emplace_back(IPT_KEYPAD, IPG_OTHER, 0, s_type_names[IPT_KEYPAD], "Keypad", input_seq());
	m_typelist.emplace_back(IPT_KEYBOARD, IPG_OTHER, 0, s_type_names[IPT_KEYBOARD], "Keyboard", input_seq());
	for (const ui_row &row : s_ui_rows)
		m_typelist.emplace_back(row.type, IPG_UI, 0, s_type_names[row.type], row.name, row.defseq);
	for (u32 type = IPT_OSD_1; type <= IPT_OSD_16; ++type)
		m_typelist.emplace_back(ioport_type(type), IPG_UI, 0, s_type_names[type], nullptr, input_seq());
	// IPG_INVALID is also what type_group answers when there is no row, so that result does not
	// tell the two cases apart.
	for (ioport_type const type : s_internal_types)
		m_typelist.emplace_back(type, IPG_INVALID, 0, s_type_names[type], nullptr, input_seq());
	// Having exactly the reserved number of rows also means that no append has made the vector
	// grow.
	VEXO_ASSERT(m_typelist.size() == TABLE_ROWS, "every built-in row is made");

	// The OS layer gets the list itself and may change names, tokens and default sequences in
	// place.
	osd.customize_input_type_list(m_typelist);
	VEXO_ASSERT(m_typelist.size() == TABLE_ROWS, "the OS layer changes rows but adds and removes none");

	for (input_type_entry &row : m_typelist)
	{
		// Both values are used as array indexes just below, and the OS layer has had its hands on
		// the rows, so they are checked here rather than where the rows are made.
		VEXO_ASSERT((row.type() < IPT_COUNT) && (row.player() < MAX_PLAYERS), "every row fits the index");
		// The constructors copied the defaults before the OS layer could change them, so the
		// sequences in use are taken from the defaults afresh.
		row.restore_default_seq();
		// Should two rows share a type and player, the later one wins here, while the earlier one
		// can still be reached by its token.
		m_type_to_entry[row.type()][row.player()] = &row;
	}
}

input_type_entry *input_type_table::find(ioport_type type, int player) const noexcept
{
	// types and players come from configuration files too: check both
	if ((type >= IPT_COUNT) || (player < 0) || (player >= MAX_PLAYERS))
		return nullptr;
	// The result can be null within the ranges as well: the UI rows, for example, are made for
	// player 0, so the same type with player 1 has none. Callers have to test it.
	return m_type_to_entry[type][player];
}

const input_type_entry *input_type_table::entry(ioport_type type, int player) const noexcept
{
	// The same lookup as find, but the row is handed out read-only.
	return find(type, player);
}

const char *input_type_table::type_name(ioport_type type, u8 player) const noexcept
{
	const input_type_entry *const row = find(type, player);
	// Never returns null, so the result can be printed directly. A row without a name is treated
	// like a missing row.
	return (row && row->name()) ? row->name() : "???";
}

ioport_group input_type_table::type_group(ioport_type type, int player) const noexcept
{
	const input_type_entry *const row = find(type, player);
	return row ? row->group() : IPG_INVALID;
}

const input_seq &input_type_table::type_seq(ioport_type type, int player, input_seq_type seqtype) const noexcept
{
	// token_to_seq_type can answer SEQ_TYPE_INVALID, which callers must sort out before they come
	// here.
	VEXO_HOT_ASSERT((seqtype >= SEQ_TYPE_STANDARD) && (seqtype < SEQ_TYPE_TOTAL), "a sequence kind");
	const input_type_entry *const row = find(type, player);
	// The result is a reference, so a missing row needs a lasting object to refer to; a temporary
	// empty sequence would be gone on return.
	return row ? row->seq(seqtype) : input_seq::empty_seq;
}

void input_type_table::set_type_seq(ioport_type type, int player, input_seq_type seqtype, const input_seq &newseq) noexcept
{
	VEXO_HOT_ASSERT((seqtype >= SEQ_TYPE_STANDARD) && (seqtype < SEQ_TYPE_TOTAL), "a sequence kind");
	// A type and player without a row are passed over silently, so a stale entry in a
	// configuration file does no harm but is not reported either.
	if (input_type_entry *const row = find(type, player))
		row->set_seq(seqtype, newseq);
}

bool input_type_table::type_pressed(ioport_type type, int player) const
{
	// The sequence is looked up afresh on each call, so a change made by set_type_seq counts from
	// the next call on. Without a row the manager is asked about the empty sequence.
	return m_input.seq_pressed(type_seq(type, player));
}

// Writes the text that token_to_input_type reads back. A pair without a row or token falls back to
// its bare numbers, so that it survives being saved and loaded.
std::string input_type_table::input_type_to_token(ioport_type type, int player) const
{
	const input_type_entry *const row = find(type, player);
	if (row && row->token())
		return row->token();
	return util::string_format("TYPE_OTHER(%d,%d)", int(type), player);
}

ioport_type input_type_table::token_to_input_type(const char *string, int &player) const
{
	// Set before anything can fail, so the caller gets player 0 together with every IPT_UNKNOWN
	// that means failure.
	player = 0;
	if (!string)
		return IPT_UNKNOWN;

	// the numbers as written, each whole and within an int; the lookups check
	// them, and "TYPE_OTHER(5,0)junk" names no type at all
	constexpr std::string_view OTHER = "TYPE_OTHER(";
	// Building the view measures the string, which is why null has been turned away above.
	std::string_view const text(string);
	if (text.starts_with(OTHER))
	{
		// For "TYPE_OTHER(5,0)" the prefix takes 11 of 15 characters and the bracket one, leaving
		// "5,0". The length cannot drop below zero: the prefix ends in an opening bracket, so a
		// closing one is always a further character.
		std::string_view const inner = text.substr(OTHER.size(), text.size() - OTHER.size() - (text.ends_with(')') ? 1 : 0));
		std::string_view::size_type const comma = inner.find(',');
		// The closing bracket is required here, though the line above also copes without it.
		// Requiring a comma as well keeps the position used for the second number valid.
		std::optional<int> const type = (text.ends_with(')') && (comma != std::string_view::npos)) ? util::whole_number<int>(inner.substr(0, comma)) : std::nullopt;
		// Read only if the type was, so the one test of this number covers a missing bracket, a
		// missing comma and a bad number on either side.
		std::optional<int> const number = type ? util::whole_number<int>(inner.substr(comma + 1)) : std::nullopt;
		if (!number)
			return IPT_UNKNOWN;
		player = *number;
		// Neither number has been compared with the table's limits. The pair may have no row, in
		// which case find gives null for it.
		return ioport_type(*type);
	}
	for (const input_type_entry &row : m_typelist)
	{
		// Tokens are compared exactly, case included, and the first row in table order wins. Rows
		// may lack a token and are then skipped.
		if (row.token() && !std::strcmp(row.token(), string))
		{
			// The player comes from the row, since a game token stands for a type and a player
			// together.
			player = row.player();
			return row.type();
		}
	}
	// The row for IPT_UNKNOWN has a token too, so this value alone does not prove that the token
	// was not found.
	return IPT_UNKNOWN;
}

input_seq_type input_type_table::token_to_seq_type(std::string_view string) noexcept
{
	// Ignores case by lowering the text only; the words it is compared with must therefore be in
	// lower case, as those in seqtypestrings are.
	auto const same = [] (std::string_view text, std::string_view word)
	{
		// Equal lengths keep the index valid for both, and stop a beginning such as "inc" from
		// matching "increment".
		if (text.size() != word.size())
			return false;
		// The cast matters: std::tolower is undefined for negative values other than EOF, which a
		// plain char above 127 can become.
		for (std::size_t index = 0; index < text.size(); ++index)
			if (std::tolower(u8(text[index])) != word[index])
				return false;
		return true;
	};
	// The position in seqtypestrings is itself the result, so the strings must stay in the order
	// of the enumeration.
	for (int seqtype = SEQ_TYPE_STANDARD; seqtype < SEQ_TYPE_TOTAL; ++seqtype)
		if (same(string, seqtypestrings[seqtype]))
			return input_seq_type(seqtype);
	return SEQ_TYPE_INVALID;
}
