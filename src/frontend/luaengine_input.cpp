// Input as scripts see it: the machine's ports and fields, the natural
// keyboard, the host's devices with their codes and sequences (and the
// recording of a new sequence), and the UI's view of input.
#include "luaengine_internal.h"

#include "iptseqpoll.h"

#include "input/input.h"
#include "input/inputdev.h"
#include "input/ioport.h"
#include "input/ioport_field.h"
#include "input/natkeyboard.h"
#include "input/uiinput.h"
#include "machine/machine.h"
#include "render/render.h"

#include "unicode.h"

#include "luabind.h"

#include <memory>
#include <string>
#include <string_view>

// Builds the Lua view of input: tables of ports, fields, device classes, devices and items, and
// the user types whose methods and properties scripts call. The helpers ahead of register_input
// handle what needs more than a plain call to a member; those that push results themselves return
// luabind::pushed with the count. Tables are built anew at each read and hold references, not
// copies, of the objects. A recording of a sequence lives in the engine's one poller:
// seq_poll_start makes it, and the other seq_poll members answer nil until then. Layout scripts
// get a separate, smaller entry, push_sandbox_ports, which can only read.
struct ioport_port_live;

namespace luaengine_bind {

namespace {

// Throws for an internal field and for a class not named here. push_fields leaves internal fields
// out of its table, so a script walking that table does not meet the throw on their account.
const char *type_class_name(ioport_type_class type_class)
{
	switch (type_class)
	{
	case INPUT_CLASS_KEYBOARD: return "keyboard";
	case INPUT_CLASS_CONTROLLER: return "controller";
	case INPUT_CLASS_CONFIG: return "config";
	case INPUT_CLASS_DIPSWITCH: return "dipswitch";
	case INPUT_CLASS_MISC: return "misc";
	default: throw luabind::error("the field's type is internal");
	}
}

// The table is a snapshot keyed by port tag: changing it changes nothing in the manager. The
// manager's smart pointers go on owning the ports, as only the raw pointer is handed over.
luabind::pushed push_ports(lua_State *L, ioport_manager &manager)
{
	lua_newtable(L);
	for (const auto &port : manager.ports())
	{
		luabind::push_reference(L, port.second.get());
		// The port is on top and the table below it, hence -2; the call pops the port, so the
		// table is on top again for the next round and at the return.
		lua_setfield(L, -2, port.first.c_str());
	}
	return luabind::pushed{ 1 };
}

// a later field of the same name replaces an earlier one
luabind::pushed push_fields(lua_State *L, ioport_port &port)
{
	lua_newtable(L);
	for (ioport_field &field : port.fields())
	{
		// Checked before anything is pushed, so a skipped field leaves the stack level. Reading
		// type_class of such a field would throw.
		if (field.type_class() == INPUT_CLASS_INTERNAL)
			continue;
		luabind::push_reference(L, &field);
		lua_setfield(L, -2, field.name());
	}
	return luabind::pushed{ 1 };
}

// A script reading too early gets an error here, while l_sandbox_port answers 0 in the same state.
ioport_value read_port(ioport_port &port)
{
	if (!port.manager().safe_to_read())
		throw luabind::error("Input ports cannot be read at init time!");
	return port.read();
}

// Gives an array of UTF-8 strings, one for each code of the field at that shift level, in the
// field's order; a field without codes gives an empty table.
luabind::pushed push_keyboard_codes(lua_State *L, ioport_field &field, int shift)
{
	// The index comes straight from the script, so it is held to 0 to 3 before the field sees it.
	if ((shift < 0) || (shift > 3))
		throw luabind::error(util::string_format("Tried to access keyboard_code with out-of-range index %d\n", shift));
	lua_newtable(L);
	lua_Integer key = 0;
	for (const char32_t code : field.keyboard_codes(shift))
	{
		const std::string text = utf8_from_uchar(code);
		lua_pushlstring(L, text.data(), text.size());
		// The key is raised before use, so two codes land at 1 and 2 and both ipairs and the
		// length operator work.
		lua_rawseti(L, -2, ++key);
	}
	return luabind::pushed{ 1 };
}

// a setter takes only the three kinds: any other would set the standard sequence
input_seq_type settable_seq_kind(std::string_view kind)
{
	// The match is exact: "Standard" with a capital is refused. The getters skip this test and
	// call seq_kind directly, so there the same text reads the standard sequence.
	if ((kind != "standard") && (kind != "increment") && (kind != "decrement"))
		throw luabind::error(util::string_format("unknown sequence kind \"%s\" (standard, increment or decrement)", input_manager::shown_token(kind)));
	return seq_kind(kind);
}

// Changes one sequence of the user's settings. The settings are written back as a whole, so they
// are read first; otherwise the other sequences and the value would be overwritten with defaults.
void set_input_seq(ioport_field &field, std::string_view kind, const input_seq &seq)
{
	// An unknown kind throws here, before the field's settings are read or written.
	input_seq_type const type = settable_seq_kind(kind);
	ioport_field::user_settings settings;
	field.get_user_settings(settings);
	settings.seq[type] = seq;
	field.set_user_settings(settings);
}

ioport_value user_value(ioport_field &field)
{
	ioport_field::user_settings settings;
	field.get_user_settings(settings);
	return settings.value;
}

// Reads the whole settings before changing the value, as set_input_seq does, so that the user's
// sequences survive the write.
void set_user_value(ioport_field &field, ioport_value value)
{
	ioport_field::user_settings settings;
	field.get_user_settings(settings);
	settings.value = value;
	field.set_user_settings(settings);
}

// The field's own specific name wins; without one, the name comes from its type and player, so
// changing the player can change the result.
const char *default_name(ioport_field &field)
{
	return field.specific_name() ? field.specific_name() : field.manager().type_name(field.type(), field.player());
}

// The flag is a template argument, so each instance is a plain function of the field alone and can
// be registered directly as a property's getter.
template <u32 Flag> bool flag_of(ioport_field &field) { return (field.flags() & Flag) != 0; }

// the engine's poller; nil until a recording was started
input_sequence_poller *poller(lua_State *L)
{
	// The engine keeps ownership; the pointer is borrowed for the call and is null while the slot
	// is empty.
	return engine_of(L).sequence_poller().get();
}

// Begins a recording, or restarts one on the poller already held. On the Lua stack the manager is
// 1, the class text 2 and the optional starting sequence 3, which is read by hand because it may
// be left out.
void seq_poll_start(input_manager &manager, lua_State *L, std::string_view cls)
{
	std::unique_ptr<input_sequence_poller> &held = engine_of(L).sequence_poller();
	// Text that names no class becomes ITEM_CLASS_INVALID and is passed to the poller as it is; no
	// error is raised here.
	const input_item_class itemclass = item_class(cls);
	const input_seq *start = nullptr;
	// An explicit nil counts the same as leaving the argument out.
	if (!lua_isnoneornil(L, 3))
	{
		// A null result means the value is some other type, which is reported as a bad argument
		// rather than taken as no start.
		start = luabind::to_object<input_seq>(L, 3);
		if (!start)
			luabind::argument_error(L, 3, "input sequence");
	}
	// Made only after the arguments are checked, so a first call with a bad sequence leaves no
	// poller and seq_poll still answers nil.
	if (!held)
		held = std::make_unique<input_sequence_poller>(manager);
	if (start)
		held->start(itemclass, *start);
	else
		held->start(itemclass);
}

// what a poll member reads, or nil before any recording
template <typename F> luabind::pushed poll_result(lua_State *L, F &&read)
{
	// The callable runs only when a poller exists, so the lambdas passed in can take it by
	// reference without a test of their own. One value is pushed either way.
	input_sequence_poller *const p = poller(L);
	if (!p)
		lua_pushnil(L);
	else
		luabind::detail::push_result(L, read(*p));
	return luabind::pushed{ 1 };
}

luabind::pushed push_device_classes(lua_State *L, input_manager &manager)
{
	lua_newtable(L);
	// Both bounds are valid classes, so the last is included. The loop counts in int and casts at
	// the call, as the enumeration has no increment of its own.
	for (int devclass = DEVICE_CLASS_FIRST_VALID; devclass <= DEVICE_CLASS_LAST_VALID; ++devclass)
	{
		input_class &cls = manager.device_class(input_device_class(devclass));
		luabind::push_reference(L, &cls);
		lua_setfield(L, -2, cls.name());
	}
	return luabind::pushed{ 1 };
}

// the filled slots, keyed without gaps
luabind::pushed push_devices(lua_State *L, input_class &cls)
{
	lua_newtable(L);
	// Counts devices found, not slots: with slots 0 and 2 filled, the keys are 1 and 2. A script
	// wanting the slot number reads the device's devindex instead.
	lua_Integer key = 0;
	for (int index = 0; index <= cls.maxindex(); ++index)
		if (input_device *const device = cls.device(index))
		{
			luabind::push_reference(L, device);
			lua_rawseti(L, -2, ++key);
		}
	return luabind::pushed{ 1 };
}

// Unlike push_devices, the key is the item's id, so a script can look an item up directly. Ids
// without an item leave holes, so the table is to be walked with pairs, not ipairs.
luabind::pushed push_items(lua_State *L, input_device &device)
{
	lua_newtable(L);
	for (int id = ITEM_ID_FIRST_VALID; id <= int(device.maxitem()); ++id)
		if (input_device_item *const item = device.item(input_item_id(id)))
		{
			luabind::push_reference(L, item);
			lua_rawseti(L, -2, id);
		}
	return luabind::pushed{ 1 };
}

// Joins the device's class and index with the item's class and id, without a modifier, into a code
// that code_pressed, code_name and code_to_token accept.
input_code item_code(input_device_item &item)
{
	return input_code(item.device().devclass(), item.device().devindex(), item.itemclass(), ITEM_MODIFIER_NONE, item.itemid());
}

std::tuple<s32, s32, bool, render_target *> find_mouse(ui_input_manager &ui)
{
	// Set beforehand so that a value the search does not fill in reaches the script as 0 or false,
	// not as an undefined one.
	s32 x = 0, y = 0;
	bool button = false;
	render_target *const target = ui.find_mouse(&x, &y, &button);
	return std::make_tuple(x, y, button, target);
}

// a port's value by its tag; 0 when there is none or ports cannot be read yet
int l_sandbox_port(lua_State *L)
{
	const running_machine *const machine = engine_of(L).current_machine();
	// The tag is argument 1 for ports.read(tag) and 2 for ports:read(tag), where the table comes
	// first. An argument that is neither string nor number gives null and so ends in 0.
	const char *const tag = lua_tostring(L, sandbox_first(L));
	const ioport_port *const port = (machine && tag) ? machine->ioport().port(tag) : nullptr;
	// A port that was found implies a machine, so the machine can be used here without a second
	// test. Readiness is asked before the read.
	lua_pushinteger(L, (port && machine->ioport().safe_to_read()) ? port->read() : 0);
	return 1;
}

} // anonymous namespace

// Leaves one new table on the stack for the caller to place. It holds no port objects, only the
// function, so nothing in it lets a layout script write to a port.
void push_sandbox_ports(lua_State *L)
{
	lua_createtable(L, 0, 1);
	lua_pushcfunction(L, &l_sandbox_port);
	lua_setfield(L, -2, "read");
}

// Never fails: whatever is not one of the two named kinds gives the standard one. Code that
// changes a sequence goes through settable_seq_kind first.
input_seq_type seq_kind(std::string_view text)
{
	if (text == "increment")
		return SEQ_TYPE_INCREMENT;
	if (text == "decrement")
		return SEQ_TYPE_DECREMENT;
	return SEQ_TYPE_STANDARD;
}

// Takes the long names and the short forms "abs", "rel" and "max", matched exactly; the empty
// text, like any other, gives ITEM_CLASS_INVALID.
input_item_class item_class(std::string_view text)
{
	if (text == "switch")
		return ITEM_CLASS_SWITCH;
	if ((text == "absolute") || (text == "abs"))
		return ITEM_CLASS_ABSOLUTE;
	if ((text == "relative") || (text == "rel"))
		return ITEM_CLASS_RELATIVE;
	if ((text == "maximum") || (text == "max"))
		return ITEM_CLASS_MAXIMUM;
	return ITEM_CLASS_INVALID;
}

// Registers the types that the tables and members above hand out. In a property the second
// callable is the setter; a callable that takes lua_State pushes its own result.
void register_input(lua_State *L)
{
	luabind::usertype<ioport_manager>(L, "ioport")
		.transient()
		.method("count_players", &ioport_manager::count_players)
		.method("natkeyboard", [] (ioport_manager &m) -> natural_keyboard & { return m.natkeyboard(); })
		.method("type_group", [] (ioport_manager &m, int type, int player) { return int(m.type_group(ioport_type(type), player)); })
		.property("ports", [] (ioport_manager &m, lua_State *L) { return push_ports(L, m); });

	// The two post methods pass pointer and length, so the text needs no terminating zero and is
	// not cut at one by the binding.
	luabind::usertype<natural_keyboard>(L, "natkeyboard")
		.transient()
		.property("empty", &natural_keyboard::empty)
		.property("in_use", &natural_keyboard::in_use, &natural_keyboard::set_in_use)
		.method("paste", &natural_keyboard::paste)
		.method("post", [] (natural_keyboard &k, std::string_view text) { k.post_utf8(text.data(), text.size()); })
		.method("post_coded", [] (natural_keyboard &k, std::string_view text) { k.post_coded(text.data(), text.size()); });

	// The live state is asked for only when has_live says there is one; otherwise a null pointer
	// is returned in its place.
	luabind::usertype<ioport_port>(L, "ioport_port")
		.transient()
		.method("tag", &ioport_port::tag)
		.method("active", &ioport_port::active)
		.method("live", [] (ioport_port &p) -> ioport_port_live * { return p.has_live() ? &p.live() : nullptr; })
		.method("read", &read_port)
		.method("write", [] (ioport_port &p, ioport_value value, ioport_value mask) { p.write(value, mask); })
		.method("field", &ioport_port::field)
		.property("fields", [] (ioport_port &p, lua_State *L) { return push_fields(L, p); });

	// Two sets of sequences are reached here: input_seq and its setter work on the one in use,
	// through the user's settings, and the default_input_seq pair on the field's default.
	luabind::usertype<ioport_field>(L, "ioport_field")
		.transient()
		.method("set_value", [] (ioport_field &f, ioport_value value) { f.set_value(value); })
		.method("set_input_seq", &set_input_seq)
		.method("input_seq", [] (ioport_field &f, std::string_view kind) { return f.seq(seq_kind(kind)); })
		.method("set_default_input_seq", [] (ioport_field &f, std::string_view kind, const input_seq &seq) { f.set_defseq(settable_seq_kind(kind), seq); })
		.method("default_input_seq", [] (ioport_field &f, std::string_view kind) { return f.defseq(seq_kind(kind)); })
		.method("keyboard_codes", [] (ioport_field &f, lua_State *L, int shift) { return push_keyboard_codes(L, f, shift); })
		.property("device", [] (ioport_field &f) -> device_t & { return f.device(); })
		.property("port", [] (ioport_field &f) -> ioport_port & { return f.port(); })
		.property("name", &ioport_field::name)
		.property("default_name", &default_name)
		.property("player", &ioport_field::player, [] (ioport_field &f, lua_Integer player) {
			// Tested at full width, before the narrowing to u8: 256 would otherwise become 0 and
			// quietly pick the first player.
			if ((player < 0) || (player >= MAX_PLAYERS))
				throw luabind::error(util::string_format("player %d is not one of 0 to %d", player, MAX_PLAYERS - 1));
			f.set_player(u8(player));
		})
		.property("mask", &ioport_field::mask)
		.property("defvalue", &ioport_field::defvalue)
		.property("sensitivity", &ioport_field::sensitivity)
		.property("way", &ioport_field::way)
		.property("type_class", [] (ioport_field &f) { return type_class_name(f.type_class()); })
		.property("is_analog", &ioport_field::is_analog)
		.property("is_digital_joystick", &ioport_field::is_digital_joystick)
		.property("enabled", &ioport_field::enabled)
		.property("optional", &flag_of<ioport_field::FIELD_FLAG_OPTIONAL>)
		.property("cocktail", &flag_of<ioport_field::FIELD_FLAG_COCKTAIL>)
		.property("toggle", &flag_of<ioport_field::FIELD_FLAG_TOGGLE>)
		.property("rotated", &flag_of<ioport_field::FIELD_FLAG_ROTATED>)
		.property("analog_reverse", &flag_of<ioport_field::ANALOG_FLAG_REVERSE>)
		.property("analog_reset", &flag_of<ioport_field::ANALOG_FLAG_RESET>)
		.property("analog_wraps", &flag_of<ioport_field::ANALOG_FLAG_WRAPS>)
		.property("analog_invert", &flag_of<ioport_field::ANALOG_FLAG_INVERT>)
		.property("impulse", &ioport_field::impulse)
		.property("type", [] (ioport_field &f) { return int(f.type()); })
		.property("live", [] (ioport_field &f) -> ioport_field_live * { return f.has_live() ? &f.live() : nullptr; })
		.property("crosshair_scale", &ioport_field::crosshair_scale, &ioport_field::set_crosshair_scale)
		.property("crosshair_offset", &ioport_field::crosshair_offset, &ioport_field::set_crosshair_offset)
		.property("user_value", &user_value, &set_user_value);

	// The setter copies the text into the live state's own string, so the name does not depend on
	// the Lua string staying alive.
	luabind::usertype<ioport_field_live>(L, "ioport_field_live")
		.transient()
		.property("name", [] (ioport_field_live &live) { return live.name; },
				[] (ioport_field_live &live, std::string_view name) { live.name.assign(name.data(), name.size()); });

	// For a recording, seq_poll_start comes first, then seq_poll repeatedly; the remaining
	// seq_poll members only look at the poller's state.
	luabind::usertype<input_manager>(L, "input")
		.transient()
		.method("code_from_token", [] (input_manager &m, std::string_view token, lua_State *L) {
			// nil for a token that names no code, so a script can tell
			input_code const code = m.code_from_token(token);
			if (code == input_code())
				lua_pushnil(L);
			else
				luabind::push_new<input_code>(L, code);
			return luabind::pushed{ 1 };
		})
		.method("code_pressed", [] (input_manager &m, const input_code &code) { return m.code_pressed(code); })
		.method("code_to_token", [] (input_manager &m, const input_code &code) { return m.code_to_token(code); })
		.method("code_name", [] (input_manager &m, const input_code &code) { return m.code_name(code); })
		.method("seq_from_tokens", [] (input_manager &m, std::string_view text) {
			input_seq seq;
			// Text with too many codes throws, so the partly filled sequence is dropped and never
			// reaches the script.
			if (!m.seq_from_tokens(seq, text))
				throw luabind::error(util::string_format("the text holds more than the %d codes a sequence takes", input_seq::MAX_SIZE));
			return seq;
		})
		.method("seq_pressed", [] (input_manager &m, const input_seq &seq) { return m.seq_pressed(seq); })
		.method("seq_to_tokens", [] (input_manager &m, const input_seq &seq) { return m.seq_to_tokens(seq); })
		.method("seq_name", [] (input_manager &m, const input_seq &seq) { return m.seq_name(seq); })
		.method("seq_clean", [] (input_manager &m, const input_seq &seq) { return m.seq_clean(seq); })
		.method("seq_poll_start", &seq_poll_start)
		.method("seq_poll", [] (input_manager &, lua_State *L) { return poll_result(L, [] (input_sequence_poller &p) { return p.poll(); }); })
		.method("seq_poll_final", [] (input_manager &, lua_State *L) {
			// An invalid recording gives an empty sequence here, whereas seq_poll_sequence returns
			// what the poller holds whether valid or not.
			return poll_result(L, [] (input_sequence_poller &p) { return p.valid() ? p.sequence() : input_seq(); });
		})
		.method("seq_poll_modified", [] (input_manager &, lua_State *L) { return poll_result(L, [] (input_sequence_poller &p) { return p.modified(); }); })
		.method("seq_poll_valid", [] (input_manager &, lua_State *L) { return poll_result(L, [] (input_sequence_poller &p) { return p.valid(); }); })
		.method("seq_poll_sequence", [] (input_manager &, lua_State *L) { return poll_result(L, [] (input_sequence_poller &p) { return p.sequence(); }); })
		.property("device_classes", [] (input_manager &m, lua_State *L) { return push_device_classes(L, m); });

	luabind::usertype<input_class>(L, "input_class")
		.transient()
		.property("name", &input_class::name)
		.property("enabled", &input_class::enabled, [] (input_class &c, bool state) { c.enable(state); })
		.property("multi", &input_class::multi, [] (input_class &c, bool multi) { c.set_multi(multi); })
		.property("devices", [] (input_class &c, lua_State *L) { return push_devices(L, c); });

	luabind::usertype<input_device>(L, "input_device")
		.transient()
		.property("name", &input_device::name)
		.property("id", &input_device::id)
		.property("devindex", &input_device::devindex)
		.property("items", [] (input_device &d, lua_State *L) { return push_items(L, d); });

	luabind::usertype<input_device_item>(L, "input_device_item")
		.transient()
		.property("name", &input_device_item::name)
		.property("token", &input_device_item::token)
		.method("code", &item_code);

	luabind::usertype<ui_input_manager>(L, "uiinput")
		.transient()
		.method("find_mouse", &find_mouse)
		.method("pressed", [] (ui_input_manager &ui, int type) { return ui.pressed(type); })
		.property("presses_enabled", &ui_input_manager::presses_enabled, &ui_input_manager::set_presses_enabled);
}

} // namespace luaengine_bind
