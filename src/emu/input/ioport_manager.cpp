// The port manager: builds every device's ports at start-up, gives them
// their live state, samples them once per frame, and merges the live state
// into the value emulated code reads.
#include "ioport_field.h"

#include "device/device.h"
#include "input.h"
#include "machine/config.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "machine/replacefile.h"
#include "natkeyboard.h"
#include "standin.h"

#include "osdcore.h"

#include <algorithm>
#include <cstring>

//**************************************************************************
//  LIVE STATE
//**************************************************************************

ioport_port_live::ioport_port_live(ioport_port &port)
	: manager(port.manager())
{
	for (ioport_field &field : port.fields())
	{
		analog_field *analog = nullptr;
		// The analog state is built before init_live_state runs because the field's live state
		// keeps this pointer. It stays null for a field that is not analog, and analoglist owns
		// the object.
		if (field.is_analog())
			analog = &analoglist.append(std::make_unique<analog_field>(field));
		// A field with both a read and a write callback gets two separate dynamic_field objects,
		// each with its own m_oldval.
		if (field.has_dynamic_read())
			readlist.append(std::make_unique<dynamic_field>(field));
		if (field.has_dynamic_write())
			writelist.append(std::make_unique<dynamic_field>(field));
		field.init_live_state(analog);
	}
}

ioport_field_live::ioport_field_live(ioport_field &field, analog_field *analogfield)
	: analog(analogfield)
	, seq{ field.defseq_unresolved(SEQ_TYPE_STANDARD), field.defseq_unresolved(SEQ_TYPE_INCREMENT), field.defseq_unresolved(SEQ_TYPE_DECREMENT) }
	, value(field.defvalue())
	, toggle(field.toggle())
{
	ioport_manager &manager = field.manager();
	if (field.is_digital_joystick())
	{
		// Joystick types are numbered in runs of four directions, so dividing the offset from
		// IPT_JOYSTICK_UP gives the stick number: offsets 0 to 3 are stick 0, and offset 5 is
		// stick 1. The lookup uses field.player(), so player numbers must be final by now.
		joystick = &manager.digjoystick(field.player(), (field.type() - IPT_JOYSTICK_UP) / 4);
		joydir = joystick->add_axis(field);
	}

	// keyboard keys without a name of their own are named after their characters
	ioport_group const group = manager.type_group(field.type(), field.player());
	bool const player_group = (group >= IPG_PLAYER1) && (group <= IPG_PLAYER10);
	if (player_group || ((field.type() != IPT_KEYPAD) && (field.type() != IPT_KEYBOARD)) || field.specific_name())
		return;
	// Each name is padded to two characters and followed by a space, so keys named "a" and "A"
	// build "a  A  ", which is trimmed below to "a  A". The loop stops at the first shift level
	// without codes.
	for (int which = 0; (which < 4) && !field.keyboard_codes(which).empty(); ++which)
		name.append(util::string_format("%-*s ", 2, field.key_name(which)));
	std::string::size_type const first = name.find_first_not_of(' ');
	// When the text holds nothing but spaces, find_first_not_of gives npos, which cannot be used
	// as a substr offset, so the name becomes empty and then takes the fallback below.
	name = (first == std::string::npos) ? std::string() : name.substr(first, name.find_last_not_of(' ') - first + 1);
	if (name.empty())
		name = "Unnamed Key";
}

void ioport_port::init_live_state()
{
	// The old state is destroyed before the new one is built, so the two never exist together.
	// During construction m_live is null, and a read of this port would throw.
	m_live.reset();
	m_live = std::make_unique<ioport_port_live>(*this);
}

void ioport_field::init_live_state(analog_field *analog)
{
	if (m_callbacks)
	{
		m_callbacks->read.resolve();
		m_callbacks->write.resolve();
		m_callbacks->crossmap.resolve();
	}

	// Replacing the live state puts the field's value, toggle and sequences back to their
	// defaults.
	m_live = std::make_unique<ioport_field_live>(*this, analog);

	// Conditions are bound here, after which initialize() can test port() to find the ones whose
	// tag names no port.
	m_condition.initialize(device());
	for (ioport_setting &setting : m_settinglist)
		setting.condition().initialize(device());
}


