// Host input devices: adding them and their items while the machine
// initialises, the three reads of each kind of item, steady keys, the light
// gun's off-screen reload, and the joystick's dead zone, saturation and map.
#include "inputdev.h"

#include "emucore.h"
#include "input.h"
#include "machine/emuopts.h"
#include "machine/machine.h"

#include "invariant.h"
#include "osdcore.h"

#include <algorithm>
#include <cctype>

namespace {

// the switch rule of an axis: the sign the modifier asks for
s32 axis_sign_switch(s32 value, input_item_modifier modifier) noexcept
{
	// Right and down share the positive side with POS, left and up the negative side with NEG;
	// zero is off for all of them. Without a sign or direction an axis isn't a switch and reads 0.
	switch (modifier)
	{
	case ITEM_MODIFIER_POS:
	case ITEM_MODIFIER_RIGHT:
	case ITEM_MODIFIER_DOWN:
		return (value > 0) ? 1 : 0;
	case ITEM_MODIFIER_NEG:
	case ITEM_MODIFIER_LEFT:
	case ITEM_MODIFIER_UP:
		return (value < 0) ? 1 : 0;
	default:
		return 0;
	}
}

bool is_direction(input_item_modifier modifier) noexcept
{
	return (modifier >= ITEM_MODIFIER_LEFT) && (modifier <= ITEM_MODIFIER_DOWN);
}

// Guards the add functions: devices and items may be added only in the INIT phase, and a later
// call throws.
void require_init_phase(const running_machine &machine, const char *message)
{
	if (machine.phase() != machine_phase::INIT)
		throw emu_fatalerror("%s", message);
}

} // anonymous namespace


//**************************************************************************
//  ITEMS
//**************************************************************************

input_device_item::input_device_item(input_device &device, std::string_view name, void *internal, input_item_id itemid, item_get_state_func getstate, input_item_class itemclass)
	: m_device(device)
	, m_device_internal(device.internal())
	, m_name(name)
	, m_internal(internal)
	, m_itemid(itemid)
	, m_itemclass(itemclass)
	, m_getstate(getstate)
{
	if (const char *const standard = input_manager::standard_token(itemid))
	{
		m_token = standard;
		return;
	}
	// Items without a standard token make one from their name: spaces and underscores go, the rest
	// is upper-cased, so "Trigger_L 2" becomes TRIGGERL2. The cast keeps chars above 127 from
	// reaching toupper() as negative values, which it doesn't accept.
	for (char const ch : m_name)
		if ((ch != ' ') && (ch != '_'))
			m_token += char(std::toupper(u8(ch)));
}

input_manager &input_device_item::manager() const noexcept
{
	return m_device.manager();
}

input_device_switch_item::input_device_switch_item(input_device &device, std::string_view name, void *internal, input_item_id itemid, item_get_state_func getstate)
	: input_device_item(device, name, internal, itemid, getstate, ITEM_CLASS_SWITCH)
{
	bool const steady = device.steadykey_enabled() && (device.devclass() == DEVICE_CLASS_KEYBOARD);
	bool const reload = device.lightgun_reload_button() && (device.devclass() == DEVICE_CLASS_LIGHTGUN);
	// Decided once here: true when neither special case in read_as_switch() applies to this
	// device. These tests must stay the same as those there.
	m_plain_switch = !steady && !reload;
}

s32 input_device_switch_item::read_as_switch(input_item_modifier modifier)
{
	(void)modifier;
	// A steady key isn't polled here: the value is the one apply_steadykey() settled at the last
	// frame, so reads within a frame agree.
	if (m_device.steadykey_enabled() && (m_device.devclass() == DEVICE_CLASS_KEYBOARD))
		return m_steadykey;

	// the second light gun button becomes a shot off the screen
	if (m_device.lightgun_reload_button() && (m_device.devclass() == DEVICE_CLASS_LIGHTGUN))
	{
		// Reads as up even while held, since its press is reported through button 1.
		if (m_itemid == ITEM_ID_BUTTON2)
			return 0;
		if (m_itemid == ITEM_ID_BUTTON1)
		{
			if (input_device_item *const button2 = m_device.item(ITEM_ID_BUTTON2))
			{
				// Both buttons are read before combining, so each state is brought up to date, and
				// button 1 is on when either is down. With no second button the ordinary read
				// below applies.
				s32 const reload = button2->update_value();
				return reload | update_value();
			}
		}
	}
	return update_value();
}

