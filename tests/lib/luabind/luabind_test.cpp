// Bound types as scripts see them: members, properties, overloads, the
// object checks, exceptions turned into Lua errors, and objects owned by Lua.
#include "luabind.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// counts its instances, so that an object Lua owns is seen to go
struct gauge
{
	// Copies count as well, so the number returns to its earlier value only when every gauge made
	// since has been destroyed.
	static inline int s_live = 0;

	gauge() { ++s_live; }
	explicit gauge(int l) : level(l) { ++s_live; }
	// The const serial is not copied but takes its initializer again. Declaring this constructor
	// also suppresses the implicit move, so no instance can appear uncounted.
	gauge(const gauge &that) : level(that.level), label(that.label) { ++s_live; }
	~gauge() { --s_live; }

	int level = 3;
	const int serial = 42;
	std::string label = "g";

	// The word in front of the value tells which overload was chosen.
	std::string by_integer(int n) const { return "integer " + std::to_string(n); }
	// Scaling by ten keeps the first decimal visible: 1.5 gives 15, where a value cut to 1 would
	// give 10.
	std::string by_number(double n) const { return "number " + std::to_string(int(n * 10)); }
	std::string by_text(const std::string &text) const { return "text " + text; }
	int pair(int a, int b) const { return a + b; }
	// std::to_string promotes the byte to int, so it prints as a number and not as a character.
	std::string narrow(unsigned char byte, unsigned long long wide, float f) const { return std::to_string(byte) + " " + std::to_string(wide) + " " + std::to_string(f); }
	// The three throwing methods cover a standard exception, a C string and a type that carries no
	// message.
	void fail_standard() { throw std::runtime_error("broken gauge"); }
	void fail_text() { throw "plain text"; }
	void fail_other() { throw 7; }
	// the text is converted (and freed again) before the second argument fails
	void take(std::string text, std::string more) { label = text + more; }
	gauge copy() const { return *this; }
};

struct dial { int turns = 0; };

// A fresh state per test, with one gauge and one dial that belong to the fixture and are lent to
// Lua as g and d.
class LuabindState : public ::testing::Test
{
protected:
	LuabindState() : L(luaL_newstate())
	{
		luaL_openlibs(L);
		// The globals table is on top of the stack while gauge is registered with index -1, which
		// is what makes the name visible to scripts. It is popped again afterwards.
		lua_pushglobaltable(L);
		luabind::usertype<gauge>(L, "gauge", -1)
			.construct(luabind::constructors<gauge(), gauge(int)>{})
			.property("level", [] (const gauge &g) { return g.level; }, [] (gauge &g, int v) { g.level = v; })
			.property("doubled", [] (const gauge &g) { return g.level * 2; })
			.readonly("serial", &gauge::serial)
			.property("label", [] (const gauge &g) { return g.label; }, [] (gauge &g, std::string v) { g.label = std::move(v); })
			.method("describe", luabind::overload(&gauge::by_integer, &gauge::by_number, &gauge::by_text, &gauge::pair))
			.method("fail_standard", &gauge::fail_standard)
			.method("fail_text", &gauge::fail_text)
			.method("fail_other", &gauge::fail_other)
			.method("take", &gauge::take)
			.method("narrow", &gauge::narrow)
			.method("copy", &gauge::copy);
		lua_pop(L, 1);
		// With no table given, the type gets no global name; the cases below reach it through the
		// registry.
		luabind::usertype<dial>(L, "dial");
		// The members are built before this body runs, and the destructor closes the state before
		// they go, so the references stay valid while Lua can use them.
		luabind::push_reference(L, &m_gauge);
		lua_setglobal(L, "g");
		luabind::push_reference(L, &m_dial);
		lua_setglobal(L, "d");
	}

	~LuabindState() override
	{
		// A test may close the state itself and set the pointer to null; closing it twice would be
		// undefined.
		if (L)
			lua_close(L);
	}

	// the first result as text, or "error: " and the message
	std::string run(const std::string &chunk)
	{
		// Results are found relative to this mark. A chunk that succeeds must return a value,
		// since the slot just above the mark is read.
		const int top = lua_gettop(L);
		std::string result;
		if (luaL_dostring(L, chunk.c_str()) != LUA_OK)
			result = std::string("error: ") + lua_tostring(L, -1);
		else
			result = lua_isnil(L, top + 1) ? "nil" : luaL_tolstring(L, top + 1, nullptr);
		// The text is already copied into the string by now; Lua owns the characters and may free
		// them once they leave the stack.
		lua_settop(L, top);
		return result;
	}

	lua_State *L;
	gauge m_gauge;
	dial m_dial;
};