//**************************************************************************
//  DYNAMIC FIELDS
//**************************************************************************

dynamic_field::dynamic_field(ioport_field &field)
	: m_field(field)
{
	// Counts the zero bits below the mask, so that callbacks deal in values starting at bit 0. A
	// mask of 0x30 gives a shift of 4; the test on mask ends the loop for a zero mask.
	for (ioport_value mask = field.mask(); mask && !(mask & 1); mask >>= 1)
		++m_shift;
	// Starting from the default means that a first write equal to the resting value calls no
	// callback.
	m_oldval = field.defvalue() >> m_shift;
}

void dynamic_field::read(ioport_value &result)
{
	// A disabled field leaves its bits of result alone, so another field sharing the same mask can
	// supply them.
	if (!m_field.enabled())
		return;
	ioport_value const newval = m_field.m_callbacks->read();
	m_oldval = newval;
	// Only the bits under the mask are replaced. With mask 0x30, a callback value of 3 becomes
	// 0x30, and a value of 7 is also cut down to 0x30.
	result = (result & ~m_field.mask()) | ((newval << m_shift) & m_field.mask());
}

void dynamic_field::write(ioport_value newval)
{
	if (!m_field.enabled())
		return;
	// The value is reduced to the field's own bits before the comparison, so changes elsewhere in
	// the port do not trigger the callback. With mask 0x30, a port value of 0x25 becomes 2.
	newval = (newval & m_field.mask()) >> m_shift;
	if (newval == m_oldval)
		return;
	// The callback gets both the old and the new value, so m_oldval must be updated after the
	// call.
	m_field.call_write(m_field.m_write_param, m_oldval, newval);
	m_oldval = newval;
}


//**************************************************************************
//  READS AND WRITES
//**************************************************************************

ioport_value ioport_port::read() const
{
	if (!m_live || !m_live->manager.safe_to_read()) [[unlikely]]
		throw emu_fatalerror("Input ports cannot be read at init time!");

	// The digital bits mean "active", not the electrical level, until they are combined with the
	// defaults below.
	ioport_value result = m_live->digital;
	for (dynamic_field &dynfield : m_live->readlist)
		dynfield.read(result);
	// The XOR turns active bits into port levels: with defaults of 0xFF, a digital value of 0x01
	// reads as 0xFE. Dynamic reads are merged before it and are flipped in the same way, while
	// analog values are merged after it and are not.
	result ^= m_live->defvalue;
	for (analog_field &analog : m_live->analoglist)
		analog.read(result);
	return result;
}

void ioport_port::write(ioport_value data, ioport_value mem_mask)
{
	VEXO_HOT_ASSERT(m_live, "a port is written once it is live");
	// Bits outside mem_mask keep their earlier value: 0x1234 written with 0x00AB under mask 0x00FF
	// becomes 0x12AB.
	m_live->outputvalue = (m_live->outputvalue & ~mem_mask) | (data & mem_mask);
	// Output fields are notified at once from here; the other writable fields are notified once
	// per frame by ioport_manager::frame_update. The XOR with the default converts the written
	// level into the field's active sense.
	for (dynamic_field &dynfield : m_live->writelist)
		if (dynfield.field().type() == IPT_OUTPUT)
			dynfield.write(m_live->outputvalue ^ dynfield.field().defvalue());
}

ioport_value ioport_port::output_value() const
{
	return m_live ? m_live->outputvalue : 0;
}

void ioport_port::update_defvalue(bool flush_defaults)
{
	// Without the flush, the values of the previous pass remain in place while conditions are
	// evaluated, which is what the manager's second pass relies on.
	if (flush_defaults)
		m_live->defvalue = 0;
	// Fields can share a mask under different conditions, so only the enabled ones contribute. The
	// current setting in live().value is used, not the field's built-in default.
	for (ioport_field &field : m_fieldlist)
		if (field.enabled())
			m_live->defvalue = (m_live->defvalue & ~field.mask()) | (field.live().value & field.mask());
}