s32 input_device_switch_item::read_as_relative(input_item_modifier modifier)
{
	(void)modifier;
	return 0;
}

s32 input_device_switch_item::read_as_absolute(input_item_modifier modifier)
{
	(void)modifier;
	return 0;
}

// Compares bit 0 of the key with the reading kept from the previous call; true when it differs.
// For a tap seen in one frame only, the press leaves m_steadykey at 0, and the release then finds
// both bits 0 and sets it to 1.
bool input_device_switch_item::steadykey_changed()
{
	s32 const old = m_oldkey;
	m_oldkey = update_value();
	if (((m_current ^ old) & 1) == 0)
		return false;
	// a press that began and ended between two frames still shows for one
	if (((m_current | m_steadykey) & 1) == 0)
		m_steadykey = 1;
	return true;
}

input_device_relative_item::input_device_relative_item(input_device &device, std::string_view name, void *internal, input_item_id itemid, item_get_state_func getstate)
	: input_device_item(device, name, internal, itemid, getstate, ITEM_CLASS_RELATIVE)
{
}

s32 input_device_relative_item::read_as_switch(input_item_modifier modifier)
{
	// The modifier is tested first, so without one the item isn't read at all. Otherwise any
	// motion to the side asked for counts as pressed.
	switch (modifier)
	{
	case ITEM_MODIFIER_POS:
	case ITEM_MODIFIER_NEG:
	case ITEM_MODIFIER_LEFT:
	case ITEM_MODIFIER_RIGHT:
	case ITEM_MODIFIER_UP:
	case ITEM_MODIFIER_DOWN:
		return axis_sign_switch(update_value(), modifier);
	default:
		return 0;
	}
}

s32 input_device_relative_item::read_as_relative(input_item_modifier modifier)
{
	(void)modifier;
	return update_value();
}

s32 input_device_relative_item::read_as_absolute(input_item_modifier modifier)
{
	(void)modifier;
	return 0;
}

input_device_absolute_item::input_device_absolute_item(input_device &device, std::string_view name, void *internal, input_item_id itemid, item_get_state_func getstate)
	: input_device_item(device, name, internal, itemid, getstate, ITEM_CLASS_ABSOLUTE)
{
}

s32 input_device_absolute_item::read_as_switch(input_item_modifier modifier)
{
	// Directions on a stick go through the joystick map, which needs X and Y together; if either
	// axis is missing, the plain sign test at the end decides.
	if (is_direction(modifier) && (m_device.devclass() == DEVICE_CLASS_JOYSTICK))
	{
		input_device_item *const xaxis = m_device.item(ITEM_ID_XAXIS);
		input_device_item *const yaxis = m_device.item(ITEM_ID_YAXIS);
		if (xaxis && yaxis)
		{
			// the map sees raw values: the dead zone is the map's own business
			s32 x, y;
			if (m_itemid == ITEM_ID_XAXIS)
			{
				x = update_value();
				y = yaxis->update_value();
			}
			else
			{
				// For the Y axis this read refreshes the item itself, so current() gives Y below
				// without asking the host twice.
				update_value();
				x = xaxis->update_value();
				y = yaxis->current();
			}
			u8 const direction = static_cast<input_device_joystick &>(m_device).map().update(x, y);
			// Bits 0 to 3 of the map's result are left, right, up and down: DOWN (6) less LEFT (3)
			// tests bit 3.
			return (direction >> (modifier - ITEM_MODIFIER_LEFT)) & 1;
		}
	}
	// Here the dead zone does apply: a stick resting slightly off centre is adjusted to 0 and
	// reads as off.
	return axis_sign_switch(m_device.adjust_absolute_value(update_value()), modifier);
}

