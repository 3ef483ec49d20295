// Fields, switch settings, DIP locations and conditions of input ports, the
// builder that input-port constructors use, and the live state the port
// manager gives every port and field.
#ifndef VEXO_EMU_IOPORT_FIELD_H
#define VEXO_EMU_IOPORT_FIELD_H

#include "ioport.h"

#include "device/devdelegate.h"
#include "emucore.h"
#include "tagmap.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

class analog_field;
class input_manager;
class dynamic_field;
class ioport_setting;
class ioport_diplocation;

// NONE is what a field starts with until set_crosshair() gives it an axis.
enum crosshair_axis_t
{
	CROSSHAIR_AXIS_NONE = 0,
	CROSSHAIR_AXIS_X,
	CROSSHAIR_AXIS_Y
};

using ioport_field_read_delegate = emu::device_delegate<ioport_value ()>;
using ioport_field_write_delegate = emu::device_delegate<void (ioport_field &, u32, ioport_value, ioport_value)>;
using ioport_field_crossmap_delegate = emu::device_delegate<float (float)>;


// Enables a field or setting while a port, masked, compares with a value.
class ioport_condition
{
public:
	// Each comparison is followed by its complement, so NOTGREATERTHAN is "less or equal" and
	// NOTLESSTHAN "greater or equal". ALWAYS is the state of a condition nobody has set and needs
	// no port.
	enum condition_t
	{
		ALWAYS = 0,
		EQUALS,
		NOTEQUALS,
		GREATERTHAN,
		NOTGREATERTHAN,
		LESSTHAN,
		NOTLESSTHAN
	};

	ioport_condition() = default;
	ioport_condition(condition_t condition, const char *tag, ioport_value mask, ioport_value value)
	{
		set(condition, tag, mask, value);
	}

	condition_t condition() const { return m_condition; }
	// Returns null for a condition without a tag, which is not the same as one with an empty tag.
	const char *tag() const { return m_has_tag ? m_tag.c_str() : nullptr; }
	ioport_value mask() const { return m_mask; }
	ioport_value value() const { return m_value; }
	// Null before initialize(), and after it when the lookup failed.
	ioport_port *port() const { return m_port; }
	bool none() const { return m_condition == ALWAYS; }

	bool operator==(const ioport_condition &rhs) const;

	void set(condition_t condition, const char *tag, ioport_value mask, ioport_value value)
	{
		m_condition = condition;
		m_has_tag = tag != nullptr;
		m_tag = tag ? tag : "";
		// A port found for the old tag must not serve the new one, so initialize() has to run
		// again after set(). Until then any condition but ALWAYS evaluates to false.
		m_port = nullptr;
		m_mask = mask;
		m_value = value;
	}
	void reset() { set(ALWAYS, nullptr, 0, 0); }

	// finds the port, relative to the device; a tag that names none stays unresolved
	void initialize(device_t &device);
	// a condition whose port was not found is false
	bool eval() const;

private:
	condition_t m_condition = ALWAYS;
	std::string m_tag;
	// Keeps a null tag apart from an empty one, since m_tag is empty for both.
	bool m_has_tag = false;
	ioport_port *m_port = nullptr;
	ioport_value m_mask = 0;
	ioport_value m_value = 0;
};


// One choice of a switch field: while the field's live value equals this value, the setting is the
// selected one. A setting whose condition fails is skipped by the field's naming and stepping
// functions.
class ioport_setting
{
	template <class> friend class ioport_owned_list;

public:
	ioport_setting(ioport_field &field, ioport_value value, const char *name);

	// Blocks are taken and given back by size. The class has no virtual destructor, so the size
	// passed on deletion is that of the static type; do not derive from it and delete through a
	// base pointer.
	static void *operator new(std::size_t size) { return ioport_take_block(size); }
	static void operator delete(void *block, std::size_t size) noexcept { ioport_give_block(block, size); }

	ioport_setting *next() const { return m_next; }
	ioport_field &field() const { return m_field; }
	device_t &device() const;
	running_machine &machine() const;
	ioport_value value() const { return m_value; }
	ioport_condition &condition() { return m_condition; }
	const ioport_condition &condition() const { return m_condition; }
	const char *name() const { return m_name; }
	// Evaluated afresh on each call, which reads the condition's port unless the condition is
	// ALWAYS.
	bool enabled() const { return m_condition.eval(); }

private:
	// The link lives in the object itself, so a setting can be in one list at a time. The list is
	// a friend in order to maintain it.
	ioport_setting *m_next = nullptr;
	ioport_field &m_field;
	ioport_value m_value;
	// Held as a pointer, not copied: the characters must outlive the setting.
	const char *m_name;
	ioport_condition m_condition;
};


