#include "luabind.h"

#include "numtext.h"

#include <cstdio>
#include <string>

namespace luabind {

const char READONLY_PROPERTY[] = "sol: cannot write to a readonly property";
const char READONLY_VARIABLE[] = "sol: cannot write to a readonly (const) variable";
const char NO_MATCHING_CALL[] = "sol: no matching function call takes this number of arguments and the specified types";
const char SELF_IS_NIL[] = "sol: 'self' argument is lua_nil (bad '.' access?)";
const char SELF_IS_WRONG[] = "sol: received nil for 'self' argument (use ':' for accessing member functions, make sure member variables are preceeded by the actual object with '.' syntax)";
const char UNKNOWN_EXCEPTION[] = "caught (...) exception";
const char NOT_CONSTRUCTIBLE[] = "sol: this type has no constructor";
const char OBJECT_ENDED[] = "the object belongs to a machine that has ended";

namespace {

// upvalue of the index metamethods: the getter (or setter) table
constexpr int MEMBERS_UPVALUE = 1;

// a refused write: the text as a light marker of the table that refuses
struct refusal { const char *text; };

// The bound object at idx, or null for any other value (a userdata of
// another kind is too small or carries another tag).
object *object_at(lua_State *L, int idx)
{
	object *const box = static_cast<object *>(lua_touserdata(L, idx));
	if (!box || lua_rawlen(L, idx) < sizeof(object))
		return nullptr;
	return box;
}

// The object at 1 when it is of the accessor's type. Only the engine's own
// objects carry the type's metatable: scripts cannot fetch it (it is
// guarded by __metatable) nor give it to a userdata, so the value at 1 is
// one of them unless the debug library was used on it, and its tag is read
// without the size check of other arguments.
void *indexed_object(lua_State *L, const detail::accessor &accessor)
{
	object *const box = static_cast<object *>(lua_touserdata(L, 1));
	return (box && box->type == accessor.type && !is_stale(*box)) ? box->pointer : nullptr;
}

// the text for an object at 1 that cannot be used: of another type, or
// of a generation that has ended
const char *index_fault(lua_State *L, const detail::accessor &accessor)
{
	object *const box = static_cast<object *>(lua_touserdata(L, 1));
	return (box && box->type == accessor.type) ? OBJECT_ENDED : SELF_IS_WRONG;
}

int index_object(lua_State *L)
{
	// 1 object, 2 key, which the look-up replaces by the member
	if (lua_rawget(L, lua_upvalueindex(MEMBERS_UPVALUE)) != LUA_TUSERDATA)
		return 1;
	detail::accessor &getter = *static_cast<detail::accessor *>(lua_touserdata(L, 2));
	void *const self = indexed_object(L, getter);
	if (!self)
		return raise(L, index_fault(L, getter));
	const int results = getter.run(L, getter, self);
	if (results < 0)
		return lua_error(L);
	return results;
}

int write_object(lua_State *L)
{
	// 1 object, 2 key, 3 value
	lua_settop(L, 3);
	lua_pushvalue(L, 2);
	const int kind = lua_rawget(L, lua_upvalueindex(MEMBERS_UPVALUE));
	if (kind == LUA_TLIGHTUSERDATA)
		return raise(L, static_cast<const refusal *>(lua_touserdata(L, -1))->text);
	if (kind != LUA_TUSERDATA)
	{
		const char *const key = lua_tostring(L, 2);
		return luaL_error(L, "sol: no member '%s' to write", key ? key : "?");
	}
	detail::accessor &setter = *static_cast<detail::accessor *>(lua_touserdata(L, -1));
	void *const self = indexed_object(L, setter);
	if (!self)
		return raise(L, index_fault(L, setter));
	if (setter.run(L, setter, self) < 0)
		return lua_error(L);
	return 0;
}

int collect_object(lua_State *L)
{
	object *const box = static_cast<object *>(lua_touserdata(L, 1));
	if (box && box->destroy && box->pointer)
	{
		void (*const destroy)(void *) = box->destroy;
		box->destroy = nullptr;
		destroy(box->pointer);
	}
	return 0;
}

int refuse_construction(lua_State *L)
{
	return raise(L, NOT_CONSTRUCTIBLE);
}

const refusal s_refusals[] = { { READONLY_PROPERTY }, { READONLY_VARIABLE } };

} // anonymous namespace

state_view::state_view(lua_State *L)
	: m_lua(L)
{
	lua_pushvalue(L, LUA_REGISTRYINDEX);
	m_registry = luaL_ref(L, LUA_REGISTRYINDEX);
	lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
	m_globals = luaL_ref(L, LUA_REGISTRYINDEX);
}

state_view::~state_view()
{
	luaL_unref(m_lua, LUA_REGISTRYINDEX, m_globals);
	luaL_unref(m_lua, LUA_REGISTRYINDEX, m_registry);
}

void *test_object(lua_State *L, int idx, const void *key)
{
	object *const box = object_at(L, idx);
	return (box && box->type == key && !is_stale(*box)) ? box->pointer : nullptr;
}

void push_reference(lua_State *L, const void *p, const void *key)
{
	if (!p)
	{
		lua_pushnil(L);
		return;
	}
	object *const box = static_cast<object *>(lua_newuserdata(L, sizeof(object)));
	box->pointer = const_cast<void *>(p);
	box->destroy = nullptr;
	box->type = key;
	box->generation = current_generation;
	lua_rawgetp(L, LUA_REGISTRYINDEX, key);
	lua_setmetatable(L, -2);
}

const char *type_name_at(lua_State *L, int idx)
{
	return luaL_typename(L, idx);
}

void argument_error(lua_State *L, int idx, const char *expected)
{
	throw error("bad argument #" + std::to_string(idx) + " (" + expected + " expected, got " + type_name_at(L, idx) + ")");
}

value_error::value_error(int idx, std::string expected, std::string given)
	: error("bad argument #" + std::to_string(idx) + " (" + expected + " expected, got " + given + ")")
	, m_expected(std::move(expected))
	, m_given(std::move(given))
{
}

std::string shown_value(lua_State *L, int idx)
{
	char buffer[64];
	switch (lua_type(L, idx))
	{
	case LUA_TNUMBER:
		if (lua_isinteger(L, idx))
			std::snprintf(buffer, sizeof(buffer), "%lld", static_cast<long long>(lua_tointeger(L, idx)));
		else
			std::snprintf(buffer, sizeof(buffer), LUA_NUMBER_FMT, static_cast<double>(lua_tonumber(L, idx)));
		return buffer;
	case LUA_TSTRING:
		{
			std::size_t length = 0;
			const char *const text = lua_tolstring(L, idx, &length);
			return '"' + std::string(text, length) + '"';
		}
	default:
		return type_name_at(L, idx);
	}
}

void integer_error(lua_State *L, int idx, long long minimum, unsigned long long maximum)
{
	throw value_error(idx, "integer from " + std::to_string(minimum) + " to " + std::to_string(maximum), shown_value(L, idx));
}

bool text_integer(lua_State *L, int idx, lua_Integer &value)
{
	std::size_t length = 0;
	const char *const text = lua_tolstring(L, idx, &length);
	const std::optional<long long> number = util::whole_number<long long>(std::string_view(text, length));
	if (number)
		value = lua_Integer(*number);
	return bool(number);
}

bool text_number(lua_State *L, int idx, lua_Number &value)
{
	std::size_t length = 0;
	const char *const text = lua_tolstring(L, idx, &length);
	const std::optional<double> number = util::whole_number<double>(std::string_view(text, length));
	if (number)
		value = lua_Number(*number);
	return bool(number);
}

void number_error(lua_State *L, int idx)
{
	throw value_error(idx, "number", shown_value(L, idx));
}

void float_range_error(lua_State *L, int idx)
{
	char buffer[64];
	std::snprintf(buffer, sizeof(buffer), "number from %g to %g", -double(std::numeric_limits<float>::max()), double(std::numeric_limits<float>::max()));
	throw value_error(idx, buffer, shown_value(L, idx));
}

std::string_view text_at(lua_State *L, int idx)
{
	const int type = lua_type(L, idx);
	if (type != LUA_TSTRING && type != LUA_TNUMBER)
		argument_error(L, idx, "string");
	std::size_t length = 0;
	const char *const text = lua_tolstring(L, idx, &length);
	return std::string_view(text, length);
}

namespace detail {

const char *self_fault(lua_State *L)
{
	if (lua_isnoneornil(L, 1))
		return SELF_IS_NIL;
	const void *const key = lua_touserdata(L, lua_upvalueindex(2));
	if (test_object(L, 1, key))
		return nullptr;
	const object *const box = object_at(L, 1);
	return (box && box->type == key) ? OBJECT_ENDED : SELF_IS_WRONG;
}

} // namespace detail

usertype_base::usertype_base(lua_State *L, const void *key, const char *name, int owner)
	: m_lua(L)
	, m_top(lua_gettop(L))
{
	if (owner)
		owner = lua_absindex(L, owner);
	// the metatable, under a name of the binding layer's own and under the type's key
	luaL_newmetatable(L, (std::string("vexo.bound.") + name).c_str());
	m_metatable = lua_gettop(L);
	lua_pushvalue(L, m_metatable);
	lua_rawsetp(L, LUA_REGISTRYINDEX, key);
	lua_newtable(L);
	m_getters = lua_gettop(L);
	lua_newtable(L);
	m_setters = lua_gettop(L);

	lua_pushvalue(L, m_getters);
	lua_pushcclosure(L, &index_object, 1);
	lua_setfield(L, m_metatable, "__index");
	lua_pushvalue(L, m_setters);
	lua_pushcclosure(L, &write_object, 1);
	lua_setfield(L, m_metatable, "__newindex");
	lua_pushcfunction(L, &collect_object);
	lua_setfield(L, m_metatable, "__gc");
	lua_pushstring(L, name);
	lua_setfield(L, m_metatable, "__metatable");

	lua_newtable(L);
	m_type = lua_gettop(L);
	lua_pushcfunction(L, &refuse_construction);
	lua_setfield(L, m_type, "new");
	lua_pushvalue(L, m_type);
	if (owner)
		lua_setfield(L, owner, name);
	else
		lua_setfield(L, LUA_REGISTRYINDEX, name);
}

usertype_base::~usertype_base()
{
	lua_settop(m_lua, m_top);
}

void usertype_base::add_member_function(const char *name)
{
	// reachable from the objects and, called with an object, from the type table
	lua_pushvalue(m_lua, -1);
	lua_setfield(m_lua, m_type, name);
	lua_setfield(m_lua, m_getters, name);
}

void usertype_base::add_getter(const char *name)
{
	lua_setfield(m_lua, m_getters, name);
}

void usertype_base::add_setter(const char *name)
{
	lua_setfield(m_lua, m_setters, name);
}

void usertype_base::refuse_writes(const char *name, const char *text)
{
	lua_pushlightuserdata(m_lua, const_cast<refusal *>(&s_refusals[text == READONLY_VARIABLE ? 1 : 0]));
	lua_setfield(m_lua, m_setters, name);
}

void usertype_base::set_constructor()
{
	lua_setfield(m_lua, m_type, "new");
	lua_newtable(m_lua);
	lua_insert(m_lua, -2);
	lua_setfield(m_lua, -2, "__call");
	lua_setmetatable(m_lua, m_type);
}

} // namespace luabind