s32 input_device_absolute_item::read_as_relative(input_item_modifier modifier)
{
	(void)modifier;
	return 0;
}

s32 input_device_absolute_item::read_as_absolute(input_item_modifier modifier)
{
	s32 value = m_device.adjust_absolute_value(update_value());

	// while the reload button is held the gun points off the screen
	if (m_device.lightgun_reload_button() && (m_device.devclass() == DEVICE_CLASS_LIGHTGUN))
	{
		// Replaces the aim with the end of the range: X goes to -65536, any other axis to 65536.
		// The button is read afresh, so the result doesn't depend on which item was polled first.
		input_device_item *const button2 = m_device.item(ITEM_ID_BUTTON2);
		if (button2 && button2->update_value())
			value = (m_itemid == ITEM_ID_XAXIS) ? INPUT_ABSOLUTE_MIN : INPUT_ABSOLUTE_MAX;
	}

	// A half axis is stretched to the full range. POS: 0 or less gives -65536, 32768 gives 0,
	// 65536 gives 65536. NEG mirrors it: -32768 gives 0, -65536 gives 65536.
	switch (modifier)
	{
	case ITEM_MODIFIER_POS:
		return 2 * std::max(value, 0) + INPUT_ABSOLUTE_MIN;
	case ITEM_MODIFIER_NEG:
		return (value > 0) ? INPUT_ABSOLUTE_MIN : (INPUT_ABSOLUTE_MIN - 2 * value);
	default:
		return value;
	}
}


//**************************************************************************
//  DEVICES
//**************************************************************************

input_device::input_device(input_manager &manager, std::string_view name, std::string_view id, void *internal)
	: m_manager(manager)
	, m_name(name)
	, m_id(id)
	, m_internal(internal)
	, m_steadykey_enabled(manager.machine().options().int_value(OPTION_STEADYKEY) != 0)
	, m_lightgun_reload_button(manager.machine().options().int_value(OPTION_OFFSCREEN_RELOAD) != 0)
{
}

input_device::~input_device() = default;

running_machine &input_device::machine() const noexcept
{
	return m_manager.machine();
}

// Builds the item, which the device then owns, and returns the id really used; it differs from the
// one passed in for an OTHER request. If the id is already taken, the new item replaces the old.
input_item_id input_device::add_item(std::string_view name, input_item_id itemid, item_get_state_func getstate, void *internal)
{
	require_init_phase(machine(), "Can only call input_device::add_item at init time!");
	VEXO_ASSERT(getstate, "an item reads its state through a getter");
	VEXO_ASSERT(unsigned(itemid) <= unsigned(ITEM_ID_ABSOLUTE_MAXIMUM), "item ids fit in 12 bits");

	// Kept because the free id found below no longer tells a switch from an axis, while the
	// request does.
	input_item_id const requested = itemid;
	if ((itemid >= ITEM_ID_OTHER_SWITCH) && (itemid <= ITEM_ID_OTHER_AXIS_RELATIVE))
	{
		// Searches from 231 up to 4095. These ids lie past all standard ones, so an OTHER item
		// can't take the place of a standard item.
		int free = ITEM_ID_SEQ_END;
		while ((free <= ITEM_ID_ABSOLUTE_MAXIMUM) && m_item[free])
			++free;
		if (free > ITEM_ID_ABSOLUTE_MAXIMUM)
			throw emu_fatalerror("Input: No free item id left on %s device %s\n", manager().device_class(devclass()).name(), m_name);
		itemid = input_item_id(free);
	}

	std::unique_ptr<input_device_item> item;
	switch (manager().device_class(devclass()).standard_item_class(requested))
	{
	case ITEM_CLASS_SWITCH:
		item = std::make_unique<input_device_switch_item>(*this, name, internal, itemid, getstate);
		break;
	case ITEM_CLASS_RELATIVE:
		item = std::make_unique<input_device_relative_item>(*this, name, internal, itemid, getstate);
		break;
	default:
		item = std::make_unique<input_device_absolute_item>(*this, name, internal, itemid, getstate);
		break;
	}
	m_item[itemid] = std::move(item);
	m_maxitem = std::max(m_maxitem, itemid);
	return itemid;
}