TEST_F(LuabindState, members_overloads_and_their_errors)
{
	// The rows run in order on one state, so assignments carry over: level is 5 from the second
	// row on, where 5 + 10 gives 15. A quoted '1' goes to the text overload although it reads as a
	// number, and (1.5, 2) finds no match because pair takes two integers.
	static const struct { const char *chunk; std::string expected; } s_cases[] =
	{
		{ "return g.level", "3" },
		{ "g.level = 5 return g.level + g.doubled", "15" },
		{ "return g.serial", "42" },
		{ "g.doubled = 1", std::string("error: ") + luabind::READONLY_PROPERTY },
		{ "g.serial = 1", std::string("error: ") + luabind::READONLY_VARIABLE },
		{ "g.label = 12 return g.label", "12" },
		{ "g.label = {}", "error: bad argument #3 (string expected, got table)" },
		{ "return g.nosuch", "nil" },
		{ "return g:describe(1)", "integer 1" },
		{ "return g:describe(1.5)", "number 15" },
		{ "return g:describe('1')", "text 1" },
		{ "return g:describe(1, 2)", "3" },
		{ "return g:describe(1.5, 2)", std::string("error: ") + luabind::NO_MATCHING_CALL },
		{ "return g:describe(true)", std::string("error: ") + luabind::NO_MATCHING_CALL },
		{ "return g:describe()", std::string("error: ") + luabind::NO_MATCHING_CALL },
		{ "return g.describe(nil, 1)", std::string("error: ") + luabind::SELF_IS_NIL },
		{ "return g.describe()", std::string("error: ") + luabind::SELF_IS_NIL },
		{ "return g.describe(1)", std::string("error: ") + luabind::SELF_IS_WRONG },
		{ "return g.describe(d, 1)", std::string("error: ") + luabind::SELF_IS_WRONG },
		{ "return gauge.describe(g, 4)", "integer 4" },
		{ "g:fail_standard()", "error: broken gauge" },
		{ "g:fail_text()", "error: plain text" },
		{ "g:fail_other()", std::string("error: ") + luabind::UNKNOWN_EXCEPTION },
		{ "return gauge().level", "3" },
		{ "return gauge(7).level", "7" },
		{ "return gauge.new(9).doubled", "18" },
		{ "return gauge('a', 'b')", std::string("error: ") + luabind::NO_MATCHING_CALL },
		{ "return g:copy().level == g.level and g:copy() ~= g", "true" },
		{ "return debug.getregistry().dial.new()", std::string("error: ") + luabind::NOT_CONSTRUCTIBLE },
		{ "return dial", "nil" },
		// the metatable, and with it the index functions, stays out of reach
		{ "return getmetatable(g)", "gauge" },
	};
	for (const auto &c : s_cases)
		EXPECT_EQ(c.expected, run(c.chunk)) << c.chunk;
}

