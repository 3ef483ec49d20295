// Memory as scripts reach it: address spaces (plain, translated and
// direct), the memory manager's banks, regions and shares, and the maps.
#include "luaengine_internal.h"

#include "device/dimemory.h"
#include "memory/addrmap.h"
#include "memory/emumem.h"

#include "luabind.h"
#include "strformat.h"

#include <string>
#include <type_traits>

namespace {

// the buffer index of bus byte b in memory of units of width bytes
inline u64 byte_index(u64 b, u32 width, bool big)
{
	// The XOR reverses the bytes inside each unit: with width 4 and big-endian order, byte 0 is
	// found at index 3 and byte 5 at index 6. This needs a width that is a power of two; with
	// width 1 nothing changes.
	return big ? (b ^ (width - 1)) : b;
}

} // anonymous namespace

// Reads through the space's own access functions. The low address bits decide between the aligned
// and the unaligned call: a 32-bit read at 6 has 6 & 3 = 2 and goes to the unaligned one. The
// unsigned result is cast to T last, which gives signed types their sign.
template <typename T> T lua_engine::addr_space::mem_read(offs_t address)
{
	if constexpr (sizeof(T) == 1)
		return T(space.read_byte(address));
	else if constexpr (sizeof(T) == 2)
		return T((address & 1) ? space.read_word_unaligned(address) : space.read_word(address));
	else if constexpr (sizeof(T) == 4)
		return T((address & 3) ? space.read_dword_unaligned(address) : space.read_dword(address));
	else
		return T((address & 7) ? space.read_qword_unaligned(address) : space.read_qword(address));
}

// Values go out as the unsigned type of the same size, so an s8 of -1 is written as 0xFF.
template <typename T> void lua_engine::addr_space::mem_write(offs_t address, T value)
{
	if constexpr (sizeof(T) == 1)
		space.write_byte(address, u8(value));
	else if constexpr (sizeof(T) == 2)
		(address & 1) ? space.write_word_unaligned(address, u16(value)) : space.write_word(address, u16(value));
	else if constexpr (sizeof(T) == 4)
		(address & 3) ? space.write_dword_unaligned(address, u32(value)) : space.write_dword(address, u32(value));
	else
		(address & 7) ? space.write_qword_unaligned(address, u64(value)) : space.write_qword(address, u64(value));
}

template <typename T> T lua_engine::addr_space::log_mem_read(offs_t address)
{
	// The translation replaces the address it is given, so it works on a copy.
	offs_t physical = address;
	// An address that cannot be translated reads as 0, which a script cannot tell from a stored 0.
	if (!dev.translate(space.spacenum(), TRANSLATE_READ_DEBUG, physical))
		return 0;
	return mem_read<T>(physical);
}

template <typename T> void lua_engine::addr_space::log_mem_write(offs_t address, T value)
{
	offs_t physical = address;
	// A write whose address cannot be translated is dropped without an error.
	if (dev.translate(space.spacenum(), TRANSLATE_WRITE_DEBUG, physical))
		mem_write<T>(physical, value);
}

namespace {

// The host memory behind bus units, asked once per unit: the bytes of one
// value mostly share a unit.
class unit_pointers
{
public:
	// The space gives its width in bits, while this class counts in bytes: 32 becomes 4.
	explicit unit_pointers(address_space &space) : m_space(space), m_width(u32(space.data_width() / 8)) { }
	u32 width() const { return m_width; }
	u8 *byte(offs_t b)
	{
		// Clearing the low bits gives the start of the unit: with width 4, byte 0x1006 belongs to
		// the unit at 0x1004.
		const offs_t unit = b & ~offs_t(m_width - 1);
		// The flag is needed because m_unit starts at 0, which is also the address of a real unit;
		// without it the first request for unit 0 would find a null pointer and never ask the
		// space.
		if (!m_valid || (unit != m_unit))
		{
			m_unit = unit;
			m_base = static_cast<u8 *>(m_space.get_read_ptr(unit));
			m_valid = true;
		}
		// A null answer is remembered like any other, so the remaining bytes of such a unit do not
		// ask again.
		if (!m_base)
			return nullptr;
		return m_base + byte_index(b & (m_width - 1), m_width, m_space.endianness() == ENDIANNESS_BIG);
	}

private:
	address_space &m_space;
	u32 m_width;
	offs_t m_unit = 0;
	u8 *m_base = nullptr;
	bool m_valid = false;
};

} // anonymous namespace

