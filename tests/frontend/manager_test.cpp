// The machine manager: its run loop with a scripted chooser, the autoboot
// command typed without building Lua text, and layout scripts forwarded
// only to a plugin that asked for them.
#include "frontend_fixture.h"

#include "clifront.h"
#include "luaengine.h"
#include "luaescape.h"
#include "pluginopts.h"
#include "vexomain.h"
#include "vexoopts.h"

#include "device/gamedrv.h"
#include "emucore.h"
#include "emuinfo.h"
#include "machine/drivenum.h"
#include "machine/machine.h"

#include "xmlfile.h"

#include "osd_output_capture.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <lua.hpp>

#include <string>
#include <vector>

namespace {

const game_driver &system_named(const char *name)
{
	return driver_list::driver(std::size_t(driver_list::find(name)));
}

class ManagerFixture : public ::testing::Test
{
protected:
	ManagerFixture() : m_folder("manager")
	{
		frontend_test::point_options_at(m_options, m_folder.path());
		m_options.set_default_value(OPTION_AUTOBOOT_DELAY, "0");
		m_manager = vexo_machine_manager::instance(m_options, m_osd);
	}

	~ManagerFixture() override { delete m_manager; }

	void name_system(const char *name) { m_options.set_system_name(std::string(name)); }

	bool lua_global_set(const char *name)
	{
		lua_State *const L = m_manager->lua()->state();
		lua_getglobal(L, name);
		const bool set = !lua_isnil(L, -1);
		lua_pop(L, 1);
		return set;
	}

	// what reaches emu.keypost, each text in brackets, in "posted"
	void record_posted_keys()
	{
		m_manager->lua()->load_string("posted = '' local keypost = emu.keypost "
				"emu.keypost = function (text) posted = posted .. '[' .. text .. ']' return keypost(text) end");
	}

	std::string lua_global_text(const char *name)
	{
		lua_State *const L = m_manager->lua()->state();
		lua_getglobal(L, name);
		const char *const text = lua_tostring(L, -1);
		std::string result = text ? text : "(nil)";
		lua_pop(L, 1);
		return result;
	}

