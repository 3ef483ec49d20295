// Host input codes and sequences of them: one 32-bit code names a key,
// button or axis whether or not its device is present, so codes can be
// stored before any host device is known.
#ifndef VEXO_EMU_INPUTCODE_H
#define VEXO_EMU_INPUTCODE_H

#include "coretypes.h"

#include <array>

// a port or field value
using ioport_value = u32;

// private code points of keyboard fields: shift keys, and host keys without a character
constexpr char32_t UCHAR_PRIVATE = 0x100000;
constexpr char32_t UCHAR_SHIFT_1 = UCHAR_PRIVATE + 0;
constexpr char32_t UCHAR_SHIFT_2 = UCHAR_PRIVATE + 1;
constexpr char32_t UCHAR_VEXOKEY_BEGIN = UCHAR_PRIVATE + 2;

// Full travel of an absolute axis, centred on 0; the dead zone scaling and the half-axis reads in
// inputdev.cpp work to these two ends.
constexpr int INPUT_ABSOLUTE_MIN = -65536;
constexpr int INPUT_ABSOLUTE_MAX = 65536;
constexpr int INPUT_RELATIVE_PER_PIXEL = 512;

// These counts match the runs of ids in input_item_id: 8 axes, 32 buttons, 4 hats of 4 directions,
// and 16 of each additional kind. A changed count needs its run of ids changed too.
constexpr int INPUT_MAX_AXIS = 8;
constexpr int INPUT_MAX_BUTTONS = 32;
constexpr int INPUT_MAX_HATS = 4;
constexpr int INPUT_MAX_ADD_SWITCH = 16;
constexpr int INPUT_MAX_ADD_ABSOLUTE = 16;
constexpr int INPUT_MAX_ADD_RELATIVE = 16;

// The value goes into the top four bits of an input_code, so classes must stay below 16. Zero is
// kept for no class, which makes an all-zero code an invalid one.
enum input_device_class
{
	DEVICE_CLASS_INVALID = 0,
	DEVICE_CLASS_FIRST_VALID = 1,
	DEVICE_CLASS_KEYBOARD = DEVICE_CLASS_FIRST_VALID,
	DEVICE_CLASS_MOUSE = 2,
	DEVICE_CLASS_LIGHTGUN = 3,
	DEVICE_CLASS_JOYSTICK = 4,
	DEVICE_CLASS_LAST_VALID = DEVICE_CLASS_JOYSTICK,
	DEVICE_CLASS_INTERNAL = 5,
	DEVICE_CLASS_MAXIMUM = 6
};

// a class holds devices at indices 0-254
constexpr int DEVICE_INDEX_MAXIMUM = 0xff;

// Tells which kind of device item is built and so what its three reads return; four bits of a code
// hold it.
enum input_item_class
{
	ITEM_CLASS_INVALID = 0,
	ITEM_CLASS_SWITCH = 1,
	ITEM_CLASS_ABSOLUTE = 2,
	ITEM_CLASS_RELATIVE = 3,
	ITEM_CLASS_MAXIMUM = 4
};

// Picks the part of an axis a code means. LEFT to DOWN must stay consecutive and in this order:
// the joystick read subtracts ITEM_MODIFIER_LEFT to find the bit in the map's result, so UP (5)
// tests bit 2.
enum input_item_modifier
{
	ITEM_MODIFIER_NONE = 0,
	ITEM_MODIFIER_POS = 1,
	ITEM_MODIFIER_NEG = 2,
	ITEM_MODIFIER_LEFT = 3,
	ITEM_MODIFIER_RIGHT = 4,
	ITEM_MODIFIER_UP = 5,
	ITEM_MODIFIER_DOWN = 6,
	ITEM_MODIFIER_MAXIMUM = 7
};

// Order carries meaning: input_class::standard_item_class() sorts ids into switches and axes by
// comparing ranges, so a new id must go into the run of its own kind.
enum input_item_id : int
{
	ITEM_ID_INVALID = 0,
	ITEM_ID_FIRST_VALID = 1,