void ioport_port::frame_update()
{
	// Cleared first so that bits pressed in the previous frame do not carry over into this one.
	m_live->digital = 0;
	for (ioport_field &field : m_fieldlist)
		field.frame_update(m_live->digital);
}


//**************************************************************************
//  CROSSHAIRS
//**************************************************************************

void ioport_field::crosshair_position(float &x, float &y, bool &gotx, bool &goty)
{
	double value = m_live->analog->crosshair_read();
	// A negative scale mirrors the axis: with a scale of -1, a reading of 0.25 becomes 0.75. The
	// offset is added after scaling, and the custom mapping sees the result of both.
	if (m_crosshair_scale < 0)
		value = -(1.0 - value) * m_crosshair_scale;
	else
		value *= m_crosshair_scale;
	value += m_crosshair_offset;

	if (m_callbacks && !m_callbacks->crossmap.isnull())
		value = m_callbacks->crossmap(float(value));

	if (m_crosshair_axis == CROSSHAIR_AXIS_X)
	{
		x = float(value);
		gotx = true;
		// A nonzero alternate axis fixes the other coordinate, for a gun that moves along one axis
		// only. Zero means that no fixed position is given, so the other coordinate has to come
		// from another field.
		if (m_crosshair_altaxis != 0)
		{
			y = float(m_crosshair_altaxis);
			goty = true;
		}
	}
	else
	{
		y = float(value);
		goty = true;
		if (m_crosshair_altaxis != 0)
		{
			x = float(m_crosshair_altaxis);
			gotx = true;
		}
	}
}

bool ioport_manager::crosshair_position(int player, float &x, float &y)
{
	bool gotx = false;
	bool goty = false;
	for (auto &entry : m_portlist)
	{
		for (ioport_field &field : entry.second->fields())
		{
			// The analog test is needed because the field's crosshair_position dereferences that
			// pointer.
			if ((field.player() != player) || (field.crosshair_axis() == CROSSHAIR_AXIS_NONE) || !field.enabled() || !field.live().analog)
				continue;
			field.crosshair_position(x, y, gotx, goty);
			// X and Y usually come from two fields, so the search goes on until both are found. On
			// a false return, one of x and y may already have been written.
			if (gotx && goty)
				return true;
		}
	}
	return false;
}


//**************************************************************************
//  THE MANAGER
//**************************************************************************

ioport_manager::ioport_manager(running_machine &machine)
	: m_machine(machine)
{
}

// the ports' live state refers to the joysticks and the type table
ioport_manager::~ioport_manager()
{
	// a machine torn down without its exit still stores what it recorded,
	// as a file written in place kept it
	record_end(nullptr);
	timecode_end(nullptr);
	// Clearing the list in the destructor body destroys the ports before any member is torn down,
	// whatever order the members are declared in.
	m_portlist.clear();
}

const std::vector<input_type_entry> &ioport_manager::types() const
{
	// The function returns a reference, so the empty list must outlive the call for callers that
	// ask before the type table exists.
	static const std::vector<input_type_entry> s_none;
	return m_types ? m_types->types() : s_none;
}

const input_type_entry *ioport_manager::type_entry(ioport_type type, int player) const
{
	return m_types ? m_types->entry(type, player) : nullptr;
}

const char *ioport_manager::type_name(ioport_type type, u8 player) const
{
	return m_types ? m_types->type_name(type, player) : "???";
}

ioport_group ioport_manager::type_group(ioport_type type, int player) const
{
	return m_types ? m_types->type_group(type, player) : IPG_INVALID;
}

const input_seq &ioport_manager::type_seq(ioport_type type, int player, input_seq_type seqtype) const
{
	return m_types ? m_types->type_seq(type, player, seqtype) : input_seq::empty_seq;
}

