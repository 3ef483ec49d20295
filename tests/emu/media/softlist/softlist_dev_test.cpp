// The software list device over fixture systems and lists written to a hash
// folder of each test's own: parsing on first use, release, look-ups by name
// and by closeness, compatibility and the choice of a media device.
#include "softlist_fixture.h"

#include "image_test_devices.h"
#include "machine/drivenum.h"

#include "osd_output_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using softlist_test::list_dir;

namespace {

// Wraps ready-made item elements in a complete list document. The strings go in without escaping,
// so callers must keep markup characters such as & and quotes out of names and descriptions.
std::string item_list(const std::string &name, const std::string &items, const std::string &description = "")
{
	return "<?xml version=\"1.0\"?>\n<softwarelist name=\"" + name + "\" description=\"" + description + "\">\n" + items + "</softwarelist>\n";
}

// Builds one software element with a fixed year and publisher. The parts argument is raw XML that
// replaces the default single testcart part, so a test can supply several parts, features or
// another interface.
std::string item(const std::string &name, const std::string &description, const std::string &parts = "<part name=\"cart\" interface=\"testcart\"/>")
{
	return "\t<software name=\"" + name + "\">\n\t\t<description>" + description + "</description>\n\t\t<year>1990</year>\n\t\t<publisher>Vexo</publisher>\n\t\t"
			+ parts + "\n\t</software>\n";
}

} // anonymous namespace


TEST(SoftwareListDevice, ParsesOnFirstUseAndAgainAfterRelease)
{
	list_dir dir;
	softlist_test::fixture_config config(dir, "slsys");
	software_list_device &carts = config.list("carts");
	// The name and type are known before slcarts.xml has been written, so they come from the
	// machine configuration and not from the file.
	EXPECT_EQ("slcarts", carts.list_name());
	EXPECT_EQ(LIST_ORIGINAL, carts.list_type());
	EXPECT_EQ(LIST_COMPATIBLE, config.list("flops").list_type());

	// written after the device was made, read when first asked
	dir.write_list("slcarts", item_list("slcarts", item("puzzle", "Puzzle"), "Carts"));
	// This first call to items() triggers the parse. The description and error text checked next
	// come from that same parse.
	ASSERT_EQ(1U, carts.items().size());
	EXPECT_EQ("Carts", carts.description());
	EXPECT_EQ("", carts.error_text());

	// The file now has two items, but the parsed list is kept and still shows one until release()
	// drops it.
	dir.write_list("slcarts", item_list("slcarts", item("puzzle", "Puzzle") + item("racer", "Racer")));
	EXPECT_EQ(1U, carts.items().size());
	{
		// The block limits the capture to release(), so messages from the parse that follows are
		// not part of the comparison.
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
		carts.release();
		EXPECT_EQ("Resetting slcarts.xml\n", capture.text(OSD_OUTPUT_CHANNEL_VERBOSE));
	}
	EXPECT_EQ(2U, carts.items().size());
	// The second file was written with the default empty description, so this also shows that
	// "Carts" from the first parse did not survive the release.
	EXPECT_EQ("", carts.description());
}