	ITEM_ID_A = ITEM_ID_FIRST_VALID, ITEM_ID_B, ITEM_ID_C, ITEM_ID_D, ITEM_ID_E, ITEM_ID_F, ITEM_ID_G, ITEM_ID_H,
	ITEM_ID_I, ITEM_ID_J, ITEM_ID_K, ITEM_ID_L, ITEM_ID_M, ITEM_ID_N, ITEM_ID_O, ITEM_ID_P, ITEM_ID_Q, ITEM_ID_R,
	ITEM_ID_S, ITEM_ID_T, ITEM_ID_U, ITEM_ID_V, ITEM_ID_W, ITEM_ID_X, ITEM_ID_Y, ITEM_ID_Z,
	ITEM_ID_0, ITEM_ID_1, ITEM_ID_2, ITEM_ID_3, ITEM_ID_4, ITEM_ID_5, ITEM_ID_6, ITEM_ID_7, ITEM_ID_8, ITEM_ID_9,
	ITEM_ID_F1, ITEM_ID_F2, ITEM_ID_F3, ITEM_ID_F4, ITEM_ID_F5, ITEM_ID_F6, ITEM_ID_F7, ITEM_ID_F8, ITEM_ID_F9,
	ITEM_ID_F10, ITEM_ID_F11, ITEM_ID_F12, ITEM_ID_F13, ITEM_ID_F14, ITEM_ID_F15, ITEM_ID_F16, ITEM_ID_F17,
	ITEM_ID_F18, ITEM_ID_F19, ITEM_ID_F20,
	ITEM_ID_ESC, ITEM_ID_TILDE, ITEM_ID_MINUS, ITEM_ID_EQUALS, ITEM_ID_BACKSPACE, ITEM_ID_TAB, ITEM_ID_OPENBRACE,
	ITEM_ID_CLOSEBRACE, ITEM_ID_ENTER, ITEM_ID_COLON, ITEM_ID_QUOTE, ITEM_ID_BACKSLASH, ITEM_ID_BACKSLASH2,
	ITEM_ID_COMMA, ITEM_ID_STOP, ITEM_ID_SLASH, ITEM_ID_SPACE, ITEM_ID_INSERT, ITEM_ID_DEL, ITEM_ID_HOME,
	ITEM_ID_END, ITEM_ID_PGUP, ITEM_ID_PGDN, ITEM_ID_LEFT, ITEM_ID_RIGHT, ITEM_ID_UP, ITEM_ID_DOWN,
	ITEM_ID_0_PAD, ITEM_ID_1_PAD, ITEM_ID_2_PAD, ITEM_ID_3_PAD, ITEM_ID_4_PAD, ITEM_ID_5_PAD, ITEM_ID_6_PAD,
	ITEM_ID_7_PAD, ITEM_ID_8_PAD, ITEM_ID_9_PAD, ITEM_ID_SLASH_PAD, ITEM_ID_ASTERISK, ITEM_ID_MINUS_PAD,
	ITEM_ID_PLUS_PAD, ITEM_ID_DEL_PAD, ITEM_ID_ENTER_PAD, ITEM_ID_BS_PAD, ITEM_ID_TAB_PAD, ITEM_ID_00_PAD,
	ITEM_ID_000_PAD, ITEM_ID_COMMA_PAD, ITEM_ID_EQUALS_PAD, ITEM_ID_PRTSCR, ITEM_ID_PAUSE, ITEM_ID_LSHIFT,
	ITEM_ID_RSHIFT, ITEM_ID_LCONTROL, ITEM_ID_RCONTROL, ITEM_ID_LALT, ITEM_ID_RALT, ITEM_ID_SCRLOCK,
	ITEM_ID_NUMLOCK, ITEM_ID_CAPSLOCK, ITEM_ID_LWIN, ITEM_ID_RWIN, ITEM_ID_MENU, ITEM_ID_CANCEL,

	// Ids 121-128 lie between the two switch ranges; they are relative on a mouse and absolute on
	// other devices.
	ITEM_ID_XAXIS, ITEM_ID_YAXIS, ITEM_ID_ZAXIS, ITEM_ID_RXAXIS, ITEM_ID_RYAXIS, ITEM_ID_RZAXIS,
	ITEM_ID_SLIDER1, ITEM_ID_SLIDER2,

