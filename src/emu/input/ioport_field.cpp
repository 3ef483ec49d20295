// Input fields as definitions: names, sequences, classes, conditions, switch
// settings, DIP locations, keyboard characters and the user's settings.
#include "ioport_field.h"

#include "device/device.h"
#include "machine/machine.h"

#include "strformat.h"
#include "unicode.h"

#include <cstdio>
#include <cstring>

//**************************************************************************
//  CONDITIONS
//**************************************************************************

bool ioport_condition::operator==(const ioport_condition &rhs) const
{
	// The resolved port is left out of the comparison, so a condition compares equal before and
	// after initialize(). The tag text is compared last, once the cheap members agree.
	if ((m_condition != rhs.m_condition) || (m_mask != rhs.m_mask) || (m_value != rhs.m_value) || (m_has_tag != rhs.m_has_tag))
		return false;
	return m_tag == rhs.m_tag;
}

void ioport_condition::initialize(device_t &device)
{
	// Without a tag there is nothing to look up and the port stays null. That suits ALWAYS, which
	// eval() answers before it looks at the port; other comparisons then evaluate to false.
	m_port = m_has_tag ? device.ioport(m_tag) : nullptr;
}

bool ioport_condition::eval() const
{
	if (m_condition == ALWAYS)
		return true;
	if (!m_port)
		return false;

	// Only the port's side is masked, and it is not shifted down, so m_value must be given in the
	// port's own bit positions. With mask 0x0c and value 0x08, a port reading 0x5a gives 0x5a &
	// 0x0c = 0x08 and EQUALS holds. A value with bits outside the mask can never be equal.
	ioport_value const value = m_port->read() & m_mask;
	switch (m_condition)
	{
	case EQUALS:         return value == m_value;
	case NOTEQUALS:      return value != m_value;
	case GREATERTHAN:    return value > m_value;
	case NOTGREATERTHAN: return value <= m_value;
	case LESSTHAN:       return value < m_value;
	case NOTLESSTHAN:    return value >= m_value;
	default:             return true;
	}
}


//**************************************************************************
//  SETTINGS AND DIP LOCATIONS
//**************************************************************************

ioport_setting::ioport_setting(ioport_field &field, ioport_value value, const char *name)
	: m_field(field)
	, m_value(value)
	, m_name(name)
{
}

device_t &ioport_setting::device() const
{
	return m_field.device();
}

running_machine &ioport_setting::machine() const
{
	return m_field.machine();
}

// The name is copied, because expand_diplocation() passes the characters of a local string that is
// gone when it returns.
ioport_diplocation::ioport_diplocation(const char *name, u8 swnum, bool invert)
	: m_name(name)
	, m_number(swnum)
	, m_invert(invert)
{
}


//**************************************************************************
//  FIELDS
//**************************************************************************

namespace {

// what every sequence of a new field starts as, copied in whole
constexpr input_seq default_field_seq = [] { input_seq seq; seq.set_default(); return seq; }();
// The constructor below spells out one copy of the default sequence per type. With a fourth type
// its initialiser would still compile, but leave the extra element without set_default(), so the
// count is checked here.
static_assert(SEQ_TYPE_TOTAL == 3);

} // anonymous namespace

// The default is cut to the mask, so a definition cannot set bits of neighbouring fields. The
// analog maximum starts as the mask itself and holds until set_analog_range() replaces it.
ioport_field::ioport_field(ioport_port &port, ioport_type type, ioport_value defvalue, ioport_value maskbits, const char *name)
	: m_port(port)
	, m_modcount(port.modcount())
	, m_mask(maskbits)
	, m_defvalue(defvalue & maskbits)
	, m_type(type)
	, m_name(name)
	, m_seq{ default_field_seq, default_field_seq, default_field_seq }
	, m_max(maskbits)
{
	// The rest applies to switches only: a device may replace their default, and they get the
	// toggle flag.
	if ((type != IPT_DIPSWITCH) && (type != IPT_CONFIG))
		return;

	// the device's own defaults win over the definition's, the last match first of all
	if (const input_device_default *def = device().input_defaults())
	{
		// The table ends at an entry with a null tag. An entry applies when its mask is exactly
		// this field's and its tag, resolved relative to the device, is this port's full tag. The
		// loop does not stop at a match, so later entries override earlier ones.
		for ( ; def->tag; ++def)
			if ((def->mask == m_mask) && (device().subtag(def->tag) == port.tag()))
				m_defvalue = def->defvalue & m_mask;
	}
	m_flags |= FIELD_FLAG_TOGGLE;
}

