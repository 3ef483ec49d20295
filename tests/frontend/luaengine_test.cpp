// The Lua engine's plugin callbacks asked whether they answer with text.
#include "luaengine.h"

#include "osd_output_capture.h"

#include <gtest/gtest.h>

namespace {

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
		lua.load_string((std::string("emu.register_callback(function (value) return ") + c.answer + " end, 'data_list')").c_str());
		EXPECT_EQ(c.expected, lua.call_plugin_check("data_list", "", c.table));
		// nothing registered under another name
		EXPECT_FALSE(lua.call_plugin_check("other", "", c.table));
		EXPECT_EQ(0, capture.count(OSD_OUTPUT_CHANNEL_ERROR) - (c.answer[0] == 'e' ? 1 : 0)) << capture.text(OSD_OUTPUT_CHANNEL_ERROR);
	}
}

} // anonymous namespace