void ioport_manager::set_type_seq(ioport_type type, int player, input_seq_type seqtype, const input_seq &newseq)
{
	if (m_types)
		m_types->set_type_seq(type, player, seqtype, newseq);
}

bool ioport_manager::type_pressed(ioport_type type, int player) const
{
	return m_machine.input().seq_pressed(type_seq(type, player));
}

bool ioport_manager::type_class_present(ioport_type_class inputclass) const
{
	for (auto const &entry : m_portlist)
		for (const ioport_field &field : entry.second->fields())
			if (field.type_class() == inputclass)
				return true;
	return false;
}

int ioport_manager::count_players() const
{
	// Player numbers count from zero, so the result is the highest one plus one, and zero when no
	// field belongs to a player group. Gaps are counted too: a lone field for player 2 gives 3.
	int maxplayer = 0;
	for (auto const &entry : m_portlist)
	{
		for (const ioport_field &field : entry.second->fields())
		{
			ioport_group const group = type_group(field.type(), field.player());
			if ((group >= IPG_PLAYER1) && (group <= IPG_PLAYER10))
				maxplayer = std::max(maxplayer, field.player() + 1);
		}
	}
	return maxplayer;
}

std::string ioport_manager::input_type_to_token(ioport_type type, int player) const
{
	if (m_types)
		return m_types->input_type_to_token(type, player);
	return util::string_format("TYPE_OTHER(%d,%d)", int(type), player);
}

ioport_type ioport_manager::token_to_input_type(const char *string, int &player) const
{
	// Set before the lookup so that the caller gets a defined player even when there is no type
	// table.
	player = 0;
	return m_types ? m_types->token_to_input_type(string, player) : IPT_UNKNOWN;
}

digital_joystick &ioport_manager::digjoystick(int player, int number)
{
	for (auto &joystick : m_joystick_list)
		if ((joystick->player() == player) && (joystick->number() == number))
			return *joystick;
	// Sticks are created on first request. Each is held through its own pointer, so the references
	// and pointers handed out stay valid as the list grows.
	return *m_joystick_list.emplace_back(std::make_unique<digital_joystick>(player, number));
}

s64 ioport_manager::nsec_since_frame() const
{
	return (m_machine.time() - m_last_frame_time).as_attoseconds() / ATTOSECONDS_PER_NANOSECOND;
}

s32 ioport_manager::frame_interpolate(s32 oldval, s32 newval) const
{
	// No frame length has been measured yet, or no time passed between the last two updates;
	// returning the new value also avoids a division by zero.
	if (m_last_delta_nsec == 0)
		return newval;
	// Moves from oldval to newval in proportion to the time since the last frame, measured against
	// the length of the frame before. From 100 to 200, with 4,000,000 of 16,000,000 ns elapsed,
	// the result is 125. The difference is taken in 64 bits so that it cannot overflow.
	return s32(oldval + (nsec_since_frame() * (s64(newval) - oldval)) / m_last_delta_nsec);
}

