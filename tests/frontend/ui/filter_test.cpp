// The selection filters: the kinds of both families over the ZN systems and
// drivers copied from them with the flags a case needs, the custom filter
// file written and compared with cmp (a UTF-16 copy by iconv, a CR LF copy
// by sed), the category filter over a folder of the tests' own, and the
// custom filters' rules seen through the file reader.

#include "ui_fixture.h"

#include "ui/filter.h"
#include "ui/inifile.h"
#include "ui/menu.h"
#include "ui/selector.h"
#include "ui/ui.h"
#include "ui/moptions.h"
#include "ui/utils.h"
#include "language.h"

#include "device/gamedrv.h"
#include "input/inputtype.h"
#include "machine/drivenum.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "media/romentry.h"
#include "render/render.h"
#include "render/rendfont.h"

#include "osd_output_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {
namespace filter_checks {

using ui::machine_filter;
using ui::software_filter;

// a system of the tests' driver list, which holds every name asked here
const game_driver &system_named(const char *name)
{
	// EXPECT is used since ASSERT cannot return from a function with a result. An unknown name is
	// thus recorded as a failure, and the clamp to 0 then hands back the first driver instead of
	// indexing with a negative number.
	int const index = driver_list::find(name);
	EXPECT_LE(0, index) << name;
	return driver_list::driver(std::max(index, 0));
}

std::string read_file(const std::string &path)
{
	return vexo_test::run_command("cat " + vexo_test::quote(path));
}

// Expected labels are written with command codes such as "_>" or "@custom1" and go through the
// conversion function, so the tests need not spell out the converted characters.
std::string glyph(std::string text)
{
	convert_command_glyph(text);
	return text;
}

// a filter read from text held in memory, as the remembered filter is
template <class Family>
typename Family::ptr read_text(const std::string &text, const typename Family::data_type &data)
{
	// The text belongs to the caller and outlives the file object, which ends with this function.
	// The result is null when the first line names no filter, so callers check it or expect it.
	emu_file file(OPEN_FLAG_READ);
	EXPECT_EQ(osd_file::error::NONE, file.open_ram(text.data(), u32(text.size())));
	return Family::create(file, data, 0);
}

// UI options whose folders are the test's own
struct folder_options : ui_options
{
	explicit folder_options(const std::string &folder)
	{
		// Both settings point at the given folder, so neither is left at its default and a test
		// finds just the files it wrote itself.
		set_value("ui_path", folder, 151);
		set_value("categorypath", folder, 151);
	}
};

// a category index over a folder, which the filters then read
class category_folder
{
public:
	category_folder() : m_options(m_folder.path()) { }
	// The services are global pointers. They are cleared here because the index dies with this
	// object, and a filter made in a later test would otherwise be given a dead one.
	~category_folder() { ui::set_filter_services(nullptr, nullptr); }

