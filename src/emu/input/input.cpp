// The input manager: code values read through the host devices, switch
// memory and polling for the assignment menus, sequences, controller
// remapping, and the token and display forms of codes and sequences.
#include "input.h"

#include "machine/emuopts.h"
#include "machine/machine.h"

#include "invariant.h"
#include "osdcore.h"
#include "strformat.h"
#include "unicode.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// the standard tokens of item ids 0 up to the last additional relative axis
constexpr const char *s_item_tokens[] = {
	nullptr, "A", "B", "C", "D", "E", "F", "G", "H", "I",
	"J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
	"T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2",
	"3", "4", "5", "6", "7", "8", "9", "F1", "F2", "F3",
	"F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "F13",
	"F14", "F15", "F16", "F17", "F18", "F19", "F20", "ESC", "TILDE", "MINUS",
	"EQUALS", "BACKSPACE", "TAB", "OPENBRACE", "CLOSEBRACE", "ENTER", "COLON", "QUOTE", "BACKSLASH", "BACKSLASH2",
	"COMMA", "STOP", "SLASH", "SPACE", "INSERT", "DEL", "HOME", "END", "PGUP", "PGDN",
	"LEFT", "RIGHT", "UP", "DOWN", "0PAD", "1PAD", "2PAD", "3PAD", "4PAD", "5PAD",
	"6PAD", "7PAD", "8PAD", "9PAD", "SLASHPAD", "ASTERISK", "MINUSPAD", "PLUSPAD", "DELPAD", "ENTERPAD",
	"BSPAD", "TABPAD", "00PAD", "000PAD", nullptr, nullptr, "PRTSCR", "PAUSE", "LSHIFT", "RSHIFT",
	"LCONTROL", "RCONTROL", "LALT", "RALT", "SCRLOCK", "NUMLOCK", "CAPSLOCK", "LWIN", "RWIN", "MENU",
	"CANCEL", "XAXIS", "YAXIS", "ZAXIS", "RXAXIS", "RYAXIS", "RZAXIS", "SLIDER1", "SLIDER2", "BUTTON1",
	"BUTTON2", "BUTTON3", "BUTTON4", "BUTTON5", "BUTTON6", "BUTTON7", "BUTTON8", "BUTTON9", "BUTTON10", "BUTTON11",
	"BUTTON12", "BUTTON13", "BUTTON14", "BUTTON15", "BUTTON16", "BUTTON17", "BUTTON18", "BUTTON19", "BUTTON20", "BUTTON21",
	"BUTTON22", "BUTTON23", "BUTTON24", "BUTTON25", "BUTTON26", "BUTTON27", "BUTTON28", "BUTTON29", "BUTTON30", "BUTTON31",
	"BUTTON32", "START", "SELECT", "HAT1UP", "HAT1DOWN", "HAT1LEFT", "HAT1RIGHT", "HAT2UP", "HAT2DOWN", "HAT2LEFT",
	"HAT2RIGHT", "HAT3UP", "HAT3DOWN", "HAT3LEFT", "HAT3RIGHT", "HAT4UP", "HAT4DOWN", "HAT4LEFT", "HAT4RIGHT", "ADDSW1",
	"ADDSW2", "ADDSW3", "ADDSW4", "ADDSW5", "ADDSW6", "ADDSW7", "ADDSW8", "ADDSW9", "ADDSW10", "ADDSW11",
	"ADDSW12", "ADDSW13", "ADDSW14", "ADDSW15", "ADDSW16", "ADDAXIS1", "ADDAXIS2", "ADDAXIS3", "ADDAXIS4", "ADDAXIS5",
	"ADDAXIS6", "ADDAXIS7", "ADDAXIS8", "ADDAXIS9", "ADDAXIS10", "ADDAXIS11", "ADDAXIS12", "ADDAXIS13", "ADDAXIS14", "ADDAXIS15",
	"ADDAXIS16", "ADDREL1", "ADDREL2", "ADDREL3", "ADDREL4", "ADDREL5", "ADDREL6", "ADDREL7", "ADDREL8", "ADDREL9",
	"ADDREL10", "ADDREL11", "ADDREL12", "ADDREL13", "ADDREL14", "ADDREL15", "ADDREL16",
};
// The item id is the index into the table, so the order must follow the enum as well. This check
// catches a wrong count, not two swapped entries.
static_assert(std::size(s_item_tokens) == ITEM_ID_ADD_RELATIVE16 + 1);

