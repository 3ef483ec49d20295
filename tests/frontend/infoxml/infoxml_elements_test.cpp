// The media, device and status elements of the entries, each case shown by
// a fixture system or device type of infoxml_elements_fixture.cpp.
#include "infoxml.h"

#include "machine/emuopts.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string describe(const std::vector<std::string> &patterns)
{
	emu_options options;
	info_xml_creator creator(options, false);
	std::ostringstream out;
	creator.output(out, patterns);
	return out.str();
}

// the lines of one entry from its first element on, without its closing line
std::string body_of(const std::string &name)
{
	const std::string xml = describe({ name });
	const std::size_t start = xml.find("\t<machine name=\"" + name + "\"");
	if (start == std::string::npos)
		return std::string();
	const std::size_t description = xml.find("</description>\n", start) + 15;
	std::size_t first = description;
	for (const char *skipped : { "\t\t<year>", "\t\t<manufacturer>" })
	{
		if (xml.compare(first, std::strlen(skipped), skipped) == 0)
			first = xml.find('\n', first) + 1;
	}
	return xml.substr(first, xml.find("\t</machine>\n", start) - first);
}

std::vector<std::string> lines_with(const std::string &text, const std::string &piece)
{
	std::vector<std::string> result;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line); )
	{
		if (line.find(piece) != std::string::npos)
			result.push_back(line);
	}
	return result;
}

} // anonymous namespace


// BIOS choices with the last default; BIOS files first (one named by a
// choice declared after it), then plain files with merges from the parent
// before the grandparent, then disks without the BIOS one
TEST(InfoXmlMedia, bios_rom_and_disk_elements_of_a_system)
{
	EXPECT_EQ(
			"\t\t<biosset name=\"v1\" description=\"Version &lt;1&gt;\"/>\n"
			"\t\t<biosset name=\"v2\" description=\"Version 2\" default=\"yes\"/>\n"
			"\t\t<biosset name=\"v3\" description=\"Version 3\"/>\n"
			"\t\t<rom name=\"bios2.bin\" bios=\"v2\" size=\"2048\" crc=\"aaaaaaaa\" region=\"maincpu\" offset=\"8000\"/>\n"
			"\t\t<rom name=\"bios3.bin\" bios=\"v3\" size=\"2048\" crc=\"bbbbbbbb\" region=\"maincpu\" offset=\"8000\"/>\n"
			"\t\t<rom name=\"bios1.bin\" bios=\"v1\" size=\"2048\" crc=\"cccccccc\" region=\"maincpu\" offset=\"9000\"/>\n"
			"\t\t<rom name=\"plain.bin\" merge=\"par.bin\" size=\"2048\" crc=\"22222222\" region=\"maincpu\" offset=\"0\"/>\n"
			"\t\t<rom name=\"gpfile.bin\" merge=\"gp.bin\" size=\"6144\" crc=\"11111111\" region=\"maincpu\" offset=\"1000\"/>\n"
			"\t\t<rom name=\"common.bin\" merge=\"common2.bin\" size=\"4096\" crc=\"33333333\" region=\"maincpu\" offset=\"4000\"/>\n"
			"\t\t<rom name=\"missing.bin\" size=\"4096\" status=\"nodump\" region=\"maincpu\" offset=\"5000\"/>\n"
			"\t\t<rom name=\"bad.bin\" size=\"4096\" crc=\"44444444\" status=\"baddump\" region=\"user\" offset=\"0\" optional=\"yes\"/>\n"
			"\t\t<disk name=\"game\" sha1=\"0123456789abcdef0123456789abcdef01234567\" region=\"disks\" index=\"0\" writable=\"no\"/>\n"
			"\t\t<disk name=\"spare\" status=\"nodump\" region=\"disks\" index=\"2\" writable=\"yes\"/>\n"
			"\t\t<device_ref name=\"xmlromdev\"/>\n"
			"\t\t<sound channels=\"0\"/>\n"
			"\t\t<input players=\"0\">\n"
			"\t\t</input>\n"
			"\t\t<driver status=\"good\" emulation=\"good\" savestate=\"supported\"/>\n", body_of("xmlroms"));
}