// the live state may point into the settings: free it first
ioport_field::~ioport_field()
{
	// Left to themselves, members are destroyed in reverse order of declaration, which would free
	// both lists before m_live. The explicit resets turn that order round.
	m_live.reset();
	m_diploclist.reset();
	m_settinglist.reset();
}

// Creates the set on first use, so merely asking for a delegate allocates all three. That is why
// has_dynamic_read() and has_dynamic_write() test the delegate as well as the pointer.
ioport_field::callback_set &ioport_field::callbacks()
{
	if (!m_callbacks)
		m_callbacks = std::make_unique<callback_set>(device());
	return *m_callbacks;
}

device_t &ioport_field::device() const
{
	return m_port.device();
}

ioport_manager &ioport_field::manager() const
{
	return m_port.manager();
}

running_machine &ioport_field::machine() const
{
	return m_port.machine();
}

// The first name found wins: the live one, the definition's, then the type's name for this player.
// The type names belong to the manager, so without a running machine the answer is a placeholder.
// A live name is returned as a pointer into its string and is good only until that string changes.
const char *ioport_field::name() const
{
	if (m_live && !m_live->name.empty())
		return m_live->name.c_str();
	if (m_name)
		return m_name;
	if (!device().has_running_machine())
		return "???";
	return manager().type_name(m_type, m_player);
}

// A sequence marked default means "whatever the type uses for this player", looked up on each
// call, so a change to the type's sequence shows up in fields that have none of their own. The
// live copy takes the definition's place once it exists.
const input_seq &ioport_field::seq(input_seq_type seqtype) const
{
	const input_seq &own = m_live ? m_live->seq[seqtype] : m_seq[seqtype];
	if (!own.is_default())
		return own;
	return device().has_running_machine() ? manager().type_seq(m_type, m_player, seqtype) : input_seq::empty_seq;
}

// Resolves like seq() but passes over the live state, giving the sequence the field has without
// the user's changes.
const input_seq &ioport_field::defseq(input_seq_type seqtype) const
{
	if (!m_seq[seqtype].is_default())
		return m_seq[seqtype];
	return device().has_running_machine() ? manager().type_seq(m_type, m_player, seqtype) : input_seq::empty_seq;
}

void ioport_field::set_defseq(input_seq_type seqtype, const input_seq &newseq)
{
	// This must be worked out before m_seq is written, since defseq() reads it. A live sequence
	// that still equalled the old default follows the new one; one the user has changed is kept.
	bool const was_changed = seq(seqtype) != defseq(seqtype);
	m_seq[seqtype] = newseq;
	if (m_live && !was_changed)
		m_live->seq[seqtype] = newseq;
}

// The order of the tests matters: a player group wins over the type, so a keypad assigned to a
// player counts as a controller. Without a running machine the group is invalid and only the type
// and the presence of a name decide.
ioport_type_class ioport_field::type_class() const
{
	ioport_group const group = device().has_running_machine() ? manager().type_group(m_type, m_player) : IPG_INVALID;
	if ((group >= IPG_PLAYER1) && (group <= IPG_PLAYER10))
		return INPUT_CLASS_CONTROLLER;
	if ((m_type == IPT_KEYPAD) || (m_type == IPT_KEYBOARD))
		return INPUT_CLASS_KEYBOARD;
	if (m_type == IPT_CONFIG)
		return INPUT_CLASS_CONFIG;
	if (m_type == IPT_DIPSWITCH)
		return INPUT_CLASS_DIPSWITCH;
	if (group == IPG_OTHER)
		return INPUT_CLASS_MISC;
	if (group != IPG_INVALID)
		return INPUT_CLASS_INTERNAL;
	return m_name ? INPUT_CLASS_MISC : INPUT_CLASS_INTERNAL;
}


//**************************************************************************
//  SWITCH SETTINGS
//**************************************************************************