// This table and the four after it are indexed by enum value; entry 0 is the invalid or empty
// value and has no text, so find_token never returns 0 for them.
constexpr const char *s_devclass_tokens[] = { nullptr, "KEYCODE", "MOUSECODE", "GUNCODE", "JOYCODE" };
constexpr const char *s_devclass_names[] = { nullptr, "Kbd", "Mouse", "Gun", "Joy" };
constexpr const char *s_itemclass_tokens[] = { nullptr, "SWITCH", "ABSOLUTE", "RELATIVE" };
constexpr const char *s_modifier_tokens[] = { nullptr, "POS", "NEG", "LEFT", "RIGHT", "UP", "DOWN" };
constexpr const char *s_modifier_names[] = { nullptr, "+", "-", "Left", "Right", "Up", "Down" };

// the index of a text in a token table, or -1
template <std::size_t N>
int find_token(const char *const (&table)[N], std::string_view text)
{
	// The match is exact and case-sensitive, so text from a user goes through to_upper first. Null
	// entries are holes in the numbering and are skipped before the comparison, which could not
	// take them.
	for (std::size_t index = 0; index < N; ++index)
		if (table[index] && (text == table[index]))
			return int(index);
	return -1;
}

bool is_valid_devclass(input_device_class devclass)
{
	// Guards nearly every index into m_class: the entry for the invalid class is never filled and
	// stays null.
	return (devclass >= DEVICE_CLASS_FIRST_VALID) && (devclass <= DEVICE_CLASS_LAST_VALID);
}

std::string to_upper(std::string_view text)
{
	std::string result(text);
	// The cast to u8 matters: toupper is undefined for negative values, which a plain char can
	// hold for bytes above 127.
	std::transform(result.begin(), result.end(), result.begin(), [] (char ch) { return char(std::toupper(u8(ch))); });
	return result;
}

bool all_digits(std::string_view text)
{
	// Empty text is no number, so a token with nothing between two underscores is not taken to
	// hold a device number.
	return !text.empty() && std::all_of(text.begin(), text.end(), [] (char ch) { return (ch >= '0') && (ch <= '9'); });
}

// A device number is decimal digits; 0 when it names none of the devices a
// class holds (0 itself, or past them, however long), so it never wraps.
int device_number(std::string_view digits)
{
	int number = 0;
	for (char const ch : digits)
	{
		// Expects digits only, which callers check with all_digits. The limit is tested after each
		// digit, so the value stays small however many follow; leading zeros do no harm, "001"
		// gives 1.
		number = (number * 10) + (ch - '0');
		if (number > DEVICE_INDEX_MAXIMUM)
			return 0;
	}
	return number;
}

// How far an axis must travel from its remembered position before polling counts it as chosen:
// over half the positive range for an absolute axis, over twenty pixels for a relative one.
// Smaller drift is ignored.
constexpr s32 ABSOLUTE_POLL_THRESHOLD = INPUT_ABSOLUTE_MAX / 2;
constexpr s32 RELATIVE_POLL_THRESHOLD = INPUT_RELATIVE_PER_PIXEL * 20;

} // anonymous namespace


//**************************************************************************
//  CONSTRUCTION
//**************************************************************************

input_manager::input_manager(running_machine &machine)
	: m_machine(machine)
{
	// An empty code marks a free slot in the switch memory.
	m_switch_memory.fill(input_code());
	m_class[DEVICE_CLASS_KEYBOARD] = std::make_unique<input_class_keyboard>(*this);
	m_class[DEVICE_CLASS_MOUSE] = std::make_unique<input_class_mouse>(*this);
	m_class[DEVICE_CLASS_LIGHTGUN] = std::make_unique<input_class_lightgun>(*this);
	m_class[DEVICE_CLASS_JOYSTICK] = std::make_unique<input_class_joystick>(*this);
}

input_manager::~input_manager()
{
	// The classes go in the reverse of the order they were built in, while the manager's other
	// members still exist.
	for (auto slot = m_class.rbegin(); slot != m_class.rend(); ++slot)
		slot->reset();
}

input_class &input_manager::device_class(input_device_class devclass) const
{
	VEXO_ASSERT(is_valid_devclass(devclass), "only keyboards, mice, light guns and joysticks have a class");
	return *m_class[devclass];
}


//**************************************************************************
//  CODE VALUES
//**************************************************************************

