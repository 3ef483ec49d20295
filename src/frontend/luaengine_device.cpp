// Devices, their registers and save items, media images and outputs as
// scripts see them.
#include "luaengine_internal.h"

#include "debug/debugcpu.h"
#include "device/devcpu.h"
#include "device/diimage.h"
#include "device/dimemory.h"
#include "device/distate.h"
#include "machine/machine.h"
#include "machine/output.h"
#include "machine/save.h"
#include "media/softlist.h"

#include "luabind.h"

#include <climits>
#include <cstring>
#include <string>
#include <string_view>

namespace luaengine_bind {

namespace {

// only the first items of the registry are looked at
constexpr int MAX_LISTED_ITEMS = 10000;

// Builds a fresh table from a space's name to a new addr_space object made of the space and the
// memory interface. Space numbers may have gaps, so each one is asked for with has_space before it
// is fetched. A device without a memory interface gives an empty table, not nil, so a script can
// index or loop over the result without a test.
luabind::pushed push_spaces(lua_State *L, device_t &device)
{
	lua_newtable(L);
	device_memory_interface *memory = nullptr;
	if (device.interface(memory))
		for (int number = 0; number < memory->max_space_count(); ++number)
			if (memory->has_space(number))
			{
				address_space &space = memory->space(number);
				luabind::push_new<lua_engine::addr_space>(L, space, *memory);
				lua_setfield(L, -2, space.name());
			}
	return luabind::pushed{ 1 };
}

// The table maps each entry's symbol to a reference to the entry itself, not to its value: the
// register is read later, through state_value, when the script asks the entry for it.
luabind::pushed push_state(lua_State *L, device_t &device)
{
	lua_newtable(L);
	device_state_interface *state = nullptr;
	if (device.interface(state))
		for (const auto &entry : state->state_entries())
		{
			luabind::push_reference(L, entry.get());
			lua_setfield(L, -2, entry->symbol());
		}
	return luabind::pushed{ 1 };
}

// Item names are module/tag/index/name: the module is cut at its first "/",
// the tag must be the device's, and index/name is the key.
luabind::pushed push_items(lua_State *L, device_t &device)
{
	lua_newtable(L);
	const save_manager &save = device.machine().save();
	const std::string_view tag(device.tag());
	// Numbers run from 0 until the registry gives no name or the limit is reached, so an item
	// numbered 10000 or above is left out of the table without an error.
	for (int number = 0; number < MAX_LISTED_ITEMS; ++number)
	{
		void *base;
		u32 size, count, blocks, stride;
		const char *const name = save.indexed_item(number, base, size, count, blocks, stride);
		if (!name)
			break;
		const char *const module_end = std::strchr(name, '/');
		if (!module_end)
			continue;
		// For the tag ":maincpu" the name "cpu/:maincpu/0/pc" leaves ":maincpu/0/pc" here, and the
		// key becomes "0/pc".
		const std::string_view rest(module_end + 1);
		// The size test must come first, as it keeps rest[tag.size()] inside the view. The slash
		// test keeps ":maincpu" from also taking the items of ":maincpu2" or ":maincpu:sub".
		if ((rest.size() <= tag.size()) || (rest.compare(0, tag.size(), tag) != 0) || (rest[tag.size()] != '/'))
			continue;
		const std::string_view key = rest.substr(tag.size() + 1);
		lua_pushlstring(L, key.data(), key.size());
		// The value is the item's number in the save registry, not its contents.
		lua_pushinteger(L, number);
		lua_rawset(L, -3);
	}
	return luabind::pushed{ 1 };
}

// The presave dispatch comes ahead of the read, so that whatever it updates is in the value
// returned. An entry with no parent state reads 0.
u64 state_value(device_state_entry &entry)
{
	device_state_interface *const state = entry.parent_state();
	if (!state)
		return 0;
	state->device().machine().save().dispatch_presave();
	return state->state_int(entry.index());
}

void set_state_value(device_state_entry &entry, lua_State *L, luabind::stack_index value)
{
	device_state_interface *const state = entry.parent_state();
	if (!state)
		return;
	// Lua's own conversion applies: 3.0 and "16" are whole numbers, while 2.5, nil or a table is
	// not, and writes 0 instead of raising an error. A negative number wraps, so -1 sets all 64
	// bits.
	int is_integer = 0;
	const lua_Integer number = lua_tointegerx(L, value.index, &is_integer);
	state->set_state_int(entry.index(), is_integer ? u64(number) : 0);
	state->device().machine().save().dispatch_presave();
}

// The index is appended in decimal with no separator or padding: "lamp" and 3 give "lamp3", and
// "digit1" and 2 give the same name as "digit" and 12.
std::string indexed_name(std::string_view base, int index)
{
	return std::string(base) + std::to_string(index);
}

const char *software_parent(const device_image_interface &image)
{
	const software_info *const item = image.software_entry();
	return item ? item->parent().c_str() : "";
}

// the output of the running machine named by the arguments from first on,
// called with a dot or a colon; no item, or no machine, reads 0
int l_sandbox_output(lua_State *L)
{
	const int first = sandbox_first(L);
	// The upvalue, set in push_sandbox_outputs, tells which of the two script functions this call
	// is.
	const bool indexed = lua_toboolean(L, lua_upvalueindex(1));
	// The machine is looked up on each call and not kept in the closure, so the functions outlive
	// any one machine.
	const running_machine *const machine = engine_of(L).current_machine();
	std::size_t length = 0;
	const char *const base = lua_tolstring(L, first, &length);
	if (!machine || !base)
	{
		lua_pushinteger(L, 0);
		return 1;
	}
	// an index past an int names no item, where it was cut to one that may be
	int is_integer = 0;
	// The range is tested on the full Lua integer, before the cast: 4294967299 would typically
	// become 3 as an int and read "lamp3", but here it reads 0. A missing or fractional index
	// reads 0 too.
	const lua_Integer index = indexed ? lua_tointegerx(L, first + 1, &is_integer) : 0;
	if (indexed && (!is_integer || (index < INT_MIN) || (index > INT_MAX)))
	{
		lua_pushinteger(L, 0);
		return 1;
	}
	std::string name(base, length);
	if (indexed)
		name += std::to_string(int(index));
	lua_pushinteger(L, machine->output().get_value(name));
	return 1;
}

} // anonymous namespace

// Leaves one table on the stack with two closures over the same function. It offers reading alone:
// no setter and no id lookup.
void push_sandbox_outputs(lua_State *L)
{
	lua_createtable(L, 0, 2);
	lua_pushboolean(L, false);
	lua_pushcclosure(L, &l_sandbox_output, 1);
	lua_setfield(L, -2, "get_value");
	lua_pushboolean(L, true);
	lua_pushcclosure(L, &l_sandbox_output, 1);
	lua_setfield(L, -2, "get_indexed_value");
}

void register_devices(lua_State *L)
{
	luabind::usertype<device_t>(L, "device")
		.transient()
		.method("name", &device_t::name)
		.method("shortname", &device_t::shortname)
		.method("tag", &device_t::tag)
		.method("owner", &device_t::owner)
		.method("debug", [] (device_t &device) -> device_debug * {
			// The debugger bindings dereference the machine's debugger pointer without a test, so
			// a device_debug must not reach a script while debugging is off. The return type is
			// spelled out because the two returns would deduce different types.
			if (!(device.machine().debug_flags & DEBUG_FLAG_ENABLED) || !dynamic_cast<cpu_device *>(&device))
				return nullptr;
			return device.debug();
		})
		.property("spaces", [] (device_t &device, lua_State *L) { return push_spaces(L, device); })
		.property("state", [] (device_t &device, lua_State *L) { return push_state(L, device); })
		.property("items", [] (device_t &device, lua_State *L) { return push_items(L, device); });

	luabind::usertype<device_state_entry>(L, "dev_space")
		.transient()
		.method("name", &device_state_entry::symbol)
		.property("value", [] (device_state_entry &entry) { return state_value(entry); },
				[] (device_state_entry &entry, lua_State *L, luabind::stack_index value) { set_state_value(entry, L, value); })
		.method("is_visible", &device_state_entry::visible)
		.method("is_divider", &device_state_entry::divider);

	luabind::usertype<output_manager>(L, "output")
		.transient()
		.method("set_value", &output_manager::set_value)
		.method("set_indexed_value", [] (output_manager &outputs, std::string_view base, int index, int value) { outputs.set_value(indexed_name(base, index), value); })
		.method("get_value", &output_manager::get_value)
		.method("get_indexed_value", [] (output_manager &outputs, std::string_view base, int index) { return outputs.get_value(indexed_name(base, index)); })
		.method("name_to_id", &output_manager::name_to_id)
		.method("id_to_name", &output_manager::id_to_name);

	// For load and create the path passes through checked_name before the image sees it, and the
	// result is cast to int so that scripts get a plain number.
	luabind::usertype<device_image_interface>(L, "image")
		.transient()
		.method("exists", &device_image_interface::exists)
		.method("filename", &device_image_interface::filename)
		.method("longname", &device_image_interface::longname)
		.method("manufacturer", &device_image_interface::manufacturer)
		.method("year", &device_image_interface::year)
		.method("software_list_name", &device_image_interface::software_list_name)
		.property("software_parent", &software_parent)
		.method("image_type_name", &device_image_interface::image_type_name)
		.method("load", [] (device_image_interface &image, std::string_view path) { return int(image.load(checked_name(path))); })
		.method("unload", &device_image_interface::unload)
		.method("create", [] (device_image_interface &image, std::string_view path) { return int(image.create(checked_name(path))); })
		.method("crc", &device_image_interface::crc)
		.method("display", [] (device_image_interface &image) { return image.call_display(); })
		.property("device", [] (device_image_interface &image) -> device_t & { return image.device(); })
		.property("instance_name", [] (device_image_interface &image) { return image.instance_name(); })
		.property("brief_instance_name", [] (device_image_interface &image) { return image.brief_instance_name(); })
		.property("is_readable", [] (device_image_interface &image) { return image.is_readable(); })
		.property("is_writeable", [] (device_image_interface &image) { return image.is_writeable(); })
		.property("is_creatable", [] (device_image_interface &image) { return image.is_creatable(); })
		.property("is_reset_on_load", [] (device_image_interface &image) { return image.is_reset_on_load(); })
		.property("must_be_loaded", [] (device_image_interface &image) { return image.must_be_loaded(); });
}

} // namespace luaengine_bind