const char *ioport_field::setting_name() const
{
	// The live state is used without a test here and in the setting functions below, so they need
	// a field for which has_live() is true. Conditions are evaluated on every pass, so the set of
	// enabled settings can differ from one call to the next.
	for (const ioport_setting &setting : m_settinglist)
		if (setting.enabled() && (setting.value() == m_live->value))
			return setting.name();
	return "INVALID";
}

// Only the first enabled setting is looked at: there is a previous one unless the live value is
// already the first. With values 0, 4, 8 a live 4 gives true and a live 0 gives false. A value
// that matches no setting also gives true.
bool ioport_field::has_previous_setting() const
{
	for (const ioport_setting &setting : m_settinglist)
		if (setting.enabled())
			return setting.value() != m_live->value;
	return false;
}

// Steps back among the enabled settings and wraps at the start. With values 0, 4, 8 a live 8
// becomes 4, and a live 0 becomes 8. A live value that matches none, for instance because its
// setting was disabled, becomes the first enabled one; with none enabled it stays as it is.
void ioport_field::select_previous_setting()
{
	if (m_settinglist.empty())
		return;

	const ioport_setting *previous = nullptr;
	const ioport_setting *first = nullptr;
	const ioport_setting *last = nullptr;
	bool found = false;
	for (const ioport_setting &setting : m_settinglist)
	{
		if (!setting.enabled())
			continue;
		if (!first)
			first = &setting;
		// Only the first match counts, so a repeated value later in the list cannot be taken for
		// the current position. When that match has no predecessor the loop runs on to find the
		// last enabled setting for the wrap.
		if (!found && (setting.value() == m_live->value))
		{
			found = true;
			if (previous)
			{
				m_live->value = previous->value();
				return;
			}
		}
		previous = &setting;
		last = &setting;
	}
	if (found && last)
		m_live->value = last->value();
	else if (first)
		m_live->value = first->value();
}

// True when an enabled setting follows the match. Unlike has_previous_setting(), it gives false
// for a live value that matches none.
bool ioport_field::has_next_setting() const
{
	bool found = false;
	for (const ioport_setting &setting : m_settinglist)
	{
		if (!setting.enabled())
			continue;
		if (found)
			return true;
		if (setting.value() == m_live->value)
			found = true;
	}
	return false;
}

// Steps forward and wraps: with values 0, 4, 8 a live 4 becomes 8 and a live 8 becomes 0.
// frame_update() calls this when a toggle field with settings is pressed.
void ioport_field::select_next_setting()
{
	const ioport_setting *first = nullptr;
	bool found = false;
	for (const ioport_setting &setting : m_settinglist)
	{
		if (!setting.enabled())
			continue;
		if (!first)
			first = &setting;
		if (found)
		{
			m_live->value = setting.value();
			return;
		}
		if (setting.value() == m_live->value)
			found = true;
	}
	// Reached when the match was the last enabled setting or there was no match; both go to the
	// first. With nothing enabled the value is left alone.
	if (first)
		m_live->value = first->value();
}


//**************************************************************************
//  USER SETTINGS
//**************************************************************************

void ioport_field::get_user_settings(user_settings &settings) const
{
	// Clears what the caller's structure held, so the members that do not apply to this kind of
	// field read as zero or false.
	settings = user_settings();
	// Stores resolved sequences, not the default mark; set_user_settings() turns them back.
	for (int seqtype = SEQ_TYPE_STANDARD; seqtype < SEQ_TYPE_TOTAL; ++seqtype)
		settings.seq[seqtype] = seq(input_seq_type(seqtype));
	if (!m_settinglist.empty() || (m_type == IPT_ADJUSTER))
		settings.value = m_live->value;
	if (const analog_field *const analog = m_live->analog)
	{
		settings.sensitivity = analog->sensitivity();
		settings.delta = analog->delta();
		settings.centerdelta = analog->centerdelta();
		settings.reverse = analog->reverse();
	}
	else
	{
		settings.toggle = m_live->toggle;
	}
}