// Moving a driver_enumerator past a system releases the software lists of that system's
// configuration, and only those that were parsed.
TEST(SoftwareListDevice, ADriverWalkReleasesTheListsItLeaves)
{
	list_dir dir;
	dir.write_list("slcarts", item_list("slcarts", item("puzzle", "Puzzle")));
	emu_options options;
	options.set_value(OPTION_HASHPATH, dir.hash_path(), 151);
	driver_enumerator walk(options, "slsys");
	ASSERT_TRUE(walk.next());
	// Holding the shared pointer keeps the configuration alive once the walk has moved on. Without
	// it the two device references could dangle when parsed() is asked at the end.
	std::shared_ptr<machine_config> const config = walk.config();
	auto &carts = dynamic_cast<software_list_device &>(*config->root_device().subdevice("carts"));
	auto &flops = dynamic_cast<software_list_device &>(*config->root_device().subdevice("flops"));
	ASSERT_EQ(1U, carts.items().size());
	// Asking parsed() does not itself start a parse, which is why flops can be seen as unread here
	// while carts, whose items were just counted, is not.
	ASSERT_TRUE(carts.parsed());
	ASSERT_FALSE(flops.parsed());

	// only the list that was read is reset
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	// The filter "slsys" matches one system, so this step finds no further driver. It still leaves
	// the current one, and that is what triggers the reset.
	EXPECT_FALSE(walk.next());
	EXPECT_EQ("Resetting slcarts.xml\n", capture.text(OSD_OUTPUT_CHANNEL_VERBOSE));
	EXPECT_FALSE(carts.parsed());
	EXPECT_FALSE(flops.parsed());
}

TEST(SoftwareListDevice, MissingFileIsAnEmptyList)
{
	list_dir dir;
	softlist_test::fixture_config config(dir, "slsys");
	software_list_device &carts = config.list("carts");
	// Asking for the error text is enough to start the first parse. The failed open is then
	// remembered like a successful one, so the later find() calls do not touch the disk.
	EXPECT_EQ("Error opening file: slcarts.xml\n", carts.error_text());
	EXPECT_TRUE(carts.items().empty());
	EXPECT_EQ(nullptr, carts.find("puzzle"));
	// not looked for again until released
	dir.write_list("slcarts", item_list("slcarts", item("puzzle", "Puzzle")));
	EXPECT_EQ(nullptr, carts.find("puzzle"));
	carts.release();
	EXPECT_NE(nullptr, carts.find("puzzle"));
}

TEST(SoftwareListDevice, FindIgnoresCaseAndTakesWildcards)
{
	list_dir dir;
	// The order matters: puzzle2 stands before puzzle, so "puz*" gives puzzle2, the first match in
	// the list, while the plain name "puzzle" must still give the exact item and not its longer
	// neighbour.
	dir.write_list("slcarts", item_list("slcarts", item("puzzle2", "Puzzle 2") + item("puzzle", "Puzzle") + item("Racer", "Racer")));
	softlist_test::fixture_config config(dir, "slsys");
	software_list_device &carts = config.list("carts");
	struct find_case
	{
		const char *name;
		const char *found;
	};
	find_case const cases[] = {
		{ "PUZZLE", "puzzle" }, { "puzzle", "puzzle" }, { "puz*", "puzzle2" }, { "racer", "Racer" },
		{ "?acer", "Racer" }, { "puzzle3", nullptr }, { "", nullptr }, { "x*", nullptr },
	};
	for (const find_case &c : cases)
	{
		const software_info *const found = carts.find(c.name);
		// A null result is turned into "(none)" on both sides, so that a hit and a miss can be
		// compared and printed as strings.
		EXPECT_EQ(c.found ? std::string(c.found) : std::string("(none)"), found ? found->short_name() : std::string("(none)")) << c.name;
	}
	// Look-up of a list by its name is case-sensitive, unlike look-up of an item within a list.
	EXPECT_EQ(&carts, software_list_device::find_by_name(config.config(), "slcarts"));
	EXPECT_EQ(nullptr, software_list_device::find_by_name(config.config(), "SLCARTS"));
}