s32 input_manager::code_value(input_code code)
{
	input_device_class const devclass = code.device_class();
	// Codes without a real class, a disabled class and an absent device all read as 0, so a
	// binding to unplugged hardware is simply not pressed.
	if (!is_valid_devclass(devclass))
		return 0;
	input_class &cls = *m_class[devclass];
	int const devindex = code.device_index();
	if (!cls.enabled() || !cls.device(devindex))
		return 0;

	// without multi the devices of a class read as one, under index 0
	int first = devindex;
	int last = devindex;
	if (!cls.multi())
	{
		// Index 0 already covers the whole class here. Letting higher indexes read as well would
		// count the same input twice.
		if (devindex != 0)
			return 0;
		last = cls.maxindex();
	}

	input_item_id const itemid = code.item_id();
	input_item_modifier const modifier = code.item_modifier();
	s32 result = 0;
	for (int index = first; index <= last; ++index)
	{
		input_device *const device = cls.device(index);
		input_device_item *const item = device ? device->item(itemid) : nullptr;
		if (!item)
			continue;
		// How several devices merge into one value: switches are ORed, the first absolute axis
		// away from 0 wins, and relative movement adds up. Two mice that moved by 1000 and -400
		// read as 600.
		switch (code.item_class())
		{
		case ITEM_CLASS_SWITCH:
			// most keys and buttons need no virtual read
			result |= item->plain_switch() ? item->update_value() : item->read_as_switch(modifier);
			break;
		case ITEM_CLASS_ABSOLUTE:
			result = item->read_as_absolute(modifier);
			if (result != 0)
				return result;
			break;
		case ITEM_CLASS_RELATIVE:
			result += item->read_as_relative(modifier);
			break;
		default:
			break;
		}
	}
	return result;
}

// Reports a press on its edge. A pressed code is stored in the switch memory and gives false while
// it stays there; the call that finds it released frees the slot, so the next press counts again.
// That release is noticed only if the code is asked about while it is up.
bool input_manager::code_pressed_once(input_code code)
{
	bool const pressed = code_value(code) != 0;
	input_code *empty = nullptr;
	// The search runs through the whole memory before a slot is taken. Stopping at the first free
	// slot could store a code twice when it already sits further back.
	for (input_code &slot : m_switch_memory)
	{
		if (slot == code)
		{
			if (!pressed)
				slot = input_code();
			return false;
		}
		if (!empty && (slot == input_code()))
			empty = &slot;
	}
	if (!pressed)
		return false;
	// with every slot taken the press is reported again next time
	if (empty)
		*empty = code;
	return true;
}

void input_manager::reset_memory()
{
	m_switch_memory.fill(input_code());
}

input_code input_manager::standard_code(const input_device &device, const input_device_item &item) const
{
	// Carries the item's own class and no modifier, the plain form that polling and lookups start
	// from.
	return input_code(device.devclass(), device.devindex(), item.itemclass(), ITEM_MODIFIER_NONE, item.itemid());
}


//**************************************************************************
//  POLLING
//**************************************************************************

namespace {

// every item of every device of classes 1-4, in the polling order
template <typename Func>
input_code for_each_item(const std::array<std::unique_ptr<input_class>, DEVICE_CLASS_MAXIMUM> &classes, Func &&func)
{
	// The walk stops at the first non-empty code func returns, so a func that always returns an
	// empty one visits everything. Both maxindex and maxitem are inclusive, and gaps in either
	// range are skipped.
	for (int devclass = DEVICE_CLASS_FIRST_VALID; devclass <= DEVICE_CLASS_LAST_VALID; ++devclass)
	{
		input_class &cls = *classes[devclass];
		for (int devindex = 0; devindex <= cls.maxindex(); ++devindex)
		{
			input_device *const device = cls.device(devindex);
			if (!device)
				continue;
			for (int itemid = ITEM_ID_FIRST_VALID; itemid <= device->maxitem(); ++itemid)
			{
				input_device_item *const item = device->item(input_item_id(itemid));
				if (!item)
					continue;
				input_code const found = func(*device, *item);
				if (found != input_code())
					return found;
			}
		}
	}
	return input_code();
}

} // anonymous namespace

// Call this before a round of polling. It forgets remembered presses, so a key already held counts
// as a new press, and records where each axis stands now, so that only later movement is noticed.
void input_manager::reset_polling()
{
	reset_memory();
	for_each_item(m_class, [this] (input_device &device, input_device_item &item)
	{
		if (item.itemclass() != ITEM_CLASS_SWITCH)
			item.set_memory(code_value(standard_code(device, item)));
		// The empty code keeps the walk going through the remaining items.
		return input_code();
	});
}