void ioport_field::set_user_settings(const user_settings &settings)
{
	for (int seqtype = SEQ_TYPE_STANDARD; seqtype < SEQ_TYPE_TOTAL; ++seqtype)
	{
		// A sequence equal to the type's is stored as default again, so that the field goes on
		// following the type. Copying it instead would freeze it at today's value.
		if (settings.seq[seqtype] == manager().type_seq(m_type, m_player, input_seq_type(seqtype)))
			m_live->seq[seqtype].set_default();
		else
			m_live->seq[seqtype] = settings.seq[seqtype];
	}
	if (!m_settinglist.empty() || (m_type == IPT_ADJUSTER))
		m_live->value = settings.value;
	if (analog_field *const analog = m_live->analog)
	{
		// The setter raises values below 1, so a structure still holding the initial 0 leaves the
		// sensitivity at 1.
		analog->set_sensitivity(settings.sensitivity);
		analog->set_delta(settings.delta);
		analog->set_centerdelta(settings.centerdelta);
		analog->set_reverse(settings.reverse);
	}
	else
	{
		m_live->toggle = settings.toggle;
	}
}


//**************************************************************************
//  DIP LOCATIONS
//**************************************************************************

void ioport_field::expand_diplocation(const char *location, std::string &errorbuf)
{
	if (!location)
		return;

	// A second call replaces the earlier locations instead of adding to them. Faults below are
	// only appended to errorbuf, and parsing carries on.
	m_diploclist.reset();
	std::string name;
	int entries = 0;
	for (const char *curentry = location; *curentry; )
	{
		const char *const comma = std::strchr(curentry, ',');
		std::string const entry = comma ? std::string(curentry, comma) : std::string(curentry);
		// Moving past the comma lets a trailing one end the loop without producing an empty entry.
		curentry = comma ? comma + 1 : curentry + entry.size();

		// A name holds for the entries after it until another is given: "SW1:1,2,!3" describes
		// switches 1, 2 and an inverted 3, all on SW1. The placeholder set for a missing name is
		// carried on in the same way, so the fault is reported once and not for each entry.
		std::string::size_type const colon = entry.find(':');
		std::string::size_type numstart = 0;
		if (colon != std::string::npos)
		{
			name = entry.substr(0, colon);
			numstart = colon + 1;
		}
		else if (name.empty())
		{
			errorbuf.append(util::string_format("Switch location '%s' missing switch name!\n", location));
			name = "UNK";
		}

		bool const invert = (numstart < entry.size()) && (entry[numstart] == '!');
		if (invert)
			++numstart;

		int swnum = -1;
		if (std::sscanf(entry.c_str() + numstart, "%d", &swnum) != 1)
		{
			errorbuf.append(util::string_format("Switch location '%s' has invalid format!\n", location));
			swnum = -1;
		}

		// An entry whose number could not be read is still added, its -1 becoming 255 as a u8, so
		// that it counts in the check below.
		m_diploclist.append(std::make_unique<ioport_diplocation>(name.c_str(), u8(swnum), invert));
		++entries;
	}

	int bits = 0;
	// Each step clears the lowest set bit: 0x0c becomes 0x08 and then 0, which makes 2 bits and
	// calls for 2 entries.
	for (ioport_value mask = m_mask; mask; mask &= mask - 1)
		++bits;
	if (entries != bits)
		errorbuf.append(util::string_format("Switch location '%s' does not describe enough bits for mask %X\n", location, m_mask));
}


//**************************************************************************
//  KEYBOARD CHARACTERS
//**************************************************************************