// Where one bit of a field's mask sits on the physical switch block.
// ioport_field::expand_diplocation() builds these from a text and expects one for each set bit of
// the mask.
class ioport_diplocation
{
	template <class> friend class ioport_owned_list;

public:
	ioport_diplocation(const char *name, u8 swnum, bool invert);

	ioport_diplocation *next() const { return m_next; }
	const char *name() const { return m_name.c_str(); }
	u8 number() const { return m_number; }
	bool inverted() const { return m_invert; }

private:
	ioport_diplocation *m_next = nullptr;
	std::string m_name;
	// Holds 255 when the number in the location text could not be parsed.
	u8 m_number;
	bool m_invert;
};


// Only declared at this point, because it contains types defined further down. The field's
// destructor is therefore defined in the source file, where the type is complete and m_live can be
// deleted.
struct ioport_field_live;

// A group of bits in a port. The members describe the field as its constructor defined it, while
// what changes during play or by the user's choice is kept in m_live. Lookups such as seq() and
// name() try the live state first, then the definition, then the defaults of the type.
class ioport_field
{
	template <class> friend class ioport_owned_list;
	friend class ioport_port;
	friend class ioport_configurer;

public:
	// Field and analog flags share the one word m_flags, so each needs a bit of its own.
	static constexpr u32 FIELD_FLAG_OPTIONAL = 0x01;
	static constexpr u32 FIELD_FLAG_COCKTAIL = 0x02;
	static constexpr u32 FIELD_FLAG_TOGGLE = 0x04;
	static constexpr u32 FIELD_FLAG_ROTATED = 0x08;
	static constexpr u32 ANALOG_FLAG_REVERSE = 0x10;
	static constexpr u32 ANALOG_FLAG_RESET = 0x20;
	static constexpr u32 ANALOG_FLAG_WRAPS = 0x40;
	static constexpr u32 ANALOG_FLAG_INVERT = 0x80;

	// what the user may change, copied in and out as a whole
	struct user_settings
	{
		// Filled in and applied only for fields with settings and for adjusters.
		ioport_value value = 0;
		// Resolved sequences, as seq() returns them.
		std::array<input_seq, SEQ_TYPE_TOTAL> seq;
		// This and the next three belong to analog fields; toggle belongs to the others.
		s32 sensitivity = 0;
		s32 delta = 0;
		s32 centerdelta = 0;
		bool reverse = false;
		bool toggle = false;
	};

	ioport_field(ioport_port &port, ioport_type type, ioport_value defvalue, ioport_value maskbits, const char *name = nullptr);
	// Settings hold a reference to their field, and a list links the field through its own m_next,
	// so a copy would not be a working field.
	ioport_field(const ioport_field &) = delete;
	ioport_field &operator=(const ioport_field &) = delete;
	~ioport_field();

	static void *operator new(std::size_t size) { return ioport_take_block(size); }
	static void operator delete(void *block, std::size_t size) noexcept { ioport_give_block(block, size); }

	ioport_field *next() const { return m_next; }
	ioport_port &port() const { return m_port; }
	device_t &device() const;
	ioport_manager &manager() const;
	running_machine &machine() const;
	// The port's modification count at the time the field was built.
	int modcount() const { return m_modcount; }
	const ioport_owned_list<ioport_setting> &settings() const { return m_settinglist; }
	const ioport_owned_list<ioport_diplocation> &diplocations() const { return m_diploclist; }
	ioport_value mask() const { return m_mask; }
	ioport_value defvalue() const { return m_defvalue; }
	ioport_condition &condition() { return m_condition; }
	const ioport_condition &condition() const { return m_condition; }
	ioport_type type() const { return m_type; }
	u8 player() const { return m_player; }
	u32 flags() const { return m_flags; }
	u8 impulse() const { return m_impulse; }
	bool digital_value() const { return m_digital_value; }
	ioport_value minval() const { return m_min; }
	ioport_value maxval() const { return m_max; }
	s32 sensitivity() const { return m_sensitivity; }
	s32 delta() const { return m_delta; }
	s32 centerdelta() const { return m_centerdelta; }
	crosshair_axis_t crosshair_axis() const { return m_crosshair_axis; }
	double crosshair_scale() const { return m_crosshair_scale; }
	double crosshair_offset() const { return m_crosshair_offset; }
	double crosshair_altaxis() const { return m_crosshair_altaxis; }
	u16 full_turn_count() const { return m_full_turn_count; }
	const ioport_value *remap_table() const { return m_remap_table; }
	u8 way() const { return m_way; }
	// Dereferences without a test; ask has_live() first where the live state may not exist yet.
	ioport_field_live &live() const { return *m_live; }
	bool has_live() const { return bool(m_live); }
	// The definition's own name or null, without the fallbacks of name().
	const char *specific_name() const { return m_name; }
	// May be the default mark; defseq() replaces that with the type's sequence.
	const input_seq &defseq_unresolved(input_seq_type seqtype = SEQ_TYPE_STANDARD) const { return m_seq[seqtype]; }