// A number reaches C++ only as what its parameter holds: a fraction, NaN,
// infinity, a number past the type and text Lua reads as no number are
// refused by name, where they were cut, wrapped or converted undefined.
TEST_F(LuabindState, numbers_reach_a_parameter_only_whole_and_in_range)
{
	// This range is that of a 32-bit int, the type of level and of the parameters of pair.
	const std::string ints = "integer from -2147483648 to 2147483647 expected, got ";
	// 4294967299 is 2^32 + 3 and would wrap to 3, the level a gauge starts with, so the message
	// and not the value has to prove the refusal. Argument numbers count the object as 1, which
	// makes the byte of narrow number 2. Its range joins the signed and unsigned readings: -128
	// arrives as 128, and -1 as the largest 64-bit value. A float parameter takes infinity but
	// refuses 1e39, a finite number beyond its range.
	static const struct { const char *chunk; std::string expected; } s_cases[] =
	{
		{ "g.level = 4294967299", "error: bad value for property level (" + ints + "4294967299)" },
		{ "g.level = -2147483649", "error: bad value for property level (" + ints + "-2147483649)" },
		{ "g.level = 1.5", "error: bad value for property level (" + ints + "1.5)" },
		{ "g.level = 0/0", "error: bad value for property level (" + ints + "-nan)" },
		{ "g.level = math.huge", "error: bad value for property level (" + ints + "inf)" },
		{ "g.level = 1e300", "error: bad value for property level (" + ints + "1e+300)" },
		{ "g.level = 'abc'", "error: bad value for property level (" + ints + "\"abc\")" },
		{ "g.level = {}", "error: bad value for property level (" + ints + "table)" },
		{ "g.level = 2^31 - 1 return g.level", "2147483647" },
		{ "g.level = 6.0 return g.level", "6" },
		{ "g.level = '0x10'", "error: bad value for property level (" + ints + "\"0x10\")" },
		{ "g.level = '5x'", "error: bad value for property level (" + ints + "\"5x\")" },
		{ "g.level = '1.5'", "error: bad value for property level (" + ints + "\"1.5\")" },
		{ "g.level = ' 8 ' return g.level", "8" },
		{ "g.level = 7 return g.level", "7" },
		{ "return g:describe(2, 1 << 40)", "error: bad argument #3 (" + ints + "1099511627776)" },
		{ "return g:narrow(255, -1, 1.5)", "255 18446744073709551615 1.500000" },
		{ "return g:narrow(-128, 0, -1e38)", "128 0 -99999996802856924650656260769173209088.000000" },
		{ "return g:narrow(256, 0, 0)", "error: bad argument #2 (integer from -128 to 255 expected, got 256)" },
		{ "return g:narrow(-129, 0, 0)", "error: bad argument #2 (integer from -128 to 255 expected, got -129)" },
		{ "return g:narrow(1, 0.5, 0)", "error: bad argument #3 (integer from -9223372036854775808 to 18446744073709551615 expected, got 0.5)" },
		{ "return g:narrow(1, 0, 1e39)", "error: bad argument #4 (number from -3.40282e+38 to 3.40282e+38 expected, got 1e+39)" },
		{ "return g:narrow(1, 0, 'x')", "error: bad argument #4 (number expected, got \"x\")" },
		{ "return g:narrow(1, 0, 'nan')", "error: bad argument #4 (number expected, got \"nan\")" },
		{ "return g:narrow('2', '3', '2.5')", "2 3 2.500000" },
		{ "return g:narrow(1, 0, math.huge)", "1 0 inf" },
	};
	for (const auto &c : s_cases)
		EXPECT_EQ(c.expected, run(c.chunk)) << c.chunk;
	// Read from C++, this shows that the script changed the fixture's own gauge and that the
	// refused calls after the last assignment left it alone.
	EXPECT_EQ(7, m_gauge.level);
}

TEST_F(LuabindState, errors_in_bound_calls_leave_nothing_behind)
{
	// At this length std::string normally allocates on the heap, so a converted argument that was
	// never destroyed would be a real leak.
	const std::string long_text(200, 'x');
	const int top = lua_gettop(L);
	for (int i = 0; i < 100; ++i)
	{
		// the first text is made before the second argument is refused
		ASSERT_EQ("error: bad argument #3 (string expected, got nil)", run("g:take('" + long_text + "', nil)"));
		// The new gauge belongs to Lua and is still referenced by a local when the error unwinds
		// the chunk.
		ASSERT_EQ("error: broken gauge", run("local made = gauge(1) g:fail_standard()"));
	}
	// The label is unchanged because take is never entered when one of its arguments is refused.
	EXPECT_EQ("g", m_gauge.label);
	EXPECT_EQ(top, lua_gettop(L));
	// The state still works after 200 errors, and the number 1 is accepted where text is wanted.
	EXPECT_EQ("x1", run("g:take('x', 1) return g.label"));
	// what Lua owns goes with the state
	lua_close(L);
	// Tells the fixture's destructor that there is nothing left to close.
	L = nullptr;
	// The one left is the fixture's gauge, which Lua held by reference; the hundred made by
	// scripts were destroyed at the latest by the close.
	EXPECT_EQ(1, gauge::s_live);
}

TEST(LuabindRegistry, a_type_lives_in_the_registry_and_its_objects_test_as_their_type)
{
	lua_State *const L = luaL_newstate();
	{
		// The inner scope ends the registration object before the stack is checked, so whatever
		// its destructor does is included.
		luabind::usertype<dial> type(L, "dial");
	}
	EXPECT_EQ(0, lua_gettop(L));
	// lua_getfield returns the type of the value it pushes, so one call both fetches and checks
	// the entry.
	EXPECT_EQ(LUA_TTABLE, lua_getfield(L, LUA_REGISTRYINDEX, "dial"));
	lua_pop(L, 1);
	dial d;
	luabind::push_reference(L, &d);
	EXPECT_EQ(&d, luabind::to_object<dial>(L, -1));
	// The object must be refused as another type, here one that was not even registered in this
	// state.
	EXPECT_EQ(nullptr, luabind::to_object<gauge>(L, -1));
	// The type is spelled out because it cannot be deduced from nullptr. A null pointer reaches
	// Lua as nil, not as an object that points nowhere.
	luabind::push_reference<dial>(L, nullptr);
	EXPECT_TRUE(lua_isnil(L, -1));
	lua_close(L);
}

} // anonymous namespace