// Finds the text anywhere in the id, ignoring case, so part of an id is enough; an empty text
// matches every device.
bool input_device::match_device_id(std::string_view deviceid) const
{
	auto const upper = [] (std::string_view text)
	{
		std::string result(text);
		std::transform(result.begin(), result.end(), result.begin(), [] (char ch) { return char(std::toupper(u8(ch))); });
		return result;
	};
	return upper(m_id).find(upper(deviceid)) != std::string::npos;
}

input_device_keyboard::input_device_keyboard(input_manager &manager, std::string_view name, std::string_view id, void *internal)
	: input_device(manager, name, id, internal)
{
}

// A change on any key holds back the whole keyboard, so that keys pressed a frame apart show
// together: with A down in frame 1 and B in frame 2, both are taken over in frame 3, the first
// without a change.
void input_device_keyboard::apply_steadykey() const
{
	bool changed = false;
	for (int itemid = ITEM_ID_FIRST_VALID; itemid <= maxitem(); ++itemid)
	{
		input_device_item *const item = this->item(input_item_id(itemid));
		// The call stands before the ||, or short-circuiting would skip the keys after the first
		// changed one and leave their m_oldkey stale.
		if (item && (item->itemclass() == ITEM_CLASS_SWITCH))
			changed = static_cast<input_device_switch_item *>(item)->steadykey_changed() || changed;
	}
	if (changed)
		return;
	for (int itemid = ITEM_ID_FIRST_VALID; itemid <= maxitem(); ++itemid)
	{
		input_device_item *const item = this->item(input_item_id(itemid));
		if (item && (item->itemclass() == ITEM_CLASS_SWITCH))
			static_cast<input_device_switch_item *>(item)->steadykey_update_to_current();
	}
}

input_device_mouse::input_device_mouse(input_manager &manager, std::string_view name, std::string_view id, void *internal)
	: input_device(manager, name, id, internal)
{
}

input_device_lightgun::input_device_lightgun(input_manager &manager, std::string_view name, std::string_view id, void *internal)
	: input_device(manager, name, id, internal)
{
}

// Both options are fractions of full travel, turned into axis units: 0.25 becomes 16384.
input_device_joystick::input_device_joystick(input_manager &manager, std::string_view name, std::string_view id, void *internal)
	: input_device(manager, name, id, internal)
	, m_deadzone(s32(manager.machine().options().float_value(OPTION_JOYSTICK_DEADZONE) * float(INPUT_ABSOLUTE_MAX)))
	, m_saturation(s32(manager.machine().options().float_value(OPTION_JOYSTICK_SATURATION) * float(INPUT_ABSOLUTE_MAX)))
{
	// No map, an empty one and "auto" all mean the 8-way map; compare() returns 0 on a match,
	// hence the negation.
	const char *mapstring = manager.machine().options().value(OPTION_JOYSTICK_MAP);
	if (!mapstring || !*mapstring || !std::string_view(mapstring).compare("auto"))
		mapstring = input_class_joystick::map_8way;
	// the class said it when it read the option
	if (!m_joymap.parse(mapstring))
		m_joymap.parse(input_class_joystick::map_8way);
	else if (std::string_view(mapstring) != input_class_joystick::map_8way)
		osd_printf_verbose("Input: Default joystick map = %s\n", m_joymap.to_string());
}