	bool optional() const { return m_flags & FIELD_FLAG_OPTIONAL; }
	bool cocktail() const { return m_flags & FIELD_FLAG_COCKTAIL; }
	bool toggle() const { return m_flags & FIELD_FLAG_TOGGLE; }
	bool rotated() const { return m_flags & FIELD_FLAG_ROTATED; }
	bool analog_reverse() const { return m_flags & ANALOG_FLAG_REVERSE; }
	bool analog_reset() const { return m_flags & ANALOG_FLAG_RESET; }
	bool analog_wraps() const { return m_flags & ANALOG_FLAG_WRAPS; }
	bool analog_invert() const { return m_flags & ANALOG_FLAG_INVERT; }
	// The FIRST and LAST values are markers around the range and not types of their own, hence the
	// strict comparisons here and in the next function.
	bool is_analog() const { return (m_type > IPT_ANALOG_FIRST) && (m_type < IPT_ANALOG_LAST); }
	bool is_digital_joystick() const { return (m_type > IPT_DIGITAL_JOYSTICK_FIRST) && (m_type < IPT_DIGITAL_JOYSTICK_LAST); }
	bool has_dynamic_read() const { return m_callbacks && !m_callbacks->read.isnull(); }
	bool has_dynamic_write() const { return m_callbacks && !m_callbacks->write.isnull(); }
	bool enabled() const { return m_condition.eval(); }

	// the definition's attributes, for constructors
	void set_value(ioport_value value) { m_digital_value = value != 0; }
	void set_player(u8 player) { m_player = player; }
	void set_name(const char *name) { m_name = name; }
	// Replaces the whole word, including the toggle flag the field's constructor sets for
	// switches. To add a flag, combine it with flags() as ioport_configurer does.
	void set_flags(u32 flags) { m_flags = flags; }
	void set_way(u8 way) { m_way = way; }
	void set_impulse(u8 impulse) { m_impulse = impulse; }
	void set_analog_range(ioport_value minval, ioport_value maxval) { m_min = minval; m_max = maxval; }
	void set_sensitivity(s32 sensitivity) { m_sensitivity = sensitivity; }
	void set_delta(s32 delta) { m_delta = delta; }
	void set_centerdelta(s32 centerdelta) { m_centerdelta = centerdelta; }
	void set_crosshair(crosshair_axis_t axis, double altaxis, double scale, double offset)
	{
		m_crosshair_axis = axis;
		m_crosshair_altaxis = altaxis;
		m_crosshair_scale = scale;
		m_crosshair_offset = offset;
	}
	void set_crosshair_scale(double scale) { m_crosshair_scale = scale; }
	void set_crosshair_offset(double offset) { m_crosshair_offset = offset; }
	void set_full_turn_count(u16 count) { m_full_turn_count = count; }
	void set_remap_table(const ioport_value *table) { m_remap_table = table; }
	// These three return references for the caller to set, and create the callback set if there is
	// none. To find out whether a callback exists use has_dynamic_read() or has_dynamic_write(),
	// which allocate nothing.
	ioport_field_read_delegate &read_delegate() { return callbacks().read; }
	ioport_field_write_delegate &write_delegate() { return callbacks().write; }
	ioport_field_crossmap_delegate &crosshair_mapper() { return callbacks().crossmap; }
	void set_write_param(u32 param) { m_write_param = param; }