bool input_manager::code_check_axis(input_device_item &item, input_code code)
{
	// POLLED marks an axis that has been reported already. It stays silent until reset_polling
	// records a new position, so one push of a stick is not reported again and again.
	if (item.memory() == input_device_item::POLLED)
		return false;
	// The light gun test below leaves the memory untouched, so the same axis can still be chosen
	// once the gun points at the screen.
	s32 const value = code_value(code);

	// a light gun pointing off the screen has not been aimed
	if ((code.device_class() == DEVICE_CLASS_LIGHTGUN) && ((code.item_id() == ITEM_ID_XAXIS) || (code.item_id() == ITEM_ID_YAXIS))
			&& ((value == INPUT_ABSOLUTE_MIN) || (value == INPUT_ABSOLUTE_MAX)))
		return false;

	// Widened to 64 bits because the difference of two s32 values may not fit in 32.
	s64 const moved = std::abs(s64(value) - s64(item.memory()));
	s32 const threshold = (item.itemclass() == ITEM_CLASS_ABSOLUTE) ? ABSOLUTE_POLL_THRESHOLD : RELATIVE_POLL_THRESHOLD;
	if (moved <= threshold)
		return false;
	item.set_memory(input_device_item::POLLED);
	return true;
}

// Gives a switch code for any item, as a menu that assigns buttons needs. For an axis the movement
// test comes first and uses the axis up, even when neither direction then reads as pressed.
input_code input_manager::poll_switch_item(input_device &device, input_device_item &item)
{
	input_code code = standard_code(device, item);
	if (item.itemclass() == ITEM_CLASS_SWITCH)
		return code_pressed_once(code) ? code : input_code();
	if (!code_check_axis(item, code))
		return input_code();

	// a moved axis is reported as the switch of its direction
	input_item_modifier first = ITEM_MODIFIER_POS;
	input_item_modifier second = ITEM_MODIFIER_NEG;
	// A joystick's main axes use the named directions: pushing X left on the first stick gives the
	// code written JOYCODE_1_XAXIS_LEFT_SWITCH. Other axes report POS or NEG.
	if (device.devclass() == DEVICE_CLASS_JOYSTICK)
	{
		if (item.itemid() == ITEM_ID_XAXIS)
		{
			first = ITEM_MODIFIER_LEFT;
			second = ITEM_MODIFIER_RIGHT;
		}
		else if (item.itemid() == ITEM_ID_YAXIS)
		{
			first = ITEM_MODIFIER_UP;
			second = ITEM_MODIFIER_DOWN;
		}
	}
	code.set_item_class(ITEM_CLASS_SWITCH);
	for (input_item_modifier const modifier : { first, second })
	{
		code.set_item_modifier(modifier);
		// Going through the press memory also stores the direction, so it is not reported again
		// while it is held.
		if (code_pressed_once(code))
			return code;
	}
	return input_code();
}

input_code input_manager::poll_switches()
{
	return for_each_item(m_class, [this] (input_device &device, input_device_item &item)
	{
		return poll_switch_item(device, item);
	});
}

// Like poll_switches, but reads keyboards alone and leaves axis items out, so axis memory is not
// changed.
input_code input_manager::poll_keyboard_switches()
{
	input_class &keyboards = *m_class[DEVICE_CLASS_KEYBOARD];
	for (int devindex = 0; devindex <= keyboards.maxindex(); ++devindex)
	{
		input_device *const device = keyboards.device(devindex);
		if (!device)
			continue;
		for (int itemid = ITEM_ID_FIRST_VALID; itemid <= device->maxitem(); ++itemid)
		{
			input_device_item *const item = device->item(input_item_id(itemid));
			if (item && (item->itemclass() == ITEM_CLASS_SWITCH))
			{
				input_code const code = standard_code(*device, *item);
				if (code_pressed_once(code))
					return code;
			}
		}
	}
	return input_code();
}

// The axis counterpart of poll_switches: switches are passed over, and the code keeps the item's
// absolute or relative class.
input_code input_manager::poll_axes()
{
	return for_each_item(m_class, [this] (input_device &device, input_device_item &item)
	{
		if (item.itemclass() == ITEM_CLASS_SWITCH)
			return input_code();
		input_code const code = standard_code(device, item);
		return code_check_axis(item, code) ? code : input_code();
	});
}


//**************************************************************************
//  LOOKUPS
//**************************************************************************

input_device *input_manager::device_from_code(input_code code) const
{
	if (!is_valid_devclass(code.device_class()))
		return nullptr;
	return m_class[code.device_class()]->device(code.device_index());
}

input_device_item *input_manager::item_from_code(input_code code) const
{
	input_device *const device = device_from_code(code);
	return device ? device->item(code.item_id()) : nullptr;
}

input_code input_manager::code_from_itemid(input_item_id itemid) const
{
	// The first match in polling order wins, so an id found on both a keyboard and a joystick
	// gives the keyboard's code. If no device has the item, the result is an empty code.
	input_code found;
	for_each_item(m_class, [&found, itemid, this] (input_device &device, input_device_item &item)
	{
		if (item.itemid() == itemid)
			found = standard_code(device, item);
		return found;
	});
	return found;
}


