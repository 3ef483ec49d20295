// The Lua engine's plugin callbacks: asked whether they answer with text,
// and their answers read as text and as lists of texts.
#include "luaengine.h"

#include "osd_output_capture.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

namespace {

// Registers small Lua functions with emu.register_callback and compares what call_plugin and
// call_plugin_check hand back to C++. The table-driven tests start a fresh lua_engine for each
// case, so no callback or error count carries over from the one before. An osd_output_capture is
// built ahead of the engine and counts error messages, which separates an answer of the wrong
// type, which is silent, from a callback that raised an error, which prints one message. The last
// test uses the raw lua_State to show that repeated calls keep neither stack slots nor registry
// references.
TEST(LuaPluginCheck, AnswersByTheirLuaTypes)
{
	struct answer_case { const char *answer; bool table; bool expected; };
	const answer_case cases[] = {
		{ "'x'", false, true },
		{ "'x'", true, false },
		{ "{ 'x' }", true, true },
		{ "{ 'x' }", false, false },
		{ "{ }", true, false },
		{ "{ 1, 'x' }", true, false },
		{ "{ name = 'x' }", true, true },
		{ "5", false, false },
		{ "nil", false, false },
		{ "error('no data')", true, false },
	};
	for (const answer_case &c : cases)
	{
		SCOPED_TRACE(std::string(c.answer) + (c.table ? " as a table" : " as text"));
		osd_output_capture capture;
		lua_engine lua;
		lua.initialize();
		// The answer is pasted in as the callback's return expression, so "error('no data')" is
		// evaluated, and raises, only when the callback is called.
		lua.load_string((std::string("emu.register_callback(function (value) return ") + c.answer + " end, 'data_list')").c_str());
		EXPECT_EQ(c.expected, lua.call_plugin_check("data_list", "", c.table));
		// nothing registered under another name
		EXPECT_FALSE(lua.call_plugin_check("other", "", c.table));
		// Only the error case starts with an 'e'. It must print exactly one message, so 1 - 1
		// gives 0; the other cases must print none, a refused type included.
		EXPECT_EQ(0, capture.count(OSD_OUTPUT_CHANNEL_ERROR) - (c.answer[0] == 'e' ? 1 : 0)) << capture.text(OSD_OUTPUT_CHANNEL_ERROR);
	}
}

// a state with one callback registered under "data"
struct plugin_rig
{
	explicit plugin_rig(const std::string &body)
	{
		lua.initialize();
		lua.load_string(("emu.register_callback(function (value) " + body + " end, 'data')").c_str());
	}
	// Declared before the engine, so it is constructed first and destroyed last and also catches
	// errors printed while the script loads.
	osd_output_capture capture;
	lua_engine lua;
};

TEST(LuaPluginCall, TextAnswersByIndexAndWhatIsLeftAlone)
{
	struct text_case { const char *body; int value; bool expected; const char *text; };
	// Value 1 picks Lua index 2, 'second'; value 2 picks index 3, which is nil, so the result
	// string must keep its old content. A null text stands for the three bytes of a, zero, b,
	// which a plain C string would cut at the zero.
	const text_case cases[] = {
		{ "return ({ 'first', 'second' })[value + 1]", 1, true, "second" },
		{ "return ({ 'first', 'second' })[value + 1]", 2, false, "untouched" },
		{ "return 'a\\0b'", 0, true, nullptr },
		{ "return math.type(value)", 7, true, "integer" },
		{ "return 12", 0, false, "untouched" },
		{ "return { 'x' }", 0, false, "untouched" },
		{ "return 'one', 'two'", 0, true, "one" },
		{ "error('broken')", 0, false, "untouched" },
	};
	for (const text_case &c : cases)
	{
		SCOPED_TRACE(c.body);
		plugin_rig rig(c.body);
		std::string result = "untouched";
		EXPECT_EQ(c.expected, rig.lua.call_plugin("data", c.value, result));
		// a text with a zero byte is kept whole
		EXPECT_EQ(c.text ? std::string(c.text) : std::string("a\0b", 3), result);
	}
}

TEST(LuaPluginCall, ListAnswersKeepTheirTextsInOrder)
{
	struct list_case { const char *body; bool expected; std::vector<std::string> names; };
	const list_case cases[] = {
		{ "return { 'History', 'Mameinfo', 'Story' }", true, { "kept", "History", "Mameinfo", "Story" } },
		{ "return { 1, 'one', true, 'two', {} }", true, { "kept", "one", "two" } },
		{ "return { 1, 2, 3 }", false, { "kept" } },
		{ "return { }", false, { "kept" } },
		{ "return 'History'", false, { "kept" } },
		{ "return nil", false, { "kept" } },
		// the argument reaches the callback as text
		{ "return { value }", true, { "kept", "coh1002m,zn" } },
		// a table that iterates itself
		{ "return setmetatable({}, { __pairs = function (t) return function (_, k) if not k then return 1, 'made' end end, t, nil end })", true, { "kept", "made" } },
	};
	for (const list_case &c : cases)
	{
		SCOPED_TRACE(c.body);
		plugin_rig rig(c.body);
		std::vector<std::string> names{ "kept" };
		EXPECT_EQ(c.expected, rig.lua.call_plugin("data", "coh1002m,zn", names));
		EXPECT_EQ(c.names, names);
		EXPECT_EQ(0, rig.capture.count(OSD_OUTPUT_CHANNEL_ERROR)) << rig.capture.text(OSD_OUTPUT_CHANNEL_ERROR);
	}
}

TEST(LuaPluginCall, AnErrorIsReportedAndAnswersNothing)
{
	plugin_rig rig("error('no such entry')");
	std::vector<std::string> names;
	EXPECT_FALSE(rig.lua.call_plugin("data", "x", names));
	EXPECT_FALSE(rig.lua.call_plugin_check("data", "x", true));
	EXPECT_TRUE(rig.lua.call_plugin("data", 0).is_nil());
	// The three failed calls above print one message each, whichever form of call was used.
	EXPECT_EQ(3, rig.capture.count(OSD_OUTPUT_CHANNEL_ERROR));
	EXPECT_EQ(0U, rig.capture.text(OSD_OUTPUT_CHANNEL_ERROR).find("[LUA ERROR] in call_plugin: "));
	EXPECT_NE(std::string::npos, rig.capture.text(OSD_OUTPUT_CHANNEL_ERROR).find("no such entry"));
	// nothing registered under another name, and nothing printed for it
	EXPECT_TRUE(rig.lua.call_plugin("other", "x").is_nil());
	EXPECT_EQ(3, rig.capture.count(OSD_OUTPUT_CHANNEL_ERROR));
}

TEST(LuaPluginCall, ResultsLeaveTheStackAndRegistryAsTheyWere)
{
	plugin_rig rig("return { 'a', 'b' }");
	lua_State *const L = rig.lua.state();
	const int top = lua_gettop(L);
	lua_pushboolean(L, 1);
	// luaL_ref pops the boolean and takes a free registry slot, and the unref puts that slot back
	// at the head of the free list. A reference leaked in the loop would use it up, and the later
	// luaL_ref would return another number.
	const int before = luaL_ref(L, LUA_REGISTRYINDEX);
	luaL_unref(L, LUA_REGISTRYINDEX, before);
	for (int i = 0; i < 100; ++i)
	{
		std::vector<std::string> names;
		ASSERT_TRUE(rig.lua.call_plugin("data", "x", names));
		ASSERT_TRUE(rig.lua.call_plugin_check("data", "x", true));
	}
	EXPECT_EQ(top, lua_gettop(L));
	// the references were released: the next free one is the same
	lua_pushboolean(L, 1);
	const int after = luaL_ref(L, LUA_REGISTRYINDEX);
	luaL_unref(L, LUA_REGISTRYINDEX, after);
	EXPECT_EQ(before, after);
}

} // anonymous namespace
