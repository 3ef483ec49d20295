// Raw save-state items: the values of one registered entry by index, and
// its bytes without the gaps between its blocks.
#include "luaengine_internal.h"

#include "machine/machine.h"
#include "machine/save.h"

#include "luabind.h"

#include <algorithm>
#include <cstring>

struct lua_engine::save_item
{
	explicit save_item(lua_State *L, int index);

	u8 *base = nullptr;
	u32 size = 0;
	u32 count = 0;
	u32 valcount = 0;
	u32 blockcount = 0;
	u32 stride = 0;
};

namespace luaengine_bind {

namespace {

// where value i lies: its block, then its place in the block
u8 *value_at(const lua_engine::save_item &item, u32 index)
{
	return item.base + std::size_t(item.size) * item.stride * (index / item.valcount) + std::size_t(item.size) * (index % item.valcount);
}

bool holds(const lua_engine::save_item &item, lua_Integer index)
{
	return item.base && (index >= 0) && (u64(index) < item.count);
}

luabind::pushed read(lua_engine::save_item &item, lua_State *L, lua_Integer index)
{
	if (!holds(item, index))
	{
		lua_pushnil(L);
		return luabind::pushed{ 1 };
	}
	const u8 *const p = value_at(item, u32(index));
	lua_Integer value = 0;
	switch (item.size)
	{
	case 1: value = *p; break;
	case 2: { u16 v; std::memcpy(&v, p, 2); value = v; break; }
	case 4: { u32 v; std::memcpy(&v, p, 4); value = v; break; }
	case 8: { s64 v; std::memcpy(&v, p, 8); value = v; break; }
	default: break;
	}
	lua_pushinteger(L, value);
	return luabind::pushed{ 1 };
}

void write(lua_engine::save_item &item, lua_Integer index, lua_Integer value)
{
	if (!holds(item, index))
		return;
	u8 *const p = value_at(item, u32(index));
	const u64 bits = u64(value);
	switch (item.size)
	{
	case 1: *p = u8(bits); break;
	case 2: { const u16 v = u16(bits); std::memcpy(p, &v, 2); break; }
	case 4: { const u32 v = u32(bits); std::memcpy(p, &v, 4); break; }
	case 8: std::memcpy(p, &bits, 8); break;
	default: break;
	}
}

// The item's bytes without the gaps between its blocks; the empty string
// for a range that does not lie inside it (a negative one included), so a
// bad length never asks for a buffer of its size.
luabind::pushed read_block(lua_engine::save_item &item, lua_State *L, lua_Integer offset, lua_Integer length)
{
	const u64 total = u64(item.size) * item.count;
	if (!item.base || (offset < 0) || (length < 0) || (u64(offset) > total) || (u64(length) > total - u64(offset)))
	{
		lua_pushliteral(L, "");
		return luabind::pushed{ 1 };
	}
	luaL_Buffer buffer;
	char *const data = luaL_buffinitsize(L, &buffer, std::size_t(length));
	const u64 block_bytes = u64(item.valcount) * item.size;
	u64 position = u64(offset), done = 0;
	while (done < u64(length))
	{
		const u64 within = position % block_bytes;
		const u64 chunk = std::min<u64>(u64(length) - done, block_bytes - within);
		std::memcpy(data + done, item.base + within + u64(item.size) * item.stride * (position / block_bytes), std::size_t(chunk));
		position += chunk;
		done += chunk;
	}
	luaL_pushresultsize(&buffer, std::size_t(length));
	return luabind::pushed{ 1 };
}

} // anonymous namespace

void register_items(lua_State *L, int emu)
{
	// an item refers to its machine's state memory, which goes with the machine
	luabind::usertype<lua_engine::save_item>(L, "item", emu)
		.transient()
		.construct(luabind::constructors<lua_engine::save_item(lua_State *, int)>())
		.readonly("size", &lua_engine::save_item::size)
		.readonly("count", &lua_engine::save_item::count)
		.method("read", &read)
		.method("read_block", &read_block)
		.method("write", &write);
}

} // namespace luaengine_bind

lua_engine::save_item::save_item(lua_State *L, int index)
{
	running_machine &machine = luaengine_bind::machine_of(L);
	void *data = nullptr;
	u32 valsize = 0, valcount_found = 0, blocks = 0, stride_found = 0;
	if (!machine.save().indexed_item(index, data, valsize, valcount_found, blocks, stride_found))
		return;
	base = static_cast<u8 *>(data);
	size = valsize;
	valcount = valcount_found;
	blockcount = blocks;
	stride = stride_found;
	count = valcount * blockcount;
}