//**************************************************************************
//  SEQUENCES
//**************************************************************************

bool input_manager::seq_pressed(const input_seq &seq)
{
	// Codes side by side must all hold, OR separates alternatives, and NOT turns round the one
	// code after it. For "A B OR NOT C" with A down and B and C up, the first group is false, OR
	// starts a new one, and NOT C makes the result true. An empty sequence is false.
	bool result = false;
	bool invert = false;
	bool first = true;
	for (int slot = 0; slot < input_seq::MAX_SIZE; ++slot)
	{
		input_code const code = seq[slot];
		if (code == input_seq::not_code)
			invert = true;
		else if (code == input_seq::or_code)
		{
			// One true alternative is enough, so the rest are not read.
			if (result)
				break;
			invert = false;
			first = true;
		}
		else if (code == input_seq::end_code)
			break;
		else
		{
			// within a group reading stops once the group is false
			if (first || result)
				result = (code_value(code) != 0) != invert;
			invert = false;
			first = false;
		}
	}
	return result;
}

// Returns the value of the first alternative whose axes give one, and sets itemclass to the kind
// of axis. With a shift key before a mouse axis, the axis counts only while shift is down.
s32 input_manager::seq_axis_value(const input_seq &seq, input_item_class &itemclass)
{
	itemclass = ITEM_CLASS_INVALID;
	input_item_class fallback = ITEM_CLASS_INVALID;
	s32 value = 0;
	bool invert = false;
	bool enable = true;
	for (int slot = 0; slot < input_seq::MAX_SIZE; ++slot)
	{
		input_code const code = seq[slot];
		if (code == input_seq::not_code)
			invert = true;
		else if (code == input_seq::or_code)
		{
			// An alternative that found a value ends the search. One whose axes all read 0 does
			// not, so a centred stick lets the mouse behind the OR take over.
			if (itemclass != ITEM_CLASS_INVALID)
				break;
			enable = true;
			invert = false;
			value = 0;
		}
		else if (code == input_seq::end_code)
			break;
		else if (!enable)
			continue;
		else if (code.item_class() == ITEM_CLASS_SWITCH)
		{
			// switches gate the axes after them in the group
			enable = (code_value(code) != 0) != invert;
			invert = false;
		}
		else
		{
			s32 const axis = code_value(code);
			// NOT has no effect on an axis; it is dropped here so that it does not carry over to a
			// later switch.
			invert = false;
			if (axis == 0)
			{
				// Remembers the class of the first axis that read 0, so a caller can still tell an
				// idle axis from a sequence that has no usable axis.
				if (fallback == ITEM_CLASS_INVALID)
					fallback = code.item_class();
			}
			else if (code.item_class() == ITEM_CLASS_ABSOLUTE)
			{
				itemclass = ITEM_CLASS_ABSOLUTE;
				// Within a group a later absolute axis replaces an earlier one, while relative
				// axes below are summed.
				value = axis;
			}
			else if (code.item_class() == ITEM_CLASS_RELATIVE)
			{
				itemclass = ITEM_CLASS_RELATIVE;
				value += axis;
			}
		}
	}
	if (value == 0)
		itemclass = fallback;
	return value;
}


//**************************************************************************
//  CONTROLLER REMAPPING
//**************************************************************************

bool input_manager::map_device_to_controller(const devicemap_table_type *devicemap_table)
{
	// Having no table is not an error. A malformed controller name gives false at once, and
	// remappings already made for earlier entries stay in place. A device id that matches nothing
	// is passed over.
	if (!devicemap_table)
		return true;
	for (const auto &[deviceid, controller] : *devicemap_table)
	{
		std::string_view const name(controller);
		std::size_t const separator = name.find('_');
		if (separator == std::string_view::npos)
			return false;
		int const devclass = find_token(s_devclass_tokens, to_upper(name.substr(0, separator)));
		if (devclass < 0)
			return false;
		std::string_view number = name.substr(separator + 1);
		// Keeps the digits up to the next underscore. "joycode_2" and "JOYCODE_2_XAXIS" both name
		// the second joystick, which is index 1.
		number = number.substr(0, number.find('_'));
		int const devnum = all_digits(number) ? device_number(number) : 0;
		if (devnum < 1)
			return false;

		input_class &cls = *m_class[devclass];
		for (int devindex = 0; devindex <= cls.maxindex(); ++devindex)
		{
			input_device *const device = cls.device(devindex);
			if (device && device->match_device_id(deviceid))
			{
				cls.remap_device_index(devindex, devnum - 1);
				osd_printf_verbose("Input: Remapped %s #%d: %s (device id: %s)\n", cls.name(), devnum - 1, device->name(), device->id());
				// Only the first matching device is moved; the loop must not go on over indexes
				// that have just changed.
				break;
			}
		}
	}
	return true;
}