	const char *name() const;
	const input_seq &seq(input_seq_type seqtype = SEQ_TYPE_STANDARD) const;
	const input_seq &defseq(input_seq_type seqtype = SEQ_TYPE_STANDARD) const;
	// Changes the definition, and also the live sequence if the user had not altered it.
	void set_defseq(input_seq_type seqtype, const input_seq &newseq);
	ioport_type_class type_class() const;

	const char *setting_name() const;
	bool has_previous_setting() const;
	void select_previous_setting();
	bool has_next_setting() const;
	void select_next_setting();

	void get_user_settings(user_settings &settings) const;
	void set_user_settings(const user_settings &settings);

	// Appends a message to errorbuf for each fault and goes on; a null location changes nothing.
	void expand_diplocation(const char *location, std::string &errorbuf);

	std::vector<char32_t> keyboard_codes(int which) const;
	std::string key_name(int which) const;

	void init_live_state(analog_field *analog);
	// Sets the field's mask in result when the field is active and clears nothing, so the fields
	// of a port can add to the same value in turn. An analog field only advances its own state
	// here and leaves result as it was.
	void frame_update(ioport_value &result);
	void crosshair_position(float &x, float &y, bool &gotx, bool &goty);

private:
	// Most fields have no callback: the three delegates are made when a
	// constructor first sets one, and a field without them is smaller and
	// quicker to build and free.
	struct callback_set
	{
		// The delegates are tied to the owning device but stay null until set, so creating the set
		// does not by itself make a field dynamic.
		explicit callback_set(device_t &owner) noexcept : read(owner), write(owner), crossmap(owner) { }

		ioport_field_read_delegate read;
		ioport_field_write_delegate write;
		ioport_field_crossmap_delegate crossmap;
	};

	callback_set &callbacks();
	// only for a field with a write callback
	void call_write(u32 param, ioport_value oldval, ioport_value newval) { m_callbacks->write(*this, param, oldval, newval); }

	ioport_field *m_next = nullptr;
	ioport_port &m_port;
	// Null until the field is given its live state; the resolving lookups cope with that, the
	// setting functions do not.
	std::unique_ptr<ioport_field_live> m_live;
	int m_modcount;
	ioport_owned_list<ioport_setting> m_settinglist;
	ioport_owned_list<ioport_diplocation> m_diploclist;
	ioport_value m_mask;
	// Kept within m_mask.
	ioport_value m_defvalue;
	ioport_condition m_condition;
	ioport_type m_type;
	u8 m_player = 0;
	u32 m_flags = 0;
	// Number of frames a press lasts, or 0 for as long as it is held. The machine's coin impulse
	// option overrides it: a positive value takes its place for coin inputs and for fields that
	// have an impulse, and a negative one turns impulses off.
	u8 m_impulse = 0;
	// Not copied, so the string must outlive the field. Null makes name() fall back to the type.
	const char *m_name;
	std::array<input_seq, SEQ_TYPE_TOTAL> m_seq;

	std::unique_ptr<callback_set> m_callbacks;
	u32 m_write_param = 0;
	// Set from code through set_value(). frame_update() treats it as a press that needs no
	// sequence, does not apply the joystick rules to it, and lets it through even when the live
	// lockout is on.
	bool m_digital_value = false;

	ioport_value m_min = 0;
	ioport_value m_max;
	s32 m_sensitivity = 0;
	s32 m_delta = 0;
	s32 m_centerdelta = 0;
	crosshair_axis_t m_crosshair_axis = CROSSHAIR_AXIS_NONE;
	double m_crosshair_scale = 1.0;
	double m_crosshair_offset = 0.0;
	double m_crosshair_altaxis = 0.0;
	u16 m_full_turn_count = 0;
	const ioport_value *m_remap_table = nullptr;
	// 4 makes frame_update() use the stick's 4-way result and 16 exempts the field from the
	// joystick rules; other values use the stick's state with opposite directions dropped.
	u8 m_way = 0;
	// Four rows of up to two codes, with zero for an unused place. keyboard_codes() and key_name()
	// take the row as their index.
	std::array<std::array<char32_t, 2>, 4> m_chars{};

	friend class dynamic_field;
};


// a field with a read or write callback, as a port's live state keeps it
class dynamic_field
{
	// The list needs access to m_next to link the nodes.
	template <class> friend class ioport_owned_list;

public:
	explicit dynamic_field(ioport_field &field);

	dynamic_field *next() const { return m_next; }
	ioport_field &field() const { return m_field; }