	ITEM_ID_BUTTON1, ITEM_ID_BUTTON2, ITEM_ID_BUTTON3, ITEM_ID_BUTTON4, ITEM_ID_BUTTON5, ITEM_ID_BUTTON6,
	ITEM_ID_BUTTON7, ITEM_ID_BUTTON8, ITEM_ID_BUTTON9, ITEM_ID_BUTTON10, ITEM_ID_BUTTON11, ITEM_ID_BUTTON12,
	ITEM_ID_BUTTON13, ITEM_ID_BUTTON14, ITEM_ID_BUTTON15, ITEM_ID_BUTTON16, ITEM_ID_BUTTON17, ITEM_ID_BUTTON18,
	ITEM_ID_BUTTON19, ITEM_ID_BUTTON20, ITEM_ID_BUTTON21, ITEM_ID_BUTTON22, ITEM_ID_BUTTON23, ITEM_ID_BUTTON24,
	ITEM_ID_BUTTON25, ITEM_ID_BUTTON26, ITEM_ID_BUTTON27, ITEM_ID_BUTTON28, ITEM_ID_BUTTON29, ITEM_ID_BUTTON30,
	ITEM_ID_BUTTON31, ITEM_ID_BUTTON32,
	ITEM_ID_START, ITEM_ID_SELECT,

	// Each hat direction is a switch of its own, four ids to a hat: hat 2 starts at 167.
	ITEM_ID_HAT1UP, ITEM_ID_HAT1DOWN, ITEM_ID_HAT1LEFT, ITEM_ID_HAT1RIGHT,
	ITEM_ID_HAT2UP, ITEM_ID_HAT2DOWN, ITEM_ID_HAT2LEFT, ITEM_ID_HAT2RIGHT,
	ITEM_ID_HAT3UP, ITEM_ID_HAT3DOWN, ITEM_ID_HAT3LEFT, ITEM_ID_HAT3RIGHT,
	ITEM_ID_HAT4UP, ITEM_ID_HAT4DOWN, ITEM_ID_HAT4LEFT, ITEM_ID_HAT4RIGHT,

	ITEM_ID_ADD_SWITCH1, ITEM_ID_ADD_SWITCH2, ITEM_ID_ADD_SWITCH3, ITEM_ID_ADD_SWITCH4, ITEM_ID_ADD_SWITCH5,
	ITEM_ID_ADD_SWITCH6, ITEM_ID_ADD_SWITCH7, ITEM_ID_ADD_SWITCH8, ITEM_ID_ADD_SWITCH9, ITEM_ID_ADD_SWITCH10,
	ITEM_ID_ADD_SWITCH11, ITEM_ID_ADD_SWITCH12, ITEM_ID_ADD_SWITCH13, ITEM_ID_ADD_SWITCH14, ITEM_ID_ADD_SWITCH15,
	ITEM_ID_ADD_SWITCH16,
	ITEM_ID_ADD_ABSOLUTE1, ITEM_ID_ADD_ABSOLUTE2, ITEM_ID_ADD_ABSOLUTE3, ITEM_ID_ADD_ABSOLUTE4, ITEM_ID_ADD_ABSOLUTE5,
	ITEM_ID_ADD_ABSOLUTE6, ITEM_ID_ADD_ABSOLUTE7, ITEM_ID_ADD_ABSOLUTE8, ITEM_ID_ADD_ABSOLUTE9, ITEM_ID_ADD_ABSOLUTE10,
	ITEM_ID_ADD_ABSOLUTE11, ITEM_ID_ADD_ABSOLUTE12, ITEM_ID_ADD_ABSOLUTE13, ITEM_ID_ADD_ABSOLUTE14,
	ITEM_ID_ADD_ABSOLUTE15, ITEM_ID_ADD_ABSOLUTE16,
	ITEM_ID_ADD_RELATIVE1, ITEM_ID_ADD_RELATIVE2, ITEM_ID_ADD_RELATIVE3, ITEM_ID_ADD_RELATIVE4, ITEM_ID_ADD_RELATIVE5,
	ITEM_ID_ADD_RELATIVE6, ITEM_ID_ADD_RELATIVE7, ITEM_ID_ADD_RELATIVE8, ITEM_ID_ADD_RELATIVE9, ITEM_ID_ADD_RELATIVE10,
	ITEM_ID_ADD_RELATIVE11, ITEM_ID_ADD_RELATIVE12, ITEM_ID_ADD_RELATIVE13, ITEM_ID_ADD_RELATIVE14,
	ITEM_ID_ADD_RELATIVE15, ITEM_ID_ADD_RELATIVE16,