//**************************************************************************
//  TOKENS AND NAMES
//**************************************************************************

const char *input_manager::standard_token(input_item_id itemid)
{
	// The cast turns a negative id into a huge number, so one comparison covers both ends. Null
	// can also mean a hole in the table.
	return (unsigned(itemid) < std::size(s_item_tokens)) ? s_item_tokens[itemid] : nullptr;
}

// Writes class, device number, item, modifier and item class in the order code_from_token reads
// them. Item A is KEYCODE_A on the first keyboard and KEYCODE_2_A on the second.
std::string input_manager::code_to_token(input_code code) const
{
	input_device_class const devclass = code.device_class();
	input_device_item *const item = item_from_code(code);

	// a device that is not plugged in keeps its bindings: a standard item is
	// written by its standard token, read back as the same code
	const char *word = item ? item->token() : nullptr;
	input_item_class own = item ? item->itemclass() : ITEM_CLASS_INVALID;
	if (!item && is_valid_devclass(devclass) && (word = standard_token(code.item_id())))
		own = m_class[devclass]->standard_item_class(code.item_id());

	std::string result = is_valid_devclass(devclass) ? s_devclass_tokens[devclass] : "UNKNOWN";
	if ((devclass != DEVICE_CLASS_KEYBOARD) || (code.device_index() != 0))
	{
		result += '_';
		result += std::to_string(code.device_index() + 1);
	}
	result += '_';
	result += word ? word : "UNKNOWN";
	if ((code.item_modifier() > ITEM_MODIFIER_NONE) && (code.item_modifier() < ITEM_MODIFIER_MAXIMUM))
	{
		result += '_';
		result += s_modifier_tokens[code.item_modifier()];
	}
	// The item class is written only where it differs from the item's own: a joystick's X axis
	// used as a switch gets _SWITCH, while the plain axis gets nothing. Without a known item any
	// valid class is written.
	bool const own_class = word && (own == code.item_class());
	if (!own_class && (code.item_class() > ITEM_CLASS_INVALID) && (code.item_class() < ITEM_CLASS_MAXIMUM))
	{
		result += '_';
		result += s_itemclass_tokens[code.item_class()];
	}
	return result;
}

input_code input_manager::code_from_token(std::string_view token) const
{
	// at most six parts; any beyond the fifth is never consumed
	constexpr std::size_t MAX_PARTS = 6;
	std::array<std::string_view, MAX_PARTS> part;
	std::size_t parts = 0;
	while (parts < MAX_PARTS)
	{
		std::size_t const separator = token.find('_');
		part[parts++] = token.substr(0, separator);
		if (separator == std::string_view::npos)
			break;
		token.remove_prefix(separator + 1);
	}

	// Every known class has a table entry of 1 or more, so m_class can be indexed below without a
	// further check.
	int const devclass = find_token(s_devclass_tokens, part[0]);
	if ((devclass < 0) || (parts < 2))
		return input_code();
	input_class &cls = *m_class[devclass];

	std::size_t current = 1;
	int devindex = 0;
	// A number is taken as the device only if an item follows it. KEYCODE_1 has two parts and
	// means the 1 key; KEYCODE_2_A has three and means A on the second keyboard.
	if ((parts > 2) && all_digits(part[1]))
	{
		int const number = device_number(part[1]);
		if (number < 1)
			return input_code();
		devindex = number - 1;
		++current;
	}

	input_item_id itemid;
	input_item_class itemclass;
	// Standard names are tried first and need no device, so bindings to unplugged hardware still
	// load. Other names have to be found on the device itself.
	int const standard = find_token(s_item_tokens, part[current]);
	if (standard >= 0)
	{
		itemid = input_item_id(standard);
		itemclass = cls.standard_item_class(itemid);
	}
	else
	{
		input_device *const device = cls.device(devindex);
		input_device_item *found = nullptr;
		for (int id = ITEM_ID_FIRST_VALID; device && !found && (id <= device->maxitem()); ++id)
		{
			input_device_item *const item = device->item(input_item_id(id));
			if (item && (part[current] == item->token()))
				found = item;
		}
		if (!found)
			return input_code();
		itemid = found->itemid();
		itemclass = found->itemclass();
	}
	++current;

	input_item_modifier modifier = ITEM_MODIFIER_NONE;
	if (current < parts)
	{
		// Both remaining parts are optional. In JOYCODE_1_XAXIS_SWITCH the last part is no
		// modifier, so current stays put and the same part is tried as the item class.
		int const mod = find_token(s_modifier_tokens, part[current]);
		if (mod >= 0)
		{
			modifier = input_item_modifier(mod);
			++current;
		}
		if (current < parts)
		{
			int const cls_token = find_token(s_itemclass_tokens, part[current]);
			if (cls_token < 0)
				return input_code();
			itemclass = input_item_class(cls_token);
			++current;
		}
	}
	// Leftover parts make the whole token invalid: JOYCODE_1_XAXIS_LEFT_SWITCH reads, but one more
	// part after it gives an empty code.
	if (current < parts)
		return input_code();
	return input_code(input_device_class(devclass), devindex, itemclass, modifier, itemid);
}