// Builds the value from its most significant byte down. A byte without host memory is skipped and
// adds no shift, so the others close up: if only the first two bytes, 12 and 34, of a big-endian
// u32 are there, the result is 0x1234 and not 0x12340000.
template <typename T> T lua_engine::addr_space::direct_mem_read(offs_t address)
{
	unit_pointers memory(space);
	const bool big = space.endianness() == ENDIANNESS_BIG;
	T value = 0;
	for (offs_t k = 0; k < sizeof(T); ++k)
	{
		// The most significant byte lies at the lowest address in big-endian order and at the
		// highest in little-endian order: a little-endian u16 at 0x100 takes 0x101 first, then
		// 0x100.
		const offs_t b = big ? offs_t(address + k) : offs_t(address + sizeof(T) - 1 - k);
		if (const u8 *const p = memory.byte(b))
			value = T((std::make_unsigned_t<T>(value) << 8) | *p);
	}
	return value;
}

template <typename T> void lua_engine::addr_space::direct_mem_write(offs_t address, T value)
{
	unit_pointers memory(space);
	const bool big = space.endianness() == ENDIANNESS_BIG;
	// An unsigned copy, so that shifting right brings in zeros and not copies of the sign.
	std::make_unsigned_t<T> rest = value;
	for (offs_t k = 0; k < sizeof(T); ++k)
	{
		// The reverse of the order in which direct_mem_read visits the bytes, as the least
		// significant byte goes out first.
		const offs_t b = big ? offs_t(address + sizeof(T) - 1 - k) : offs_t(address + k);
		// The value moves on only when a byte was stored, which matches the read. Of a big-endian
		// u32 0x11223344 with only its first two bytes present, 33 and 44 are stored, and reading
		// gives 0x3344.
		if (u8 *const p = memory.byte(b))
		{
			*p = u8(rest);
			rest = decltype(rest)(u64(rest) >> 8);
		}
	}
}

namespace {

// A byte past the end is left out; so is one whose place in a unit cut by
// the end lies beyond it, which only a length that is no multiple of the
// width can give.
inline bool in_buffer(offs_t b, u64 length, u32 width, bool big, bool signed_offset)
{
	// With a signed offset, 0xFFFFFFFC counts as -4 and is left out as lying before the start,
	// whatever the length.
	if (signed_offset ? ((s32(b) < 0) || (u64(s64(s32(b))) >= length)) : (u64(b) >= length))
		return false;
	// With length 6, width 4 and big-endian order, byte 4 is inside the length but would be found
	// at index 7, so it is refused here.
	return byte_index(b, width, big) < length;
}

template <typename T> T buffer_read(const u8 *base, u64 length, u32 width, bool big, offs_t address, bool signed_offset = false)
{
	T value = 0;
	// Without a buffer or a width the value is 0. A width of 0 must not get further, since
	// byte_index subtracts one from it.
	if (!base || !width)
		return value;
	for (offs_t k = 0; k < sizeof(T); ++k)
	{
		const offs_t b = big ? offs_t(address + k) : offs_t(address + sizeof(T) - 1 - k);
		if (in_buffer(b, length, width, big, signed_offset))
			value = T((std::make_unsigned_t<T>(value) << 8) | base[byte_index(b, width, big)]);
	}
	return value;
}

template <typename T> void buffer_write(u8 *base, u64 length, u32 width, bool big, offs_t address, T value, bool signed_offset = false)
{
	if (!base || !width)
		return;
	std::make_unsigned_t<T> rest = value;
	for (offs_t k = 0; k < sizeof(T); ++k)
	{
		const offs_t b = big ? offs_t(address + sizeof(T) - 1 - k) : offs_t(address + k);
		// As in direct_mem_write, a byte that is left out does not use up a part of the value.
		if (in_buffer(b, length, width, big, signed_offset))
		{
			base[byte_index(b, width, big)] = u8(rest);
			rest = decltype(rest)(u64(rest) >> 8);
		}
	}
}

} // anonymous namespace

// Regions and shares compose their values from single bytes of their
// buffer, skipping the bytes beyond its end.
template <typename T> T lua_engine::region_read(memory_region &region, offs_t address)
{
	return buffer_read<T>(region.base(), region.bytes(), region.bytewidth(), region.endianness() == ENDIANNESS_BIG, address);
}

template <typename T> void lua_engine::region_write(memory_region &region, offs_t address, T value)
{
	buffer_write<T>(region.base(), region.bytes(), region.bytewidth(), region.endianness() == ENDIANNESS_BIG, address, value);
}

// a share compares the offset as a signed 32-bit number
template <typename T> T lua_engine::share_read(memory_share &share, offs_t address)
{
	return buffer_read<T>(static_cast<u8 *>(share.ptr()), share.bytes(), share.bytewidth(), share.endianness() == ENDIANNESS_BIG, address, true);
}

template <typename T> void lua_engine::share_write(memory_share &share, offs_t address, T value)
{
	buffer_write<T>(static_cast<u8 *>(share.ptr()), share.bytes(), share.bytewidth(), share.endianness() == ENDIANNESS_BIG, address, value, true);
}