std::time_t ioport_manager::initialize()
{
	emu::standin::note("ioport_manager::initialize");
	m_machine.add_notifier(MACHINE_NOTIFY_EXIT, machine_notify_delegate(&ioport_manager::exit, this));
	m_machine.add_notifier(MACHINE_NOTIFY_FRAME, machine_notify_delegate(&ioport_manager::frame_update_callback, this));

	// The type table must exist before the ports get their live state, because ioport_field_live
	// asks type_group for each field's group.
	m_types = std::make_unique<input_type_table>(m_machine.input());
	m_types->init_port_types(m_machine.osd());

	std::string errors;
	for (device_t &device : device_iterator(m_machine.root_device()))
	{
		m_portlist.append(device, errors);
		if (!errors.empty())
			osd_printf_error("Input port errors:\n%s", errors);
	}

	// each device's players follow the previous devices' players
	int player_offset = 0;
	for (device_t &device : device_iterator(m_machine.root_device()))
	{
		int players = 0;
		for (auto &entry : m_portlist)
		{
			if (&entry.second->device() != &device)
				continue;
			for (ioport_field &field : entry.second->fields())
			{
				if (field.type_class() != INPUT_CLASS_CONTROLLER)
					continue;
				// The device's own player number is counted before set_player changes it. If the
				// first device uses players 0 and 1, player 0 of the second becomes player 2.
				// Fields that are not controllers keep their number.
				players = std::max(players, field.player() + 1);
				field.set_player(u8(field.player() + player_offset));
			}
		}
		player_offset += players;
	}

	// This has to follow the renumbering, since each digital field picks its joystick by player
	// number here.
	for (auto &entry : m_portlist)
		entry.second->init_live_state();

	// conditions naming no port are false; say so once
	std::string condition_errors;
	for (auto &entry : m_portlist)
	{
		for (ioport_field &field : entry.second->fields())
		{
			if (field.condition().tag() && !field.condition().port())
				condition_errors.append(util::string_format("Condition of field '%s' names nonexistent port '%s' (port=%s mask=%X)\n",
						field.name(), field.condition().tag(), entry.first, field.mask()));
			for (const ioport_setting &setting : field.settings())
				if (setting.condition().tag() && !setting.condition().port())
					condition_errors.append(util::string_format("Condition of setting '%s' names nonexistent port '%s' (port=%s mask=%X)\n",
							setting.name() ? setting.name() : "", setting.condition().tag(), entry.first, field.mask()));
		}
	}
	if (!condition_errors.empty())
		osd_printf_error("Input port errors:\n%s", condition_errors);

	init_autoselect_devices(IPT_AD_STICK_X, IPT_AD_STICK_Y, IPT_AD_STICK_Z, OPTION_ADSTICK_DEVICE, "analog joystick");
	init_autoselect_devices(IPT_PADDLE, IPT_PADDLE_V, IPT_INVALID, OPTION_PADDLE_DEVICE, "paddle");
	init_autoselect_devices(IPT_PEDAL, IPT_PEDAL2, IPT_PEDAL3, OPTION_PEDAL_DEVICE, "pedal");
	init_autoselect_devices(IPT_LIGHTGUN_X, IPT_LIGHTGUN_Y, IPT_INVALID, OPTION_LIGHTGUN_DEVICE, "lightgun");
	init_autoselect_devices(IPT_POSITIONAL, IPT_POSITIONAL_V, IPT_INVALID, OPTION_POSITIONAL_DEVICE, "positional");
	init_autoselect_devices(IPT_DIAL, IPT_DIAL_V, IPT_INVALID, OPTION_DIAL_DEVICE, "dial");
	init_autoselect_devices(IPT_TRACKBALL_X, IPT_TRACKBALL_Y, IPT_INVALID, OPTION_TRACKBALL_DEVICE, "trackball");
	init_autoselect_devices(IPT_MOUSE_X, IPT_MOUSE_Y, IPT_INVALID, OPTION_MOUSE_DEVICE, "mouse");

	// a rotated 8-way stick plays as a 4-way one turned by 45 degrees
	const char *const joystick_map = m_machine.options().value(OPTION_JOYSTICK_MAP);
	// Only an unset, empty or "auto" option lets the rotation of the fields choose the map; an
	// explicit map from the user is left as it is.
	if (!joystick_map || !*joystick_map || !std::strcmp(joystick_map, "auto"))
	{
		bool rotated = false;
		for (auto &entry : m_portlist)
			for (ioport_field &field : entry.second->fields())
				rotated = rotated || (field.live().joystick && field.rotated());
		if (rotated)
			static_cast<input_class_joystick &>(m_machine.input().device_class(DEVICE_CLASS_JOYSTICK)).set_global_joystick_map(input_class_joystick::map_4way_diagonal);
	}

	m_natkeyboard = std::make_unique<natural_keyboard>(m_machine);

	m_machine.configuration().config_register("input",
			configuration_manager::load_delegate(&ioport_manager::load_config, "ioport_manager::load_config", this),
			configuration_manager::save_delegate(&ioport_manager::save_config, "ioport_manager::save_config", this));

	std::time_t const basetime = playback_init();
	record_init();
	timecode_init();
	return basetime;
}