TEST(InfoXmlMedia, a_device_entry_never_merges)
{
	EXPECT_EQ("\t\t<rom name=\"common.bin\" size=\"4096\" crc=\"33333333\" region=\"rom\" offset=\"0\"/>\n", body_of("xmlromdev"));
}

TEST(InfoXmlMedia, samples_speakers_and_screens)
{
	const std::string xml = describe({ "xmlav" });
	EXPECT_NE(std::string::npos, xml.find("\t<machine name=\"xmlav\" sourcefile=\"xmlav.cpp\" sampleof=\"xmlsamp\">\n"));
	const std::string body = body_of("xmlav");
	// duplicates once, the folder entry not a sample
	EXPECT_EQ((std::vector<std::string>{ "\t\t<sample name=\"a\"/>", "\t\t<sample name=\"b\"/>", "\t\t<sample name=\"c&amp;d\"/>" }),
			lines_with(body, "<sample "));
	// two speakers give two channels and are audio chips, as the samples are
	EXPECT_EQ((std::vector<std::string>{
			"\t\t<chip type=\"audio\" tag=\"lspeaker\" name=\"Speaker\"/>",
			"\t\t<chip type=\"audio\" tag=\"rspeaker\" name=\"Speaker\"/>",
			"\t\t<chip type=\"audio\" tag=\"samples\" name=\"Samples\"/>" }), lines_with(body, "<chip "));
	EXPECT_EQ((std::vector<std::string>{ "\t\t<sound channels=\"2\"/>" }), lines_with(body, "<sound "));
	EXPECT_EQ((std::vector<std::string>{ "\t\t<driver status=\"preliminary\" emulation=\"preliminary\" cocktail=\"preliminary\" savestate=\"unsupported\"/>" }),
			lines_with(body, "<driver "));

	static const char *const s_displays[] =
	{
		"\t\t<display tag=\"screen\" type=\"raster\" rotate=\"0\" width=\"320\" height=\"224\" refresh=\"59.637405\" pixclock=\"6000000\" htotal=\"384\" hbend=\"0\" hbstart=\"320\" vtotal=\"262\" vbend=\"16\" vbstart=\"240\" />",
		// configured with a VBLANK time: size and refresh only; a vector screen has no size
		"\t\t<display tag=\"oldstyle\" type=\"lcd\" rotate=\"0\" width=\"160\" height=\"144\" refresh=\"50.000000\" />",
		"\t\t<display tag=\"vector\" type=\"vector\" rotate=\"0\" refresh=\"40.000000\" />",
	};
	const std::vector<std::string> displays = lines_with(body, "<display ");
	ASSERT_EQ(11U, displays.size()) << body;
	for (std::size_t index = 0; index < std::size(s_displays); ++index)
		EXPECT_EQ(s_displays[index], displays[index]);

	// the eight orientations, an unknown type first
	static const char *const s_rotations[8] =
	{
		"type=\"unknown\" rotate=\"0\" width", "type=\"svg\" rotate=\"0\" flipx=\"yes\" width", "type=\"svg\" rotate=\"180\" flipx=\"yes\" width",
		"type=\"svg\" rotate=\"180\" width", "type=\"svg\" rotate=\"90\" flipx=\"yes\" width", "type=\"svg\" rotate=\"90\" width",
		"type=\"svg\" rotate=\"270\" width", "type=\"svg\" rotate=\"270\" flipx=\"yes\" width",
	};
	for (int orientation = 0; orientation < 8; ++orientation)
	{
		const std::string &line = displays[3 + orientation];
		EXPECT_EQ(0U, line.find("\t\t<display tag=\"rot" + std::to_string(orientation) + "\" ")) << line;
		EXPECT_NE(std::string::npos, line.find(s_rotations[orientation])) << line;
	}
}