	vexo_test::temp_dir &folder() { return m_folder; }
	// Call this after writing the files: a new index is made over the folder and registered for
	// the filters. A second call destroys the index handed out before, so references to it must
	// not be kept.
	inifile_manager &index()
	{
		m_index = std::make_unique<inifile_manager>(m_options);
		ui::set_filter_services(m_index.get(), nullptr);
		return *m_index;
	}

private:
	// The order of these members matters: the options are built from the folder's path and the
	// index from the options, so each has to be declared after the one it needs.
	vexo_test::temp_dir m_folder{ "uifilt" };
	folder_options m_options;
	std::unique_ptr<inifile_manager> m_index;
};

// a driver record copied from a ZN system with other flags, ROMs or parent
struct fixture_driver
{
	// Fields a test does not set keep the values of bam2. The top bit of flags, 0x80000000, is the
	// tests' own way to say that the system is available; it becomes the third argument of the
	// record.
	explicit fixture_driver(u32 flags, const tiny_rom_entry *rom = nullptr, const char *parent = "0") : driver(system_named("bam2"))
	{
		driver.flags = machine_flags::type(flags);
		driver.rom = rom;
		driver.parent = parent;
		// The record is made last, after the driver's fields have been changed. A test that alters
		// the driver later has to make the record again, because the maker is taken over at that
		// moment.
		info = ui_system_info(driver, 0, (flags & 0x80000000U) != 0);
	}
	// The record refers to the driver beside it, so a copied or moved fixture would have a record
	// that points at the old place. Containers therefore hold these by pointer.
	game_driver driver;
	ui_system_info info;
};

std::vector<const game_driver *> all_drivers()
{
	std::vector<const game_driver *> result;
	for (std::size_t i = 0; i < driver_list::total(); ++i)
		result.push_back(&driver_list::driver(i));
	return result;
}

// The systems are offered as available, whatever ROMs are present. Tests compare the size of the
// result with the driver total to show that a filter lets everything through.
std::set<std::string> passing(const machine_filter &filter)
{
	std::set<std::string> names;
	for (const game_driver *driver : all_drivers())
	{
		if (filter.apply(ui_system_info(*driver, 0, true)))
			names.insert(driver->name);
	}
	return names;
}


// ---------------------------------------------------------------- model

TEST(FilterModel, NamesAndFactory)
{
	// The position of a name is the number of its kind, and later tests rely on it: the flag table
	// takes the opposite kind as the next number, and the exclusion tables are written in plain
	// numbers. A kind put in the middle shifts them.
	EXPECT_EQ(22, int(machine_filter::COUNT));
	EXPECT_EQ(15, int(software_filter::COUNT));
	std::vector<std::string> machine, software;
	for (unsigned t = 0; t < machine_filter::COUNT; ++t)
		machine.push_back(machine_filter::config_name(machine_filter::type(t)));
	for (unsigned t = 0; t < software_filter::COUNT; ++t)
		software.push_back(software_filter::config_name(software_filter::type(t)));
	EXPECT_EQ((std::vector<std::string>{ "Unfiltered", "Available", "Unavailable", "Working", "Not Working", "Mechanical", "Not Mechanical",
			"Category", "Favorites", "BIOS", "Not BIOS", "Parents", "Clones", "Manufacturer", "Year", "Save Supported", "Save Unsupported",
			"CHD Required", "No CHD Required", "Vertical Screen", "Horizontal Screen", "Custom Filter" }), machine);
	EXPECT_EQ((std::vector<std::string>{ "Unfiltered", "Available", "Unavailable", "Favorites", "Parents", "Clones", "Year", "Publisher",
			"Supported", "Partially Supported", "Unsupported", "Release Region", "Device Type", "Software List", "Custom Filter" }), software);

	ui::machine_filter_data data;
	ui::software_filter_data swdata;
	// COUNT is the number of kinds and not a kind, so the factory answers null for it. The loops
	// below then show that the kinds before it can be made without a value and without a file.
	EXPECT_EQ(nullptr, machine_filter::create(machine_filter::COUNT, data, nullptr, nullptr, 0));
	EXPECT_EQ(nullptr, software_filter::create(software_filter::COUNT, swdata, nullptr, nullptr, 0));
	for (unsigned t = 0; t < machine_filter::COUNT; ++t)
	{
		machine_filter::ptr const filter = machine_filter::create(machine_filter::type(t), data, nullptr, nullptr, 0);
		ASSERT_NE(nullptr, filter);
		EXPECT_EQ(t, unsigned(filter->get_type()));
		EXPECT_STREQ(machine[t].c_str(), filter->config_name());
	}
	for (unsigned t = 0; t < software_filter::COUNT; ++t)
		EXPECT_EQ(t, unsigned(software_filter::create(software_filter::type(t), swdata, nullptr, nullptr, 0)->get_type()));

	// the system Favorites filter passes every system
	EXPECT_EQ(driver_list::total(), passing(*data.get_filter(machine_filter::FAVORITES)).size());
}

TEST(FilterModel, TranslatedYearChangesOnlyTheDisplayName)
{
	vexo_test::temp_dir folder("uifiltmo");
	// The catalogue translates the single word "Year", so a name that stays English below is one
	// that has no entry. The msgfmt program has to be installed to compile it.
	folder.write("de.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\nmsgid \"Year\"\nmsgstr \"Jahr\"\n");
	ASSERT_EQ(0, std::system(("msgfmt -o " + folder / "de.mo" + " " + folder / "de.po").c_str()));
	// The catalogue text is kept in a local that lives until the catalogue is unloaded further
	// down.
	std::string const catalogue = read_file(folder / "de.mo");
	lang_detail::load_catalogue(catalogue.data(), catalogue.size(), "de");

	ui::machine_filter_data data;
	data.add_year("1996");
	machine_filter::ptr const year = machine_filter::create(machine_filter::YEAR, data, "1996", nullptr, 0);
	// The display name follows the language, while the configuration name stays English because it
	// is what gets written to files; a file saved in one language can then be read in another.
	EXPECT_STREQ("Jahr", machine_filter::display_name(machine_filter::YEAR));
	EXPECT_STREQ("Jahr", year->display_name());
	EXPECT_STREQ("Year", year->config_name());
	// A filter marks the name of its own kind and leaves the others bare. "Manufacturer" comes
	// back unmarked, and untranslated since the catalogue lacks it.
	EXPECT_EQ(glyph("_> ") + "Jahr", year->adorned_display_name(machine_filter::YEAR));
	EXPECT_EQ("Manufacturer", year->adorned_display_name(machine_filter::MANUFACTURER));
	// The configuration string starts with the name of the current kind, so the kind has to be set
	// as well as the filter. The string reads "Year" although the display name is "Jahr" at this
	// point.
	data.set_current_filter_type(machine_filter::YEAR);
	data.set_filter(machine_filter::create(machine_filter::YEAR, data, "1996", nullptr, 0));
	EXPECT_EQ("Year,1996", data.get_config_string());

	{
		// Unloading puts the English names back for the tests that run after this one in the same
		// process. The capture keeps whatever it prints out of the test's output.
		osd_output_capture quiet;
		lang_detail::load_catalogue(nullptr, 0, "none");
	}
	EXPECT_STREQ("Year", machine_filter::display_name(machine_filter::YEAR));
}

TEST(FilterModel, ChoiceFilters)
{
	// In flags, 1 means that a step left is possible and 2 a step right, so 3 is a choice in the
	// middle. steps_right is the number of steps tried after creation, which may be more than the
	// list allows.
	struct row { std::vector<std::string> choices; const char *value; unsigned steps_right; const char *text; u32 flags; bool adjuster; };
	// A value that matches no choice exactly falls back to the first: "capcom" differs in case and
	// "Capcom " by a blank, so both give "Acclaim". With no choices there is no text at all, even
	// if a value was given. Five steps right from the last choice stay on it.
	std::vector<row> const rows = {
		{ { }, "1996", 0, nullptr, 0, false },
		{ { "1994", "1995", "1996" }, nullptr, 0, "1994", 2, true },
		{ { "1994", "1995", "1996" }, nullptr, 1, "1995", 3, true },
		{ { "1994", "1995", "1996" }, "1996", 0, "1996", 1, true },
		{ { "1994", "1995", "1996" }, "1996", 5, "1996", 1, true },
		{ { "Acclaim" }, "Acclaim", 0, "Acclaim", 0, true },
		{ { "Acclaim", "Capcom" }, "capcom", 0, "Acclaim", 2, true },
		{ { "Acclaim", "Capcom" }, "Capcom ", 0, "Acclaim", 2, true } };
	for (const row &r : rows)
	{
		SCOPED_TRACE(std::string("value ") + (r.value ? r.value : "(none)"));
		ui::machine_filter_data data;
		for (const std::string &c : r.choices)
			data.add_manufacturer(c);
		// The manufacturer kind stands for the kinds with choices here. Its list is plain text, so
		// years serve as well as makers.
		machine_filter::ptr const filter = machine_filter::create(machine_filter::MANUFACTURER, data, r.value, nullptr, 0);
		for (unsigned i = 0; i < r.steps_right; ++i)
			filter->adjust_right();
		if (r.text)
		{
			EXPECT_STREQ(r.text, filter->filter_text());
			EXPECT_STREQ(r.text, filter->adjust_text());
		}
		else
		{
			EXPECT_EQ(nullptr, filter->filter_text());
			EXPECT_EQ(nullptr, filter->adjust_text());
		}
		EXPECT_EQ(r.flags, filter->arrow_flags());
		EXPECT_EQ(r.adjuster, filter->wants_adjuster());
		// no step past either end
		char const *const before = filter->filter_text();
		// Where the arrow is missing, the step has to be refused as well. For the middle choice,
		// flags 3, neither step is tried, so the filter is still where it was.
		if (!(r.flags & 2))
		{
			EXPECT_FALSE(filter->adjust_right());
		}
		if (!(r.flags & 1))
		{
			EXPECT_FALSE(filter->adjust_left());
		}
		// This compares pointers, not characters: the filter must still name the very same choice,
		// and with an empty list both are null.
		EXPECT_EQ(before, filter->filter_text());
	}

	// an empty list calls the handler at once; a simple filter too
	ui::machine_filter_data empty;
	int calls = 0;
	auto const handler = [&calls] (machine_filter &) { ++calls; };
	// neither is used by these kinds
	alignas(vexo_ui_manager) alignas(render_container) static unsigned char storage[std::max(sizeof(vexo_ui_manager), sizeof(render_container))];
	// No UI or container is ever built in this storage; it only gives the two references something
	// to bind to. Just kinds that call the handler at once may be shown with them, as a kind that
	// opens a menu would use the objects.
	vexo_ui_manager *const no_ui = reinterpret_cast<vexo_ui_manager *>(storage);
	render_container *const no_container = reinterpret_cast<render_container *>(storage);
	machine_filter::create(machine_filter::YEAR, empty, nullptr, nullptr, 0)->show_ui(*no_ui, *no_container, handler);
	machine_filter::create(machine_filter::WORKING, empty, nullptr, nullptr, 0)->show_ui(*no_ui, *no_container, handler);
	// The handler has run twice by now, before any frame, so these two calls were made from within
	// show_ui.
	EXPECT_EQ(2, calls);
}

TEST(FilterModel, CustomFilterWithoutValueHoldsOneAvailable)
{
	ui::machine_filter_data data;
	ui::software_filter_data swdata;
	// A type held by the custom filter is marked with the number of its slot, its own kind with
	// the mark of the current filter, and the rest not at all. Available is marked as slot 1
	// although nothing was configured, so a custom filter is not empty.
	machine_filter::ptr const custom = machine_filter::create(machine_filter::CUSTOM_FILTER, data, nullptr, nullptr, 0);
	EXPECT_EQ(glyph("@custom1 ") + "Available", custom->adorned_display_name(machine_filter::AVAILABLE));
	EXPECT_EQ("Unavailable", custom->adorned_display_name(machine_filter::UNAVAILABLE));
	EXPECT_EQ(glyph("_> ") + "Custom Filter", custom->adorned_display_name(machine_filter::CUSTOM_FILTER));
	EXPECT_TRUE(custom->wants_adjuster());
	EXPECT_STREQ("<set up filters>", custom->adjust_text());
	EXPECT_EQ(nullptr, custom->filter_text());
	software_filter::ptr const swcustom = software_filter::create(software_filter::CUSTOM_FILTER, swdata, nullptr, nullptr, 0);
	EXPECT_EQ(glyph("@custom1 ") + "Available", swcustom->adorned_display_name(software_filter::AVAILABLE));
}


// ---------------------------------------------------------------- system kinds

TEST(SystemFilters, FlagTable)
{
	// The first list needs a disk. In the second the disk region lies behind the end entry, so a
	// scan that ran past the end would find it. In the third the disk bit is set on an entry that
	// is not a region, so testing the bit alone would give the wrong answer.
	static tiny_rom_entry const disk_rom[] = {
		{ "maincpu", nullptr, 0, 0x1000, ROMENTRYTYPE_REGION },
		{ "ide:0:hdd", nullptr, 0, 1, ROMENTRYTYPE_REGION | REGION_DISK_DATA },
		{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END } };
	static tiny_rom_entry const disk_after_end[] = {
		{ "maincpu", nullptr, 0, 0x1000, ROMENTRYTYPE_REGION },
		{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END },
		{ "ide:0:hdd", nullptr, 0, 1, ROMENTRYTYPE_REGION | REGION_DISK_DATA } };
	static tiny_rom_entry const disk_flag_on_a_file[] = {
		{ "maincpu", nullptr, 0, 0x1000, ROMENTRYTYPE_REGION },
		{ "x.bin", nullptr, 0, 0x1000, 3 | REGION_DISK_DATA },
		{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END } };
	// This is the bit that fixture_driver reads as availability.
	constexpr u32 AVAILABLE = 0x80000000U;

	struct row { machine_filter::type positive; u32 flags; const tiny_rom_entry *rom; bool passes; };
	// For a kind there is a row that passes and one that does not, the latter often with another
	// bit set to show that just the right one is looked at: 0x40 is not mechanical, and 0x3 is not
	// a vertical screen, which needs 0x4.
	std::vector<row> const rows = {
		{ machine_filter::AVAILABLE, AVAILABLE, nullptr, true },
		{ machine_filter::AVAILABLE, 0, nullptr, false },
		{ machine_filter::WORKING, 0, nullptr, true },
		{ machine_filter::WORKING, 0x40, nullptr, false },
		{ machine_filter::MECHANICAL, 0x4000, nullptr, true },
		{ machine_filter::MECHANICAL, 0x40, nullptr, false },
		{ machine_filter::BIOS, 0x200, nullptr, true },
		{ machine_filter::BIOS, 0, nullptr, false },
		{ machine_filter::SAVE_SUPPORTED, 0x80, nullptr, true },
		{ machine_filter::SAVE_SUPPORTED, 0x200, nullptr, false },
		{ machine_filter::VERTICAL_SCREEN, 0x4, nullptr, true },
		{ machine_filter::VERTICAL_SCREEN, 0x3, nullptr, false },
		{ machine_filter::CHD_REQUIRED, 0, disk_rom, true },
		{ machine_filter::CHD_REQUIRED, 0, disk_after_end, false },
		{ machine_filter::CHD_REQUIRED, 0, disk_flag_on_a_file, false } };
	ui::machine_filter_data data;
	for (const row &r : rows)
	{
		SCOPED_TRACE(std::string(machine_filter::config_name(r.positive)) + " flags " + std::to_string(r.flags));
		fixture_driver const system(r.flags, r.rom);
		EXPECT_EQ(r.passes, data.get_filter(r.positive)->apply(system.info));
		// The opposite kind is the next number, for example Available 1 and Unavailable 2, or CHD
		// Required 17 and No CHD Required 18. This holds for the kinds in the table and must stay
		// so if kinds are added.
		EXPECT_EQ(!r.passes, data.get_filter(machine_filter::type(r.positive + 1))->apply(system.info));
		EXPECT_TRUE(data.get_filter(machine_filter::UNFILTERED)->apply(system.info));
	}
}

TEST(SystemFilters, ParentsAndClones)
{
	ui::machine_filter_data data;
	machine_filter &parents = *data.get_filter(machine_filter::PARENTS);
	machine_filter &clones = *data.get_filter(machine_filter::CLONES);
	// A clone is a system whose parent is found and is no BIOS root. So "0" makes a parent, and so
	// does coh1000a, which the next test finds among the BIOS roots, as well as a name that no
	// system has. Only jdredd makes a clone.
	struct row { const char *parent; bool is_parent; };
	for (const row &r : std::vector<row>{ { "0", true }, { "coh1000a", true }, { "nosuch", true }, { "jdredd", false } })
	{
		SCOPED_TRACE(r.parent);
		fixture_driver const system(0, nullptr, r.parent);
		EXPECT_EQ(r.is_parent, parents.apply(system.info));
		EXPECT_EQ(!r.is_parent, clones.apply(system.info));
	}
}

TEST(SystemFilters, ZnChdAndBiosRoots)
{
	ui::machine_filter_data data;
	// jdreddb is a clone of jdredd and is listed beside it, so clones are tested like other
	// systems and not left out.
	EXPECT_EQ((std::set<std::string>{ "bam2", "jdredd", "jdreddb", "primrag2" }), passing(*data.get_filter(machine_filter::CHD_REQUIRED)));
	std::set<std::string> const roots = passing(*data.get_filter(machine_filter::BIOS));
	EXPECT_EQ(9U, roots.size());
	// Whatever is taken for a BIOS root has no parent itself.
	for (const std::string &root : roots)
		EXPECT_STREQ("0", system_named(root.c_str()).parent) << root;
	EXPECT_TRUE(roots.count("coh1000a"));
}

TEST(SystemFilters, ManufacturerCutAndData)
{
	struct row { const char *text; const char *cut; };
	// The cut drops the parenthesis and the one character before it, taken to be a blank. In
	// "Capcom (licensed)" the parenthesis is at 7, so 6 characters stay; in "Abc(x)" it is at 3,
	// so "Ab" stays and the c is lost. A parenthesis at the very start cuts nothing.
	for (const row &r : std::vector<row>{ { "Capcom (licensed)", "Capcom" }, { "(c) x", "(c) x" }, { "Abc(x)", "Ab" }, { "Taito", "Taito" }, { "", "" } })
		EXPECT_EQ(r.cut, ui::machine_filter_data::extract_manufacturer(r.text)) << r.text;

	ui::machine_filter_data data;
	// The three Capcom entries are the same after the cut, so five makers come to three. The
	// makers and the years are handed in out of order and partly twice, to show that the finished
	// lists are sorted and without repeats.
	for (const char *maker : { "Taito", "Capcom (licensed)", "Capcom", "Acclaim", "Capcom (Sony license)" })
		data.add_manufacturer(maker);
	data.add_year("1997");
	data.add_year("1996");
	data.add_year("1997");
	data.finalise();
	EXPECT_EQ((std::vector<std::string>{ "Acclaim", "Capcom", "Taito" }), data.manufacturers());
	EXPECT_EQ((std::vector<std::string>{ "1996", "1997" }), data.years());

	// the filter cuts each maker in place as the list did
	ui::machine_filter_data against;
	against.add_manufacturer("Abc(x)");
	against.add_manufacturer("Capcom / Arika");
	against.add_manufacturer("Capcom (licensed)");
	// The value given to the filter is the maker after the cut, since that is what the list holds:
	// "Ab" for "Abc(x)".
	machine_filter::ptr const ab = machine_filter::create(machine_filter::MANUFACTURER, against, "Ab", nullptr, 0);
	machine_filter::ptr const capcom = machine_filter::create(machine_filter::MANUFACTURER, against, "Capcom", nullptr, 0);
	struct maker_row { const char *maker; bool ab; bool capcom; };
	// The comparison is for equality after the cut, not for a common beginning. "Abc" is not "Ab",
	// "Capcom / Arika" has no parenthesis and stays whole, and "Capcom(x)" is cut to "Capco", so
	// it does not count as Capcom.
	for (const maker_row &r : std::vector<maker_row>{ { "Abc(x)", true, false }, { "Ab", true, false }, { "Abc", false, false },
			{ "Capcom / Arika", false, false }, { "Capcom (Arika)", false, true }, { "Capcom", false, true }, { "Capcom(x)", false, false } })
	{
		fixture_driver system(0);
		system.driver.manufacturer = r.maker;
		// the record takes its driver's maker when made, as the list makes it
		system.info = ui_system_info(system.driver, 0, false);
		EXPECT_EQ(r.ab, ab->apply(system.info)) << r.maker;
		EXPECT_EQ(r.capcom, capcom->apply(system.info)) << r.maker;
	}

	// more makers than the filter keeps answers for: the answers stay right
	// when a new maker takes the place of one kept before
	std::vector<std::string> many;
	// Makers with an odd number carry a suffix that the cut removes, so both kept and cut names
	// are among them. 1234 is even and stands as it is.
	for (unsigned i = 0; i < 3000; ++i)
		many.push_back("Maker " + std::to_string(i) + ((i & 1) ? " (licensed)" : ""));
	ui::machine_filter_data crowded;
	for (std::string const &maker : many)
		crowded.add_manufacturer(maker);
	crowded.finalise();
	machine_filter::ptr const chosen = machine_filter::create(machine_filter::MANUFACTURER, crowded, "Maker 1234", nullptr, 0);
	fixture_driver crowd(0);
	// The second pass asks for the same makers again after 3000 others have gone by, when the
	// answers kept from the first pass may have been replaced.
	for (unsigned pass = 0; pass < 2; ++pass)
	{
		for (unsigned i = 0; i < many.size(); ++i)
		{
			// The driver holds a plain pointer into many, so many must not change while the loop
			// runs. The record is then made anew to take over the maker.
			crowd.driver.manufacturer = many[i].c_str();
			crowd.info = ui_system_info(crowd.driver, 0, false);
			ASSERT_EQ(i == 1234, chosen->apply(crowd.info)) << many[i];
		}
	}

	// with nothing collected every system passes; past the end of the list none
	ui::machine_filter_data empty;
	// Without choices the filter has nothing to compare with and lets the whole driver list
	// through.
	EXPECT_EQ(driver_list::total(), passing(*empty.get_filter(machine_filter::MANUFACTURER)).size());
	machine_filter::ptr const acclaim = machine_filter::create(machine_filter::MANUFACTURER, data, "Acclaim", nullptr, 0);
	std::set<std::string> const by_acclaim = passing(*acclaim);
	EXPECT_TRUE(by_acclaim.count("jdredd"));
	EXPECT_FALSE(by_acclaim.count("bam2"));
	// a new choice gives new answers for the same systems
	ASSERT_TRUE(acclaim->adjust_right());
	// The step to the right has moved the choice from Acclaim to Capcom, the next in the sorted
	// list, so the variable's name no longer fits. Answers kept for Acclaim must be dropped with
	// the step, or jdredd would still pass.
	std::set<std::string> const by_capcom = passing(*acclaim);
	EXPECT_FALSE(by_capcom.count("jdredd"));
	EXPECT_TRUE(by_capcom.count("strider2"));
}

TEST(SystemFilters, ZnListsEqualThoseOfTheListing)
{
	vexo_test::temp_dir folder("uifiltxml");
	std::string const xml = folder / "list.xml";
	// The expected lists do not come from the code under test: the built program prints its XML
	// listing and a Python script works out names, makers and years from it. The test needs the
	// program, python3 and the script in the UI test folder.
	ASSERT_EQ(0, std::system((std::string(VEXO_PROGRAM) + " -listxml > " + xml).c_str()));
	std::string const lists = vexo_test::run_command("python3 " VEXO_UI_TEST_DIR "/filter_lists.py " + xml);
	// The script's three lists are parted by a line of two dashes. The separator is four
	// characters long with its line ends, hence the steps of 4. If the first is missing, the
	// second search finds none either, so one check on second covers both.
	std::size_t const first = lists.find("\n--\n");
	std::size_t const second = lists.find("\n--\n", first + 4);
	ASSERT_NE(std::string::npos, second) << lists;
	std::vector<std::string> const names = tokenize(lists.substr(0, first), '\n');
	// The length leaves out the first separator and stops before the second: with separators at
	// 100 and 160 it is 160 - 100 - 4 = 56 characters from 104 on.
	std::vector<std::string> const makers = tokenize(lists.substr(first + 4, second - first - 4), '\n');
	std::vector<std::string> const years = tokenize(lists.substr(second + 4), '\n');
	EXPECT_EQ(108U, names.size());

	ui::machine_filter_data data;
	for (const std::string &name : names)
	{
		// The systems come from the listing but their makers and years from the driver records, so
		// the script and the filter data reach the lists separately.
		data.add_manufacturer(system_named(name.c_str()).manufacturer);
		data.add_year(system_named(name.c_str()).year);
	}
	data.finalise();
	EXPECT_EQ(makers, data.manufacturers());
	EXPECT_EQ(years, data.years());
}

TEST(SystemFilters, FilterDataObjectsAndConfigString)
{
	ui::machine_filter_data data;
	data.add_year("1996");
	data.add_year("1997");
	// The data object keeps one filter for a kind and hands out the same one again, so settings
	// made through one pointer are seen through the other.
	EXPECT_EQ(data.get_filter(machine_filter::YEAR), data.get_filter(machine_filter::YEAR));

	// For a kind with choices whose filter has not been made yet the string is the bare name.
	// Working has no value to add even after its filter exists.
	data.set_current_filter_type(machine_filter::MANUFACTURER);
	EXPECT_EQ("Manufacturer", data.get_config_string());
	data.set_current_filter_type(machine_filter::WORKING);
	data.get_filter(machine_filter::WORKING);
	EXPECT_EQ("Working", data.get_config_string());

	// The filter starts on the first year, 1996, and is stepped to 1997. Loading "Year,1996" then
	// switches the current kind but leaves the existing filter alone, so the string says 1997: a
	// remembered value does not replace a filter that is already there.
	machine_filter *const held = data.get_filter(machine_filter::YEAR);
	held->adjust_right();
	EXPECT_TRUE(ui::load_last_used_filter(data, "Year,1996"));
	EXPECT_EQ(machine_filter::YEAR, data.get_current_filter_type());
	EXPECT_EQ(held, data.get_filter(machine_filter::YEAR));
	EXPECT_EQ("Year,1997", data.get_config_string());

	// a name that is none, or another case, changes nothing
	osd_output_capture capture;
	// The names are matched with their case, so "working" is refused. A refused text leaves the
	// current kind as it was, and the warning names the option the text came from, in place of a
	// file.
	EXPECT_FALSE(ui::load_last_used_filter(data, "working"));
	EXPECT_FALSE(ui::load_last_used_filter(data, ""));
	EXPECT_EQ(machine_filter::YEAR, data.get_current_filter_type());
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_WARNING).find("\"last_used_filter\": line 1: "));
	EXPECT_TRUE(ui::load_last_used_filter(data, "Not Working"));
	EXPECT_EQ("Not Working", data.get_config_string());
}