std::string input_manager::seq_to_tokens(const input_seq &seq) const
{
	std::string result;
	for (int slot = 0; (slot < input_seq::MAX_SIZE) && (seq[slot] != input_seq::end_code); ++slot)
	{
		input_code const code = seq[slot];
		if (!result.empty())
			result += ' ';
		if (code == input_seq::or_code)
			result += "OR";
		else if (code == input_seq::not_code)
			result += "NOT";
		else if (code == input_seq::default_code)
			result += "DEFAULT";
		else
			result += code_to_token(code);
	}
	return result;
}

std::string input_manager::shown_token(std::string_view token)
{
	constexpr std::size_t SHOWN_BYTES = 64;
	// The limit counts bytes before escaping. A token of 100 bytes is shown as its first 64
	// followed by "... (100 bytes)".
	if (token.size() <= SHOWN_BYTES)
		return utf8_escaped(token);
	return util::string_format("%s... (%u bytes)", utf8_escaped(token.substr(0, SHOWN_BYTES)), token.size());
}

// Reads what seq_to_tokens writes, in either letter case. Unknown tokens are dropped and reading
// goes on; only a sequence too long to fit gives false. With a reading object the caller learns
// what happened from it, without one warnings are printed.
bool input_manager::seq_from_tokens(input_seq &seq, std::string_view text, seq_reading *reading) const
{
	seq_reading own;
	seq_reading &result = reading ? *reading : own;
	result = seq_reading();
	seq.reset();
	// Counts the OR and NOT markers added since the last code, so they can be taken back if the
	// next token is invalid.
	int pending = 0;
	while (!text.empty())
	{
		if (seq.length() == input_seq::MAX_SIZE)
		{
			// a cut alternative would answer to fewer inputs than written
			if (std::all_of(text.begin(), text.end(), [] (char ch) { return std::isspace(u8(ch)); }))
				break;
			// Goes back to the last OR and removes it with everything after it, so only complete
			// alternatives remain. Without any OR, whole stays 0 and the sequence ends up empty.
			int whole = 0;
			for (int slot = 0; slot < input_seq::MAX_SIZE; ++slot)
				if (seq[slot] == input_seq::or_code)
					whole = slot;
			while (seq.length() > whole)
				seq.backspace();
			result.cut = true;
			break;
		}

		std::size_t const start = std::find_if(text.begin(), text.end(), [] (char ch) { return !std::isspace(u8(ch)); }) - text.begin();
		text.remove_prefix(start);
		if (text.empty())
			break;
		std::size_t const end = std::find_if(text.begin(), text.end(), [] (char ch) { return std::isspace(u8(ch)); }) - text.begin();
		std::string const word = to_upper(text.substr(0, end));
		text.remove_prefix(end);

		if (word == "OR")
		{
			seq += input_seq::or_code;
			++pending;
			continue;
		}
		if (word == "NOT")
		{
			seq += input_seq::not_code;
			++pending;
			continue;
		}
		input_code const code = (word == "DEFAULT") ? input_seq::default_code : code_from_token(word);
		if (code.device_class() == DEVICE_CLASS_INVALID)
		{
			// the markers that would have joined the code go with it
			if (!reading)
				osd_printf_warning("Input: Dropping invalid input token %s\n", shown_token(word));
			result.dropped.push_back(word);
			// For "KEYCODE_A OR NOT X" with X unknown, pending is 2, so both markers go and
			// KEYCODE_A is left alone.
			for (; pending > 0; --pending)
				seq.backspace();
		}
		else
			seq += code;
		pending = 0;
	}

	input_seq const whole = whole_alternatives(seq);
	result.cleaned = whole != seq;
	// Silent if a token was dropped, since that has already been warned about and can itself leave
	// a marker dangling.
	if (!reading && result.cleaned && result.dropped.empty())
	{
		osd_printf_warning("Input: the sequence \"%s\" holds an empty alternative or a dangling OR or NOT; it is read as \"%s\"\n",
				shown_token(seq_to_tokens(seq)), seq_to_tokens(whole));
	}
	seq = whole;
	return !result.cut;
}