	void read(ioport_value &result);
	void write(ioport_value newval);

private:
	dynamic_field *m_next = nullptr;
	ioport_field &m_field;
	u8 m_shift = 0;
	ioport_value m_oldval;
};


// The live state of one analog field: accumulates the host's movement
// once per frame and maps it into the field's bits on every read.
class analog_field
{
	template <class> friend class ioport_owned_list;
	friend class ioport_field;

public:
	explicit analog_field(ioport_field &field);

	analog_field *next() const { return m_next; }
	ioport_field &field() const { return m_field; }
	s32 sensitivity() const { return m_sensitivity; }
	bool reverse() const { return m_reverse; }
	s32 delta() const { return m_delta; }
	s32 centerdelta() const { return m_centerdelta; }
	s32 accum() const { return m_accum; }
	// Belongs together with accum(): set_accum() restores the two as a pair.
	s32 previous() const { return m_previous; }

	// The user settings. Definitions, configuration, playback and menus all
	// set the sensitivity here; it divides, so below 1 it is stored as 1.
	void set_sensitivity(s32 sensitivity) { m_sensitivity = (sensitivity < 1) ? 1 : sensitivity; }
	void set_reverse(bool reverse) { m_reverse = reverse; }
	void set_delta(s32 delta) { m_delta = delta; }
	void set_centerdelta(s32 centerdelta) { m_centerdelta = centerdelta; }
	// the accumulated and frame-start values, as a playback restores them
	void set_accum(s32 accum, s32 previous) { m_accum = accum; m_previous = previous; }

	void frame_update(running_machine &machine);
	void read(ioport_value &result);
	s32 apply_settings(s32 value) const;
	float crosshair_read() const;

private:
	s32 apply_min_max(s32 value) const;
	s32 apply_sensitivity(s32 value) const;
	s32 apply_inverse_sensitivity(s32 value) const;

	analog_field *m_next = nullptr;
	ioport_field &m_field;
	u8 m_shift = 0;
	// The members from here to m_centerdelta have no initialiser, so the constructor must set each
	// of them; the ones after start from the values given here.
	s32 m_adjdefvalue;
	s32 m_adjmin;
	s32 m_adjmax;
	s32 m_sensitivity;
	bool m_reverse;
	s32 m_delta;
	s32 m_centerdelta;
	s32 m_accum = 0;
	s32 m_previous = 0;
	s32 m_previousanalog = 0;
	s32 m_minimum = INPUT_ABSOLUTE_MIN;
	s32 m_maximum = INPUT_ABSOLUTE_MAX;
	s32 m_center = 0;
	s32 m_reverse_val = 0;
	s64 m_scalepos = 0;
	s64 m_scaleneg = 0;
	s64 m_keyscalepos = 0;
	s64 m_keyscaleneg = 0;
	s64 m_positionalscale = 0;
	bool m_absolute = false;
	bool m_wraps = false;
	bool m_autocenter = false;
	bool m_single_scale = false;
	bool m_interpolate = false;
	bool m_lastdigital = false;
};


// The direction fields of one player's stick: drops contradictory pairs and
// resolves what a 4-way stick reports.
class digital_joystick
{
public:
	// The order must match that of the joystick field types, because add_axis() takes the type's
	// distance from IPT_JOYSTICK_UP modulo 4. A type 6 places after it gives 6 % 4 = 2, left.
	// JOYDIR_COUNT sizes the field array and also stands for "no direction".
	enum direction_t
	{
		JOYDIR_UP = 0,
		JOYDIR_DOWN,
		JOYDIR_LEFT,
		JOYDIR_RIGHT,
		JOYDIR_COUNT
	};

	// The bits are 1, 2, 4 and 8. Code elsewhere builds the same masks as 1 << direction, so they
	// must stay derived from the enumeration.
	static constexpr u8 UP_BIT = 1 << JOYDIR_UP;
	static constexpr u8 DOWN_BIT = 1 << JOYDIR_DOWN;
	static constexpr u8 LEFT_BIT = 1 << JOYDIR_LEFT;
	static constexpr u8 RIGHT_BIT = 1 << JOYDIR_RIGHT;

	digital_joystick(int player, int number) : m_player(player), m_number(number) { }

	int player() const { return m_player; }
	int number() const { return m_number; }
	// Opposite directions held together cancel out: up, down and left give 1 | 2 | 4 = 7, which is
	// reduced to 4, left alone.
	u8 current() const { return m_current; }
	// At most one direction. On a diagonal the newly pressed one wins: from up (1), adding left
	// gives 5, and 5 & ~1 leaves 4, left. It stays so while both are held. If both arrive at once
	// from rest, the horizontal one is kept.
	u8 current4way() const { return m_current4way; }

