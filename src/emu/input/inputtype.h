// The input type table: one row for every input type the user can map,
// with its menu group, player, configuration token, display name and
// default and current sequences, indexed by type and player.
#ifndef VEXO_EMU_INPUTTYPE_H
#define VEXO_EMU_INPUTTYPE_H

#include "inputcode.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Keeps, for each mappable input type and player, the sequences it starts with and the ones in
// force now. The rows live in one vector, and a two-dimensional array of pointers into that vector
// turns a type and player into a row without a search. The rows are built by init_port_types, so
// lookups by type and player have nothing to find until it has run. Edits reach the same rows
// either through the span or through set_type_seq, and because the index holds raw pointers, the
// vector must not grow, shrink or be reordered once the index is filled.
class input_manager;
class osd_interface;

// Players count from zero, so 0 to 9 are valid. The ten player groups in ioport_group have to keep
// step with this number.
constexpr int MAX_PLAYERS = 10;

// ranges are the values strictly between a _FIRST and its _LAST
enum ioport_type : u32
{
	// Values run up from zero without gaps, which lets a type serve directly as an array index.
	// The range markers take values too, and ranges nest: IPT_PADDLE is 156, inside both the
	// absolute range (152 to 165) and the analog range (151 to 172), while IPT_DIAL at 166 is
	// analog only. The inner marker 165 therefore also passes a test for the analog range.
	IPT_INVALID, IPT_UNUSED, IPT_END, IPT_UNKNOWN, IPT_PORT, IPT_DIPSWITCH, IPT_CONFIG, IPT_START1, IPT_START2, IPT_START3,
	IPT_START4, IPT_START5, IPT_START6, IPT_START7, IPT_START8, IPT_START9, IPT_START10, IPT_COIN1, IPT_COIN2, IPT_COIN3,
	IPT_COIN4, IPT_COIN5, IPT_COIN6, IPT_COIN7, IPT_COIN8, IPT_COIN9, IPT_COIN10, IPT_COIN11, IPT_COIN12, IPT_BILL1,
	IPT_SERVICE1, IPT_SERVICE2, IPT_SERVICE3, IPT_SERVICE4, IPT_TILT1, IPT_TILT2, IPT_TILT3, IPT_TILT4, IPT_POWER_ON,
	IPT_POWER_OFF, IPT_SERVICE, IPT_TILT, IPT_INTERLOCK, IPT_MEMORY_RESET, IPT_VOLUME_UP, IPT_VOLUME_DOWN, IPT_START,
	IPT_SELECT, IPT_KEYPAD, IPT_KEYBOARD, IPT_DIGITAL_JOYSTICK_FIRST, IPT_JOYSTICK_UP, IPT_JOYSTICK_DOWN, IPT_JOYSTICK_LEFT,
	IPT_JOYSTICK_RIGHT, IPT_JOYSTICKRIGHT_UP, IPT_JOYSTICKRIGHT_DOWN, IPT_JOYSTICKRIGHT_LEFT, IPT_JOYSTICKRIGHT_RIGHT,
	IPT_JOYSTICKLEFT_UP, IPT_JOYSTICKLEFT_DOWN, IPT_JOYSTICKLEFT_LEFT, IPT_JOYSTICKLEFT_RIGHT, IPT_DIGITAL_JOYSTICK_LAST,
	IPT_BUTTON1, IPT_BUTTON2, IPT_BUTTON3, IPT_BUTTON4, IPT_BUTTON5, IPT_BUTTON6, IPT_BUTTON7, IPT_BUTTON8, IPT_BUTTON9,
	IPT_BUTTON10, IPT_BUTTON11, IPT_BUTTON12, IPT_BUTTON13, IPT_BUTTON14, IPT_BUTTON15, IPT_BUTTON16, IPT_MAHJONG_FIRST,
	IPT_MAHJONG_A, IPT_MAHJONG_B, IPT_MAHJONG_C, IPT_MAHJONG_D, IPT_MAHJONG_E, IPT_MAHJONG_F, IPT_MAHJONG_G, IPT_MAHJONG_H,
	IPT_MAHJONG_I, IPT_MAHJONG_J, IPT_MAHJONG_K, IPT_MAHJONG_L, IPT_MAHJONG_M, IPT_MAHJONG_N, IPT_MAHJONG_O, IPT_MAHJONG_P,
	IPT_MAHJONG_Q, IPT_MAHJONG_KAN, IPT_MAHJONG_PON, IPT_MAHJONG_CHI, IPT_MAHJONG_REACH, IPT_MAHJONG_RON, IPT_MAHJONG_BET,
	IPT_MAHJONG_LAST_CHANCE, IPT_MAHJONG_SCORE, IPT_MAHJONG_DOUBLE_UP, IPT_MAHJONG_FLIP_FLOP, IPT_MAHJONG_BIG,
	IPT_MAHJONG_SMALL, IPT_MAHJONG_LAST, IPT_HANAFUDA_FIRST, IPT_HANAFUDA_A, IPT_HANAFUDA_B, IPT_HANAFUDA_C, IPT_HANAFUDA_D,
	IPT_HANAFUDA_E, IPT_HANAFUDA_F, IPT_HANAFUDA_G, IPT_HANAFUDA_H, IPT_HANAFUDA_YES, IPT_HANAFUDA_NO, IPT_HANAFUDA_LAST,
	IPT_GAMBLING_FIRST, IPT_GAMBLE_KEYIN, IPT_GAMBLE_KEYOUT, IPT_GAMBLE_SERVICE, IPT_GAMBLE_BOOK, IPT_GAMBLE_DOOR,
	IPT_GAMBLE_HIGH, IPT_GAMBLE_LOW, IPT_GAMBLE_HALF, IPT_GAMBLE_DEAL, IPT_GAMBLE_D_UP, IPT_GAMBLE_TAKE, IPT_GAMBLE_STAND,
	IPT_GAMBLE_BET, IPT_GAMBLE_PAYOUT, IPT_POKER_HOLD1, IPT_POKER_HOLD2, IPT_POKER_HOLD3, IPT_POKER_HOLD4, IPT_POKER_HOLD5,
	IPT_POKER_CANCEL, IPT_POKER_BET, IPT_SLOT_STOP1, IPT_SLOT_STOP2, IPT_SLOT_STOP3, IPT_SLOT_STOP4, IPT_SLOT_STOP_ALL,
	IPT_GAMBLING_LAST, IPT_ANALOG_FIRST, IPT_ANALOG_ABSOLUTE_FIRST, IPT_AD_STICK_X, IPT_AD_STICK_Y, IPT_AD_STICK_Z,
	IPT_PADDLE, IPT_PADDLE_V, IPT_PEDAL, IPT_PEDAL2, IPT_PEDAL3, IPT_LIGHTGUN_X, IPT_LIGHTGUN_Y, IPT_POSITIONAL, IPT_POSITIONAL_V,
	IPT_ANALOG_ABSOLUTE_LAST, IPT_DIAL, IPT_DIAL_V, IPT_TRACKBALL_X, IPT_TRACKBALL_Y, IPT_MOUSE_X, IPT_MOUSE_Y, IPT_ANALOG_LAST,
	IPT_ADJUSTER, IPT_UI_FIRST, IPT_UI_CONFIGURE, IPT_UI_ON_SCREEN_DISPLAY, IPT_UI_DEBUG_BREAK, IPT_UI_PAUSE, IPT_UI_PAUSE_SINGLE,
	IPT_UI_REWIND_SINGLE, IPT_UI_RESET_MACHINE, IPT_UI_SOFT_RESET, IPT_UI_SHOW_GFX, IPT_UI_FRAMESKIP_DEC, IPT_UI_FRAMESKIP_INC,
	IPT_UI_THROTTLE, IPT_UI_FAST_FORWARD, IPT_UI_SHOW_FPS, IPT_UI_SNAPSHOT, IPT_UI_TIMECODE, IPT_UI_RECORD_MNG,
	IPT_UI_RECORD_AVI, IPT_UI_TOGGLE_CHEAT, IPT_UI_UP, IPT_UI_DOWN, IPT_UI_LEFT, IPT_UI_RIGHT, IPT_UI_HOME, IPT_UI_END,
	IPT_UI_PAGE_UP, IPT_UI_PAGE_DOWN, IPT_UI_FOCUS_NEXT, IPT_UI_FOCUS_PREV, IPT_UI_SELECT, IPT_UI_CANCEL, IPT_UI_DISPLAY_COMMENT,
	IPT_UI_CLEAR, IPT_UI_ZOOM_IN, IPT_UI_ZOOM_OUT, IPT_UI_PREV_GROUP, IPT_UI_NEXT_GROUP, IPT_UI_ROTATE, IPT_UI_SHOW_PROFILER,
	IPT_UI_TOGGLE_UI, IPT_UI_TOGGLE_DEBUG, IPT_UI_PASTE, IPT_UI_SAVE_STATE, IPT_UI_LOAD_STATE, IPT_UI_TAPE_START,
	IPT_UI_TAPE_STOP, IPT_UI_DATS, IPT_UI_FAVORITES, IPT_UI_EXPORT, IPT_UI_AUDIT_FAST, IPT_UI_AUDIT_ALL, IPT_OSD_1,
	IPT_OSD_2, IPT_OSD_3, IPT_OSD_4, IPT_OSD_5, IPT_OSD_6, IPT_OSD_7, IPT_OSD_8, IPT_OSD_9, IPT_OSD_10, IPT_OSD_11,
	IPT_OSD_12, IPT_OSD_13, IPT_OSD_14, IPT_OSD_15, IPT_OSD_16, IPT_UI_LAST, IPT_OTHER, IPT_SPECIAL, IPT_CUSTOM, IPT_OUTPUT,
	IPT_COUNT
};
// Pins a few positions so that a type added or removed in the middle fails to compile instead of
// silently shifting the later ones. One new type before IPT_BUTTON1, for example, would make it
// 65.
static_assert(IPT_BUTTON1 == 64 && IPT_AD_STICK_X == 153 && IPT_UI_CONFIGURE == 175 && IPT_OSD_1 == 226 && IPT_COUNT == 247);