// ---------------------------------------------------------------- file

class FilterFile : public ::testing::Test
{
protected:
	FilterFile()
	{
		// The category file has to exist before the index is made over the folder.
		cats.folder().write("cat.ini", "[Fighter]\nbam2\n[Shooter]\njdredd\n");
		cats.index();
		// 1995 comes first on purpose: it is what a year filter falls back to, so a test can tell
		// a value that was read from one that was not matched.
		data.add_year("1995");
		data.add_year("1996");
		data.add_manufacturer("Acclaim");
		data.add_manufacturer("Namco");
		// This maker is in UTF-8 with characters of two and three bytes, so that the copies in
		// other encodings have something to get wrong.
		data.add_manufacturer("J\xc3\xa9u \xe6\x97\xa5\xe6\x9c\xac");
	}

	// The name is relative to the fixture's folder. The file is closed before the path is
	// returned, so the tools and readers that follow see the complete file.
	std::string write(const machine_filter &filter, const std::string &name)
	{
		emu_file file(folder.path(), OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS);
		EXPECT_EQ(osd_file::error::NONE, file.open(name));
		filter.save_ini(file, 0);
		file.close();
		return folder / name;
	}

	// No search path is given, so path has to be a full one. The filter is built against the
	// fixture's choices, which decide whether a value is matched.
	machine_filter::ptr read(const std::string &path)
	{
		emu_file file(OPEN_FLAG_READ);
		EXPECT_EQ(osd_file::error::NONE, file.open(path));
		return machine_filter::create(file, data, 0);
	}

