// The input, switch, port and adjuster elements, each case shown by a
// fixture of infoxml_inputs_fixture.cpp.
#include "infoxml.h"

#include "machine/emuopts.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::string entry(const std::string &name)
{
	emu_options options;
	info_xml_creator creator(options, false);
	std::ostringstream out;
	creator.output(out, { name });
	const std::string xml = out.str();
	const std::size_t start = xml.find("\t<machine name=\"" + name + "\"");
	if (start == std::string::npos)
		return std::string();
	return xml.substr(start, xml.find("\t</machine>\n", start) - start);
}

// from the first line holding open to the first holding close after it
std::string block(const std::string &text, const std::string &open, const std::string &close)
{
	const std::size_t start = text.rfind('\n', text.find(open)) + 1;
	const std::size_t end = text.find('\n', text.find(close, start)) + 1;
	return text.substr(start, end - start);
}

} // anonymous namespace


TEST(InfoXmlInputs, control_elements)
{
	static const struct { const char *name; const char *input; } s_cases[] =
	{
		// no ports at all
		{ "xmlbios", "\t\t<input players=\"0\">\n\t\t</input>\n" },
		// buttons of their own port fold into each player's stick; coins 1 and 3 give 3;
		// an eleventh player counts without a control
		{ "xmlinjoy",
			"\t\t<input players=\"11\" coins=\"3\" service=\"yes\" tilt=\"yes\">\n"
			"\t\t\t<control type=\"joy\" player=\"1\" buttons=\"3\" ways=\"8\"/>\n"
			"\t\t\t<control type=\"joy\" player=\"2\" buttons=\"1\" ways=\"8\"/>\n"
			"\t\t</input>\n" },
		// twin sticks, up and down only, and a gun whose buttons leave its analog settings alone
		{ "xmlinmixed",
			"\t\t<input players=\"3\">\n"
			"\t\t\t<control type=\"doublejoy\" player=\"1\" ways=\"8\" ways2=\"8\"/>\n"
			"\t\t\t<control type=\"joy\" player=\"2\" ways=\"vertical2\"/>\n"
			"\t\t\t<control type=\"lightgun\" player=\"3\" buttons=\"2\" reqbuttons=\"1\" minimum=\"0\" maximum=\"255\" sensitivity=\"50\" keydelta=\"10\" reverse=\"yes\"/>\n"
			"\t\t</input>\n" },
		// the second pad's player follows the first's
		{ "xmlinpads",
			"\t\t<input players=\"2\">\n"
			"\t\t\t<control type=\"joy\" player=\"1\" ways=\"4\"/>\n"
			"\t\t\t<control type=\"joy\" player=\"2\" ways=\"4\"/>\n"
			"\t\t</input>\n" },
	};
	for (const auto &c : s_cases)
	{
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.input, block(entry(c.name), "\t\t<input ", "\t\t</input>"));
	}
}

TEST(InfoXmlInputs, ports_and_adjusters)
{
	const std::string text = entry("xmlinmixed");
	EXPECT_NE(std::string::npos, text.find(
			"\t\t<port tag=\":GUN\">\n\t\t\t<analog mask=\"255\"/>\n\t\t\t<analog mask=\"65280\"/>\n\t\t</port>\n"
			"\t\t<port tag=\":KNOB\">\n\t\t</port>\n"
			"\t\t<port tag=\":TWIN\">\n\t\t</port>\n"
			"\t\t<port tag=\":VERT\">\n\t\t</port>\n"
			"\t\t<adjuster name=\"Volume &lt;L&gt;\" default=\"64\"/>\n"
			"\t\t<driver ")) << text;
}

TEST(InfoXmlInputs, switches_of_a_system_and_of_a_device_type)
{
	static const char s_switches[] =
			"\t\t<dipswitch name=\"Lives\" tag=\"%TAG%\" mask=\"3\">\n"
			"\t\t\t<diplocation name=\"SW1\" number=\"1\"/>\n"
			"\t\t\t<diplocation name=\"SW1\" number=\"2\" inverted=\"yes\"/>\n"
			"\t\t\t<dipvalue name=\"2\" value=\"0\"/>\n"
			"\t\t\t<dipvalue name=\"3\" value=\"1\" default=\"yes\"/>\n"
			"\t\t\t<dipvalue name=\"5\" value=\"2\">\n"
			"\t\t\t\t<condition tag=\"DSW\" mask=\"4\" relation=\"ne\" value=\"0\"/>\n"
			"\t\t\t</dipvalue>\n"
			"\t\t</dipswitch>\n"
			"\t\t<dipswitch name=\"Extra\" tag=\"%TAG%\" mask=\"4\">\n"
			"\t\t\t<dipvalue name=\"Off\" value=\"0\"/>\n"
			"\t\t\t<dipvalue name=\"On\" value=\"4\" default=\"yes\"/>\n"
			"\t\t</dipswitch>\n";
	const auto expected = [] (const std::string &tag)
	{
		std::string text(s_switches);
		for (std::size_t at; (at = text.find("%TAG%")) != std::string::npos; )
			text.replace(at, 5, tag);
		return text;
	};
	const std::string system = entry("xmlindip");
	EXPECT_EQ(expected("DSW"), block(system, "\t\t<dipswitch ", "\t\t</dipswitch>\n\t\t<port"));
	// the port element keeps the full tag
	EXPECT_NE(std::string::npos, system.find("\t\t<port tag=\":DSW\">\n\t\t</port>\n"));
	// a device type's port below ":_tmp"
	const std::string device = entry("xmldipdev");
	EXPECT_EQ(expected(":DSW"), block(device, "\t\t<dipswitch ", "\t\t</dipswitch>\n\t\t<feature").substr(0, expected(":DSW").size()));
}
