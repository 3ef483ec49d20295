// The XML description over the fixtures and the ZN systems: the document
// and its type, entries, patterns and failures, and an order that does not
// depend on how many preparations run at once.
#include "infoxml_fixture.h"

#include "infoxml.h"

#include "emucore.h"
#include "emuinfo.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "osdepend.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace infoxml_checks {

std::string describe(const std::vector<std::string> &patterns, std::size_t pending = info_xml_creator::MAX_PENDING, bool dtd = false)
{
	emu_options options;
	info_xml_creator creator(options, dtd);
	creator.set_max_pending(pending);
	std::ostringstream out;
	creator.output(out, patterns);
	return out.str();
}

// the name attributes of the entries, in document order
std::vector<std::string> entry_names(const std::string &xml)
{
	std::vector<std::string> names;
	const std::string open = "\t<machine name=\"";
	for (std::size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1))
	{
		const std::size_t start = at + open.size();
		names.push_back(xml.substr(start, xml.find('"', start) - start));
	}
	return names;
}

std::string entry_of(const std::string &xml, const std::string &name)
{
	const std::size_t start = xml.find("\t<machine name=\"" + name + "\"");
	if (start == std::string::npos)
		return std::string();
	const std::string close = "\t</machine>\n";
	return xml.substr(start, xml.find(close, start) + close.size() - start);
}

void write_file(const std::string &path, const std::string &text)
{
	std::ofstream(path, std::ios::binary) << text;
}

int count_of(std::string_view text, std::string_view piece)
{
	int count = 0;
	for (std::size_t at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + piece.size()))
		++count;
	return count;
}

struct no_osd : osd_interface
{
	void init(running_machine &) override { }
	void update(bool) override { }
	void input_update() override { }
};



TEST(InfoXmlDtd, has_the_declared_size_and_shape)
{
	const std::string_view dtd = info_xml_creator::dtd_text();
	EXPECT_EQ(7126U, dtd.size());
	EXPECT_EQ(156, std::count(dtd.begin(), dtd.end(), '\n')); // 157 lines, the last without a line feed
	EXPECT_EQ(453, std::count(dtd.begin(), dtd.end(), '\t'));
	EXPECT_EQ(121, count_of(dtd, "<!ATTLIST "));
	EXPECT_EQ(34, count_of(dtd, "<!ELEMENT "));
	EXPECT_EQ(0U, dtd.find("<!DOCTYPE __XML_ROOT__ [\n<!ELEMENT __XML_ROOT__ (__XML_TOP__+)>\n"));
	EXPECT_EQ(dtd.size() - 3, dtd.rfind("\n]>"));
	EXPECT_TRUE(std::all_of(dtd.begin(), dtd.end(), [] (char c) { return (c == '\t') || (c == '\n') || ((c >= 0x20) && (c < 0x7f)); }));
}

TEST(InfoXmlDtd, header_fills_in_the_names_and_ends_with_the_root_line)
{
	std::ostringstream with, without;
	info_xml_creator::output_header(with, true);
	info_xml_creator::output_header(without, false);
	const std::string root = std::string("<vexo build=\"") + emulator_info::get_build_version() + "\" debug=\"no\" vexoconfig=\"10\">\n";
	EXPECT_EQ(root, without.str());
	const std::string text = with.str();
	EXPECT_EQ(0U, text.find("<?xml version=\"1.0\"?>\n<!DOCTYPE vexo [\n<!ELEMENT vexo (machine+)>\n")) << text.substr(0, 200);
	EXPECT_NE(std::string::npos, text.find("\n\t<!ELEMENT machine (description, year?, "));
	EXPECT_EQ(std::string::npos, text.find("__XML_"));
	EXPECT_EQ(text.size() - root.size() - 4, text.rfind("]>\n\n" + root));
}

TEST(InfoXmlText, escapes_the_four_characters_and_nothing_else)
{
	static const struct { const char *text; const char *escaped; } s_cases[] =
	{
		{ "plain", "plain" },
		{ "A & B", "A &amp; B" },
		{ "<tag>", "&lt;tag&gt;" },
		{ "say \"hi\"", "say &quot;hi&quot;" },
		{ "it's", "it's" },
		{ "\x01\t&&", "\x01\t&amp;&amp;" },
		{ "", "" },
	};
	for (const auto &c : s_cases)
		EXPECT_EQ(c.escaped, info_xml_creator::normalize_string(c.text)) << c.text;
	EXPECT_EQ("", info_xml_creator::normalize_string(nullptr));
}