// Works on the magnitude and puts the sign back at the end, so both sides behave alike. The span
// from dead zone to saturation is stretched to 0..65536: with 16384 and 49152, 32768 stays 32768,
// -20480 becomes -8192 and 60000 becomes 65536.
s32 input_device_joystick::adjust_absolute_value(s32 value) const noexcept
{
	bool const negative = value < 0;
	// 64 bits, since the product below can reach 65536 * 65536 and negating the lowest s32 would
	// overflow.
	s64 const magnitude = negative ? -s64(value) : s64(value);
	s32 result;
	if (magnitude < m_deadzone)
		result = 0;
	else if ((magnitude > m_saturation) || (m_saturation <= m_deadzone))
		result = INPUT_ABSOLUTE_MAX; // with no room between the two points the axis is a step
	else
		result = s32(((magnitude - m_deadzone) * INPUT_ABSOLUTE_MAX) / (m_saturation - m_deadzone));
	return negative ? -result : result;
}


//**************************************************************************
//  CLASSES
//**************************************************************************

input_class::input_class(input_manager &manager, input_device_class devclass, const char *name, bool enabled, bool multi)
	: m_manager(manager)
	, m_devclass(devclass)
	, m_name(name)
	, m_enabled(enabled)
	, m_multi(multi)
{
}

input_class::~input_class() = default;

running_machine &input_class::machine() const noexcept
{
	return m_manager.machine();
}

// Puts the device into the lowest empty slot and returns a plain pointer; the class keeps
// ownership. Throws outside the INIT phase and when no slot is empty.
input_device *input_class::add_device(const char *name, const char *id, void *internal)
{
	require_init_phase(machine(), "Can only call input_class::add_device at init time!");
	if (!name)
		name = "";
	if (!id)
		id = "";

	std::unique_ptr<input_device> made = make_device(name, id, internal);
	auto const slot = std::find(m_device.begin(), m_device.end(), nullptr);
	if (slot == m_device.end())
		throw emu_fatalerror("Input: Too many %s devices\n", m_name);
	int const devindex = int(slot - m_device.begin());
	made->m_devindex = devindex;
	m_maxindex = std::max(m_maxindex, devindex);

	if (*id)
		osd_printf_verbose("Input: Adding %s #%d: %s (device id: %s)\n", m_name, devindex, name, id);
	else
		osd_printf_verbose("Input: Adding %s #%d: %s\n", m_name, devindex, name);

	*slot = std::move(made);
	return slot->get();
}

// Switches are sorted out first, because the mouse test takes every id left: on a mouse, button 1
// is a switch and the X axis relative, while a joystick's X axis falls through to absolute. The
// range from button 1 covers start, select and the hats too.
input_item_class input_class::standard_item_class(input_item_id itemid) const noexcept
{
	if ((itemid == ITEM_ID_OTHER_SWITCH) || (itemid <= ITEM_ID_CANCEL) || ((itemid >= ITEM_ID_BUTTON1) && (itemid <= ITEM_ID_ADD_SWITCH16)))
		return ITEM_CLASS_SWITCH;
	if ((m_devclass == DEVICE_CLASS_MOUSE) || (itemid == ITEM_ID_OTHER_AXIS_RELATIVE) || ((itemid >= ITEM_ID_ADD_RELATIVE1) && (itemid <= ITEM_ID_ADD_RELATIVE16)))
		return ITEM_CLASS_RELATIVE;
	return ITEM_CLASS_ABSOLUTE;
}

// Swaps instead of moving, so a device already at the new index isn't lost but takes the old one.
// Indices outside 0-254 are ignored.
void input_class::remap_device_index(int oldindex, int newindex)
{
	if ((oldindex < 0) || (oldindex >= DEVICE_INDEX_MAXIMUM) || (newindex < 0) || (newindex >= DEVICE_INDEX_MAXIMUM))
		return;
	std::swap(m_device[oldindex], m_device[newindex]);
	if (m_device[oldindex])
		m_device[oldindex]->m_devindex = oldindex;
	if (m_device[newindex])
		m_device[newindex]->m_devindex = newindex;
	// Isn't lowered when the top device moves down, so slots up to it can be empty, and loops over
	// them test for null.
	m_maxindex = std::max(m_maxindex, newindex);
}