namespace {

struct key_name_entry
{
	char32_t code;
	const char *name;
};

// Keys without a character of their own get a code at a fixed offset, so item ids that follow one
// another also give codes that do; key_name() relies on that for its ranges.
constexpr char32_t special_key(input_item_id itemid)
{
	return UCHAR_VEXOKEY_BEGIN + itemid;
}

// Searched from the top before any general rule, so an entry here overrides the character itself:
// 32 is shown as "Space", not as a blank.
constexpr key_name_entry s_key_names[] = {
	{ 8, "Backspace" }, { 9, "Tab" }, { 12, "Clear" }, { 13, "Enter" }, { 27, "Esc" }, { 32, "Space" },
	{ UCHAR_SHIFT_1, "Shift" }, { UCHAR_SHIFT_2, "Ctrl" },
	{ special_key(ITEM_ID_ESC), "Esc" },
	{ special_key(ITEM_ID_INSERT), "Insert" }, { special_key(ITEM_ID_DEL), "Delete" }, { special_key(ITEM_ID_HOME), "Home" },
	{ special_key(ITEM_ID_END), "End" }, { special_key(ITEM_ID_PGUP), "Page Up" }, { special_key(ITEM_ID_PGDN), "Page Down" },
	{ special_key(ITEM_ID_LEFT), "Cursor Left" }, { special_key(ITEM_ID_RIGHT), "Cursor Right" },
	{ special_key(ITEM_ID_UP), "Cursor Up" }, { special_key(ITEM_ID_DOWN), "Cursor Down" },
	{ special_key(ITEM_ID_SLASH_PAD), "Keypad /" }, { special_key(ITEM_ID_ASTERISK), "Keypad *" },
	{ special_key(ITEM_ID_MINUS_PAD), "Keypad -" }, { special_key(ITEM_ID_PLUS_PAD), "Keypad +" },
	{ special_key(ITEM_ID_DEL_PAD), "Keypad ." }, { special_key(ITEM_ID_ENTER_PAD), "Keypad Enter" },
	{ special_key(ITEM_ID_BS_PAD), "Keypad Backspace" }, { special_key(ITEM_ID_TAB_PAD), "Keypad Tab" },
	{ special_key(ITEM_ID_00_PAD), "Keypad 00" }, { special_key(ITEM_ID_000_PAD), "Keypad 000" },
	{ special_key(ITEM_ID_COMMA_PAD), "Keypad ," }, { special_key(ITEM_ID_EQUALS_PAD), "Keypad =" },
	{ special_key(ITEM_ID_PRTSCR), "Print Screen" }, { special_key(ITEM_ID_PAUSE), "Pause" },
	{ special_key(ITEM_ID_LSHIFT), "Left Shift" }, { special_key(ITEM_ID_RSHIFT), "Right Shift" },
	{ special_key(ITEM_ID_LCONTROL), "Left Ctrl" }, { special_key(ITEM_ID_RCONTROL), "Right Ctrl" },
	{ special_key(ITEM_ID_LALT), "Left Alt" }, { special_key(ITEM_ID_RALT), "Right Alt" },
	{ special_key(ITEM_ID_SCRLOCK), "Scroll Lock" }, { special_key(ITEM_ID_NUMLOCK), "Num Lock" },
	{ special_key(ITEM_ID_CAPSLOCK), "Caps Lock" },
	{ special_key(ITEM_ID_LWIN), "Left Win" }, { special_key(ITEM_ID_RWIN), "Right Win" },
	{ special_key(ITEM_ID_MENU), "Menu" }, { special_key(ITEM_ID_CANCEL), "Break" },
};

// The limits match the four rows of m_chars; callers index the array only after this has returned.
void check_key_index(int which)
{
	if ((which < 0) || (which > 3))
		throw emu_fatalerror("Tried to access keyboard_code with out-of-range index %d\n", which);
}

} // anonymous namespace

// Gives zero, one or two codes. A zero in the first place means an empty row, whatever the second
// holds.
std::vector<char32_t> ioport_field::keyboard_codes(int which) const
{
	check_key_index(which);
	std::vector<char32_t> result;
	if (m_chars[which][0] == 0)
		return result;
	result.push_back(m_chars[which][0]);
	if (m_chars[which][1] != 0)
		result.push_back(m_chars[which][1]);
	return result;
}

std::string ioport_field::key_name(int which) const
{
	check_key_index(which);
	char32_t const ch = m_chars[which][0];

	for (const key_name_entry &entry : s_key_names)
		if (entry.code == ch)
			return entry.name;
	// Relies on the ids F1 to F20 being consecutive: the code 4 above that of F1 gives 4 + 1,
	// "F5". The keypad digits below work the same way from 0.
	if ((ch >= special_key(ITEM_ID_F1)) && (ch <= special_key(ITEM_ID_F20)))
		return util::string_format("F%d", int(ch - special_key(ITEM_ID_F1) + 1));
	if ((ch >= special_key(ITEM_ID_0_PAD)) && (ch <= special_key(ITEM_ID_9_PAD)))
		return util::string_format("Keypad %d", int(ch - special_key(ITEM_ID_0_PAD)));
	if ((ch > 0x7f) || ((ch >= 0x20) && (ch < 0x7f)))
		return utf8_from_uchar(ch);
	return "???";
}
