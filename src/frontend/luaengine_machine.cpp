// The scripting interface's entry points: the machine manager, the running
// machine and the record of a system.
#include "luaengine_internal.h"

#include "pluginopts.h"
#include "ui/ui.h"
#include "vexomain.h"

#include "debug/debugcpu.h"
#include "device/diimage.h"
#include "device/gamedrv.h"
#include "input/ioport.h"
#include "input/uiinput.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/save.h"
#include "render/render.h"
#include "video/screen.h"

#include "options.h"

#include "luabind.h"

#include <string>
#include <string_view>

namespace luaengine_bind {

namespace {

// the manager's plugins by name, each with its five fields
luabind::pushed push_plugin_list(lua_State *L, vexo_machine_manager &manager)
{
	lua_newtable(L);
	for (const plugin_entry &entry : manager.plugins().plugins())
	{
		// a later plugin of the same name replaces an earlier one
		lua_pushlstring(L, entry.name.data(), entry.name.size());
		// The key pushed above stays on the stack under this table until the raw set at the end of
		// the loop body takes both. The size hint of five matches the fields set below.
		lua_createtable(L, 0, 5);
		lua_pushlstring(L, entry.name.data(), entry.name.size());
		lua_setfield(L, -2, "name");
		lua_pushlstring(L, entry.description.data(), entry.description.size());
		lua_setfield(L, -2, "description");
		lua_pushlstring(L, entry.type.data(), entry.type.size());
		lua_setfield(L, -2, "type");
		lua_pushlstring(L, entry.directory.data(), entry.directory.size());
		lua_setfield(L, -2, "directory");
		lua_pushboolean(L, entry.start);
		lua_setfield(L, -2, "start");
		lua_rawset(L, -3);
	}
	return luabind::pushed{ 1 };
}

// the configured and started devices below device, by tag, depth first
void add_started_devices(lua_State *L, int table, device_t &device)
{
	// The device passed in is not entered itself, so the root never appears in the finished table.
	for (device_t &sub : device.subdevices())
	{
		// The test comes before the recursion, so a device that is not configured and started
		// hides everything below it too.
		if (!sub.configured() || !sub.started())
			continue;
		luabind::push_reference(L, &sub);
		lua_setfield(L, table, sub.tag());
		// Setting the field has popped the reference, so the stack is level again before the walk
		// goes deeper.
		add_started_devices(L, table, sub);
	}
}

luabind::pushed push_devices(lua_State *L, running_machine &machine)
{
	lua_newtable(L);
	// The walk pushes values above the table and so needs its absolute index; a relative one such
	// as -1 would mean another value after the first push.
	add_started_devices(L, lua_gettop(L), machine.root_device());
	return luabind::pushed{ 1 };
}

luabind::pushed push_screens(lua_State *L, running_machine &machine)
{
	lua_newtable(L);
	// Each device is tested by itself here, whereas push_devices stops at the first device on a
	// branch that is not started.
	for (device_t &device : device_iterator(machine.root_device()))
		if (device.type() == SCREEN && device.configured() && device.started())
		{
			// The type test makes this downcast valid, and the cast makes the reference one to a
			// screen_device instead of a plain device_t.
			luabind::push_reference(L, static_cast<screen_device *>(&device));
			lua_setfield(L, -2, device.tag());
		}
	return luabind::pushed{ 1 };
}

luabind::pushed push_images(lua_State *L, running_machine &machine)
{
	lua_newtable(L);
	for (device_image_interface &image : device_interface_iterator<device_image_interface>(machine.root_device()))
	{
		luabind::push_reference(L, &image);
		// Each image is entered under two keys. The copy makes the table third from the top for
		// the brief name; that call pops the copy, so for the full name the table is second.
		lua_pushvalue(L, -1);
		lua_setfield(L, -3, image.brief_instance_name().c_str());
		lua_setfield(L, -2, image.instance_name().c_str());
	}
	return luabind::pushed{ 1 };
}

// the whole state as one string, taken now
luabind::pushed buffer_save(lua_State *L, running_machine &machine)
{
	save_manager &save = machine.save();
	const std::size_t size = save.state_size();
	luaL_Buffer buffer;
	// The buffer may keep its storage on the Lua stack until luaL_pushresultsize, so nothing else
	// may be left pushed in between.
	char *const data = luaL_buffinitsize(L, &buffer, size);
	if (save.write_buffer(data, size) != STATERR_NONE)
		throw luabind::error("State save error.");
	luaL_pushresultsize(&buffer, size);
	return luabind::pushed{ 1 };
}

// Takes a string as buffer_save returns it. The result is never false: an argument of the wrong
// type and a load that fails raise the same error.
bool buffer_load(lua_State *L, running_machine &machine, luabind::stack_index state)
{
	std::size_t length = 0;
	const char *data = nullptr;
	// A number passes because lua_tolstring turns it into a string in its stack slot. The length
	// is taken along because a state may contain zero bytes, where a plain C string would end.
	if ((lua_type(L, state.index) == LUA_TSTRING) || (lua_type(L, state.index) == LUA_TNUMBER))
		data = lua_tolstring(L, state.index, &length);
	if (!data || !machine.buffer_load(data, length))
		throw luabind::error("State load error.");
	return true;
}

const char *orientation_name(u32 flags)
{
	// Only the masked bits are compared, so other flags of the record do not disturb the result. A
	// masked value without a case, such as 1, gives "undefined".
	switch (flags & machine_flags::MASK_ORIENTATION)
	{
	case 0: return "rot0";
	case 3: return "rot180";
	case 5: return "rot90";
	case 6: return "rot270";
	default: return "undefined";
	}
}

const char *type_name(u32 flags)
{
	// The cases are the bits in place, not shifted down. As 24 is 8 and 16 together, testing
	// single bits would take a computer for an arcade or console system; the whole field has to be
	// compared.
	switch (flags & machine_flags::MASK_TYPE)
	{
	case 8: return "arcade";
	case 16: return "console";
	case 24: return "computer";
	default: return "other";
	}
}

// a flag bit of the record as a property
template <u32 Bit> bool flag_of(const game_driver &driver) { return (u32(driver.flags) & (u32(1) << Bit)) != 0; }

} // anonymous namespace

// The accessors for engine objects spell out a reference as their return type, because a lambda
// without it would return by value and copy the object.
void register_machine(lua_State *L)
{
	// The devices, screens and images properties build a new table at each read, so a script that
	// loops over one does better to keep it in a local. The debugger method gives null unless the
	// debug flag is set. A popmessage text is passed as the argument of "%s", so percent signs in
	// it are shown as they are and not read as a format.
	luabind::usertype<running_machine>(L, "machine")
		.transient()
		.method("exit", &running_machine::schedule_exit)
		.method("hard_reset", &running_machine::schedule_hard_reset)
		.method("soft_reset", &running_machine::schedule_soft_reset)
		.method("save", [] (running_machine &m, std::string_view name) { m.schedule_save(checked_name(name)); })
		.method("load", [] (running_machine &m, std::string_view name) { m.schedule_load(checked_name(name)); })
		.method("buffer_save", [] (running_machine &m, lua_State *L) { return buffer_save(L, m); })
		.method("buffer_load", [] (running_machine &m, lua_State *L, luabind::stack_index state) { return buffer_load(L, m, state); })
		.method("system", [] (running_machine &m) -> const game_driver & { return m.system(); })
		.method("video", [] (running_machine &m) -> video_manager & { return m.video(); })
		.method("sound", [] (running_machine &m) -> sound_manager & { return m.sound(); })
		.method("render", [] (running_machine &m) -> render_manager & { return m.render(); })
		.method("ioport", [] (running_machine &m) -> ioport_manager & { return m.ioport(); })
		.method("parameters", [] (running_machine &m) -> parameters_manager & { return m.parameters(); })
		.method("memory", [] (running_machine &m) -> memory_manager & { return m.memory(); })
		.method("options", [] (running_machine &m) -> core_options & { return m.options(); })
		.method("outputs", [] (running_machine &m) -> output_manager & { return m.output(); })
		.method("input", [] (running_machine &m) -> input_manager & { return m.input(); })
		.method("uiinput", [] (running_machine &m) -> ui_input_manager & { return m.ui_input(); })
		.method("debugger", [] (running_machine &m) { return (m.debug_flags & DEBUG_FLAG_ENABLED) ? m.debugger() : nullptr; })
		.property("paused", [] (running_machine &m) { return m.paused(); })
		.property("samplerate", [] (running_machine &m) { return m.sample_rate(); })
		.property("exit_pending", [] (running_machine &m) { return m.exit_pending(); })
		.property("hard_reset_pending", [] (running_machine &m) { return m.hard_reset_pending(); })
		.property("devices", [] (running_machine &m, lua_State *L) { return push_devices(L, m); })
		.property("screens", [] (running_machine &m, lua_State *L) { return push_screens(L, m); })
		.property("images", [] (running_machine &m, lua_State *L) { return push_images(L, m); })
		.method("popmessage", luabind::overload(
				[] (running_machine &m) { m.popmessage(); },
				[] (running_machine &m, std::string_view text) { m.popmessage("%s", std::string(text)); }))
		.method("logerror", [] (running_machine &m, std::string_view text) {
			// The line is put together only if logging is allowed. It is handed over as a C
			// string, so a text with a zero byte is cut there, and the newline after it is lost.
			if (m.allow_logging())
				m.strlog(("[luaengine] " + std::string(text) + "\n").c_str());
		});

	// Plain fields are bound directly as read-only, and values that must be computed go through
	// functions. Each flag_of<n> tests one bit of the record's flags: flag_of<6> is true when the
	// bit of value 64 is set.
	luabind::usertype<game_driver>(L, "game_driver")
		.property("source_file", [] (const game_driver &d) { return d.type.source(); })
		.readonly("parent", &game_driver::parent)
		.property("name", [] (const game_driver &d) { return d.name; })
		.property("description", [] (const game_driver &d) { return d.type.fullname(); })
		.readonly("year", &game_driver::year)
		.readonly("manufacturer", &game_driver::manufacturer)
		.readonly("compatible_with", &game_driver::compatible_with)
		.readonly("default_layout", &game_driver::default_layout)
		.property("orientation", [] (const game_driver &d) { return orientation_name(u32(d.flags)); })
		.property("type", [] (const game_driver &d) { return type_name(u32(d.flags)); })
		.property("not_working", &flag_of<6>)
		.property("supports_save", &flag_of<7>)
		.property("no_cocktail", &flag_of<8>)
		.property("is_bios_root", &flag_of<9>)
		.property("requires_artwork", &flag_of<10>)
		.property("clickable_artwork", &flag_of<11>)
		.property("unofficial", &flag_of<12>)
		.property("no_sound_hw", &flag_of<13>)
		.property("mechanical", &flag_of<14>)
		.property("is_incomplete", &flag_of<15>);

	// Here plugins is a method, not a property, and each call builds the whole table again from
	// the manager's current list.
	luabind::usertype<vexo_machine_manager>(L, "manager")
		.method("machine", [] (vexo_machine_manager &manager) { return manager.machine(); })
		.method("options", [] (vexo_machine_manager &manager) -> core_options & { return manager.options(); })
		.method("plugins", [] (vexo_machine_manager &manager, lua_State *L) { return push_plugin_list(L, manager); })
		.method("ui", [] (vexo_machine_manager &manager) -> vexo_ui_manager & { return manager.ui(); });
}

} // namespace luaengine_bind