input_class_keyboard::input_class_keyboard(input_manager &manager)
	: input_class(manager, DEVICE_CLASS_KEYBOARD, "keyboard", true, manager.machine().options().int_value(OPTION_MULTIKEYBOARD) != 0)
{
	// The machine's frame notification drives the steady keys through frame_callback().
	machine().add_notifier(MACHINE_NOTIFY_FRAME, machine_notify_delegate(&input_class_keyboard::frame_callback, this));
}

std::unique_ptr<input_device> input_class_keyboard::make_device(const char *name, const char *id, void *internal)
{
	return std::make_unique<input_device_keyboard>(manager(), name, id, internal);
}

void input_class_keyboard::frame_callback()
{
	for (int devindex = 0; devindex <= maxindex(); ++devindex)
	{
		input_device *const keyboard = device(devindex);
		// The cast holds because make_device() of this class builds keyboards only.
		if (keyboard && keyboard->steadykey_enabled() && (keyboard->maxitem() > ITEM_ID_INVALID))
			static_cast<input_device_keyboard *>(keyboard)->apply_steadykey();
	}
}

input_class_mouse::input_class_mouse(input_manager &manager)
	: input_class(manager, DEVICE_CLASS_MOUSE, "mouse", manager.machine().options().int_value(OPTION_MOUSE) != 0, manager.machine().options().int_value(OPTION_MULTIMOUSE) != 0)
{
}

std::unique_ptr<input_device> input_class_mouse::make_device(const char *name, const char *id, void *internal)
{
	return std::make_unique<input_device_mouse>(manager(), name, id, internal);
}

input_class_lightgun::input_class_lightgun(input_manager &manager)
	: input_class(manager, DEVICE_CLASS_LIGHTGUN, "lightgun", manager.machine().options().int_value(OPTION_LIGHTGUN) != 0, true)
{
}

std::unique_ptr<input_device> input_class_lightgun::make_device(const char *name, const char *id, void *internal)
{
	return std::make_unique<input_device_lightgun>(manager(), name, id, internal);
}

input_class_joystick::input_class_joystick(input_manager &manager)
	: input_class(manager, DEVICE_CLASS_JOYSTICK, "joystick", manager.machine().options().int_value(OPTION_JOYSTICK) != 0, true)
{
	// checked when read, so a map is said wrong on a machine with no pad too
	const char *const mapstring = manager.machine().options().value(OPTION_JOYSTICK_MAP);
	// The temporary map serves only for the check; each joystick parses the option again in its
	// own constructor.
	if (mapstring && *mapstring && std::string_view(mapstring).compare("auto") && !joystick_map().parse(mapstring))
		osd_printf_error("Invalid joystick map: %s\n", input_manager::shown_token(mapstring));
}

std::unique_ptr<input_device> input_class_joystick::make_device(const char *name, const char *id, void *internal)
{
	return std::make_unique<input_device_joystick>(manager(), name, id, internal);
}

// Parses into a local map first, so a bad string returns false with the joysticks untouched. It
// reaches the devices present now; one added later takes its map from the option.
bool input_class_joystick::set_global_joystick_map(const char *mapstring)
{
	joystick_map map;
	if (!map.parse(mapstring))
		return false;
	osd_printf_verbose("Input: Changing default joystick map = %s\n", map.to_string());
	for (int devindex = 0; devindex <= maxindex(); ++devindex)
		if (input_device *const joystick = device(devindex))
			static_cast<input_device_joystick *>(joystick)->map().copy_grid(map);
	return true;
}