	// the sub-filters as the file writer lists them
	std::string lines_of(const machine_filter &filter)
	{
		// The same file is written again at each call, so a test must not use this name itself.
		// The first three bytes, the byte order mark, are cut off, and what is left can be
		// compared with plain text.
		std::string const path = write(filter, "readback.ini");
		std::string text = read_file(path);
		return text.substr(3);
	}

	// Members are destroyed in reverse, so the category index outlives the filter data, whose
	// filters may refer to it. The capture is in place when the constructor's body runs and holds
	// the warnings of the whole test.
	category_folder cats;
	vexo_test::temp_dir folder{ "uifiltfile" };
	ui::machine_filter_data data;
	osd_output_capture capture;
};

TEST_F(FilterFile, WrittenBytesAndCopiesReadBack)
{
	// The text is in the form the writer itself uses, with the right count and two blanks of
	// indentation, so reading and writing it again has to give the same bytes.
	std::string const text = "Custom Filter = 4\n  Available = 1\n  Year = 1996\n  Category = cat.ini/Fighter\n  Manufacturer = J\xc3\xa9u \xe6\x97\xa5\xe6\x9c\xac\n";
	machine_filter::ptr const custom = read_text<machine_filter>(text, data);
	ASSERT_NE(nullptr, custom);
	std::string const written = write(*custom, "custom_vexo_filter.ini");
	std::string const expected = folder.write("expected.ini", "\xef\xbb\xbf" + text);
	// cmp answers 0 only for identical files, which takes the mark and the line ends into account.
	// On a difference the written file is shown as a hex dump.
	EXPECT_EQ(0, std::system(("cmp -s " + expected + " " + written).c_str())) << vexo_test::run_command("xxd " + written);

	std::string const utf16 = folder / "utf16.ini";
	// tail starts at byte 4, so the UTF-8 mark is gone before iconv converts the text and sets a
	// UTF-16 mark of its own.
	ASSERT_EQ(0, std::system(("tail -c +4 " + written + " | iconv -f UTF-8 -t UTF-16 > " + utf16).c_str()));
	std::string const crlf = folder / "crlf.ini";
	ASSERT_EQ(0, std::system(("sed 's/$/\\r/' " + written + " > " + crlf).c_str()));
	// without the mark the text is still UTF-8, whatever the locale
	std::string const unmarked = folder / "unmarked.ini";
	ASSERT_EQ(0, std::system(("tail -c +4 " + written + " > " + unmarked).c_str()));
	// The copies differ in encoding, mark and line ends, yet they must give the same filter,
	// written back in the one normal form. The check after the loop adds that none of them caused
	// a warning.
	for (const std::string &copy : { written, utf16, crlf, unmarked })
	{
		SCOPED_TRACE(copy);
		machine_filter::ptr const back = read(copy);
		ASSERT_NE(nullptr, back);
		EXPECT_EQ(text, lines_of(*back));
	}
	EXPECT_EQ("", capture.text(OSD_OUTPUT_CHANNEL_WARNING));
}

TEST_F(FilterFile, ValuesAndLines)
{
	ui::machine_filter_data spaced;
	spaced.add_year("a = b");
	spaced.add_year("1996");
	// The value is what follows the first " = ", so a value may contain that separator itself.
	EXPECT_STREQ("a = b", read_text<machine_filter>("Year = a = b\n", spaced)->filter_text());
	// The blank at the end is part of the value. "1996 " is no year in the list, so the filter
	// falls back to the first one, 1995. A missing line end after the last line does no harm.
	EXPECT_STREQ("1995", read_text<machine_filter>("Year = 1996 \n", data)->filter_text());
	EXPECT_STREQ("1996", read_text<machine_filter>("Year = 1996", data)->filter_text());

	// lines is what the filter writes after reading text, so the count in it is the number of
	// sub-filters kept and not the number announced.
	struct row { const char *text; const char *lines; };
	// The later rows cover refusals. Clones after Parents is dropped, as the two exclude each
	// other. A count of 0, below 0 or that is no number leaves the single default, Available, and
	// so does a custom filter inside a custom filter. CR LF line ends and a missing last line end
	// are accepted.
	std::vector<row> const rows = {
		// a three-blank indent ends the list
		{ "Custom Filter = 3\n  Working = 1\n   Year = 1996\n  Parents = 1\n", "Custom Filter = 1\n  Working = 1\n" },
		// twelve announced, at most eight read
		{ "Custom Filter = 12\n  Working = 1\n  Working = 1\n  Working = 1\n  Working = 1\n  Working = 1\n  Working = 1\n  Working = 1\n  Working = 1\n  Working = 1\n",
			"Custom Filter = 8\n  Working = 1\n  Working = 1\n  Working = 1\n  Working = 1\n  Working = 1\n  Working = 1\n  Working = 1\n  Working = 1\n" },
		{ "Custom Filter = 2\n  Parents = 1\n  Clones = 1\n", "Custom Filter = 1\n  Parents = 1\n" },
		{ "Custom Filter = 0\n  Parents = 1\n", "Custom Filter = 1\n  Available = 1\n" },
		{ "Custom Filter = -2\n  Parents = 1\n", "Custom Filter = 1\n  Available = 1\n" },
		{ "Custom Filter = x\n", "Custom Filter = 1\n  Available = 1\n" },
		{ "Custom Filter = 2\n  Custom Filter = 1\n    Working = 1\n", "Custom Filter = 1\n  Available = 1\n" },
		{ "Custom Filter = 2\r\n  Manufacturer = Namco\r\n  Year = 1996", "Custom Filter = 2\n  Manufacturer = Namco\n  Year = 1996\n" } };
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.text);
		machine_filter::ptr const filter = read_text<machine_filter>(r.text, data);
		ASSERT_NE(nullptr, filter);
		EXPECT_EQ(r.lines, lines_of(*filter));
	}

	// A name has to match in case and start at the first column, and the separator is a blank, an
	// equals sign and a blank. A line that breaks one of these gives no filter at all, while a
	// known name with an unknown value would still give one.
	for (const char *bad : { "Nonsense = 1\n", "year = 1996\n", "Year=1996\n", " Year = 1996\n", "\n", "Year =1996\n" })
		EXPECT_EQ(nullptr, read_text<machine_filter>(bad, data)) << bad;
}

TEST_F(FilterFile, AnnouncedThreeWithTwoReadable)
{
	// Three sub-filters are announced but the third line has no indentation, so it belongs to no
	// sub-filter. It names a valid filter, which shows that the indentation alone decides.
	std::string const path = folder.write("short.ini", "Custom Filter = 3\n  Working = 1\n  Year = 1996\nBIOS = 1\nParents = 1\n");
	emu_file file(OPEN_FLAG_READ);
	ASSERT_EQ(osd_file::error::NONE, file.open(path));
	machine_filter::ptr const custom = machine_filter::create(file, data, 0);
	ASSERT_NE(nullptr, custom);
	// the failing line is consumed; the next read starts after it
	std::string next;
	unsigned line = 4;
	ASSERT_TRUE(ui::read_text_line(file, next, line));
	EXPECT_EQ("Parents = 1", next);
	EXPECT_EQ(5U, line);
	file.close();
	// The count written is 2, the number really held, and not the 3 announced.
	EXPECT_EQ("Custom Filter = 2\n  Working = 1\n  Year = 1996\n", lines_of(*custom));
	EXPECT_EQ(path + ": line 4: the indentation names no filter of this level\n", capture.text(OSD_OUTPUT_CHANNEL_WARNING));
}

// a line passed over is said with its number and counts: a later fault names its own line
TEST_F(FilterFile, ALinePassedOverKeepsTheLinesAfterItInPlace)
{
	// The length of 56 is given because the text holds a NUL byte, at which a string made from the
	// literal alone would end. It has to be counted again when the text changes: 18 + 15 + 14 + 9
	// bytes for the four lines.
	std::string const path = folder.write("nul.ini", std::string("Custom Filter = 2\n  Work\0ing = 1\n  Year = 1996\n Bad = 1\n", 56));
	emu_file file(OPEN_FLAG_READ);
	ASSERT_EQ(osd_file::error::NONE, file.open(path));
	static_cast<void>(machine_filter::create(file, data, 0));
	EXPECT_EQ(path + ": line 2 holds a NUL byte and is ignored\n" + path + ": line 4: the indentation names no filter of this level\n",
			capture.text(OSD_OUTPUT_CHANNEL_WARNING));
}

TEST_F(FilterFile, EmptyChoiceListWritesAnEmptyValue)
{
	ui::machine_filter_data empty;
	machine_filter::ptr const year = machine_filter::create(machine_filter::YEAR, empty, nullptr, nullptr, 0);
	std::string const path = write(*year, "empty.ini");
	// The blank after the equals sign is written even without a value, so the line still has the
	// full separator and can be read again. Read with the fixture's years, the value matches
	// nothing and gives the first year.
	EXPECT_EQ("\xef\xbb\xbfYear = \n", read_file(path));
	machine_filter::ptr const back = read(path);
	ASSERT_NE(nullptr, back);
	EXPECT_STREQ("1995", back->filter_text());
}


// ---------------------------------------------------------------- category

TEST(CategoryFilter, NoIniFiles)
{
	category_folder cats;
	// The index is made over a folder without files, as opposed to no index at all.
	cats.index();
	ui::machine_filter_data data;
	machine_filter &category = *data.get_filter(machine_filter::CATEGORY);
	// With no file to choose from the filter lets everything through. The adjuster's text explains
	// why, while filter_text stays null so that the explanation is not taken for a value.
	EXPECT_EQ(driver_list::total(), passing(category).size());
	EXPECT_STREQ("[no category INI files]", category.adjust_text());
	EXPECT_EQ(nullptr, category.filter_text());
	EXPECT_FALSE(category.wants_adjuster());
}