	// requests for a free id from ITEM_ID_SEQ_END up, not identities
	ITEM_ID_OTHER_SWITCH,
	ITEM_ID_OTHER_AXIS_ABSOLUTE,
	ITEM_ID_OTHER_AXIS_RELATIVE,
	ITEM_ID_MAXIMUM,

	// the sequence markers, told apart from other items by DEVICE_CLASS_INTERNAL
	ITEM_ID_SEQ_END,
	// These ids overlap the free ids input_device::add_item() hands out: 232 is this marker under
	// the internal class, but can be an ordinary item on a host device.
	ITEM_ID_SEQ_DEFAULT,
	ITEM_ID_SEQ_NOT,
	ITEM_ID_SEQ_OR,

	ITEM_ID_ABSOLUTE_MAXIMUM = 0xfff
};

// Pins the numbers at run boundaries: an id put in or taken out before one of them shifts it and
// stops the build.
static_assert(ITEM_ID_CANCEL == 120 && ITEM_ID_XAXIS == 121 && ITEM_ID_BUTTON1 == 129 && ITEM_ID_HAT1UP == 163);
static_assert(ITEM_ID_ADD_SWITCH1 == 179 && ITEM_ID_ADD_RELATIVE16 == 226 && ITEM_ID_SEQ_OR == 234);


// device class 31-28, device index 27-20, item class 19-16, modifier 15-12, item id 11-0
class input_code
{
public:
	// All fields zero: no device class and no item. input_seq::is_valid() turns such a code away.
	constexpr input_code() noexcept = default;
	// Each field is masked before it is shifted, so an oversized value loses its high bits and
	// can't spill into its neighbour. Example: joystick class 4, index 1, absolute 2, LEFT 3 and X
	// axis 121 give 0x40123079.
	constexpr input_code(input_device_class devclass, int devindex, input_item_class itemclass, input_item_modifier modifier, input_item_id itemid) noexcept
		: m_internal((u32(devclass & 0xf) << 28) | (u32(devindex & 0xff) << 20) | (u32(itemclass & 0xf) << 16) | (u32(modifier & 0xf) << 12) | u32(itemid & 0xfff))
	{
	}
	// Explicit, so that a plain number doesn't turn into a code unnoticed; it takes what raw()
	// gave.
	constexpr explicit input_code(u32 internal) noexcept : m_internal(internal) { }

	// Compares the whole word, modifier included: the same axis with LEFT and with RIGHT is two
	// different codes.
	constexpr bool operator==(const input_code &rhs) const noexcept { return m_internal == rhs.m_internal; }
	constexpr bool operator!=(const input_code &rhs) const noexcept { return m_internal != rhs.m_internal; }

	constexpr bool internal() const noexcept { return device_class() == DEVICE_CLASS_INTERNAL; }
	constexpr input_device_class device_class() const noexcept { return input_device_class((m_internal >> 28) & 0xf); }
	constexpr int device_index() const noexcept { return (m_internal >> 20) & 0xff; }
	constexpr input_item_class item_class() const noexcept { return input_item_class((m_internal >> 16) & 0xf); }
	constexpr input_item_modifier item_modifier() const noexcept { return input_item_modifier((m_internal >> 12) & 0xf); }
	constexpr input_item_id item_id() const noexcept { return input_item_id(m_internal & 0xfff); }
	constexpr u32 raw() const noexcept { return m_internal; }