TEST(InfoXmlEntries, carry_source_lineage_year_and_escaped_texts)
{
	const std::string xml = describe({ "xml*" });
	EXPECT_EQ(
			"\t<machine name=\"xmlbios\" sourcefile=\"xmlbios.cpp\" isbios=\"yes\">\n"
			"\t\t<description>Fixture BIOS</description>\n"
			"\t\t<year>1995</year>\n"
			"\t\t<manufacturer>Fixture</manufacturer>\n"
			"\t\t<sound channels=\"0\"/>\n"
			"\t\t<input players=\"0\">\n"
			"\t\t</input>\n"
			"\t\t<driver status=\"good\" emulation=\"good\" savestate=\"unsupported\"/>\n"
			"\t</machine>\n", entry_of(xml, "xmlbios"));
	// a BIOS root parent gives romof alone; the year may hold '?' and '+'
	EXPECT_EQ(
			"\t<machine name=\"xmlgame\" sourcefile=\"xmlgame.cpp\" ismechanical=\"yes\" romof=\"xmlbios\">\n"
			"\t\t<description>Game &amp; &lt;Co&gt; &quot;One&quot; 'x'</description>\n"
			"\t\t<year>199?</year>\n"
			"\t\t<manufacturer>Fixture &amp; Sons &lt;&quot;Quoted&quot;&gt; 'Apostrophe'</manufacturer>\n"
			"\t\t<device_ref name=\"xmlpathdev\"/>\n"
			"\t\t<sound channels=\"0\"/>\n"
			"\t\t<input players=\"0\">\n"
			"\t\t</input>\n"
			"\t\t<driver status=\"preliminary\" emulation=\"good\" savestate=\"unsupported\"/>\n"
			"\t</machine>\n", entry_of(xml, "xmlgame"));
	// a year with a letter is left out; a path of backslashes gives its last piece
	EXPECT_EQ(
			"\t<machine name=\"xmlclone\" sourcefile=\"xmlclone.cpp\" cloneof=\"xmlgame\" romof=\"xmlgame\">\n"
			"\t\t<description>Fixture Clone</description>\n"
			"\t\t<manufacturer>Fixture</manufacturer>\n"
			"\t\t<sound channels=\"0\"/>\n"
			"\t\t<input players=\"0\">\n"
			"\t\t</input>\n"
			"\t\t<driver status=\"good\" emulation=\"good\" savestate=\"unsupported\"/>\n"
			"\t</machine>\n", entry_of(xml, "xmlclone"));
	// every "../" goes from a device's source path
	EXPECT_EQ(
			"\t<machine name=\"xmlpathdev\" sourcefile=\"src/fixture/devices/xmlpathdev.cpp\" isdevice=\"yes\" runnable=\"no\">\n"
			"\t\t<description>Fixture &quot;Path&quot; &lt;Device&gt;</description>\n"
			"\t</machine>\n", entry_of(xml, "xmlpathdev"));
}

TEST(InfoXmlPatterns, select_systems_then_the_device_types_used_or_named)
{
	static const struct { std::vector<std::string> patterns; std::vector<std::string> names; } s_cases[] =
	{
		// one exact name: that system and the types it holds
		{ { "xmlgame" }, { "xmlgame", "xmlpathdev" } },
		{ { "XMLGAME" }, { "xmlgame", "xmlpathdev" } },
		{ { "xmlbios" }, { "xmlbios" } },
		// a name of a device type alone counts as matched
		{ { "xmlpathdev" }, { "xmlpathdev" } },
		// names compare over their first 16 characters
		{ { "xmllongnameddevi" }, { "xmllongnameddevice" } },
		{ { "xmlc*", "xmlpathdev" }, { "xmlclone", "xmlpathdev" } },
		{ { "xmlbios", "xmlgame" }, { "xmlbios", "xmlgame", "xmlpathdev" } },
		{ { "xml?ios", "xmllong*" }, { "xmlbios", "xmllongnameddevice" } },
	};
	for (const auto &c : s_cases)
	{
		SCOPED_TRACE(c.patterns.front());
		const std::string xml = describe(c.patterns);
		EXPECT_EQ(c.names, entry_names(xml));
		EXPECT_EQ(0U, xml.find("<vexo build=\""));
		EXPECT_EQ("</vexo>\n", xml.substr(xml.size() - 8));
	}
}

TEST(InfoXmlPatterns, an_unmatched_pattern_fails_after_the_document)
{
	emu_options options;
	info_xml_creator creator(options, false);
	for (const auto &patterns : { std::vector<std::string>{ "nosuch" }, std::vector<std::string>{ "xmlbios", "nosuch", "alsonot" } })
	{
		std::ostringstream out;
		try
		{
			creator.output(out, patterns);
			ADD_FAILURE() << "no error for " << patterns.back();
		}
		catch (const emu_fatalerror &err)
		{
			EXPECT_EQ(5, err.exit_code());
			EXPECT_STREQ("No matching machines found for 'nosuch'", err.what());
		}
		if (patterns.size() == 1)
		{
			EXPECT_EQ("", out.str());
			continue;
		}
		EXPECT_EQ((std::vector<std::string>{ "xmlbios" }), entry_names(out.str())) << out.str();
		EXPECT_EQ("</vexo>\n", out.str().substr(out.str().size() - 8));
	}
}