// The player groups are consecutive from 1, so zero-based player 3 belongs to IPG_PLAYER1 + 3,
// which is IPG_PLAYER4. IPG_TOTAL_GROUPS is 12 and counts the real groups; IPG_INVALID lies beyond
// it and must not index an array of that size.
enum ioport_group : u32
{
	IPG_UI = 0,
	IPG_PLAYER1, IPG_PLAYER2, IPG_PLAYER3, IPG_PLAYER4, IPG_PLAYER5,
	IPG_PLAYER6, IPG_PLAYER7, IPG_PLAYER8, IPG_PLAYER9, IPG_PLAYER10,
	IPG_OTHER,
	IPG_TOTAL_GROUPS,
	IPG_INVALID
};

enum ioport_type_class
{
	INPUT_CLASS_INTERNAL = 0,
	INPUT_CLASS_KEYBOARD,
	INPUT_CLASS_CONTROLLER,
	INPUT_CLASS_CONFIG,
	INPUT_CLASS_DIPSWITCH,
	INPUT_CLASS_MISC
};

// The three real kinds, 0 to 2, are array indexes. SEQ_TYPE_INVALID is -1 and has to be ruled out
// before any indexing, as ioport_configurer::field_add_code does with its range test.
enum input_seq_type
{
	SEQ_TYPE_INVALID = -1,
	SEQ_TYPE_STANDARD = 0,
	SEQ_TYPE_INCREMENT,
	SEQ_TYPE_DECREMENT,
	SEQ_TYPE_TOTAL
};