TEST(CategoryFilter, ValuesClonesAndUnreadableGroups)
{
	category_folder cats;
	cats.folder().write("a.ini", "[Acclaim]\njdredd\n[Empty]\n");
	cats.folder().write("CATEGORY.INI", "[Fighter]\nbam2\n");
	cats.folder().write("AllTime.ini", "[Best]\njdredd\n");
	inifile_manager &index = cats.index();
	ASSERT_EQ(3U, index.file_count());
	ui::machine_filter_data data;
	// value is "file/group", the form in which the filter also gives its text.
	auto const make = [&data] (const char *value) { return machine_filter::create(machine_filter::CATEGORY, data, value, nullptr, 0); };

	// the index orders a.ini, AllTime.ini, CATEGORY.INI
	struct row { const char *value; const char *text; bool clones_of_jdredd; };
	// File and group names are matched with their case. An unknown file gives the first file and
	// its first group, an unknown group the first group of the file, and a file without a group
	// its first one. Clones are included from the start for AllTime.ini but not for a.ini.
	std::vector<row> const rows = {
		{ "a.ini/Acclaim", "a.ini/Acclaim", false },
		{ "gone.ini/Acclaim", "a.ini/Acclaim", false },
		{ "A.INI/Acclaim", "a.ini/Acclaim", false },
		{ "a.ini/acclaim", "a.ini/Acclaim", false },
		{ "AllTime.ini/Best", "AllTime.ini/Best", true },
		{ "CATEGORY.INI", "CATEGORY.INI/Fighter", false } };
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.value);
		machine_filter::ptr const filter = make(r.value);
		EXPECT_STREQ(r.text, filter->filter_text());
		std::set<std::string> const names = passing(*filter);
		EXPECT_EQ(r.clones_of_jdredd, names.count("jdreddb") != 0);
	}
	// CATEGORY.INI's include clones is on: its bam2 has no clone, jdredd's is not in it
	EXPECT_EQ((std::set<std::string>{ "bam2" }), passing(*make("CATEGORY.INI/Fighter")));
	EXPECT_TRUE(passing(*make("a.ini/Empty")).empty());

	// a group whose file went away passes nothing, not even through clones
	machine_filter::ptr const best = make("AllTime.ini/Best");
	// The file is removed after the filter was made but before it was first asked, so the group is
	// loaded by the first question. All systems are then asked and the message still appears once,
	// so a failed load is not tried again for each system.
	ASSERT_EQ(0, std::remove((cats.folder() / "AllTime.ini").c_str()));
	osd_output_capture capture;
	EXPECT_TRUE(passing(*best).empty());
	EXPECT_EQ("Failed to open category file AllTime.ini for reading\n", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
}


// ---------------------------------------------------------------- software

ui_software_info software(const char *longname, const char *publisher, const char *year, const char *list)
{
	// Fields that are not set here, such as the parent and the support level, keep their defaults.
	// Tests that need them change the copy they get.
	ui_software_info info;
	info.short_name = "item";
	info.long_name = longname;
	info.publisher = publisher;
	info.year = year;
	info.list_name = list;
	info.driver = &system_named("coh1002m");
	return info;
}

TEST(SoftwareFilters, RegionsPublishersAndLists)
{
	struct row { const char *longname; const char *region; };
	// The code looked at is the one right after the first parenthesis: "Euro" wins over a later
	// "USA", and "(Proto) (USA)" has none. It must be a whole word, so "Europe" is not "Euro", but
	// it may run to the end of the name without a closing parenthesis. The spelling found is kept.
	for (const row &r : std::vector<row>{ { "X (USA)", "USA" }, { "X (Euro, USA)", "Euro" }, { "X (Europe)", "<none>" }, { "X", "<none>" },
			{ "X (Proto) (USA)", "<none>" }, { "X (tw)", "tw" }, { "X (", "<none>" }, { "X (Jpn", "Jpn" } })
		EXPECT_EQ(r.region, ui::software_filter_data::extract_region(r.longname)) << r.longname;
	// These are the codes the extraction has to know, each tried alone in lower case.
	for (const char *code : { "arab", "arg", "asia", "aus", "aut", "bel", "blr", "bra", "can", "chi", "chn", "cze", "den", "ecu", "esp", "euro",
			"fin", "fra", "gbr", "ger", "gre", "hkg", "hun", "irl", "isr", "isv", "ita", "jpn", "kaz", "kor", "lat", "lux", "mex", "ned", "nld",
			"nor", "nzl", "pol", "rus", "slo", "spa", "sui", "swe", "tha", "tpe", "tw", "uk", "ukr", "usa" })
		EXPECT_EQ(code, ui::software_filter_data::extract_region(std::string("T (") + code + ")")) << code;

	ui::software_filter_data data;
	for (const char *publisher : { "Sega", "(unknown)", "Sega (licensed)", "Abc(x)" })
		data.add_publisher(publisher);
	// The two lists share a description on purpose: they must remain two entries, and the list
	// filter below has to tell them apart by name.
	data.add_list("list_a", "Cartridges");
	data.add_list("list_b", "Cartridges");
	data.add_region("X (USA)");
	data.add_region("X (usa)");
	data.add_region("X");
	data.finalise();
	EXPECT_EQ((std::vector<std::string>{ "", "Ab", "Sega" }), data.publishers());
	// The case is kept, so "USA" and "usa" are two regions. They sort by character code, '<'
	// before 'U' before 'u'.
	EXPECT_EQ((std::vector<std::string>{ "<none>", "USA", "usa" }), data.regions());
	EXPECT_EQ(2U, data.list_descriptions().size());

	software_filter::ptr const unnamed = software_filter::create(software_filter::PUBLISHER, data, "", nullptr, 0);
	EXPECT_FALSE(unnamed->apply(software("X", "(unknown)", "1990", "list_a")));
	EXPECT_FALSE(unnamed->apply(software("X", "", "1990", "list_a")));
	software_filter::ptr const sega = software_filter::create(software_filter::PUBLISHER, data, "Sega", nullptr, 0);
	EXPECT_TRUE(sega->apply(software("X", "Sega (licensed)", "1990", "list_a")));

	// Without a value the first list is chosen. Stepping right turns the answers for list_a and
	// list_b round, though both are described as "Cartridges".
	software_filter::ptr const list = software_filter::create(software_filter::SOFTWARE_LIST, data, nullptr, nullptr, 0);
	EXPECT_TRUE(list->apply(software("X", "Sega", "1990", "list_a")));
	EXPECT_FALSE(list->apply(software("X", "Sega", "1990", "list_b")));
	ASSERT_TRUE(list->adjust_right());
	EXPECT_FALSE(list->apply(software("X", "Sega", "1990", "list_a")));
	EXPECT_TRUE(list->apply(software("X", "Sega", "1990", "list_b")));

	// A title with several regions counts for the first of them, here USA. The comparison minds
	// the case, as the list of regions does.
	software_filter::ptr const usa = software_filter::create(software_filter::RELEASE_REGION, data, "USA", nullptr, 0);
	EXPECT_TRUE(usa->apply(software("X (USA, Euro)", "", "", "")));
	EXPECT_FALSE(usa->apply(software("X (usa)", "", "", "")));

	// with no years collected every record passes
	EXPECT_TRUE(software_filter::create(software_filter::YEAR, data, "1990", nullptr, 0)->apply(software("X", "", "1990", "")));
}

TEST(SoftwareFilters, FavoritesAskTheFavourites)
{
	vexo_test::temp_dir folder("uifiltfav");
	folder_options options(folder.path());
	favorite_manager favorites(options);
	ui_software_info const item = software("Item (USA)", "Sega", "1990", "list_a");
	favorites.add_favorite_software(item);
	// The favourites are registered only while the filter is made and are taken away before it is
	// asked. The filter keeps what it was given at its creation, so favorites has to live as long
	// as the filter does.
	ui::set_filter_services(nullptr, &favorites);
	ui::software_filter_data data;
	software_filter::ptr const filter = software_filter::create(software_filter::FAVORITES, data, nullptr, nullptr, 0);
	ui::set_filter_services(nullptr, nullptr);
	EXPECT_TRUE(filter->apply(item));
	// The two records differ in nothing but the short name, which is enough to make the second one
	// no favourite.
	ui_software_info other = item;
	other.short_name = "other";
	EXPECT_FALSE(filter->apply(other));
}


// ---------------------------------------------------------------- custom

TEST(CustomFilters, InclusionTypesCombineByOr)
{
	ui::machine_filter_data data;
	for (const game_driver *driver : all_drivers())
		data.add_manufacturer(driver->manufacturer);
	data.finalise();
	machine_filter::ptr const custom = read_text<machine_filter>("Custom Filter = 3\n  Manufacturer = Acclaim\n  Manufacturer = Capcom\n  Working = 1\n", data);
	// The expected set is worked out from the driver records: sub-filters of the same choosing
	// kind are joined by "or", and the result by "and" with the rest. Joined by "and", the two
	// makers would let nothing through, as a system has one maker.
	std::set<std::string> expected;
	for (const game_driver *driver : all_drivers())
	{
		std::string_view const maker = ui::machine_filter_data::extract_manufacturer(driver->manufacturer);
		if (((maker == "Acclaim") || (maker == "Capcom")) && !(driver->flags & machine_flags::NOT_WORKING))
			expected.insert(driver->name);
	}
	EXPECT_FALSE(expected.empty());
	EXPECT_EQ(expected, passing(*custom));

	// Two choosing kinds that differ are joined by "and": year and publisher must both fit, and
	// one of them alone is not enough.
	ui::software_filter_data swdata;
	swdata.add_year("1990");
	swdata.add_year("1991");
	swdata.add_publisher("Sega");
	swdata.add_publisher("Taito");
	software_filter::ptr const both = read_text<software_filter>("Custom Filter = 2\n  Year = 1991\n  Publisher = Taito\n", swdata);
	EXPECT_TRUE(both->apply(software("X", "Taito", "1991", "")));
	EXPECT_FALSE(both->apply(software("X", "Sega", "1991", "")));
	EXPECT_FALSE(both->apply(software("X", "Taito", "1990", "")));
}

// These two functions state which kinds are joined by "or" with others of the same kind. They are
// the tests' own statement of the rule, so a new kind with choices has to be added here too.
bool inclusive_kind(machine_filter::type t)
{
	return (t == machine_filter::CATEGORY) || (t == machine_filter::MANUFACTURER) || (t == machine_filter::YEAR);
}