TEST(InfoXmlStatus, features_by_own_and_overall_masks)
{
	static const struct { const char *name; const char *features; const char *driver; } s_cases[] =
	{
		// only other devices' features: overall attributes alone
		{ "xmlfeat",
			"\t\t<feature type=\"timing\" overall=\"imperfect\"/>\n"
			"\t\t<feature type=\"graphics\" overall=\"unemulated\"/>\n"
			"\t\t<feature type=\"sound\" overall=\"unemulated\"/>\n",
			"\t\t<driver status=\"preliminary\" emulation=\"good\" savestate=\"unsupported\"/>\n" },
		// its own imperfect graphics that another device leaves unemulated; its own unemulated sound alone
		{ "xmlfeatouter",
			"\t\t<feature type=\"timing\" overall=\"imperfect\"/>\n"
			"\t\t<feature type=\"graphics\" status=\"imperfect\" overall=\"unemulated\"/>\n"
			"\t\t<feature type=\"sound\" status=\"unemulated\"/>\n",
			nullptr },
		{ "xmlimperf",
			"\t\t<feature type=\"controls\" overall=\"imperfect\"/>\n"
			"\t\t<feature type=\"wan\" overall=\"imperfect\"/>\n",
			"\t\t<driver status=\"imperfect\" emulation=\"good\" savestate=\"unsupported\"/>\n" },
		{ "xmlfeatimperfect",
			"\t\t<feature type=\"controls\" status=\"imperfect\"/>\n"
			"\t\t<feature type=\"wan\" status=\"imperfect\"/>\n",
			nullptr },
	};
	for (const auto &c : s_cases)
	{
		SCOPED_TRACE(c.name);
		const std::string body = body_of(c.name);
		std::string features;
		for (const std::string &line : lines_with(body, "<feature "))
			features += line + "\n";
		EXPECT_EQ(c.features, features);
		std::string driver;
		for (const std::string &line : lines_with(body, "<driver "))
			driver += line + "\n";
		EXPECT_EQ(c.driver ? c.driver : "", driver);
	}
}

// The drive's own type record leaves disk access unemulated.
TEST(InfoXmlStatus, the_px320a_drive_shows_its_unemulated_disk)
{
	EXPECT_EQ((std::vector<std::string>{ "\t\t<feature type=\"disk\" status=\"unemulated\"/>" }), lines_with(body_of("px320a"), "<feature "));
}

TEST(InfoXmlDevices, image_slot_software_list_and_ram_elements)
{
	const std::string body = body_of("xmldevs");
	// every piece between commas is an extension, the empty ones too
	EXPECT_NE(std::string::npos, body.find(
			"\t\t<device type=\"cartridge\" tag=\"cart\" mandatory=\"1\" interface=\"xml_cart\">\n"
			"\t\t\t<instance name=\"cartridge\" briefname=\"cart\"/>\n"
			"\t\t\t<extension name=\"a\"/>\n"
			"\t\t\t<extension name=\"\"/>\n"
			"\t\t\t<extension name=\"b\"/>\n"
			"\t\t\t<extension name=\"\"/>\n"
			"\t\t</device>\n")) << body;

	// one listed slot, its selectable options in any order, one default
	EXPECT_EQ((std::vector<std::string>{ "\t\t<slot name=\"slot\">" }), lines_with(body, "<slot "));
	std::vector<std::string> options = lines_with(body, "<slotoption ");
	std::sort(options.begin(), options.end());
	EXPECT_EQ((std::vector<std::string>{
			"\t\t\t<slotoption name=\"imperfect\" devname=\"xmlfeatimperfect\"/>",
			"\t\t\t<slotoption name=\"long\" devname=\"xmllongnameddevice\" default=\"yes\"/>",
			"\t\t\t<slotoption name=\"path\" devname=\"xmlpathdev\"/>" }), options);

	EXPECT_EQ((std::vector<std::string>{
			"\t\t<softwarelist tag=\"cart_list\" name=\"xml_carts\" status=\"compatible\" filter=\"NTSC\"/>",
			"\t\t<softwarelist tag=\"own_list\" name=\"xml_own\" status=\"original\"/>" }), lines_with(body, "<softwarelist "));

	// a default outside the options comes last
	EXPECT_EQ((std::vector<std::string>{
			"\t\t<ramoption name=\"8K\">8192</ramoption>",
			"\t\t<ramoption name=\"32K\">32768</ramoption>",
			"\t\t<ramoption name=\"16K\" default=\"yes\">16384</ramoption>" }), lines_with(body, "<ramoption "));
	EXPECT_EQ((std::vector<std::string>{
			"\t\t<ramoption name=\"8K\">8192</ramoption>",
			"\t\t<ramoption name=\"16K\" default=\"yes\">16384</ramoption>",
			"\t\t<ramoption name=\"1M\">1048576</ramoption>" }), lines_with(body_of("xmlramlisted"), "<ramoption "));
	// a RAM device below the CPU is not the system's
	EXPECT_EQ(std::vector<std::string>{ }, lines_with(body_of("xmlrambelow"), "<ramoption "));
}