// The verb as the program runs it: the entries before the failing system
// stay written, the document is not closed, and the code is a fatal error's.
TEST(InfoXmlFailure, a_configuration_that_throws_ends_the_listing)
{
	vexo_test::temp_dir folder("infoxmlthrow");
	emu_options options;
	options.set_default_value(OPTION_INIPATH, folder.path().c_str());
	no_osd osd;
	std::vector<std::string> args{ "vexo", "-listxml", "-nodtd", "xml*" };
	std::ostringstream captured;
	std::streambuf *const saved = std::cout.rdbuf(captured.rdbuf());
	infoxml_test::throw_in_config = true;
	const int status = emulator_info::start_frontend(options, osd, args);
	infoxml_test::throw_in_config = false;
	std::cout.rdbuf(saved);

	EXPECT_EQ(3, status);
	const std::string xml = captured.str();
	EXPECT_EQ(0U, xml.find("<vexo build="));
	EXPECT_EQ((std::vector<std::string>{ "xmlav", "xmlbios", "xmlclone", "xmldevs", "xmlfeat", "xmlgame", "xmlimperf", "xmlindip",
			"xmlinjoy", "xmlinmixed", "xmlinpads", "xmlrambelow", "xmlramlisted", "xmlromgp", "xmlrompar", "xmlroms" }), entry_names(xml));
	EXPECT_EQ("\t</machine>\n", xml.substr(xml.size() - 12));
	EXPECT_EQ(std::string::npos, xml.find("</vexo>"));
}

// A device type's configuration failing in the device pass: what was
// written stays, and the document is not closed.
TEST(InfoXmlFailure, a_device_type_that_throws_ends_the_device_pass)
{
	emu_options options;
	info_xml_creator creator(options, false);
	std::ostringstream out;
	infoxml_test::throw_in_config = true;
	EXPECT_THROW(creator.output(out, { "xmlgame", "xmlzthrowdev" }), emu_fatalerror);
	infoxml_test::throw_in_config = false;
	EXPECT_EQ((std::vector<std::string>{ "xmlgame", "xmlpathdev" }), entry_names(out.str()));
	EXPECT_EQ("\t</machine>\n", out.str().substr(out.str().size() - 12));

	// the same creator lists again, whole
	std::ostringstream again;
	creator.output(again, { "xmlgame", "xmlzthrowdev" });
	EXPECT_EQ((std::vector<std::string>{ "xmlgame", "xmlpathdev", "xmlzthrowdev" }), entry_names(again.str()));
	EXPECT_EQ("</vexo>\n", again.str().substr(again.str().size() - 8));
}

// A system's failure while later ones are still being prepared: the same
// creator's next listing is not disturbed by what was left running.
TEST(InfoXmlFailure, a_failed_listing_leaves_the_creator_usable)
{
	emu_options options;
	info_xml_creator creator(options, false);
	std::ostringstream failed, again;
	infoxml_test::throw_in_config = true;
	EXPECT_THROW(creator.output(failed, { "x*" }), emu_fatalerror);
	infoxml_test::throw_in_config = false;
	creator.output(again, { "x*" });
	EXPECT_EQ(describe({ "x*" }), again.str());
}

// Every system of the list and every device type, the same whatever number
// of preparations overlap; the document is valid against its own type.
TEST(InfoXmlDocument, twenty_pending_write_what_one_writes)
{
	if (!vexo_test::have_command("xmllint") || !vexo_test::have_command("cmp"))
		GTEST_SKIP() << "xmllint or cmp is missing";
	vexo_test::temp_dir folder("infoxmlcmp");
	const std::string one = describe({ }, 1, true);
	const std::string twenty = describe({ }, 20, true);
	write_file(folder / "one.xml", one);
	write_file(folder / "twenty.xml", twenty);
	EXPECT_EQ(0, vexo_test::run("cmp " + vexo_test::quote(folder / "one.xml") + " " + vexo_test::quote(folder / "twenty.xml")).status);

	const auto lint = vexo_test::run("xmllint --valid --noout " + vexo_test::quote(folder / "twenty.xml") + " 2>&1");
	EXPECT_EQ(0, lint.status) << lint.output;
	const auto systems = vexo_test::run("xmllint --xpath 'count(/vexo/machine[not(@isdevice)])' " + vexo_test::quote(folder / "twenty.xml"));
	EXPECT_EQ(std::to_string(driver_list::total() - 1) + "\n", systems.output);

	// systems in list order, the empty one left out, then the types in registration order
	std::vector<std::string> expected;
	for (std::size_t index = 0; index < driver_list::total(); ++index)
	{
		if (std::string(driver_list::driver(index).name) != "___empty")
			expected.emplace_back(driver_list::driver(index).name);
	}
	for (const auto &type : registered_device_types)
		expected.emplace_back(type.shortname());
	EXPECT_EQ(expected, entry_names(twenty));
}

} // namespace infoxml_checks
} // anonymous namespace
