// The whole-list check as "-validate" runs it over the fixture systems: a
// list examined once however many systems name it, every finding of a
// faulty list, and the parse errors of a list broken before its first item.
#include "softlist_fixture.h"

#include "machine/validity.h"
#include "osd_output_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using softlist_test::list_dir;
using softlist_test::run_verb;

namespace {
namespace softlist_validity_checks {

// Attributes, texts and parts are raw XML and go in unescaped. An empty string leaves that group
// of elements out, which is how an item without description, year, publisher or parts is made.
std::string item(const std::string &attributes, const std::string &texts, const std::string &parts)
{
	return "\t<software " + attributes + ">\n" + texts + parts + "\t</software>\n";
}

const std::string TEXTS = "\t\t<description>D</description>\n\t\t<year>1990</year>\n\t\t<publisher>P</publisher>\n";

// The defaults are values that cause no finding, so a caller spells out just the text it wants to
// be wrong.
std::string texts(const std::string &description, const std::string &year = "1990")
{
	return "\t\t<description>" + description + "</description>\n\t\t<year>" + year + "</year>\n\t\t<publisher>P</publisher>\n";
}

// A part that causes no finding: a lower-case area name, a complete hash, and a ROM whose 16 bytes
// exactly fill the area.
const std::string PLAIN_PART = "\t\t<part name=\"cart\" interface=\"testcart\"><dataarea name=\"rom\" size=\"16\"><rom name=\"a.bin\" size=\"16\" crc=\"00000000\" sha1=\"0000000000000000000000000000000000000000\"/></dataarea></part>\n";

std::string list_of(const std::string &items)
{
	return "<?xml version=\"1.0\"?>\n<softwarelist name=\"slcarts\">\n" + items + "</softwarelist>\n";
}

// what the check prints for the list alone, through a checker in validate-all mode
struct check_output
{
	std::string errors;
	// Warnings go to this channel and not among the errors; the "Resetting" line of the list lands
	// here as well.
	std::string verbose;
};

// Builds a new configuration and checker for each call, so a test can rewrite the list file and
// call again without seeing the earlier contents.
check_output check_list(const list_dir &dir)
{
	softlist_test::fixture_config config(dir, "slsys");
	validity_checker valid(config.options());
	valid.set_validate_all(true);
	// Has to exist before the check runs, and its texts have to be read before it goes out of
	// scope at the end of the function.
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR) | osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	// "carts" is the name under which the system holds its list, while the file and the findings
	// go by "slcarts".
	config.list("carts").internal_validity_check(valid);
	return check_output{ capture.text(OSD_OUTPUT_CHANNEL_ERROR), capture.text(OSD_OUTPUT_CHANNEL_VERBOSE) };
}



TEST(SoftlistValidity, EveryFindingOfAFaultyList)
{
	list_dir dir;
	// 40 hex digits, so the sum itself is well-formed and the one invalid hash string comes from
	// the CRC "xyz".
	std::string const sha = "0000000000000000000000000000000000000000";
	// The order of the items matters, as the findings are expected in the same order. The second
	// "good" repeats both name and description and gets a finding for each, while "Good" differs
	// in case and is no duplicate. The item "clone" names its parent as "GOOD" and gives no
	// finding, because the parent lookup ignores case.
	dir.write_list("slcarts", list_of(
			item("name=\"good\"", texts("Good"), PLAIN_PART) +
			item("name=\"bare\"", "", "") +
			item("name=\"good\"", texts("Good"), PLAIN_PART) +
			item("name=\"Good\"", texts("Other", "19x0"), PLAIN_PART) +
			item("name=\"self\" cloneof=\"self\"", texts("Self"), PLAIN_PART) +
			item("name=\"orphan\" cloneof=\"nobody\"", texts("Orphan"), PLAIN_PART) +
			item("name=\"clone\" cloneof=\"GOOD\"", texts("Clone"), PLAIN_PART) +
			item("name=\"clone2\" cloneof=\"clone\"", texts("Clone 2"), PLAIN_PART) +
			item("name=\"averyveryverylongname\"", texts("Long"), PLAIN_PART) +
			item("name=\"parts\"", texts("Parts"),
				"\t\t<part name=\"p\" interface=\"testcart\"/>\n"
				"\t\t<part name=\"p\" interface=\"testcart\"><dataarea name=\"Rom\" size=\"16\"><rom name=\"bad:label\" size=\"16\" crc=\"xyz\" sha1=\"" + sha + "\"/></dataarea></part>\n"
				"\t\t<part name=\"averyveryverylongpart\" interface=\"testcart\"><dataarea name=\"rom\" size=\"0x4000\">"
					"<rom name=\"over.bin\" size=\"0x200\" offset=\"0x3f00\" crc=\"00000000\" sha1=\"" + sha + "\"/>"
					"<rom name=\"fits.bin\" size=\"0x200\" offset=\"0x3e00\" crc=\"00000000\" sha1=\"" + sha + "\"/>"
					"<rom size=\"0x100\" offset=\"0x3f00\" loadflag=\"reload\"/>"
					"<rom size=\"0x400\" loadflag=\"ignore\"/>"
					"<rom name=\"wrap.bin\" size=\"0xffffff00\" offset=\"0x200\" crc=\"00000000\" sha1=\"" + sha + "\"/>"
					"<rom size=\"0x10\" offset=\"0x3ff8\" loadflag=\"continue\"/></dataarea></part>\n"
				"\t\t<part name=\"empty\" interface=\"testcart\"><dataarea name=\"none\" size=\"0\"><rom name=\"x.bin\" size=\"0x100\" offset=\"0x100\" crc=\"00000000\" sha1=\"" + sha + "\"/></dataarea>"
					"<dataarea name=\"last\" size=\"4\"/></part>\n"
				"\t\t<part name=\"disk\" interface=\"testcart\"><diskarea name=\"hd\"><disk name=\"hd\" sha1=\"" + sha + "\"/></diskarea></part>\n")));
	check_output const out = check_list(dir);
	// The area is 0x4000 bytes long. The ROM over.bin ends at 0x3f00 + 0x200 = 0x4100 and is
	// reported; fits.bin ends at 0x3e00 + 0x200 = 0x4000, exactly the limit, and passes, as does
	// the reload at 0x3f00 + 0x100. The final continue ends at 0x3ff8 + 0x10 = 0x4008, which gives
	// the second line for wrap.bin. The ignored piece adds no line.
	EXPECT_EQ(
			"slcarts.xml: bare has no description\n"
			"slcarts.xml: bare has no year\n"
			"slcarts.xml: bare has no publisher\n"
			"slcarts.xml: bare has no parts\n"
			"slcarts.xml: good is a duplicate name (good)\n"
			"slcarts.xml: good has duplicate description 'Good' (good)\n"
			"slcarts.xml: Good contains invalid characters\n"
			"slcarts.xml: Good has an invalid year '19x0'\n"
			"slcarts.xml: self is set as a clone of itself\n"
			"slcarts.xml: orphan is a clone of non-existent parent nobody\n"
			"slcarts.xml: clone2 is a clone clone which is a clone of GOOD\n"
			"slcarts.xml: averyveryverylongname parent software name must be 16 characters or less\n"
			"slcarts.xml: parts part p has no data areas\n"
			"slcarts.xml: parts part p has duplicate name\n"
			"slcarts.xml: parts part p data area name 'Rom' contains invalid characters\n"
			"slcarts.xml: parts part p ROM label 'bad:label' contains invalid characters\n"
			"slcarts.xml: parts part p ROM 'bad:label' has invalid hash string 'RxyzS" + sha + "'\n"
			"slcarts.xml: parts part averyveryverylongpart name must be 16 characters or less\n"
			"slcarts.xml: parts part averyveryverylongpart ROM 'over.bin' extends past the defined data area\n"
			// a 32-bit sum would wrap to 0x100 and pass
			"slcarts.xml: parts part averyveryverylongpart ROM 'wrap.bin' extends past the defined data area\n"
			// a piece is reported under the file before it
			"slcarts.xml: parts part averyveryverylongpart ROM 'wrap.bin' extends past the defined data area\n",
			out.errors);
	// an area of size 0 takes no content and reports no overflow; a disk area is never empty
	EXPECT_EQ(
			"slcarts.xml: parts part empty has empty data area 'none' (warning)\n"
			"slcarts.xml: parts part empty has empty data area 'last' (warning)\n"
			"Resetting slcarts.xml\n",
			out.verbose);
}

// When the parser has reported anything, its lines appear under one heading and no findings about
// items are added.
TEST(SoftlistValidity, ParseErrorsAreReportedAlone)
{
	list_dir dir;
	// broken before any item: the check must still see it
	dir.write_list("slcarts", "<?xml version=\"1.0\"?>\n<softwarelist name=\"slcarts\">\n<bogus>\n</softwarelist>\n");
	check_output const broken = check_list(dir);
	// The unknown tag does not end the reading, so the syntax error on the next line is reported
	// too. Its column is 2 because the position is that of the tag name, after the two characters
	// "</".
	EXPECT_EQ("slcarts.xml: Errors parsing software list:\n"
			"slcarts.xml(3.0): Unknown tag: bogus\n"
			"slcarts.xml(4.2): mismatched tag\n", broken.errors);

	// an empty list and a missing one pass silently
	dir.write_list("slcarts", "<?xml version=\"1.0\"?>\n<softwarelist name=\"slcarts\"/>\n");
	EXPECT_EQ("", check_list(dir).errors);
	// A directory to which no list file was written, standing for a list that is not installed.
	softlist_test::list_dir empty;
	EXPECT_EQ("", check_list(empty).errors);
}

TEST(SoftlistValidity, ValidateChecksASharedListOnce)
{
	list_dir dir;
	// The empty description is the item's single fault, so its finding can be counted to tell how
	// often the list was examined.
	dir.write_list("slcarts", list_of(item("name=\"x\"", texts(""), PLAIN_PART)));
	// the checker builds its configurations over blank options, whose hash
	// path is the folder "hash" of the working directory
	std::filesystem::path const previous = std::filesystem::current_path();
	// The working directory belongs to the whole process, so it is put back right after the run
	// and before the first assertion, which could otherwise leave the test early and disturb later
	// ones.
	std::filesystem::current_path(dir.dir().path());
	softlist_test::verb_result const run = run_verb(dir, { "-validate", "sl*" });
	std::filesystem::current_path(previous);
	// A finding in a list is enough to make the verb return a failing status.
	EXPECT_EQ(1, run.status) << run.out << run.err;
	std::string const finding = "slcarts.xml: x has no description\n";
	std::string::size_type const first = run.err.find(finding);
	ASSERT_NE(std::string::npos, first) << run.err;
	// Searches again from one character past the first hit; finding nothing proves that the
	// systems matching "sl*" did not each check the list.
	EXPECT_EQ(std::string::npos, run.err.find(finding, first + 1)) << run.err;
}

} // namespace softlist_validity_checks
} // anonymous namespace
