// The table library's counted loops: each does what Lua 5.3's does, errors
// and metamethods alike, and charges its work in batches, so that a bound
// or an exit request can stop it part way.
#include "luatable.h"

#include <cstddef>

namespace {

// the elements handled between two charges
constexpr lua_Integer ELEMENTS_PER_CHARGE = 4096;
// text copied counts one step in this many bytes
constexpr std::size_t BYTES_PER_STEP = 64;

lua_match_charge s_charge = nullptr;

// Counts elements and bytes and hands them on a batch at a time; only plain
// values live here, since the charge leaves by a long jump.
struct work_meter
{
	lua_State *L;
	long work = 0;

	void count(long steps)
	{
		work += steps;
		if (work >= ELEMENTS_PER_CHARGE)
		{
			if (s_charge)
				s_charge(L, work);
			work = 0;
		}
	}
};

constexpr int TAB_R = 1;
constexpr int TAB_W = 2;
constexpr int TAB_L = 4;
constexpr int TAB_RW = TAB_R | TAB_W;

bool has_field(lua_State *L, const char *key, int n)
{
	lua_pushstring(L, key);
	return lua_rawget(L, -n) != LUA_TNIL;
}

// a table, or a value whose metatable gives what the operation needs
void check_table(lua_State *L, int arg, int what)
{
	if (lua_type(L, arg) == LUA_TTABLE)
		return;
	int n = 1;
	if (lua_getmetatable(L, arg) && (!(what & TAB_R) || has_field(L, "__index", ++n))
			&& (!(what & TAB_W) || has_field(L, "__newindex", ++n)) && (!(what & TAB_L) || has_field(L, "__len", ++n)))
		lua_pop(L, n);
	else
		luaL_checktype(L, arg, LUA_TTABLE);
}

lua_Integer length_of(lua_State *L, int arg, int what)
{
	check_table(L, arg, what | TAB_L);
	return luaL_len(L, arg);
}

int l_insert(lua_State *L)
{
	work_meter meter{ L };
	const lua_Integer end = length_of(L, 1, TAB_RW) + 1;
	lua_Integer position;
	switch (lua_gettop(L))
	{
	case 2:
		position = end;
		break;
	case 3:
		position = luaL_checkinteger(L, 2);
		luaL_argcheck(L, lua_Unsigned(position) - 1u < lua_Unsigned(end), 2, "position out of bounds");
		for (lua_Integer i = end; i > position; --i)
		{
			lua_geti(L, 1, i - 1);
			lua_seti(L, 1, i);
			meter.count(1);
		}
		break;
	default:
		return luaL_error(L, "wrong number of arguments to 'insert'");
	}
	lua_seti(L, 1, position);
	return 0;
}

int l_remove(lua_State *L)
{
	work_meter meter{ L };
	const lua_Integer size = length_of(L, 1, TAB_RW);
	lua_Integer position = luaL_optinteger(L, 2, size);
	if (position != size)
		luaL_argcheck(L, lua_Unsigned(position) - 1u <= lua_Unsigned(size), 1, "position out of bounds");
	lua_geti(L, 1, position);
	for (; position < size; ++position)
	{
		lua_geti(L, 1, position + 1);
		lua_seti(L, 1, position);
		meter.count(1);
	}
	lua_pushnil(L);
	lua_seti(L, 1, position);
	return 1;
}

int l_move(lua_State *L)
{
	work_meter meter{ L };
	const lua_Integer first = luaL_checkinteger(L, 2);
	const lua_Integer last = luaL_checkinteger(L, 3);
	const lua_Integer to = luaL_checkinteger(L, 4);
	const int target = !lua_isnoneornil(L, 5) ? 5 : 1;
	check_table(L, 1, TAB_R);
	check_table(L, target, TAB_W);
	if (last >= first)
	{
		luaL_argcheck(L, (first > 0) || (last < LUA_MAXINTEGER + first), 3, "too many elements to move");
		const lua_Integer n = last - first + 1;
		luaL_argcheck(L, to <= LUA_MAXINTEGER - n + 1, 4, "destination wrap around");
		if ((to > last) || (to <= first) || ((target != 1) && !lua_compare(L, 1, target, LUA_OPEQ)))
		{
			for (lua_Integer i = 0; i < n; ++i)
			{
				lua_geti(L, 1, first + i);
				lua_seti(L, target, to + i);
				meter.count(1);
			}
		}
		else
		{
			for (lua_Integer i = n - 1; i >= 0; --i)
			{
				lua_geti(L, 1, first + i);
				lua_seti(L, target, to + i);
				meter.count(1);
			}
		}
	}
	lua_pushvalue(L, target);
	return 1;
}

void add_field(lua_State *L, luaL_Buffer &buffer, lua_Integer i, work_meter &meter)
{
	lua_geti(L, 1, i);
	if (!lua_isstring(L, -1))
		luaL_error(L, "invalid value (%s) at index %I in table for 'concat'", luaL_typename(L, -1), i);
	std::size_t length = 0;
	lua_tolstring(L, -1, &length);
	luaL_addvalue(&buffer);
	meter.count(long(1 + length / BYTES_PER_STEP));
}

int l_concat(lua_State *L)
{
	work_meter meter{ L };
	lua_Integer last = length_of(L, 1, TAB_R);
	std::size_t separator_length = 0;
	const char *const separator = luaL_optlstring(L, 2, "", &separator_length);
	lua_Integer i = luaL_optinteger(L, 3, 1);
	last = luaL_optinteger(L, 4, last);
	luaL_Buffer buffer;
	luaL_buffinit(L, &buffer);
	for (; i < last; ++i)
	{
		add_field(L, buffer, i, meter);
		luaL_addlstring(&buffer, separator, separator_length);
		meter.count(long(separator_length / BYTES_PER_STEP));
	}
	if (i == last)
		add_field(L, buffer, i, meter);
	luaL_pushresult(&buffer);
	return 1;
}

// the order sort uses without an order function, as a call of its own
int l_less_than(lua_State *L)
{
	std::size_t left = 0, right = 0;
	if (lua_type(L, 1) == LUA_TSTRING && lua_type(L, 2) == LUA_TSTRING)
	{
		lua_tolstring(L, 1, &left);
		lua_tolstring(L, 2, &right);
	}
	lua_pushboolean(L, lua_compare(L, 1, 2, LUA_OPLT));
	// strings are compared as far as the shorter one goes
	const std::size_t compared = (left < right) ? left : right;
	if (s_charge && (compared >= BYTES_PER_STEP))
		s_charge(L, long(compared / BYTES_PER_STEP));
	return 1;
}

// sort(list [, comp]): the library's sort (upvalue 1), comparing through a
// call when no order function is given: one comparison of two long strings
// takes as long as many instructions, and the hooks see only calls
int l_sort(lua_State *L)
{
	if (lua_isnoneornil(L, 2))
	{
		lua_settop(L, 1);
		lua_pushcfunction(L, &l_less_than);
	}
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_insert(L, 1);
	lua_call(L, lua_gettop(L) - 1, 0);
	return 0;
}

} // anonymous namespace

void lua_set_bounded_tables(lua_State *L, int table, lua_match_charge charge)
{
	s_charge = charge;
	table = lua_absindex(L, table);
	static const luaL_Reg s_functions[] = { { "insert", &l_insert }, { "remove", &l_remove }, { "move", &l_move }, { "concat", &l_concat } };
	for (const luaL_Reg &function : s_functions)
	{
		lua_pushcfunction(L, function.func);
		lua_setfield(L, table, function.name);
	}
	// set once: the sort made here is not the library's
	lua_getfield(L, table, "sort");
	if (lua_tocfunction(L, -1) == &l_sort)
	{
		lua_pop(L, 1);
		return;
	}
	lua_pushcclosure(L, &l_sort, 1);
	lua_setfield(L, table, "sort");
}