	constexpr void set_device_class(input_device_class devclass) noexcept { set_field(28, 0xf, u32(devclass)); }
	constexpr void set_device_index(int devindex) noexcept { set_field(20, 0xff, u32(devindex)); }
	constexpr void set_item_class(input_item_class itemclass) noexcept { set_field(16, 0xf, u32(itemclass)); }
	constexpr void set_item_modifier(input_item_modifier modifier) noexcept { set_field(12, 0xf, u32(modifier)); }
	constexpr void set_item_id(input_item_id itemid) noexcept { set_field(0, 0xfff, u32(itemid)); }

private:
	constexpr void set_field(int shift, u32 mask, u32 value) noexcept
	{
		// Clears the field, then puts in the new value cut to its width: index 2 set on 0x40123079
		// gives 0x40223079.
		m_internal = (m_internal & ~(mask << shift)) | ((value & mask) << shift);
	}

	u32 m_internal = 0;
};


// Up to 16 codes; or_code splits the content into alternatives, each a
// conjunction, and not_code negates the code after it.
class input_seq
{
public:
	// The four markers differ only in item id; their internal class keeps them apart from the
	// codes of host devices.
	static constexpr input_code end_code{ DEVICE_CLASS_INTERNAL, 0, ITEM_CLASS_INVALID, ITEM_MODIFIER_NONE, ITEM_ID_SEQ_END };
	static constexpr input_code default_code{ DEVICE_CLASS_INTERNAL, 0, ITEM_CLASS_INVALID, ITEM_MODIFIER_NONE, ITEM_ID_SEQ_DEFAULT };
	static constexpr input_code not_code{ DEVICE_CLASS_INTERNAL, 0, ITEM_CLASS_INVALID, ITEM_MODIFIER_NONE, ITEM_ID_SEQ_NOT };
	static constexpr input_code or_code{ DEVICE_CLASS_INTERNAL, 0, ITEM_CLASS_INVALID, ITEM_MODIFIER_NONE, ITEM_ID_SEQ_OR };
	static const input_seq empty_seq;

	// Must stay a power of two, as operator[] wraps its index with MAX_SIZE - 1.
	static constexpr int MAX_SIZE = 16;

	// Fills all the slots, not just the first, because equality compares all 16.
	constexpr input_seq() noexcept { m_code.fill(end_code); }
	// the codes in order, then end codes
	template <typename... Codes>
	constexpr explicit input_seq(input_code first, Codes... rest) noexcept : input_seq()
	{
		set(first, rest...);
	}

	// Slots behind the end code count as well, so two sequences that read alike are equal only if
	// their unused slots match too.
	constexpr bool operator==(const input_seq &rhs) const noexcept { return m_code == rhs.m_code; }
	constexpr bool operator!=(const input_seq &rhs) const noexcept { return m_code != rhs.m_code; }

	// Wraps instead of failing: 16 reads slot 0 and -1 reads slot 15.
	constexpr input_code operator[](int index) const noexcept { return m_code[index & (MAX_SIZE - 1)]; }

	input_seq &operator+=(input_code code) noexcept;
	input_seq &operator|=(input_code code) noexcept;

	constexpr bool empty() const noexcept { return m_code[0] == end_code; }
	static constexpr int max_size() noexcept { return MAX_SIZE; }
	// Counts up to the first end code, markers included: A OR B has length 3. A full sequence has
	// no end code and gives 16.
	constexpr int length() const noexcept
	{
		for (int slot = 0; slot < MAX_SIZE; ++slot)
			if (m_code[slot] == end_code)
				return slot;
		return MAX_SIZE;
	}
	bool is_valid() const noexcept;
	// Looks at slot 0 only; is_valid() checks that nothing follows it.
	constexpr bool is_default() const noexcept { return m_code[0] == default_code; }

	constexpr void reset() noexcept { m_code.fill(end_code); }
	constexpr void set_default() noexcept { reset(); m_code[0] = default_code; }
	void backspace() noexcept;
	void replace(input_code oldcode, input_code newcode) noexcept;

private:
	// Writes the codes from slot 0 on, left to right as the comma fold guarantees; the constructor
	// has already filled the slots behind them with end codes.
	template <typename... Codes>
	constexpr void set(Codes... codes) noexcept
	{
		static_assert(sizeof...(Codes) <= MAX_SIZE, "a sequence holds at most 16 codes");
		int slot = 0;
		((m_code[slot++] = codes), ...);
	}

	std::array<input_code, MAX_SIZE> m_code;
};

#endif // VEXO_EMU_INPUTCODE_H