bool inclusive_kind(software_filter::type t)
{
	return (t == software_filter::YEAR) || (t == software_filter::PUBLISHER) || (t == software_filter::RELEASE_REGION) || (t == software_filter::DEVICE_TYPE)
			|| (t == software_filter::SOFTWARE_LIST);
}

// A custom filter passes what its sub-filters, each made on its own, pass
// together: every excluding kind, and one of each inclusive kind present.
template <class Family, class Entry>
void expect_combined(const typename Family::data_type &data, const std::vector<std::pair<typename Family::type, const char *> > &slots,
		const std::vector<Entry> &entries)
{
	// The same slots are turned into file text for the custom filter and into separate filters for
	// comparison. The custom filter is thus tested together with its reader.
	std::string text = "Custom Filter = " + std::to_string(slots.size()) + "\n";
	std::vector<typename Family::ptr> subs;
	for (auto const &[type, value] : slots)
	{
		text.append("  ").append(Family::config_name(type)).append(" = ").append(value).append("\n");
		subs.push_back(Family::create(type, data, value, nullptr, 0));
	}
	SCOPED_TRACE(text);
	typename Family::ptr const custom = read_text<Family>(text, data);
	ASSERT_TRUE(custom);
	unsigned passed = 0;
	for (std::size_t n = 0; n < entries.size(); ++n)
	{
		// any has one entry for a choosing kind in the slots and starts at false. With the makers
		// Capcom and Taito and the year 1996 it ends with two entries, 13 for either maker and 14
		// for the year, and both have to be true in the end.
		std::map<unsigned, bool> any;
		bool all = true;
		for (std::size_t i = 0; i < subs.size(); ++i)
		{
			bool const passes = subs[i]->apply(entries[n]);
			unsigned const t = unsigned(slots[i].first);
			if (inclusive_kind(slots[i].first))
				any[t] = any[t] || passes;
			else
				all = all && passes;
		}
		for (auto const &[t, passes] : any)
			all = all && passes;
		// The order of the slots plays no part in this calculation, so a custom filter that is
		// quicker by joining or sorting its parts still has to give the same answer.
		EXPECT_EQ(all, custom->apply(entries[n])) << "entry " << n;
		passed += all ? 1 : 0;
	}
	// the cases are made so that some entries pass and some fail
	EXPECT_LT(0U, passed);
	EXPECT_GT(entries.size(), passed);
}

TEST(CustomFilters, PassWhatTheirSubFiltersPassTogether)
{
	// systems over every mix of the tested flag bits, availability, parent and ROMs
	static tiny_rom_entry const disk_rom[] = {
		{ "maincpu", nullptr, 0, 0x1000, ROMENTRYTYPE_REGION },
		{ "ide:0:hdd", nullptr, 0, 1, ROMENTRYTYPE_REGION | REGION_DISK_DATA },
		{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END } };
	char const *const makers[] = { "Acclaim", "Capcom (licensed)", "Taito", "Capcom" };
	char const *const years[] = { "1996", "1997" };
	std::vector<std::unique_ptr<fixture_driver> > drivers;
	// Bits 0 to 4 of mix choose these flags in order. Bit 5 is availability, 6 the disk ROMs, 7
	// the parent and 8 the year, which makes 512 mixes.
	u32 const bits[] = { machine_flags::NOT_WORKING, machine_flags::MECHANICAL, machine_flags::IS_BIOS_ROOT, machine_flags::SUPPORTS_SAVE, machine_flags::SWAP_XY };
	for (unsigned mix = 0; mix < 512; ++mix)
	{
		u32 flags = (mix & 32) ? 0x80000000U : 0;
		for (unsigned b = 0; b < 5; ++b)
			flags |= (mix & (1U << b)) ? bits[b] : 0;
		auto system = std::make_unique<fixture_driver>(flags, (mix & 64) ? disk_rom : nullptr, (mix & 128) ? "jdredd" : "0");
		// The maker follows from the two low bits: 7 times mix modulo 4 is 0, 3, 2, 1 for mix 0 to
		// 3. For mix 289 = 256 + 32 + 1 the system is available, not working, of 1997 and, as 2023
		// modulo 4 is 3, by Capcom.
		system->driver.manufacturer = makers[(mix * 7) % 4];
		system->driver.year = years[(mix >> 8) & 1];
		// Maker and year were changed after construction, so the record has to be made again to
		// take them over.
		system->info = ui_system_info(system->driver, 0, (flags & 0x80000000U) != 0);
		// The fixtures are held by pointer so that they stay in place while the vector grows; the
		// records refer to the drivers inside them.
		drivers.push_back(std::move(system));
	}
	std::vector<ui_system_info> systems;
	// These are copies of the records, but they still refer to the drivers in the fixtures, so
	// drivers must live until the last comparison.
	for (auto const &system : drivers)
		systems.push_back(system->info);
	// a record made without the constructor finds its maker through its driver
	systems.emplace_back();
	// This record has just its driver and its availability set, so it tests the path on which the
	// maker was not taken over beforehand.
	systems.back().driver = &system_named("jdredd");
	systems.back().available = true;

	ui::machine_filter_data data;
	for (char const *maker : makers)
		data.add_manufacturer(maker);
	for (char const *year : years)
		data.add_year(year);
	data.finalise();
	using m = machine_filter;
	// Eight slots are the most a custom filter reads. The two makers stand side by side here, with
	// an excluding kind after the choosing ones.
	expect_combined<m>(data, { { m::AVAILABLE, "1" }, { m::NOT_MECHANICAL, "1" }, { m::NOT_BIOS, "1" }, { m::HORIZONTAL_SCREEN, "1" },
			{ m::MANUFACTURER, "Capcom" }, { m::MANUFACTURER, "Taito" }, { m::YEAR, "1996" }, { m::NO_CHD_REQUIRED, "1" } }, systems);
	expect_combined<m>(data, { { m::UNAVAILABLE, "1" }, { m::WORKING, "1" }, { m::SAVE_SUPPORTED, "1" }, { m::VERTICAL_SCREEN, "1" } }, systems);
	expect_combined<m>(data, { { m::NOT_WORKING, "1" }, { m::MECHANICAL, "1" }, { m::BIOS, "1" }, { m::SAVE_UNSUPPORTED, "1" }, { m::PARENTS, "1" } }, systems);
	expect_combined<m>(data, { { m::YEAR, "1997" }, { m::CLONES, "1" }, { m::CHD_REQUIRED, "1" }, { m::MANUFACTURER, "Acclaim" } }, systems);
	// Sub-filters of one kind are separated by others here, so the joining by "or" must go by kind
	// and not by neighbouring slots.
	expect_combined<m>(data, { { m::YEAR, "1996" }, { m::MANUFACTURER, "Taito" }, { m::WORKING, "1" }, { m::YEAR, "1997" }, { m::MANUFACTURER, "Acclaim" } }, systems);
	expect_combined<m>(data, { { m::WORKING, "1" } }, systems);

	std::vector<ui_software_info> items;
	// 96 is 32 mixes of five two-way properties times 3 support levels. Mix 70 = 64 + 4 + 2 is an
	// unavailable item from Sega of 1990 without a parent, with support level 2.
	for (unsigned mix = 0; mix < 96; ++mix)
	{
		ui_software_info item = software((mix & 1) ? "X (USA)" : "X (Japan)", (mix & 2) ? "Sega" : "Taito", (mix & 4) ? "1990" : "1991", "list_a");
		item.available = (mix & 8) != 0;
		item.parent_name = (mix & 16) ? "parent" : "";
		item.support = u8((mix >> 5) % 3);
		items.push_back(item);
	}
	ui::software_filter_data swdata;
	for (ui_software_info const &item : items)
	{
		swdata.add_region(item.long_name);
		swdata.add_publisher(item.publisher);
		swdata.add_year(item.year);
	}
	swdata.finalise();
	using s = software_filter;
	expect_combined<s>(swdata, { { s::AVAILABLE, "1" }, { s::PARENTS, "1" }, { s::SUPPORTED, "1" }, { s::YEAR, "1990" }, { s::PUBLISHER, "Sega" } }, items);
	expect_combined<s>(swdata, { { s::UNAVAILABLE, "1" }, { s::CLONES, "1" }, { s::PARTIALLY_SUPPORTED, "1" }, { s::RELEASE_REGION, "USA" } }, items);
	expect_combined<s>(swdata, { { s::YEAR, "1991" }, { s::UNSUPPORTED, "1" }, { s::YEAR, "1990" }, { s::PUBLISHER, "Taito" } }, items);
}

// a second sub-filter of type b after one of type a is kept unless excluded
template <class Family>
std::set<std::pair<unsigned, unsigned> > refused_pairs(const typename Family::data_type &data)
{
	std::set<std::pair<unsigned, unsigned> > refused;
	osd_output_capture quiet;
	// The bounds leave out Unfiltered, which is 0, and the custom filter itself, which is the last
	// kind.
	for (unsigned a = 1; a < Family::COUNT - 1; ++a)
	{
		for (unsigned b = 1; b < Family::COUNT - 1; ++b)
		{
			std::string const text = std::string("Custom Filter = 2\n  ") + Family::config_name(typename Family::type(a)) + " = 1\n  "
					+ Family::config_name(typename Family::type(b)) + " = 1\n";
			typename Family::ptr const custom = read_text<Family>(text, data);
			if (!custom)
				continue;
			// A type is marked with the first slot that holds it, so a kept second sub-filter
			// shows "@custom2 ", or "@custom1 " if it repeats the first. A different mark, or
			// none, means that b was refused. For a pair of equal kinds the mark is the same
			// whether the second was kept or not.
			std::string const mark = glyph((a == b) ? "@custom1 " : "@custom2 ");
			if (custom->adorned_display_name(typename Family::type(b)).rfind(mark, 0) != 0)
				refused.emplace(a, b);
		}
	}
	return refused;
}

