// Plugin descriptions written by jq, the folders they are found in, the
// plugin INI, and the plugin options and boot script of the Lua start-up.
#include "frontend_fixture.h"

#include "luaengine.h"
#include "pluginopts.h"
#include "vexomain.h"
#include "vexoopts.h"

#include "corefile.h"

#include "osd_output_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <filesystem>
#include <string>

using vexo_test::quote;

namespace {

// plugin.json in folder (made on the way) from a jq expression
void write_description(const std::string &folder, const std::string &jq_expression, const std::string &trailing = "")
{
	std::filesystem::create_directories(folder);
	ASSERT_EQ(0, vexo_test::run("jq -n " + quote(jq_expression) + " > " + quote(folder + "/plugin.json")).status);
	if (!trailing.empty())
	{
		// printf %s appends the bytes as they are, without a newline and without reading % or
		// backslashes in them as format.
		ASSERT_EQ(0, vexo_test::run("printf %s " + quote(trailing) + " >> " + quote(folder + "/plugin.json")).status);
	}
}

// start_member is pasted in right after the type, so it has to bring its own comma: ", start:
// true" gives type: "plugin", start: true. The name is not escaped, and a double quote in it would
// break the jq expression.
std::string plugin_json(const std::string &name, const std::string &start_member = "")
{
	return "{plugin: {name: \"" + name + "\", description: \"a plugin\", type: \"plugin\"" + start_member + "}}";
}

TEST(PluginDescriptions, start_is_on_only_for_the_text_true)
{
	// The match is exact in case and in JSON type: "True", "1", the boolean true and a missing
	// member leave the switch off, yet the description still loads.
	static const struct { const char *member; bool start; } s_cases[] =
	{
		{ ", start: \"true\"", true },
		{ ", start: \"True\"", false },
		{ ", start: \"1\"", false },
		{ ", start: true", false },
		{ "", false },
	};
	vexo_test::temp_dir folder("plugstart");
	for (const auto &c : s_cases)
	{
		SCOPED_TRACE(c.member);
		write_description(folder.path(), plugin_json("p", c.member));
		// A new object for each case, since the name "p" would be refused as taken by the second
		// load.
		plugin_options plugins;
		ASSERT_TRUE(plugins.load_plugin(folder / "plugin.json"));
		ASSERT_NE(nullptr, plugins.find("p"));
		EXPECT_EQ(c.start, plugins.find("p")->start);
		EXPECT_EQ(folder.path(), plugins.find("p")->directory);
	}
}

TEST(PluginDescriptions, bad_files_are_reported_and_skipped)
{
	// The %s in each message is filled with the file's path. In the last case jq wraps the number
	// 1 in 100 arrays, and the outer object makes that 101 levels, one past the limit. The case
	// with 200 brackets in a string must fail on its trailing text instead, which shows that the
	// depth count skips strings.
	static const struct { const char *jq; const char *trailing; const char *message; } s_cases[] =
	{
		{ "{plugin: [1, 2]}", "", "Bad plugin definition file %s: no \"plugin\" object\n" },
		{ "{other: {}}", "", "Bad plugin definition file %s: no \"plugin\" object\n" },
		{ "{plugin: {name: \"\", description: \"d\", type: \"t\"}}", "", "Bad plugin definition file %s: the name is empty or holds a control character, white space or \"#\"\n" },
		{ "{plugin: {name: \"a b\", description: \"d\", type: \"t\"}}", "", "Bad plugin definition file %s: the name is empty or holds a control character, white space or \"#\"\n" },
		{ "{plugin: {name: \"a\\u0000b\", description: \"d\", type: \"t\"}}", "", "Bad plugin definition file %s: the name is empty or holds a control character, white space or \"#\"\n" },
		{ "{plugin: {name: 5, description: \"d\", type: \"t\"}}", "", "Bad plugin definition file %s: no \"name\" string\n" },
		{ "{plugin: {name: \"n\", type: \"t\"}}", "", "Bad plugin definition file %s: no \"description\" string\n" },
		{ "{plugin: {name: \"n\", description: \"d\"}}", "", "Bad plugin definition file %s: no \"type\" string\n" },
		{ "{plugin: {name: \"n\", description: \"d\", type: \"t\"}}", "{}",
				"Unable to parse plugin definition file %s. Errors returned:\nline 8, column 1: The document root must not be followed by other values.\n" },
		// brackets in strings do not count towards the depth
		{ "{plugin: {name: \"n\", description: (\"[\" * 200), type: \"t\"}}", "[[[[[",
				"Unable to parse plugin definition file %s. Errors returned:\nline 8, column 1: The document root must not be followed by other values.\n" },
		{ "{plugin: ([range(100)] | reduce .[] as $i (1; [.]))}", "",
				"Unable to parse plugin definition file %s. Errors returned:\nValues are nested deeper than 100 levels.\n" },
	};
	vexo_test::temp_dir folder("plugbad");
	for (const auto &c : s_cases)
	{
		SCOPED_TRACE(c.jq);
		write_description(folder.path(), c.jq, c.trailing);
		plugin_options plugins;
		// The capture starts before the load and is read while it still stands, so the text
		// compared is the report of this one case.
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		EXPECT_FALSE(plugins.load_plugin(folder / "plugin.json"));
		EXPECT_TRUE(plugins.plugins().empty());
		EXPECT_EQ(util::string_format(c.message, folder / "plugin.json"), capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	}
}

// the shapes of text every reader takes, and a parse error's place in the file
TEST(PluginDescriptions, every_shape_of_text_is_read_and_errors_say_where)
{
	const std::string json = "{\"plugin\": {\"name\": \"p\",\n\"description\": \"d\",\n\"type\": \"t\"}}\n";
	std::string utf16le, utf32be;
	// The text is plain ASCII, so widening each char gives its UTF-16 unit. The byte order mark
	// goes through the same split: U+FEFF becomes FF FE in the little-endian text and 00 00 FE FF
	// in the big-endian one, and "{" becomes 7B 00 and 00 00 00 7B.
	for (const char16_t unit : u"\ufeff" + std::u16string(json.begin(), json.end()))
	{
		utf16le += { char(unit & 0xff), char(unit >> 8) };
		utf32be += { '\0', '\0', char(unit >> 8), char(unit & 0xff) };
	}
	// This text has no byte order mark and ends its lines with a lone carriage return.
	std::string cr = json;
	std::replace(cr.begin(), cr.end(), '\n', '\r');
	vexo_test::temp_dir folder("plugshape");
	for (const std::string &text : { "\xef\xbb\xbf" + json, utf16le, utf32be, cr })
	{
		folder.write("plugin.json", text);
		plugin_options plugins;
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		EXPECT_TRUE(plugins.load_plugin(folder / "plugin.json")) << capture.text(OSD_OUTPUT_CHANNEL_ERROR);
	}

	// the colon missing on line 3 is found at its eighth character, the ninth byte
	std::string bad;
	for (const char16_t unit : std::u16string(u"\ufeff{\"plugin\": {\"name\": \"p\",\r\n\"description\": \"d\",\r\n\"t\u00e9pe\" \"t\"}}"))
		bad += { char(unit & 0xff), char(unit >> 8) };
	folder.write("plugin.json", bad);
	plugin_options plugins;
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	EXPECT_FALSE(plugins.load_plugin(folder / "plugin.json"));
	EXPECT_EQ(util::string_format("Unable to parse plugin definition file %s. Errors returned:\nline 3, column 8: Missing a colon after a name of object member.\n",
			folder / "plugin.json"), capture.text(OSD_OUTPUT_CHANNEL_ERROR));
}

// refused by its size, before anything is read: the file is sparse
TEST(PluginDescriptions, a_description_past_a_mebibyte_is_refused_unread)
{
	vexo_test::temp_dir folder("plugbig");
	write_description(folder.path(), plugin_json("p"));
	// The file grows to 1 GiB, 1024 times the limit. The valid description stays at its start and
	// the rest reads as zero bytes, so a reader that went by the content would give another
	// message than the one about size.
	std::filesystem::resize_file(folder / "plugin.json", std::uintmax_t(1) << 30);
	plugin_options plugins;
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	EXPECT_FALSE(plugins.load_plugin(folder / "plugin.json"));
	EXPECT_TRUE(plugins.plugins().empty());
	EXPECT_EQ(util::string_format("Bad plugin definition file %s: it is larger than 1048576 bytes and is not read\n", folder / "plugin.json"),
			capture.text(OSD_OUTPUT_CHANNEL_ERROR));
}

// the names of the INI and the options are one plugin each: a second
// description of a name is refused, naming both files
TEST(PluginDescriptions, a_name_taken_is_refused)
{
	vexo_test::temp_dir folder("plugdup");
	write_description(folder / "first", plugin_json("same"));
	// The second description differs in its start value, so a later load that overwrote the first
	// would show in the switch as well as in the count.
	write_description(folder / "second", plugin_json("same", ", start: \"true\""));
	plugin_options plugins;
	ASSERT_TRUE(plugins.load_plugin(folder / "first/plugin.json"));
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	EXPECT_FALSE(plugins.load_plugin(folder / "second/plugin.json"));
	EXPECT_EQ(1U, plugins.plugins().size());
	EXPECT_FALSE(plugins.find("same")->start);
	EXPECT_EQ(util::string_format("Bad plugin definition file %s: the name \"same\" is taken by %s\n", folder / "second/plugin.json", folder / "first/plugin.json"),
		capture.text(OSD_OUTPUT_CHANNEL_ERROR));
}

// a value that is no switch is named with its line and leaves the switch
TEST(PluginIni, values_that_are_no_switch_are_warned_of)
{
	vexo_test::temp_dir folder("pluginiwarn");
	write_description(folder / "a", plugin_json("a", ", start: \"true\""));
	write_description(folder / "b", plugin_json("b"));
	write_description(folder / "c", plugin_json("c"));
	plugin_options plugins;
	// The descriptions lie one folder below the one scanned, so the scan has to be recursive to
	// find them.
	plugins.scan_directory(folder.path(), true);
	const std::string ini = folder.write("plugin.ini", "a yes\nb 9999\nc 1 # on\n");
	util::core_file::ptr file;
	ASSERT_EQ(osd_file::error::NONE, util::core_file::open(ini, OPEN_FLAG_READ, file));
	std::string refused;
	// The exception carries the complaints of the whole file: both bad lines are looked for in its
	// text, and c, which comes after them, must still be switched on. It is caught here so that
	// the switches can be checked afterwards.
	try
	{
		plugins.parse_ini_file(*file);
	}
	catch (const options_exception &ex)
	{
		refused = ex.what();
	}
	// a was on and b off by their descriptions, and both stay so. c goes from off to on, with the
	// text after "#" ignored.
	EXPECT_TRUE(plugins.find("a")->start);
	EXPECT_FALSE(plugins.find("b")->start);
	EXPECT_TRUE(plugins.find("c")->start);
	EXPECT_NE(std::string::npos, refused.find("Error: option a expects 0 or 1, not \"yes\"")) << refused;
	EXPECT_NE(std::string::npos, refused.find("Error: option b expects 0 or 1, not \"9999\"")) << refused;
	EXPECT_EQ(std::string::npos, refused.find("option c ")) << refused;
}

TEST(PluginDescriptions, nested_folders_are_found_and_a_link_loop_ends)
{
	vexo_test::temp_dir folder("plugscan");
	write_description(folder / "outer", plugin_json("outer"));
	write_description(folder / "outer/inner/deep", plugin_json("deep"));
	// The link leads back to the scanned folder from inside it, so a walk that followed it without
	// remembering where it had been would not end.
	std::filesystem::create_directory_symlink(folder.path(), folder / "outer/inner/loop");

	plugin_options plugins;
	plugins.scan_directory(folder.path(), true);
	// Two is exact: reaching outer or deep again through the link must add nothing. The directory
	// checked for deep is the direct path, not one through loop.
	ASSERT_EQ(2U, plugins.plugins().size());
	EXPECT_NE(nullptr, plugins.find("outer"));
	EXPECT_EQ(folder / "outer/inner/deep", plugins.find("deep")->directory);

	plugin_options flat;
	// Without recursion the folder's own description is still read, while deep, two levels further
	// down, is not.
	flat.scan_directory(folder / "outer", false);
	EXPECT_EQ(1U, flat.plugins().size());
}

TEST(PluginIni, lines_set_the_switches_and_unknown_names_are_dropped)
{
	vexo_test::temp_dir folder("plugini");
	write_description(folder / "a", plugin_json("a", ", start: \"true\""));
	write_description(folder / "b", plugin_json("b"));
	plugin_options plugins;
	plugins.scan_directory(folder.path(), true);
	EXPECT_EQ("", plugin_options().output_ini());

	// Both switches start in the opposite state, so each line has to take effect. The third names
	// no plugin, and as the parse below stands outside any try block, an exception over it would
	// fail the test.
	const std::string ini = folder.write("plugin.ini", "a 0\nb 1\ngone 1\n");
	util::core_file::ptr file;
	ASSERT_EQ(osd_file::error::NONE, util::core_file::open(ini, OPEN_FLAG_READ, file));
	plugins.parse_ini_file(*file);
	EXPECT_FALSE(plugins.find("a")->start);
	EXPECT_TRUE(plugins.find("b")->start);
	const std::string text = plugins.output_ini();
	EXPECT_NE(std::string::npos, text.find("PLUGINS OPTIONS")) << text;
	// The leading newline ties the match to the start of a line, and "gone" is not among the names
	// written back.
	EXPECT_NE(std::string::npos, text.find("\nb                         1\n")) << text;
}

// the manager's start-up over a plugin folder of the test's own
class PluginStartup : public ::testing::Test
{
protected:
	// The options point at the folder before the manager is made from them. The descriptions are
	// on disk by then too, so each test has only to add its options, INI or boot script before
	// start_luaengine.
	PluginStartup() : m_folder("plugstartup")
	{
		frontend_test::point_options_at(m_options, m_folder.path());
		write_description(m_folder / "a", plugin_json("a"));
		write_description(m_folder / "b", plugin_json("b"));
		write_description(m_folder / "c", plugin_json("c", ", start: \"true\""));
		m_manager = vexo_machine_manager::instance(m_options, m_osd);
	}

	// The manager goes in the destructor's body, while the options and the OSD it was made with
	// still exist; members are destroyed after it.
	~PluginStartup() override { delete m_manager; }

	// find gives null for a name it does not hold, so this is for the names the fixture wrote,
	// asked after start_luaengine.
	bool started(const char *name) { return m_manager->plugins().find(name)->start; }

	vexo_test::temp_dir m_folder;
	emu_options m_options;
	frontend_test::scripted_osd m_osd;
	vexo_machine_manager *m_manager;
};

TEST_F(PluginStartup, plugin_list_with_stray_commas_enables_the_names_between)
{
	// Split at the commas, the list is an empty name, a, an empty name, b and an empty name. The
	// empty ones must neither stop the reading nor count as plugins.
	m_options.set_value(OPTION_PLUGIN, ",a,,b,", vexo_options::PRIORITY_CMDLINE);
	// c is on by its own description, so finding it off shows that this option overrules the file.
	m_options.set_value(OPTION_NO_PLUGIN, "c", vexo_options::PRIORITY_CMDLINE);
	m_manager->start_luaengine();
	EXPECT_TRUE(started("a"));
	EXPECT_TRUE(started("b"));
	EXPECT_FALSE(started("c"));
}

TEST_F(PluginStartup, a_bad_plugin_ini_is_reported_and_start_up_goes_on)
{
	// a last line that is a name alone is not an option line
	m_folder.write("plugin.ini", "b 1\na");
	// Both channels are captured, so that the report is shown to be a warning and not an error.
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR) | osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
	m_manager->start_luaengine();
	// every value was read: a warning of the line, under the file it is in, and no error
	EXPECT_EQ("", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	const std::string warnings = capture.text(OSD_OUTPUT_CHANNEL_WARNING);
	// The file's path heads the text, and the offending line follows it.
	EXPECT_TRUE(warnings.starts_with("While parsing " + (m_folder / "plugin.ini") + ":\nWarning: invalid line in INI: a")) << warnings;
	EXPECT_NE(nullptr, m_manager->lua()->state());
}

TEST_F(PluginStartup, boot_script_runs_and_sees_the_plugin_list)
{
	// c starts by its description and a does not, so the expression is true when the script sees
	// the real switches.
	m_folder.write("boot.lua", "booted = manager:plugins().c.start and not manager:plugins().a.start\n");
	m_manager->start_luaengine();
	lua_State *const L = m_manager->lua()->state();
	// Had the script not run, the global would be nil, which lua_toboolean reads as false.
	lua_getglobal(L, "booted");
	EXPECT_TRUE(lua_toboolean(L, -1));
	// The state belongs to the manager, so its stack is left as it was found.
	lua_pop(L, 1);
}

} // anonymous namespace