// The slot's options' types are listed as device entries with the system.
TEST(InfoXmlDevices, slot_option_types_join_the_device_entries)
{
	const std::string xml = describe({ "xmldevs" });
	for (const char *name : { "xmlimagedev", "xmlslotdev", "xmlpathdev", "xmllongnameddevice", "xmlfeatimperfect", "xmlromdev" })
		EXPECT_NE(std::string::npos, xml.find(std::string("\t<machine name=\"") + name + "\"")) << name;
}

// Over the whole list: the ZN systems' files carry no hash and merge with
// nothing (none is invented), while the Q-Sound DSP's program is the one
// hashed file.
TEST(InfoXmlDocument, spot_checks_over_every_entry)
{
	if (!vexo_test::have_command("xmllint"))
		GTEST_SKIP() << "xmllint is missing";
	vexo_test::temp_dir folder("infoxmlspot");
	const std::string path = folder / "all.xml";
	{
		emu_options options;
		info_xml_creator creator(options, true);
		std::ofstream out(path, std::ios::binary);
		creator.output(out, std::vector<std::string>{ });
	}
	const auto lint = vexo_test::run("xmllint --valid --noout " + vexo_test::quote(path) + " 2>&1");
	EXPECT_EQ(0, lint.status) << lint.output;
	const auto count = [&path] (const std::string &xpath)
	{
		return vexo_test::run("xmllint --xpath 'count(" + xpath + ")' " + vexo_test::quote(path)).output;
	};
	const std::string systems = count("/vexo/machine[not(@isdevice)]");
	EXPECT_NE("0\n", systems);
	for (const char *element : { "driver", "sound", "input" })
	{
		EXPECT_EQ(systems, count(std::string("/vexo/machine[not(@isdevice)][count(") + element + ")=1]")) << element;
	}
	const std::string zn_roms = "/vexo/machine[not(@isdevice)][starts-with(@sourcefile, \"zn\") or @sourcefile=\"capcom.cpp\" or @sourcefile=\"acclaim.cpp\" or @sourcefile=\"taito.cpp\"]/rom";
	EXPECT_NE("0\n", count(zn_roms));
	EXPECT_EQ("0\n", count(zn_roms + "[@merge or @crc or @sha1]"));
	EXPECT_EQ("1\n", count("/vexo/machine[@name=\"qsound_hle\"]/rom[@name=\"dl-1425.bin\"][@crc=\"d6cf5ef5\"][@sha1=\"555f50fe5cdf127619da7d854c03f4a244a0c501\"]"));

	// the fixtures and the build together write every element the document type declares
	const std::string_view dtd = info_xml_creator::dtd_text();
	int declared = 0;
	for (std::size_t at = dtd.find("<!ELEMENT "); at != std::string_view::npos; at = dtd.find("<!ELEMENT ", at + 1))
	{
		std::string name(dtd.substr(at + 10, dtd.find(' ', at + 10) - at - 10));
		if (name == "__XML_ROOT__")
			name = "vexo";
		else if (name == "__XML_TOP__")
			name = "machine";
		++declared;
		EXPECT_NE("0\n", count("//" + name)) << name;
	}
	EXPECT_EQ(34, declared);
}