TEST(CustomFilters, ExclusionTables)
{
	ui::machine_filter_data data;
	std::set<std::pair<unsigned, unsigned> > machine_expected;
	// These are the first numbers of the opposite pairs, such as 1 Available and 2 Unavailable.
	// Exclusion works in both directions, so the pair is entered both ways round.
	for (unsigned a : { 1, 3, 5, 9, 11, 15, 17, 19 })
	{
		machine_expected.emplace(a, a + 1);
		machine_expected.emplace(a + 1, a);
	}
	// Favorites is refused in any slot, and a first slot holding it gives way to Available
	for (unsigned t = 1; t < 21; ++t)
	{
		if (t != 8)
			machine_expected.emplace(t, 8);
	}
	std::set<std::pair<unsigned, unsigned> > refused = refused_pairs<machine_filter>(data);
	// With Favorites in the first slot the filter holds Available there instead, so the results
	// for 8 would repeat those of another kind. They are dropped before the comparison.
	for (unsigned b = 1; b < 21; ++b)
		refused.erase({ 8, b });
	EXPECT_EQ(machine_expected, refused);

	ui::software_filter_data swdata;
	// The three support levels 8, 9 and 10 exclude one another, which gives six pairs in place of
	// two. Favorites, number 3, is missing since software filters accept it.
	std::set<std::pair<unsigned, unsigned> > const software_expected = {
		{ 1, 2 }, { 2, 1 }, { 4, 5 }, { 5, 4 }, { 8, 9 }, { 8, 10 }, { 9, 8 }, { 9, 10 }, { 10, 8 }, { 10, 9 } };
	EXPECT_EQ(software_expected, refused_pairs<software_filter>(swdata));

	// "@custom3 " marks a type first held in slot 3
	software_filter::ptr const third = read_text<software_filter>("Custom Filter = 4\n  Available = 1\n  Parents = 1\n  Year = \n  Year = \n", swdata);
	// Year is held in slots 3 and 4 and gets the mark of the first of them.
	EXPECT_EQ(glyph("@custom3 ") + "Year", third->adorned_display_name(software_filter::YEAR));
	EXPECT_EQ(glyph("@custom2 ") + "Parents", third->adorned_display_name(software_filter::PARENTS));
}


// ---------------------------------------------------------------- configuration menus

// A row of a menu as the tests compare it: text, sub-text, flags and the
// command reference (0 for none).
struct menu_row
{
	std::string text;
	std::string subtext;
	u32 flags;
	// In the custom filter's menu the slots are 1 to 8, the adjuster row of slot n is 8 + n, so 9
	// for slot 1 and 10 for slot 2, and 17 and 18 remove and add a filter. The category menu
	// numbers its own rows from 1.
	std::uintptr_t ref;
	bool operator==(const menu_row &) const = default;
};

// The test library uses this to print rows that differ in readable form.
std::ostream &operator<<(std::ostream &out, const menu_row &row)
{
	return out << '{' << row.text << " | " << row.subtext << " | " << row.flags << " | " << row.ref << '}';
}

// the rows that are not separators, without the framework's closing row
std::vector<menu_row> rows_of(const ui::menu &m)
{
	std::vector<menu_row> rows;
	for (const ui::menu_item &item : m.items())
	{
		// The closing row is recognised by its address as the last item, so its text and language
		// do not matter.
		if ((item.type != ui::menu_item_type::SEPARATOR) && (&item != &m.items().back()))
			rows.push_back({ item.text, item.subtext, item.flags, reinterpret_cast<std::uintptr_t>(item.ref) });
	}
	return rows;
}

void select_ref(ui::menu &m, std::uintptr_t ref) { m.set_selection(reinterpret_cast<void *>(ref)); }

using menu_step = std::function<void (ui::menu &top, ui_test::ui_run &run)>;

// Opens a filter's configuration over uitest on the first frame, then runs
// one step every other frame with the menu on top (a key tapped in one step
// has been handled when the next runs), and ends once the last step closed
// the menus; the handler counts its calls. False when the steps did not all
// run or the menus stayed open.
template <class Filter>
bool run_configure_steps(Filter &filter, int &handled, const std::vector<menu_step> &steps)
{
	ui_test::ui_run run("uitest");
	// next counts the steps begun. Closing is noted only after the last one, so a menu that
	// vanishes too early leaves the function to return false.
	std::size_t next = 0;
	bool closed = false;
	run.run([&] (running_machine &machine, int frame) {
		if (frame == 0)
		{
			for (ioport_type type : { IPT_UI_SELECT, IPT_UI_CANCEL, IPT_UI_LEFT, IPT_UI_RIGHT })
				run.key_of(type);
			run.ui().show_menu();
			filter.show_ui(run.ui(), machine.render().ui_container(), [&handled] (auto &) { ++handled; });
			return;
		}
		ui::menu *const top = ui::menu::get_global_state(machine)->stack_top();
		// Steps run on even frames from 2 on. A key tapped in frame 2 has frame 3 to be handled,
		// and the step in frame 4 sees the result.
		if (((frame % 2) == 0) && top && (next < steps.size()))
		{
			// past the auto-repeat delay, so that a key tapped again fires anew
			run.advance_seconds(1.0);
			steps[next++](*top, run);
		}
		else if ((next == steps.size()) && !top)
			closed = true;
		// The limit of 200 frames ends a run whose menu stays open, which then returns false
		// instead of hanging. It allows for about a hundred steps.
		if (closed || (frame > 200))
			machine.schedule_exit();
	});
	return closed;
}

TEST(CustomFilterMenu, AddingRetypingAndClosing)
{
	ui::machine_filter_data data;
	data.add_manufacturer("Acclaim");
	data.add_manufacturer("Namco");
	data.add_year("1996");
	data.finalise();
	// This mark stands in front of the adjuster row below a sub-filter that has choices.
	std::string const bang = glyph("^!");
	struct row { const char *file; std::vector<menu_step> steps; };

	// "Add filter" after "Available" adds "Available", selected
	machine_filter::ptr available = machine_filter::create(machine_filter::CUSTOM_FILTER, data, nullptr, nullptr, 0);
	int handled = 0;
	std::vector<menu_row> before, after;
	int selected = -1;
	EXPECT_TRUE(run_configure_steps(*available, handled, {
			[&] (ui::menu &top, ui_test::ui_run &run) { before = rows_of(top); select_ref(top, 18); run.tap(IPT_UI_SELECT); },
			[&] (ui::menu &top, ui_test::ui_run &run) { after = rows_of(top); selected = top.selected_index(); run.tap(IPT_UI_LEFT); },
			[&] (ui::menu &top, ui_test::ui_run &run) { EXPECT_EQ(after, rows_of(top)); run.tap(IPT_UI_CANCEL); } }));
	// one sub-filter: no "Remove last filter"; "Available" has no type below it
	EXPECT_EQ((std::vector<menu_row>{ { "Filter 1", "Available", 2, 1 }, { "Add filter", "", 0, 18 } }), before);
	// The flags are the arrows of the row: 2 offers only the step right. The tap to the left in
	// the second step is therefore without effect, which the third step checks.
	EXPECT_EQ((std::vector<menu_row>{ { "Filter 1", "Available", 2, 1 }, { "Filter 2", "Available", 2, 2 },
			{ "Remove last filter", "", 0, 17 }, { "Add filter", "", 0, 18 } }), after);
	// The index counts separators, which rows_of leaves out, so the second filter row is at 2 and
	// not at 1.
	EXPECT_EQ(2, selected);
	// The handler runs once, when the menu closes, and not for the single changes.
	EXPECT_EQ(1, handled);

	// after "Unavailable" the new one is "Unavailable" too
	machine_filter::ptr unavailable = read_text<machine_filter>("Custom Filter = 1\n  Unavailable = 1\n", data);
	handled = 0;
	EXPECT_TRUE(run_configure_steps(*unavailable, handled, {
			[&] (ui::menu &top, ui_test::ui_run &run) { select_ref(top, 18); run.tap(IPT_UI_SELECT); },
			[&] (ui::menu &top, ui_test::ui_run &run) { after = rows_of(top); run.tap(IPT_UI_CANCEL); } }));
	ASSERT_LE(2U, after.size());
	EXPECT_EQ((menu_row{ "Filter 2", "Unavailable", 2, 2 }), after[1]);
	EXPECT_EQ(1, handled);

	// UI_RIGHT from "Not Working" skips "Mechanical", which slot 2 excludes
	machine_filter::ptr working = read_text<machine_filter>("Custom Filter = 2\n  Not Working = 1\n  Not Mechanical = 1\n", data);
	handled = 0;
	EXPECT_TRUE(run_configure_steps(*working, handled, {
			[&] (ui::menu &top, ui_test::ui_run &run) { select_ref(top, 1); run.tap(IPT_UI_RIGHT); },
			[&] (ui::menu &top, ui_test::ui_run &run) { after = rows_of(top); run.tap(IPT_UI_CANCEL); } }));
	ASSERT_LE(1U, after.size());
	// The types go by number: from Not Working, 4, the step passes over Mechanical, 5, and ends on
	// Not Mechanical, 6. That slot 2 holds the same type does not prevent it, since equal types do
	// not exclude each other. Both arrows are left, hence 3.
	EXPECT_EQ((menu_row{ "Filter 1", "Not Mechanical", 3, 1 }), after[0]);

	// a maker switched to "Year" and back has its maker again
	machine_filter::ptr maker = read_text<machine_filter>("Custom Filter = 1\n  Manufacturer = Namco\n", data);
	std::vector<menu_row> as_year;
	EXPECT_TRUE(run_configure_steps(*maker, handled, {
			[&] (ui::menu &top, ui_test::ui_run &run) { before = rows_of(top); select_ref(top, 1); run.tap(IPT_UI_RIGHT); },
			[&] (ui::menu &top, ui_test::ui_run &run) { as_year = rows_of(top); run.tap(IPT_UI_LEFT); },
			[&] (ui::menu &top, ui_test::ui_run &run) { after = rows_of(top); run.tap(IPT_UI_CANCEL); } }));
	// Namco is the last maker, so its row offers just the step left. 1996 is the only year, so the
	// adjuster row has no arrow while the slot is a year filter.
	EXPECT_EQ((std::vector<menu_row>{ { "Filter 1", "Manufacturer", 3, 1 }, { bang, "Namco", 1, 9 }, { "Add filter", "", 0, 18 } }), before);
	EXPECT_EQ((std::vector<menu_row>{ { "Filter 1", "Year", 3, 1 }, { bang, "1996", 0, 9 }, { "Add filter", "", 0, 18 } }), as_year);
	// A new manufacturer filter would start on Acclaim; seeing Namco again shows that the earlier
	// choice was kept while the slot had another type.
	EXPECT_EQ(before, after);

	// eight sub-filters: no "Add filter"
	std::string eight = "Custom Filter = 8\n";
	for (int i = 0; i < 8; ++i)
		eight += "  Available = 1\n";
	machine_filter::ptr full = read_text<machine_filter>(eight, data);
	EXPECT_TRUE(run_configure_steps(*full, handled, {
			[&] (ui::menu &top, ui_test::ui_run &run) { after = rows_of(top); run.tap(IPT_UI_CANCEL); } }));
	// The nine rows are the eight filters and the one that removes the last.
	ASSERT_EQ(9U, after.size());
	EXPECT_EQ((menu_row{ "Remove last filter", "", 0, 17 }), after.back());
}