	vexo_test::temp_dir m_folder;
	emu_options m_options;
	frontend_test::scripted_osd m_osd;
	vexo_machine_manager *m_manager;
};

TEST_F(ManagerFixture, started_empty_a_chosen_system_returns_to_the_chooser)
{
	bool chosen_first_run = false;
	m_osd.add_step([this] (running_machine &machine, int frame) {
		if (frame == 0)
		{
			m_manager->schedule_new_driver(system_named("fxclone"));
			machine.schedule_hard_reset();
		}
	});
	m_osd.add_step([&] (running_machine &machine, int frame) {
		if (frame == 0)
		{
			chosen_first_run = m_manager->first_run();
			machine.schedule_exit();
		}
	});
	EXPECT_EQ(0, m_manager->execute());
	EXPECT_EQ((std::vector<std::string>{ "___empty", "fxclone", "___empty" }), m_osd.machines());
	EXPECT_TRUE(chosen_first_run);
}

TEST_F(ManagerFixture, started_with_a_system_leaving_it_ends_the_loop)
{
	name_system("fxclone");
	EXPECT_EQ(0, m_manager->execute());
	EXPECT_EQ((std::vector<std::string>{ "fxclone" }), m_osd.machines());
}

TEST_F(ManagerFixture, a_hard_reset_rebuilds_the_system_over_the_ini_chain_read_again)
{
	name_system("fxclone");
	std::string snapname_after;
	bool first_run_after = true;
	m_osd.add_step([this] (running_machine &machine, int frame) {
		if (frame == 0)
		{
			m_folder.write("fxclone.ini", "snapname reread\n");
			machine.schedule_hard_reset();
		}
	});
	m_osd.add_step([&] (running_machine &machine, int frame) {
		if (frame == 0)
		{
			snapname_after = m_options.value(OPTION_SNAPNAME);
			first_run_after = m_manager->first_run();
			machine.schedule_exit();
		}
	});
	EXPECT_EQ(0, m_manager->execute());
	EXPECT_EQ((std::vector<std::string>{ "fxclone", "fxclone" }), m_osd.machines());
	EXPECT_EQ("reread", snapname_after);
	EXPECT_FALSE(first_run_after);
}

TEST_F(ManagerFixture, a_failed_run_ends_the_loop_with_a_system_scheduled)
{
	name_system("fxclone");
	m_osd.add_step([this] (running_machine &, int) {
		m_manager->schedule_new_driver(system_named("fxparent"));
		throw emu_fatalerror(4, util::make_format_argument_pack("device failure"));
	});
	EXPECT_EQ(4, m_manager->execute());
	EXPECT_EQ((std::vector<std::string>{ "fxclone" }), m_osd.machines());
}

// The exit code of a fatal error reaching the command-line frontend.
TEST(CliFrontendCodes, a_fatal_error_without_a_code_gives_three)
{
	vexo_test::temp_dir folder("clicodes");
	for (const auto &[code, status] : { std::pair{ 0, 3 }, std::pair{ 2, 2 } })
	{
		SCOPED_TRACE(code);
		frontend_test::fatal_code = code;
		emu_options options;
		frontend_test::point_options_at(options, folder.path());
		frontend_test::scripted_osd osd;
		std::vector<std::string> args{ "vexo", "fxfatal", "-language", "" };
		EXPECT_EQ(status, emulator_info::start_frontend(options, osd, args));
		EXPECT_EQ(nullptr, vexo_machine_manager::instance());
	}
}

TEST(CliFrontendCodes, no_arguments_at_all_run_the_empty_system)
{
	vexo_test::temp_dir folder("cliempty");
	emu_options options;
	frontend_test::point_options_at(options, folder.path());
	options.set_default_value(OPTION_LANGUAGE, "");
	frontend_test::scripted_osd osd;
	EXPECT_EQ(0, emulator_info::start_frontend(options, osd, 0, nullptr));
	EXPECT_EQ((std::vector<std::string>{ "___empty" }), osd.machines());
}

TEST(CliFrontendCodes, an_unknown_system_lists_the_near_names_in_columns)
{
	vexo_test::temp_dir folder("clinear");
	emu_options options;
	frontend_test::point_options_at(options, folder.path());
	frontend_test::scripted_osd osd;
	std::vector<std::string> args{ "vexo", "fxclonf" };
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	EXPECT_EQ(5, emulator_info::start_frontend(options, osd, args));
	const std::string text = capture.text(OSD_OUTPUT_CHANNEL_ERROR);
	ASSERT_EQ(0U, text.find("Unknown system 'fxclonf'\n\n\"fxclonf\" approximately matches the following\n"
			"supported machines (best match first):\n\nfxclone           Fixture Clone        (Fixture, 1992)\n")) << text;
	// one line a match after the blank line, at most the 16 best
	const std::string listed = text.substr(text.find("first):\n\n") + 9);
	const int rows = int(std::count(listed.begin(), listed.end(), '\n'));
	EXPECT_LE(rows, 16);
	EXPECT_GE(rows, 7);
}

TEST(LuaEscapes, decode_as_a_quoted_lua_string_would)
{
	static const struct { const char *text; const char *decoded; } s_cases[] =
	{
		{ "a'b", "a'b" },
		{ "a\\", "a\\" },
		{ "x\\n", "x\n" },
		{ "');os.exit(1)--", "');os.exit(1)--" },
		{ "\\t\\\\\\\"\\'", "\t\\\"'" },
		{ "\\65\\0667\\x41\\u{48}\\u{20AC}", "AB7AH\xe2\x82\xac" },
		{ "\\256\\xg1\\x4\\u{}\\u{41\\q", "\\256\\xg1\\x4\\u{}\\u{41\\q" },
	};
	for (const auto &c : s_cases)
		EXPECT_EQ(c.decoded, decode_lua_escapes(c.text)) << c.text;
}

TEST_F(ManagerFixture, the_autoboot_command_is_typed_and_never_run)
{
	static const struct { const char *command; const char *posted; } s_cases[] =
	{
		{ "a'b", "a'b" },
		{ "a\\", "a\\" },
		{ "x\\n", "x\n" },
		{ "');os.exit(1)--", "');os.exit(1)--" },
		{ "'); canary = 1 --", "'); canary = 1 --" },
		{ "\\'); canary = 1 --", "'); canary = 1 --" },
	};
	m_manager->lua()->initialize();
	record_posted_keys();
	for (const auto &c : s_cases)
	{
		SCOPED_TRACE(c.command);
		m_manager->lua()->load_string("posted = ''");
		m_options.set_value(OPTION_AUTOBOOT_COMMAND, c.command, vexo_options::PRIORITY_CMDLINE);
		m_manager->autoboot_callback(nullptr, 0);
		EXPECT_EQ("[" + std::string(c.posted) + "]", lua_global_text("posted"));
		EXPECT_FALSE(lua_global_set("canary"));
	}

	m_folder.write("autoboot.lua", "canary = 'script'\n");
	m_options.set_value(OPTION_AUTOBOOT_SCRIPT, m_folder.file("autoboot.lua"), vexo_options::PRIORITY_CMDLINE);
	m_manager->lua()->load_string("posted = ''");
	m_manager->autoboot_callback(nullptr, 0);
	EXPECT_EQ("script", lua_global_text("canary"));
	EXPECT_EQ("", lua_global_text("posted"));
}

TEST_F(ManagerFixture, the_autoboot_timer_types_after_each_reset)
{
	name_system("fxclone");
	m_options.set_value(OPTION_AUTOBOOT_COMMAND, "RUN\\n", vexo_options::PRIORITY_CMDLINE);
	m_manager->lua()->initialize();
	record_posted_keys();
	m_osd.add_step([] (running_machine &machine, int frame) {
		if (frame == 2)
			machine.schedule_soft_reset();
		if (frame == 5)
			machine.schedule_exit();
	});
	EXPECT_EQ(0, m_manager->execute());
	EXPECT_EQ("[RUN\n][RUN\n]", lua_global_text("posted"));
}

// an image option goes when its system does; a script that kept it is
// refused, not handed freed memory
TEST_F(ManagerFixture, an_option_entry_its_options_dropped_refuses_use)
{
	m_manager->lua()->initialize();
	name_system("fxmand");
	m_manager->lua()->load_string("kept = manager:options().entries['cartridge1'] before = tostring(kept ~= nil) .. ',' .. tostring(pcall(kept.value, kept))");
	EXPECT_EQ("true,true", lua_global_text("before"));
	name_system("");
	m_manager->lua()->load_string("after = select(2, pcall(kept.value, kept)) .. ' / ' .. select(2, pcall(kept.description, kept))");
	EXPECT_EQ("the option was removed from its options / the option was removed from its options", lua_global_text("after"));
}

// the document node of layout text
util::xml::file::ptr layout(const char *text)
{
	return util::xml::file::string_read(text, nullptr);
}

TEST_F(ManagerFixture, layout_scripts_reach_only_a_registered_layout_callback)
{
	m_manager->lua()->initialize();
	const auto with_script = layout("<vexolayout><script>canary = 1</script><script>second = 1</script></vexolayout>");
	ASSERT_TRUE(with_script);
	emulator_info::layout_file_cb(*with_script);
	EXPECT_FALSE(lua_global_set("canary"));

	// only while the user has the "layout" plugin enabled
	m_manager->lua()->load_string("emu.register_callback(function(text) seen = text or 'nil' end, 'layout')");
	emulator_info::layout_file_cb(*with_script);
	EXPECT_FALSE(lua_global_set("seen"));
	m_manager->plugins().plugins().push_back(plugin_entry{ "layout", "layouts", "plugin", m_folder.path(), false });
	emulator_info::layout_file_cb(*with_script);
	EXPECT_FALSE(lua_global_set("seen"));
	m_manager->plugins().find("layout")->start = true;
	emulator_info::layout_file_cb(*with_script);
	EXPECT_EQ("canary = 1", lua_global_text("seen"));
	EXPECT_FALSE(lua_global_set("canary"));

	emulator_info::layout_file_cb(*layout("<vexolayout><script></script></vexolayout>"));
	EXPECT_EQ("nil", lua_global_text("seen"));

	m_manager->lua()->load_string("seen = nil");
	emulator_info::layout_file_cb(*layout("<vexolayout><element name=\"x\"/></vexolayout>"));
	emulator_info::layout_file_cb(*layout("<other><script>canary = 1</script></other>"));
	EXPECT_FALSE(lua_global_set("seen"));
}

} // anonymous namespace