// One row of the table. The texts outlive the machine and are not owned.
class input_type_entry
{
public:
	input_type_entry(ioport_type type, ioport_group group, int player, const char *token, const char *name, const input_seq &standard) noexcept;
	// the order of the sequences is standard, decrement, increment
	input_type_entry(ioport_type type, ioport_group group, int player, const char *token, const char *name,
			const input_seq &standard, const input_seq &decrement, const input_seq &increment) noexcept;

	ioport_type type() const noexcept { return m_type; }
	ioport_group group() const noexcept { return m_group; }
	u8 player() const noexcept { return m_player; }
	const char *token() const noexcept { return m_token; }
	const char *name() const noexcept { return m_name; }
	// Writing through this reference changes the default alone; the current sequence follows only
	// when restore_default_seq is called. The index is not checked, so seqtype must be one of the
	// three real kinds.
	input_seq &defseq(input_seq_type seqtype = SEQ_TYPE_STANDARD) noexcept { return m_defseq[seqtype]; }
	const input_seq &defseq(input_seq_type seqtype = SEQ_TYPE_STANDARD) const noexcept { return m_defseq[seqtype]; }
	const input_seq &seq(input_seq_type seqtype = SEQ_TYPE_STANDARD) const noexcept { return m_seq[seqtype]; }
	void set_seq(input_seq_type seqtype, const input_seq &seq) noexcept { m_seq[seqtype] = seq; }