	// Files the field under the direction its type implies, ahead of those already there, and
	// returns that direction. It also picks up the input manager from the field's machine.
	direction_t add_axis(ioport_field &field);
	// Must run before the frame_update() of the stick's fields, which read the result; otherwise
	// they would act on the directions of the frame before.
	void frame_update();

private:
	int m_player;
	int m_number;
	// Set by add_axis(). It stays null on a stick without fields, where frame_update() has no
	// sequence to test and does not use it.
	input_manager *m_input = nullptr;
	// Several fields may share a direction, and one of them being pressed is enough. The pointers
	// do not own the fields.
	std::array<std::vector<ioport_field *>, JOYDIR_COUNT> m_field;
	u8 m_current = 0;
	u8 m_current4way = 0;
	// The directions of the frame before, compared to tell a held position from a new one and, on
	// a diagonal, to find the newly pressed direction.
	u8 m_previous = 0;
};


// What a field needs at run time beside its definition. ioport_field::frame_update() carries
// impulse, last and value over from frame to frame, and the user's settings are applied here, so
// the definition keeps its defaults.
struct ioport_field_live
{
	ioport_field_live(ioport_field &field, analog_field *analog);

	// Null for a digital field; frame_update() chooses its path by this. Not freed with this
	// structure.
	analog_field *analog;
	// Null when no joystick rules apply to the field.
	digital_joystick *joystick = nullptr;
	std::array<input_seq, SEQ_TYPE_TOTAL> seq;
	// The value of the selected setting, or the on and off state of a toggle without settings,
	// which a press flips by exclusive-or with the mask.
	ioport_value value;
	// Frames still to run. With an impulse of 3 a press sets 3, and the field is active for that
	// frame and the next two even if the key is released sooner or held longer. A new press before
	// it reaches 0 does not restart it.
	u8 impulse = 0;
	// The pressed state of the last frame that was evaluated, so that only the change to pressed
	// starts an impulse or flips a toggle. It is not updated while a menu is shown: a key pressed
	// there and still held afterwards counts as a new press.
	bool last = false;
	// While set, presses change value and frame_update() adds no bits of its own.
	bool toggle;
	// Used as a shift count only when joystick is set, so the two must be assigned together.
	digital_joystick::direction_t joydir = digital_joystick::JOYDIR_COUNT;
	// While set, the input sequence is ignored and only a value set from code activates the field.
	bool lockout = false;
	// Takes precedence over the definition's name; empty means there is none.
	std::string name;
};

struct ioport_port_live
{
	explicit ioport_port_live(ioport_port &port);

	ioport_manager &manager;
	ioport_owned_list<analog_field> analoglist;
	// A node has a single link, so a field with both a read and a write callback needs a separate
	// dynamic_field in each list.
	ioport_owned_list<dynamic_field> readlist;
	ioport_owned_list<dynamic_field> writelist;
	ioport_value defvalue = 0;
	ioport_value digital = 0;
	ioport_value outputvalue = 0;
};


// What an input-port constructor builds with: the current port, field and
// setting, and the error text recoverable faults go to.
class ioport_configurer
{
public:
	// Keeps references to all three arguments, which must outlive the configurer. The setters
	// return the object itself so that calls can be chained, and act on the field that is current
	// at that moment.
	ioport_configurer(device_t &owner, ioport_list &portlist, std::string &errorbuf);

	// a name argument may be a token 1-119 of the built-in strings instead of a pointer
	static const char *string_from_token(const char *string);

	ioport_configurer &port_alloc(const char *tag);
	ioport_configurer &port_modify(const char *tag);
	ioport_configurer &field_alloc(ioport_type type, ioport_value defval, ioport_value mask, const char *name = nullptr);
	ioport_configurer &field_add_char(std::initializer_list<char32_t> charlist);
	ioport_configurer &field_add_code(input_seq_type which, input_code code);
	ioport_configurer &setting_alloc(ioport_value value, const char *name);
	ioport_configurer &onoff_alloc(const char *name, ioport_value defval, ioport_value mask, const char *diplocation);
	// the condition keeps a copy of the tag
	ioport_configurer &set_condition(ioport_condition::condition_t condition, const char *tag, ioport_value mask, ioport_value value);