TEST(SoftwareListDevice, CompatibilityFollowsTheFilter)
{
	list_dir dir;
	auto const part = [] (const char *name, const char *features) {
		return std::string("<part name=\"") + name + "\" interface=\"testcart\">" + features + "</part>";
	};
	// One item holds a part for each mix of features: none, incompatibility only, compatibility
	// only, and both with Q on each side.
	dir.write_list("slflops", item_list("slflops", item("x", "X",
			part("plain", "") +
			part("inc", "<feature name=\"incompatibility\" value=\"P,N\"/>") +
			part("incsub", "<feature name=\"incompatibility\" value=\"ABC\"/>") +
			part("comp", "<feature name=\"compatibility\" value=\"P\"/>") +
			part("both", "<feature name=\"compatibility\" value=\"N,Q\"/><feature name=\"incompatibility\" value=\"Q\"/>"))));
	softlist_test::fixture_config config(dir, "slsys");
	software_list_device &flops = config.list("flops");
	const software_info *const x = flops.find("x");
	ASSERT_NE(nullptr, x);
	struct compat_case
	{
		const char *filter;
		const char *part;
		software_list_device::part_compatibility result;
	};
	// With no filter set, even a part with an incompatibility is compatible. Otherwise
	// incompatibility is decided first: for "Q,N" the part "both" lists N as compatible, yet its
	// incompatibility with Q wins. A part that has a compatibility list matching no entry of the
	// filter is "not listed", while a part without such a list is compatible.
	compat_case const cases[] = {
		{ nullptr, "inc", software_list_device::PART_COMPATIBLE },
		{ "N", "plain", software_list_device::PART_COMPATIBLE },
		{ "N", "inc", software_list_device::PART_INCOMPATIBLE },
		{ "N", "comp", software_list_device::PART_NOT_LISTED },
		{ "P", "comp", software_list_device::PART_COMPATIBLE },
		{ "N", "both", software_list_device::PART_COMPATIBLE },
		{ "Q,N", "both", software_list_device::PART_INCOMPATIBLE },
		// the search is over substrings
		{ "C", "incsub", software_list_device::PART_INCOMPATIBLE },
		{ "X,Y", "comp", software_list_device::PART_NOT_LISTED },
	};
	for (const compat_case &c : cases)
	{
		flops.set_filter(c.filter);
		// The result of find_part is dereferenced at once, so each part name in the table must
		// exist in the item written above.
		EXPECT_EQ(c.result, flops.is_compatible(*x->find_part(c.part))) << (c.filter ? c.filter : "(none)") << ' ' << c.part;
	}
}