TEST(CustomFilterMenu, TypeSelectorListsTheAllowedTypes)
{
	ui::machine_filter_data data;
	machine_filter::ptr custom = read_text<machine_filter>("Custom Filter = 2\n  Working = 1\n  Parents = 1\n", data);
	int handled = 0;
	std::vector<std::string> offered;
	std::vector<menu_row> after;
	EXPECT_TRUE(run_configure_steps(*custom, handled, {
			[&] (ui::menu &top, ui_test::ui_run &run) { select_ref(top, 1); run.tap(IPT_UI_SELECT); },
			[&] (ui::menu &top, ui_test::ui_run &run)
			{
				// Select on a filter row opens a selector of types over the menu, so a different
				// menu is on top in this step. A failed check here leaves only this step, and the
				// run then ends by its frame limit.
				auto *const selector = dynamic_cast<ui::menu_selector *>(&top);
				ASSERT_NE(nullptr, selector);
				offered = selector->entries();
				EXPECT_EQ("Working", top.items()[top.selected_index()].text);
				for (const ui::menu_item &item : top.items())
				{
					if (item.text == "Year")
						top.set_selection(item.ref);
				}
				run.tap(IPT_UI_SELECT);
			},
			[&] (ui::menu &top, ui_test::ui_run &run) { after = rows_of(top); run.tap(IPT_UI_CANCEL); } }));
	// every type but Unfiltered, Favorites, Clones (slot 2 holds Parents) and Custom Filter
	std::vector<std::string> expected;
	// Counting from 1 to 20 leaves out Unfiltered and the custom filter at the two ends. Slot 1's
	// own type is still offered, as the selector starts on it.
	for (unsigned t = 1; t < 21; ++t)
	{
		if ((t != machine_filter::FAVORITES) && (t != machine_filter::CLONES))
			expected.push_back(machine_filter::display_name(machine_filter::type(t)));
	}
	EXPECT_EQ(expected, offered);
	ASSERT_LE(1U, after.size());
	EXPECT_EQ("Year", after[0].subtext);
	// Closing the selector goes back to the custom filter's menu without calling the handler; that
	// happens when the menu itself closes.
	EXPECT_EQ(1, handled);
}

// the adjuster row opens the sub-filter's own selector over its choices;
// the pick comes back on the row, and the file selector of a category
// sub-filter picks a file the same way
TEST(CustomFilterMenu, AdjusterRowsOpenTheSubFiltersSelectors)
{
	category_folder cats;
	cats.folder().write("a.ini", "[Acclaim]\njdredd\n");
	cats.folder().write("b.ini", "[Namco]\nbam2\n");
	cats.index();
	ui::machine_filter_data data;
	data.add_manufacturer("Acclaim");
	data.add_manufacturer("Namco");
	data.finalise();
	machine_filter::ptr custom = read_text<machine_filter>("Custom Filter = 2\n  Manufacturer = Acclaim\n  Category = a.ini/Acclaim\n", data);
	int handled = 0;
	std::vector<std::string> offered;
	std::string initial;
	std::vector<menu_row> after_maker, in_category, after_file;
	// Selects the row with this text and leaves the selection alone if there is none.
	auto const pick = [] (ui::menu &top, const char *text)
	{
		for (const ui::menu_item &item : top.items())
		{
			if (item.text == text)
				top.set_selection(item.ref);
		}
	};
	// The steps go down and up through three levels: slot 1's selector and back, then slot 2's own
	// menu, from there the file selector, back by the pick, and out by two cancels.
	EXPECT_TRUE(run_configure_steps(*custom, handled, {
			[&] (ui::menu &top, ui_test::ui_run &run) { select_ref(top, 9); run.tap(IPT_UI_SELECT); },
			[&] (ui::menu &top, ui_test::ui_run &run)
			{
				auto *const selector = dynamic_cast<ui::menu_selector *>(&top);
				ASSERT_NE(nullptr, selector);
				offered = selector->entries();
				initial = top.items()[top.selected_index()].text;
				pick(top, "Namco");
				run.tap(IPT_UI_SELECT);
			},
			[&] (ui::menu &top, ui_test::ui_run &run) { after_maker = rows_of(top); select_ref(top, 10); run.tap(IPT_UI_SELECT); },
			[&] (ui::menu &top, ui_test::ui_run &run) { in_category = rows_of(top); select_ref(top, 1); run.tap(IPT_UI_SELECT); },
			[&] (ui::menu &top, ui_test::ui_run &run) { pick(top, "b.ini"); run.tap(IPT_UI_SELECT); },
			[&] (ui::menu &top, ui_test::ui_run &run) { run.tap(IPT_UI_CANCEL); (void)top; },
			[&] (ui::menu &top, ui_test::ui_run &run) { after_file = rows_of(top); run.tap(IPT_UI_CANCEL); } }));
	EXPECT_EQ((std::vector<std::string>{ "Acclaim", "Namco" }), offered);
	EXPECT_EQ("Acclaim", initial);
	ASSERT_LE(2U, after_maker.size());
	EXPECT_EQ((menu_row{ glyph("^!"), "Namco", 1, 9 }), after_maker[1]);
	// a.ini has a single group, so its row has no arrow, and it is the first of two files, so its
	// row has just the right one.
	EXPECT_EQ((std::vector<menu_row>{ { "File", "a.ini", 2, 1 }, { "Group", "Acclaim", 0, 2 }, { "Include clones", "No", 2, 3 } }), in_category);
	ASSERT_LE(4U, after_file.size());
	// Slot 2's adjuster is the fourth row, after the two rows of slot 1 and its own type. Picking
	// b.ini chose its group too, since Acclaim belongs to the other file.
	EXPECT_EQ((menu_row{ glyph("^!"), "b.ini/Namco", 0, 10 }), after_file[3]);
	EXPECT_EQ(1, handled);
}

TEST(CategoryFilterMenu, FilesGroupsAndTheCache)
{
	category_folder cats;
	cats.folder().write("a.ini", "[Acclaim]\njdredd\n[Namco]\nbam2\n");
	cats.folder().write("c.ini", "[Only]\nts2\n");
	cats.index();
	ui::machine_filter_data data;
	machine_filter::ptr filter = machine_filter::create(machine_filter::CATEGORY, data, "a.ini/Acclaim", nullptr, 0);
	// the group is loaded, then its file goes: closing unchanged keeps what was loaded
	EXPECT_EQ((std::set<std::string>{ "jdredd" }), passing(*filter));
	ASSERT_EQ(0, std::rename((cats.folder() / "a.ini").c_str(), (cats.folder() / "a.bak").c_str()));
	int handled = 0;
	std::vector<menu_row> first, stepped;
	EXPECT_TRUE(run_configure_steps(*filter, handled, {
			[&] (ui::menu &top, ui_test::ui_run &run) { first = rows_of(top); run.tap(IPT_UI_CANCEL); } }));
	EXPECT_EQ((std::vector<menu_row>{ { "File", "a.ini", 2, 1 }, { "Group", "Acclaim", 2, 2 }, { "Include clones", "No", 2, 3 } }), first);
	EXPECT_EQ(1, handled);
	// The file is still missing here, so the right answer can only come from what was loaded
	// before. Closing the menu without a change must not throw it away.
	EXPECT_EQ((std::set<std::string>{ "jdredd" }), passing(*filter));
	// The file is put back because the next part loads another of its groups.
	ASSERT_EQ(0, std::rename((cats.folder() / "a.bak").c_str(), (cats.folder() / "a.ini").c_str()));

	// the group and include clones stepped, then the file
	EXPECT_TRUE(run_configure_steps(*filter, handled, {
			[&] (ui::menu &top, ui_test::ui_run &run) { select_ref(top, 2); run.tap(IPT_UI_RIGHT); },
			[&] (ui::menu &top, ui_test::ui_run &run) { select_ref(top, 3); run.tap(IPT_UI_RIGHT); },
			[&] (ui::menu &top, ui_test::ui_run &run) { stepped = rows_of(top); select_ref(top, 1); run.tap(IPT_UI_RIGHT); },
			[&] (ui::menu &top, ui_test::ui_run &run) { first = rows_of(top); run.tap(IPT_UI_LEFT); },
			[&] (ui::menu &top, ui_test::ui_run &run) { EXPECT_EQ(stepped, rows_of(top)); run.tap(IPT_UI_CANCEL); } }));
	// Namco is the last group and clones are now included, so both rows offer just the step left.
	EXPECT_EQ((std::vector<menu_row>{ { "File", "a.ini", 2, 1 }, { "Group", "Namco", 1, 2 }, { "Include clones", "Yes", 1, 3 } }), stepped);
	// Another file brings its own group and its own setting for clones. Stepping back to a.ini
	// then restores both as they were left, which the last step checks.
	EXPECT_EQ((std::vector<menu_row>{ { "File", "c.ini", 1, 1 }, { "Group", "Only", 0, 2 }, { "Include clones", "No", 2, 3 } }), first);
	EXPECT_EQ(2, handled);
	EXPECT_STREQ("a.ini/Namco", filter->filter_text());
	// The new choice replaces the loaded group, so jdredd is gone. Clones are included now, but
	// bam2 has none.
	EXPECT_EQ((std::set<std::string>{ "bam2" }), passing(*filter));
}

TEST(CategoryFilterMenu, WithoutIniFiles)
{
	category_folder cats;
	cats.index();
	ui::machine_filter_data data;
	machine_filter::ptr filter = machine_filter::create(machine_filter::CATEGORY, data, nullptr, nullptr, 0);
	int handled = 0;
	std::vector<menu_row> rows;
	EXPECT_TRUE(run_configure_steps(*filter, handled, {
			[&] (ui::menu &top, ui_test::ui_run &run) { rows = rows_of(top); run.tap(IPT_UI_CANCEL); } }));
	EXPECT_EQ((std::vector<menu_row>{ { "No category INI files found", "", 32, 0 } }), rows);
	// Closing the menu calls the handler even though there was nothing to choose.
	EXPECT_EQ(1, handled);
}

} // namespace filter_checks
} // anonymous namespace