	// the current field's attributes
	ioport_configurer &field_set_player(u8 player) { current_field().set_player(player); return *this; }
	// The token is turned into a real string here, because the field stores the pointer as given
	// and does not translate it later.
	ioport_configurer &field_set_name(const char *name) { current_field().set_name(string_from_token(name)); return *this; }
	ioport_configurer &field_set_way(u8 way) { current_field().set_way(way); return *this; }
	ioport_configurer &field_set_rotated() { return field_add_flags(ioport_field::FIELD_FLAG_ROTATED); }
	ioport_configurer &field_set_cocktail() { return field_add_flags(ioport_field::FIELD_FLAG_COCKTAIL); }
	ioport_configurer &field_set_optional() { return field_add_flags(ioport_field::FIELD_FLAG_OPTIONAL); }
	ioport_configurer &field_set_toggle() { return field_add_flags(ioport_field::FIELD_FLAG_TOGGLE); }
	ioport_configurer &field_set_analog_reverse() { return field_add_flags(ioport_field::ANALOG_FLAG_REVERSE); }
	ioport_configurer &field_set_analog_reset() { return field_add_flags(ioport_field::ANALOG_FLAG_RESET); }
	ioport_configurer &field_set_analog_wraps() { return field_add_flags(ioport_field::ANALOG_FLAG_WRAPS); }
	ioport_configurer &field_set_analog_invert() { return field_add_flags(ioport_field::ANALOG_FLAG_INVERT); }
	ioport_configurer &field_set_impulse(u8 impulse) { current_field().set_impulse(impulse); return *this; }
	ioport_configurer &field_set_min_max(ioport_value minval, ioport_value maxval) { current_field().set_analog_range(minval, maxval); return *this; }
	ioport_configurer &field_set_sensitivity(s32 sensitivity) { current_field().set_sensitivity(sensitivity); return *this; }
	ioport_configurer &field_set_delta(s32 delta) { current_field().set_delta(delta); return *this; }
	ioport_configurer &field_set_centerdelta(s32 delta) { current_field().set_centerdelta(delta); return *this; }
	ioport_configurer &field_set_crosshair(crosshair_axis_t axis, double altaxis, double scale, double offset)
	{
		current_field().set_crosshair(axis, altaxis, scale, offset);
		return *this;
	}
	ioport_configurer &field_set_full_turn_count(u16 count) { current_field().set_full_turn_count(count); return *this; }
	ioport_configurer &field_set_remap_table(const ioport_value *table) { current_field().set_remap_table(table); return *this; }
	// Checks the number of locations against the field's mask, so the field must already be the
	// current one. Faults go to the shared error text.
	ioport_configurer &field_set_diplocation(const char *location) { current_field().expand_diplocation(location, m_errorbuf); return *this; }
	template <typename... Params>
	ioport_configurer &field_set_dynamic_read(Params &&...args)
	{
		// Asking for the delegate creates the field's callback set if this is its first callback;
		// the arguments go to the delegate's set() unchanged.
		current_field().read_delegate().set(std::forward<Params>(args)...);
		return *this;
	}
	template <typename... Params>
	ioport_configurer &field_set_dynamic_write(u32 param, Params &&...args)
	{
		current_field().write_delegate().set(std::forward<Params>(args)...);
		// Stored in the field beside the callback set, and handed to the callback as its second
		// argument.
		current_field().set_write_param(param);
		return *this;
	}
	template <typename... Params>
	ioport_configurer &field_set_crossmapper(Params &&...args)
	{
		current_field().crosshair_mapper().set(std::forward<Params>(args)...);
		return *this;
	}

	ioport_port *current_port() const { return m_curport; }
	ioport_field *field() const { return m_curfield; }

private:
	ioport_field &current_field();
	// Adds to the flags already there, so calls can be combined and a switch keeps its toggle
	// flag. Nothing in this builder takes a flag away.
	ioport_configurer &field_add_flags(u32 flags) { ioport_field &field = current_field(); field.set_flags(field.flags() | flags); return *this; }

	device_t &m_owner;
	ioport_list &m_portlist;
	std::string &m_errorbuf;
	// These three are positions in what is being built, null at the start, and own nothing.
	ioport_port *m_curport = nullptr;
	ioport_field *m_curfield = nullptr;
	ioport_setting *m_cursetting = nullptr;
};

#endif // VEXO_EMU_IOPORT_FIELD_H