TEST(SoftwareListDevice, ApproximateMatchesListEachItemOnce)
{
	list_dir dir;
	// Three parts share the interface asked for, so an item listed once per part would fill
	// several places in the result table.
	std::string const three = "<part name=\"a\" interface=\"testcart\"/><part name=\"b\" interface=\"testcart\"/><part name=\"c\" interface=\"testcart\"/>";
	dir.write_list("slcarts", item_list("slcarts",
			item("puzzle", "Puzzle", three) + item("puzzler", "Puzzler") + item("zzz", "Other") + item("flop", "Flop", "<part name=\"f\" interface=\"testflop\"/>"), "Carts"));
	softlist_test::fixture_config config(dir, "slsys");
	software_list_device &carts = config.list("carts");

	// There is one place more than there are items with a testcart part. Distance does not exclude
	// an item, so zzz still takes the third place; flop is left out by its interface, and the
	// fourth place stays null.
	const software_info *matches[4] = { nullptr, nullptr, nullptr, nullptr };
	carts.find_approx_matches("puzle", 4, matches, "testcart");
	// Stops the test before the checks below dereference the entries, should fewer than three
	// matches come back.
	ASSERT_NE(nullptr, matches[2]);
	EXPECT_EQ("puzzle", matches[0]->short_name());
	EXPECT_EQ("puzzler", matches[1]->short_name());
	EXPECT_EQ("zzz", matches[2]->short_name());
	EXPECT_EQ(nullptr, matches[3]);

	// an empty name leaves the table alone
	const software_info *untouched[1] = { matches[0] };
	carts.find_approx_matches("", 1, untouched, nullptr);
	EXPECT_EQ(matches[0], untouched[0]);

	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	// Only flop has a testflop part, so the other items of the same list do not appear although
	// the name is compared loosely.
	software_list_device::display_matches(config.config(), "testflop", "flap");
	EXPECT_EQ("\n\"flap\" approximately matches the following\nsupported software items (best match first):\n\n"
			"* Software list \"slcarts\" (Carts) matches: \n"
			"flop              Flop\n"
			"\n", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
}

TEST(SoftwareListDevice, DisplayMatchesHeaderAndCompatibleLists)
{
	list_dir dir;
	dir.write_list("slflops", item_list("slflops", item("disk", "Disk"), "Flops"));
	softlist_test::fixture_config config(dir, "slsys");
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	// No part has the interface "nothing", so slflops gets no heading of its own.
	software_list_device::display_matches(config.config(), "nothing", "dusk");
	// lists but no candidates: the header alone
	EXPECT_EQ("\n\"dusk\" approximately matches the following\nsupported software items (best match first):\n\n", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	software_list_device::display_matches(config.config(), nullptr, "dusk");
	// A null interface accepts parts of any interface, so disk is now found. Only the end of the
	// text is compared, which leaves the general header and any earlier output out of the check.
	// The heading says "Compatible" because slsys has flops as a compatible list.
	EXPECT_TRUE(capture.text(OSD_OUTPUT_CHANNEL_ERROR).ends_with("* Compatible software list \"slflops\" (Flops) matches: \ndisk              Disk\n\n"));

	softlist_test::fixture_config bare(dir, "slbare");
	// A capture of its own keeps the output of the calls above out of this check. For slbare not
	// even the header is printed.
	osd_output_capture quiet(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	software_list_device::display_matches(bare.config(), nullptr, "dusk");
	EXPECT_EQ("", quiet.text(OSD_OUTPUT_CHANNEL_ERROR));
}

TEST(SoftwareListDevice, MountableImageTakesTheInterfaceAndAutomount)
{
	list_dir dir;
	dir.write_list("slcarts", item_list("slcarts",
			item("plain", "Plain") +
			item("manual", "Manual", "<part name=\"cart\" interface=\"testcart\"><feature name=\"automount\" value=\"no\"/></part>") +
			item("flop", "Flop", "<part name=\"f\" interface=\"testflop\"/>") +
			item("none", "None", "<part name=\"n\" interface=\"nothing\"/>")));
	softlist_test::fixture_config config(dir, "slsys");
	software_list_device &carts = config.list("carts");
	// The explicit return type matters: without it the lambda would return a copy of the part. The
	// reference points into the parsed list, so carts must not be released while it is in use, and
	// the name must exist because find() is dereferenced unchecked.
	auto const part = [&carts] (const char *name) -> const software_part & { return carts.find(name)->parts().front(); };
	// Gives the device tag, or "(none)" for a null image, so that every outcome can be compared as
	// a string.
	auto const tag = [] (device_image_interface *image) { return image ? std::string(image->device().tag()) : std::string("(none)"); };

	// The combo device takes both interfaces: it is chosen for the testflop part, and also for the
	// testcart part once the predicate at the end turns cart1 down. With no predicate the testcart
	// part goes to cart1.
	EXPECT_EQ(":cart1", tag(software_list_device::find_mountable_image(config.config(), part("plain"))));
	EXPECT_EQ(":combo", tag(software_list_device::find_mountable_image(config.config(), part("flop"))));
	EXPECT_EQ("(none)", tag(software_list_device::find_mountable_image(config.config(), part("none"))));
	// never mounted automatically, even with free devices of its interface
	EXPECT_EQ("(none)", tag(software_list_device::find_mountable_image(config.config(), part("manual"))));
	// A predicate that accepts every device does not override automount="no"; it can only narrow
	// the choice.
	EXPECT_EQ("(none)", tag(software_list_device::find_mountable_image(config.config(), part("manual"), [] (const device_image_interface &) { return true; })));
	// the predicate picks among the devices of the interface
	EXPECT_EQ(":combo", tag(software_list_device::find_mountable_image(config.config(), part("plain"),
			[] (const device_image_interface &image) { return std::string(image.device().tag()) != ":cart1"; })));
}