	// Copies all three sequences at once, so a current mapping that differs from its default in
	// any of them is lost.
	void restore_default_seq() noexcept { m_seq = m_defseq; }
	// the current sequences only; the defaults stay
	void replace_code(input_code oldcode, input_code newcode) noexcept;
	void configure_osd(const char *token, const char *name) noexcept;

private:
	ioport_type m_type;
	ioport_group m_group;
	u8 m_player;
	// Bare pointers: a string handed to a row must stay alive as long as the row does, so the
	// c_str() of a temporary will not do.
	const char *m_token;
	const char *m_name;
	std::array<input_seq, SEQ_TYPE_TOTAL> m_defseq;
	std::array<input_seq, SEQ_TYPE_TOTAL> m_seq;
};


// The table in its fixed order, with an index by type and player. A type
// or player outside the index answers as a type without a row.
class input_type_table
{
public:
	static const char *const seqtypestrings[SEQ_TYPE_TOTAL];

	explicit input_type_table(input_manager &input);
	// A copy would duplicate the index pointers as they are, and they would still lead to the rows
	// of the source table.
	input_type_table(const input_type_table &) = delete;
	input_type_table &operator=(const input_type_table &) = delete;

	// builds the rows once, with the OS layer's changes to them
	void init_port_types(osd_interface &osd);

	const std::vector<input_type_entry> &types() const noexcept { return m_typelist; }
	// the rows to change in place; their number and order stay
	std::span<input_type_entry> rows() noexcept { return m_typelist; }
	const input_type_entry *entry(ioport_type type, int player) const noexcept;

	const char *type_name(ioport_type type, u8 player) const noexcept;
	ioport_group type_group(ioport_type type, int player) const noexcept;
	const input_seq &type_seq(ioport_type type, int player = 0, input_seq_type seqtype = SEQ_TYPE_STANDARD) const noexcept;
	void set_type_seq(ioport_type type, int player, input_seq_type seqtype, const input_seq &newseq) noexcept;
	bool type_pressed(ioport_type type, int player = 0) const;

	std::string input_type_to_token(ioport_type type, int player) const;
	// The player comes back through the reference, beside the returned type.
	ioport_type token_to_input_type(const char *string, int &player) const;
	static input_seq_type token_to_seq_type(std::string_view string) noexcept;

private:
	// A const method can return a writable row because the constness of the table covers the
	// stored pointers, not what they point at.
	input_type_entry *find(ioport_type type, int player) const noexcept;

	// Held by reference, so the input manager has to outlive the table.
	input_manager &m_input;
	std::vector<input_type_entry> m_typelist;
	// Indexed by type first, then player: [64][1] is IPT_BUTTON1 for the second player. The braces
	// start every slot as null, which marks a pair without a row. Both indexes need a range check
	// first, since player is often a plain int and may be negative or above 9.
	std::array<std::array<input_type_entry *, MAX_PLAYERS>, IPT_COUNT> m_type_to_entry{};
};

#endif // VEXO_EMU_INPUTTYPE_H