namespace luaengine_bind {

namespace {

luabind::pushed push_map(lua_State *L, lua_engine::addr_space &sp)
{
	lua_newtable(L);
	const address_map *const map = sp.space.map();
	// A space without a map gives an empty table, not nil, so a script can loop over the result
	// without a test.
	if (!map)
		return luabind::pushed{ 1 };
	// Both ends are cut to the address bits of the space: under a mask of 0xFFFF, an end of
	// 0x1FFFF is reported as 0xFFFF.
	const offs_t mask = sp.space.addrmask();
	lua_Integer index = 0;
	for (const address_map_entry &entry : map->entries())
	{
		lua_createtable(L, 0, 4);
		lua_pushinteger(L, entry.m_start & mask);
		lua_setfield(L, -2, "offset");
		lua_pushinteger(L, entry.m_end & mask);
		lua_setfield(L, -2, "endoff");
		lua_pushstring(L, map_handler_kind_name(entry.m_read.m_kind));
		lua_setfield(L, -2, "readtype");
		lua_pushstring(L, map_handler_kind_name(entry.m_write.m_kind));
		lua_setfield(L, -2, "writetype");
		// Counting up before use makes the list start at 1, as Lua lists do; the call also pops
		// the finished entry.
		lua_rawseti(L, -2, ++index);
	}
	return luabind::pushed{ 1 };
}

// what one read_range may return, and how often it hears a stop
constexpr u64 READ_RANGE_BYTES = u64(256) << 20;
constexpr u64 READS_PER_STOP_CHECK = 65536;

// Values at first, first + step ... last, each's bytes in host order; the
// buffer is sized once for all of them.
luabind::pushed read_range(lua_State *L, lua_engine::addr_space &sp, u64 first, u64 last, int width, int step_index)
{
	// The step stays 1 when step_index is 0, which means that none was passed, and also when the
	// argument is not an integer.
	u64 step = 1;
	if (step_index && lua_isinteger(L, step_index))
	{
		step = u64(lua_tointeger(L, step_index));
		// A negative step has become a huge unsigned number and fails here. If last lies below
		// first, the difference wraps to a large number, and the next check raises the error.
		if (!step || (step > last - first))
			throw luabind::error("Invalid step");
	}
	if ((last < first) || (last > sp.space.addrmask()))
		throw luabind::error("Invalid offset");
	if ((width != 8) && (width != 16) && (width != 32) && (width != 64))
		throw luabind::error("Invalid width. Must be 8/16/32/64");
	// From 0 to 10 in steps of 4 gives 10 / 4 + 1 = 3 values, at 0, 4 and 8. Here last bounds the
	// address where a value starts, so a wide value there also covers bytes after it.
	const u64 count = (last - first) / step + 1;
	const std::size_t bytes = std::size_t(width / 8);
	// Checked before the buffer is sized, so too large a request allocates nothing. The product
	// cannot overflow, as last has been held to the address mask.
	if (count * bytes > READ_RANGE_BYTES)
		throw luabind::error(util::string_format("the range is %u bytes long, more than the %u bytes read_range returns", count * bytes, READ_RANGE_BYTES));
	luaL_Buffer buffer;
	char *out = luaL_buffinitsize(L, &buffer, std::size_t(count) * bytes);
	for (u64 address = first, n = 0; n < count; ++n, address += step, out += bytes)
	{
		// True at the first value too, so a stop that is already due is heard before anything is
		// read. The reason comes back as a pointer and not on the Lua stack, where the buffer may
		// have its storage.
		if (!(n % READS_PER_STOP_CHECK))
		{
			if (const char *const why = script_stop_reason(L))
				throw luabind::error(why);
		}
		u64 value;
		switch (width)
		{
		case 8: value = sp.mem_read<u8>(offs_t(address)); break;
		case 16: value = sp.mem_read<u16>(offs_t(address)); break;
		case 32: value = sp.mem_read<u32>(offs_t(address)); break;
		default: value = sp.mem_read<u64>(offs_t(address)); break;
		}
		// The low byte goes out first whatever the byte order of the space: 0x1234 at width 16
		// becomes 34, 12.
		for (std::size_t i = 0; i < bytes; ++i)
			out[i] = char(u8(value >> (8 * i)));
	}
	luaL_pushresultsize(&buffer, std::size_t(count) * bytes);
	return luabind::pushed{ 1 };
}

template <typename... T> struct type_list { };
// the value types of the accessors, in the order of their suffixes
using accessor_types = type_list<s8, u8, s16, u16, s32, u32, s64, u64>;

// one accessor per integer type, named prefix + "i8", "u8" ... "u64";
// make gives the function of a type
template <typename B, typename F, typename... T> void add_family(B &type, const char *prefix, F make, type_list<T...>)
{
	// The order must be that of accessor_types. The comma fold below runs from left to right, so
	// the counter pairs each suffix with its type; a type added to one list needs its place in the
	// other.
	static const char *const s_suffixes[] = { "i8", "u8", "i16", "u16", "i32", "u32", "i64", "u64" };
	int n = 0;
	(type.method((std::string(prefix) + s_suffixes[n++]).c_str(), make.template operator()<T>()), ...);
}

template <typename B, typename R, typename W> void add_accessors(B &type, const char *read_prefix, const char *write_prefix, R read, W write)
{
	add_family(type, read_prefix, read, accessor_types());
	add_family(type, write_prefix, write, accessor_types());
}

template <typename T> luabind::pushed push_table(lua_State *L, const memory_manager::table<T> &items)
{
	lua_newtable(L);
	for (const auto &item : items)
	{
		// The table owns its items through smart pointers; scripts are given only a reference.
		luabind::push_reference(L, item.second.get());
		lua_setfield(L, -2, item.first.c_str());
	}
	return luabind::pushed{ 1 };
}

} // anonymous namespace

void register_memory(lua_State *L)
{
	using space_t = lua_engine::addr_space;
	{
		// The block ends the life of this builder before the next type is registered, and so do
		// the blocks further down.
		luabind::usertype<space_t> type(L, "addr_space");
		type.transient();
		type.construct(luabind::constructors<space_t(address_space &, device_memory_interface &)>());
		// the members in the order of their families: plain reads, plain
		// writes, translated, direct
		add_accessors(type, "read_", "write_",
				[] <typename T> () { return &space_t::mem_read<T>; },
				[] <typename T> () { return &space_t::mem_write<T>; });
		// The prefixes join with the suffixes to names such as read_log_u16. The lambdas take no
		// arguments from which T could be deduced, so add_family names it explicitly.
		add_accessors(type, "read_log_", "write_log_",
				[] <typename T> () { return &space_t::log_mem_read<T>; },
				[] <typename T> () { return &space_t::log_mem_write<T>; });
		add_accessors(type, "read_direct_", "write_direct_",
				[] <typename T> () { return &space_t::direct_mem_read<T>; },
				[] <typename T> () { return &space_t::direct_mem_write<T>; });
		// The two forms differ in the number of arguments. Lua's stack positions start at 1, so 0
		// can stand for a step that was not given.
		type.method("read_range", luabind::overload(
				[] (space_t &sp, lua_State *L, u64 first, u64 last, int width) { return read_range(L, sp, first, last, width, 0); },
				[] (space_t &sp, lua_State *L, u64 first, u64 last, int width, luabind::stack_index step) { return read_range(L, sp, first, last, width, step.index); }));
		type.property("name", [] (space_t &sp) { return sp.space.space_config().name(); });
		type.property("shift", [] (space_t &sp) { return sp.space.addr_shift(); });
		type.property("index", [] (space_t &sp) { return sp.space.spacenum(); });
		type.property("address_mask", [] (space_t &sp) { return sp.space.addrmask(); });
		type.property("data_width", [] (space_t &sp) { return sp.space.data_width(); });
		type.property("endianness", [] (space_t &sp) { return (sp.space.endianness() == ENDIANNESS_LITTLE) ? "little" : "big"; });
		// Built anew at each read, so changes that a script makes to the table do not reach the
		// map.
		type.property("map", [] (space_t &sp, lua_State *L) { return push_map(L, sp); });
	}

	luabind::usertype<memory_manager>(L, "memory")
		.transient()
		.property("banks", [] (memory_manager &memory, lua_State *L) { return push_table(L, memory.banks()); })
		.property("regions", [] (memory_manager &memory, lua_State *L) { return push_table(L, memory.regions()); })
		.property("shares", [] (memory_manager &memory, lua_State *L) { return push_table(L, memory.shares()); });

	{
		luabind::usertype<memory_region> type(L, "region");
		type.transient();
		add_accessors(type, "read_", "write_",
				[] <typename T> () { return &lua_engine::region_read<T>; },
				[] <typename T> () { return &lua_engine::region_write<T>; });
		type.property("size", [] (memory_region &region) { return region.bytes(); });
	}
	{
		luabind::usertype<memory_share> type(L, "share");
		type.transient();
		// The method names are those of a region, but these functions treat the offset as signed.
		add_accessors(type, "read_", "write_",
				[] <typename T> () { return &lua_engine::share_read<T>; },
				[] <typename T> () { return &lua_engine::share_write<T>; });
		type.property("size", [] (memory_share &share) { return share.bytes(); });
	}
}

} // namespace luaengine_bind