// Empty alternatives and markers that join nothing are left out; repeated
// NOTs are one NOT, as they are when the sequence is read.
input_seq input_manager::whole_alternatives(const input_seq &seq)
{
	// Markers are held back until a code follows, so those at the end never get written. "A OR NOT
	// OR B" becomes "A OR B": the second OR cancels the waiting NOT. The result is never longer
	// than the input, so it fits.
	input_seq result;
	bool pending_or = false;
	bool pending_not = false;
	for (int slot = 0; slot < seq.length(); ++slot)
	{
		input_code const code = seq[slot];
		if (code == input_seq::or_code)
		{
			// An OR before the first code has nothing on its left to join and is forgotten.
			pending_or = !result.empty();
			pending_not = false;
		}
		else if (code == input_seq::not_code)
		{
			pending_not = true;
		}
		else
		{
			if (pending_or)
				result += input_seq::or_code;
			if (pending_not)
				result += input_seq::not_code;
			result += code;
			pending_or = pending_not = false;
		}
	}
	return result;
}

std::string input_manager::code_name(input_code code) const
{
	input_device *const device = device_from_code(code);
	input_device_item *const item = device ? device->item(code.item_id()) : nullptr;
	// An empty name means the device or item is absent, and seq_clean relies on that.
	if (!item)
		return std::string();

	input_class &cls = *m_class[code.device_class()];
	// A lone keyboard needs no prefix, so its A key is just "A"; with a second keyboard and multi
	// enabled it becomes "Kbd 1 A".
	bool const show_class = (code.device_class() != DEVICE_CLASS_KEYBOARD) || (cls.maxindex() != 0);
	// For these directions the item's name is left out, giving "Joy 1 Left" instead of naming the
	// axis as well.
	bool const map_direction = (code.device_class() == DEVICE_CLASS_JOYSTICK) && (code.item_class() == ITEM_CLASS_SWITCH)
			&& (code.item_modifier() >= ITEM_MODIFIER_LEFT) && (code.item_modifier() <= ITEM_MODIFIER_DOWN);

	std::string result;
	auto const add = [&result] (std::string_view part)
	{
		if (part.empty())
			return;
		if (!result.empty())
			result += ' ';
		result += part;
	};
	if (show_class)
	{
		add(s_devclass_names[code.device_class()]);
		if (cls.multi())
			add(std::to_string(code.device_index() + 1));
	}
	if (!map_direction)
		add(item->name());
	if ((code.item_modifier() > ITEM_MODIFIER_NONE) && (code.item_modifier() < ITEM_MODIFIER_MAXIMUM))
		add(s_modifier_names[code.item_modifier()]);

	// An item's name may itself begin or end with spaces, so the finished text is trimmed; one of
	// nothing but spaces counts as empty.
	std::size_t const first = result.find_first_not_of(' ');
	if (first == std::string::npos)
		return std::string();
	return result.substr(first, result.find_last_not_of(' ') - first + 1);
}

input_seq input_manager::seq_clean(const input_seq &seq) const
{
	input_seq clean;
	for (int slot = 0; (slot < input_seq::MAX_SIZE) && (seq[slot] != input_seq::end_code); ++slot)
	{
		input_code const code = seq[slot];
		// With X absent, "A OR X OR B" becomes "A OR B": X removes the OR before it, and the next
		// OR is then added after A. A leading OR is skipped, but a leading NOT is kept because it
		// belongs to the code after it.
		if (!code.internal())
		{
			if (!code_name(code).empty())
				clean += code;
			else
			{
				// an absent input takes the markers joining it with it
				while (!clean.empty() && clean[clean.length() - 1].internal())
					clean.backspace();
			}
		}
		else if (!clean.empty() || (code == input_seq::not_code))
			clean += code;
	}
	return clean;
}

std::string input_manager::seq_name(const input_seq &seq) const
{
	input_seq const clean = seq_clean(seq);
	// "None" means nothing is assigned; "n/a" means something is, but none of its inputs is
	// present.
	if (clean.empty())
		return seq.empty() ? "None" : "n/a";

	std::string result;
	for (int slot = 0; (slot < input_seq::MAX_SIZE) && (clean[slot] != input_seq::end_code); ++slot)
	{
		input_code const code = clean[slot];
		if (!result.empty())
			result += ' ';
		if (code == input_seq::or_code)
			result += "or";
		else if (code == input_seq::not_code)
			result += "not";
		else
			result += code_name(code);
	}
	return result;
}