void ioport_manager::init_autoselect_devices(ioport_type type1, ioport_type type2, ioport_type type3, const char *option, const char *ansi_axis_name)
{
	const char *const stemp = m_machine.options().value(option);
	// An unset, empty or "none" option leaves the device classes as they are.
	if (!stemp || !*stemp || !std::strcmp(stemp, "none"))
		return;

	static constexpr input_device_class s_classes[] = { DEVICE_CLASS_KEYBOARD, DEVICE_CLASS_MOUSE, DEVICE_CLASS_LIGHTGUN, DEVICE_CLASS_JOYSTICK };
	input_class *autoenable = nullptr;
	for (input_device_class const devclass : s_classes)
	{
		input_class &candidate = m_machine.input().device_class(devclass);
		if (!std::strcmp(stemp, candidate.name()))
		{
			autoenable = &candidate;
			break;
		}
	}
	if (!autoenable)
	{
		osd_printf_error("Invalid %s value %s; reverting to keyboard\n", option, stemp);
		autoenable = &m_machine.input().device_class(DEVICE_CLASS_KEYBOARD);
	}
	if (autoenable->enabled())
		return;

	for (auto &entry : m_portlist)
	{
		for (ioport_field &field : entry.second->fields())
		{
			// IPT_INVALID marks an unused third type, so it is tested first to keep fields of that
			// very type from matching.
			if ((field.type() != type1) && (field.type() != type2) && ((type3 == IPT_INVALID) || (field.type() != type3)))
				continue;
			osd_printf_verbose("Input: Autoenabling %s due to presence of a %s\n", autoenable->name(), ansi_axis_name);
			autoenable->enable();
			break;
		}
	}
}

void ioport_manager::exit()
{
	// The destructor calls record_end and timecode_end again after a normal exit, so both must
	// accept a second call.
	playback_end(nullptr);
	record_end(nullptr);
	timecode_end(nullptr);
}

void ioport_manager::frame_update_callback()
{
	// Frames skipped here leave the ports' digital state and the frame timing unchanged.
	if ((m_machine.phase() == machine_phase::RUNNING) && !m_machine.paused())
		frame_update();
}

void ioport_manager::frame_update()
{
	attotime const curtime = m_machine.time();
	// The length is taken before m_last_frame_time is overwritten; frame_interpolate divides by it
	// during the coming frame.
	m_last_delta_nsec = (curtime - m_last_frame_time).as_attoseconds() / ATTOSECONDS_PER_NANOSECOND;
	m_last_frame_time = curtime;

	// the ports' resting bits; sampling needs the host input, there once the manager is initialised
	if (!m_types)
	{
		for (auto &entry : m_portlist)
			entry.second->update_defvalue(true);
		return;
	}

	playback_frame(curtime);
	record_frame(curtime);

	// The joysticks are updated ahead of the ports, because fields of several ports can share one
	// stick.
	for (auto &joystick : m_joystick_list)
		joystick->frame_update();

	// the second pass lets conditions on other ports see their new defaults
	for (auto &entry : m_portlist)
		entry.second->update_defvalue(true);
	for (auto &entry : m_portlist)
		entry.second->update_defvalue(false);

	for (auto &entry : m_portlist)
	{
		ioport_port &port = *entry.second;
		port.frame_update();
		playback_port(port);
		record_port(port);
		// The read follows playback_port and record_port, so the callbacks get the port's value as
		// those calls leave it. Ports later in the list have not been sampled yet, so a callback
		// that reads one still gets its digital state from the previous update.
		ioport_value const newvalue = port.read();
		for (dynamic_field &dynfield : port.live().writelist)
			if (dynfield.field().type() != IPT_OUTPUT)
				dynfield.write(newvalue);
	}
}
