// The favourites file and the category INI index over the ZN systems of the
// UI tests' driver list, in folders of the tests' own: files compared byte
// for byte with cmp, copies made with sed, damaged files, a write refused by
// the file size limit, and the category sections loaded back.
#include "ui_fixture.h"

#include "ui/inifile.h"
#include "ui/moptions.h"
#include "vexomain.h"

#include "device/gamedrv.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "machine/machine.h"

#include "file_size_limit.h"
#include "osd_output_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include "test_systems.h"
#include "temporaries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using ui_test::system_named;

// Reads in binary, so the carriage returns that some tests put in stay visible. A file that cannot
// be opened gives an empty string, just as an empty file does, so a test that must tell the two
// apart also calls exists().
std::string read_file(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

// True when the file can be opened for reading, whatever it holds; an empty file counts as there.
bool exists(const std::string &path)
{
	return std::ifstream(path).good();
}

// Returns the raw status of std::system, which the tests compare with 0 alone: cmp reports equal
// files that way, and a chain joined with && gives 0 when every step in it worked.
int shell(const std::string &command)
{
	return std::system(command.c_str());
}

// UI options whose folders are the test's own
struct folder_options : ui_options
{
	// Both options get the same folder, so the favourites file and the category files are looked
	// for in the one temporary folder a test hands over.
	explicit folder_options(const std::string &folder)
	{
		set_value("ui_path", folder, 151);
		set_value("categorypath", folder, 151);
	}
};

// Makes a software list item for one of the test systems. The parent names and start_empty are
// left as a new ui_software_info has them, and driver points at the listed driver itself. The
// system name has to be one that system_named() knows.
ui_software_info software(const char *system, const char *list, const char *item, const char *title)
{
	ui_software_info info;
	info.short_name = item;
	info.long_name = title;
	info.year = "1998";
	info.publisher = "Maker";
	info.support = 1;
	info.part_name = "cart";
	info.driver = &system_named(system);
	info.list_name = list;
	info.interface_name = "cart_if";
	info.instance_name = "cartridge";
	info.usage = "Insert coin";
	info.device_type_name = "cartridge";
	info.available = true;
	return info;
}

// the 16 lines of a record as the file holds them
std::string record_lines(const ui_software_info &info)
{
	std::ostringstream out;
	out << info.short_name << '\n' << info.long_name << '\n' << info.parent_name << '\n' << info.year << '\n' << info.publisher << '\n'
			<< int(info.support) << '\n' << info.part_name << '\n' << info.driver->name << '\n' << info.list_name << '\n'
			<< info.interface_name << '\n' << info.instance_name << '\n' << int(info.start_empty) << '\n' << info.parent_long_name << '\n'
			<< info.usage << '\n' << info.device_type_name << '\n' << (info.available ? 1 : 0) << '\n';
	return out.str();
}

// Lists the favourites in the order visit_sorted() gives them, each as title@system. The system is
// part of the string because one item can be a favourite for several systems under the same title.
std::vector<std::string> titles(favorite_manager &favorites)
{
	std::vector<std::string> result;
	favorites.visit_sorted([&result] (const ui_software_info &info) { result.push_back(info.long_name + '@' + info.driver->name); });
	return result;
}

// Googletest makes a new object of this class for each test, so every test starts with a folder of
// its own and no favourites file.
class Favorites : public ::testing::Test
{
protected:
	Favorites() : options(folder.path()), path(folder / favorite_manager::FAVORITE_FILENAME) { }

	// Must stay declared before options and path: members are initialised in the order they are
	// declared, and both are built from this folder.
	vexo_test::temp_dir folder{ "uifav" };
	folder_options options;
	std::string const path;
	std::string const header = "[ROOT_FOLDER]\n[Favorite]\n\n";
};

// The file and the sorted view have different orders, and the data tells them apart. In the file
// the two systems come first, then the items by list name, so "alist"/"middle" precedes
// "zlist"/"aardvark" although its short name is the later one. The view goes by title and mixes
// systems with items.
TEST_F(Favorites, SavedFileIsTheHeaderAndSystemRecordsFirst)
{
	ui_software_info const early = software("bam2", "zlist", "aardvark", "Aardvark");
	ui_software_info const middle = software("bam2", "alist", "middle", "Middle Game");
	{
		// The inner block ends this manager before the file is compared, so nothing it holds can
		// help the later load.
		favorite_manager favorites(options);
		// With no file in the folder the manager starts with an empty list.
		EXPECT_EQ(std::vector<std::string>{ }, titles(favorites));
		favorites.add_favorite_software(middle);
		favorites.add_favorite_system(system_named("ts2"));
		favorites.add_favorite_software(early);
		favorites.add_favorite_system(system_named("bam2"));
		// a second addition changes nothing
		favorites.add_favorite_system(system_named("bam2"));
		std::vector<std::string> const expected{
				"Aardvark@bam2", system_named("bam2").type.fullname() + std::string("@bam2"), "Middle Game@bam2",
				system_named("ts2").type.fullname() + std::string("@ts2") };
		EXPECT_EQ(expected, titles(favorites));
	}

	std::string const expected = header + record_lines(ui_software_info(system_named("bam2"))) + record_lines(ui_software_info(system_named("ts2")))
			+ record_lines(middle) + record_lines(early);
	// The expected text is written as a file too, so that cmp can compare the two byte for byte,
	// here and again at the end.
	folder.write("expected.ini", expected);
	EXPECT_EQ(0, shell("cmp -s '" + path + "' '" + (folder / "expected.ini") + "'")) << read_file(path);

	// a system record's lines, spelt out
	std::string const system_record = read_file(path).substr(header.size(), record_lines(ui_software_info(system_named("bam2"))).size());
	// The text is written out by hand because record_lines() fed the expectation above; a mistake
	// shared by that helper and the ui_software_info constructor would otherwise pass. A system
	// record has the short name and the system name equal, support 0, start_empty 1, available 1,
	// and the remaining fields other than the title blank.
	EXPECT_EQ(std::string("bam2\n") + system_named("bam2").type.fullname() + "\n\n\n\n0\n\nbam2\n\n\n\n1\n\n\n\n1\n", system_record);

	// the file loads back to the same set, and a CR LF copy loads the same
	ASSERT_EQ(0, shell("sed 's/$/\\r/' '" + path + "' > '" + (folder / "crlf") + "' && mv '" + (folder / "crlf") + "' '" + path + "'"));
	// Shows that sed did add the carriage returns; if the file were unchanged, the load below
	// would prove nothing about CR LF. The copy goes to a second file first because redirecting
	// onto the input would empty it before sed reads it.
	ASSERT_NE(expected, read_file(path));
	favorite_manager again(options);
	EXPECT_TRUE(again.is_favorite_system(system_named("ts2")));
	EXPECT_TRUE(again.is_favorite_system_software(early));
	EXPECT_EQ(4U, titles(again).size());
	// a change writes line feeds alone
	again.add_favorite_system(system_named("doapp"));
	// Adding and removing the same system brings the set back to the four records, but the file
	// has been rewritten, so it must equal expected.ini again with the carriage returns gone.
	EXPECT_TRUE(again.remove_favorite_system(system_named("doapp")));
	EXPECT_EQ(0, shell("cmp -s '" + path + "' '" + (folder / "expected.ini") + "'"));
}

// titles() is called between the changes on purpose: the sorted view already exists when the
// second item is added and when it is removed, so a view left stale would show here.
TEST_F(Favorites, SortedViewKeepsAdditionsAndRebuildsAfterRemoval)
{
	favorite_manager favorites(options);
	favorites.add_favorite_software(software("bam2", "l", "b", "Same"));
	EXPECT_EQ(1U, titles(favorites).size());
	favorites.add_favorite_software(software("bam2", "k", "a", "same"));
	// equal titles and systems go by list name
	EXPECT_EQ((std::vector<std::string>{ "same@bam2", "Same@bam2" }), titles(favorites));
	// The title given differs from the stored one and the record still goes, so a removal does not
	// compare titles. The expected order above also shows that case is ignored: by bytes "Same"
	// would come before "same", but list "k" puts "same" first.
	favorites.remove_favorite_software(software("bam2", "k", "a", "ignored"));
	EXPECT_EQ((std::vector<std::string>{ "Same@bam2" }), titles(favorites));
}

TEST_F(Favorites, DamagedFilesLoseOnlyTheirBadRecords)
{
	ui_software_info const good = software("bam2", "carts", "good", "Good");
	ui_software_info unknown = good;
	std::string unknown_lines = record_lines(unknown);
	// The newline on both sides makes the match a whole line, so the system's line is replaced and
	// the record keeps its 16 lines.
	unknown_lines.replace(unknown_lines.find("\nbam2\n"), 6, "\nnosuchsys\n");
	// A list name with path parts in it, and below a part name with a slash, are each enough to
	// have a record refused.
	ui_software_info traversal = software("bam2", "../..", "evil", "Evil");
	ui_software_info bad_part = software("bam2", "carts", "part", "Part");
	bad_part.part_name = "a/b";
	// A title of 3000 characters must come back whole, so a line is not cut or split at some
	// buffer size.
	ui_software_info long_field = software("ts2", "carts", "long", std::string(3000, 'L').c_str());

	// no "[" first: the first line is taken for the blank header line
	std::string const text = "bam2\n" + record_lines(good) + record_lines(good) + unknown_lines + record_lines(traversal)
			+ record_lines(bad_part) + record_lines(long_field) + record_lines(ui_software_info(system_named("ts2"))).substr(0, 20);
	folder.write(favorite_manager::FAVORITE_FILENAME, text);
	// The capture has to be in place before the manager is made, or warnings given while the file
	// is loaded would be missed.
	osd_output_capture capture;
	{
		favorite_manager favorites(options);
		// The duplicate collapses into one entry, and the records on either side of the bad ones
		// are still read, so skipping a record does not lose the place in the file.
		EXPECT_EQ((std::vector<std::string>{ "Good@bam2", std::string(3000, 'L') + "@ts2" }), titles(favorites));
		// The last record was cut after 20 characters, so it never counts as a favourite, even
		// though its short name was readable.
		EXPECT_FALSE(favorites.is_favorite_system(system_named("ts2")));
		// the next change writes the good records once and the skipped ones not at all
		favorites.add_favorite_system(system_named("bam2"));
	}
	std::string const warnings = capture.text(OSD_OUTPUT_CHANNEL_WARNING);
	EXPECT_NE(std::string::npos, warnings.find(path + ": line 50: a favourite whose list")) << warnings;
	EXPECT_NE(std::string::npos, warnings.find(path + ": line 66: a favourite whose list")) << warnings;
	EXPECT_NE(std::string::npos, warnings.find(path + ": line 98: the file ends inside a favourite")) << warnings;
	EXPECT_EQ(header + record_lines(ui_software_info(system_named("bam2"))) + record_lines(good) + record_lines(long_field), read_file(path));

	// without "[" and nothing else, the file holds no favourites
	folder.write(favorite_manager::FAVORITE_FILENAME, record_lines(good));
	// The record's first line is taken for the blank header line, which leaves 15 lines, one short
	// of a record.
	favorite_manager shifted(options);
	EXPECT_TRUE(titles(shifted).empty());
}

// a line passed over keeps its place: in the header it is still of the
// header, in a record it drops that record alone
TEST_F(Favorites, ALinePassedOverShiftsNoRecord)
{
	ui_software_info const first = software("bam2", "carts", "first", "First");
	ui_software_info const second = software("bam2", "carts", "second", "Second");
	ui_software_info const third = software("ts2", "carts", "third", "Third");
	// Same record as second but with a NUL in the publisher, its fifth line. The string is built
	// with an explicit length because a plain literal would end at the NUL.
	std::string damaged = record_lines(second);
	damaged.replace(damaged.find("Maker"), 5, std::string("Ma\0er", 6));
	const struct { const char *what; std::string text; std::vector<std::string> titles; const char *said; } cases[] =
	{
		{ "a NUL in the header", std::string("[ROOT_FOLDER]\n[Fav\0rite]\n\n", 26) + record_lines(first) + record_lines(second) + record_lines(third),
				{ "First@bam2", "Second@bam2", "Third@ts2" }, ": line 2 holds a NUL byte and is ignored" },
		{ "a form feed before the header", "\f[ROOT_FOLDER]\n[Favorite]\n\n" + record_lines(first) + record_lines(second) + record_lines(third),
				{ "First@bam2", "Second@bam2", "Third@ts2" }, nullptr },
		{ "a NUL in a record", header + record_lines(first) + damaged + record_lines(third),
				{ "First@bam2", "Third@ts2" }, ": line 20: a favourite holding a line passed over is dropped" },
	};
	for (const auto &c : cases)
	{
		folder.write(favorite_manager::FAVORITE_FILENAME, c.text);
		osd_output_capture capture;
		favorite_manager favorites(options);
		EXPECT_EQ(c.titles, titles(favorites)) << c.what;
		std::string const warnings = capture.text(OSD_OUTPUT_CHANNEL_WARNING);
		EXPECT_EQ(c.said != nullptr, warnings.find(path + (c.said ? c.said : "")) != std::string::npos) << c.what << ": " << warnings;
		// If a passed-over line were not counted, all later records would move up by one and the
		// last would come out a line short, which gives the "ends inside" warning.
		EXPECT_EQ(std::string::npos, warnings.find("ends inside")) << c.what << ": " << warnings;
	}
}

// Of 1000 refused records five are reported one by one and the rest in a closing line: 1000 - 5 =
// 995, and 5 + 1 makes the six lines counted here.
TEST_F(Favorites, AFileOfManyBadRecordsSaysAFewAndTheCount)
{
	std::string text = header;
	for (int i = 0; i < 1000; ++i)
		text += record_lines(software("bam2", "../..", "evil", "Evil"));
	folder.write(favorite_manager::FAVORITE_FILENAME, text);
	osd_output_capture capture;
	favorite_manager favorites(options);
	EXPECT_TRUE(titles(favorites).empty());
	std::string const warnings = capture.text(OSD_OUTPUT_CHANNEL_WARNING);
	EXPECT_EQ(6, std::count(warnings.begin(), warnings.end(), '\n')) << warnings;
	EXPECT_TRUE(warnings.ends_with(path + ": 995 more favourites that are not plain names skipped, not shown\n")) << warnings;
}

TEST_F(Favorites, LineBreaksInFieldsAreWrittenAsBlanks)
{
	// A line break written as it is would add a line to the record and shift everything after it.
	// Each character is replaced by itself, so CR LF becomes two blanks and the single LF in usage
	// becomes one.
	ui_software_info broken = software("bam2", "carts", "broken", "Two\r\nLines");
	broken.usage = "a\nb";
	{
		favorite_manager favorites(options);
		favorites.add_favorite_software(broken);
		favorites.add_favorite_system(system_named("ts2"));
	}
	favorite_manager again(options);
	EXPECT_EQ((std::vector<std::string>{ system_named("ts2").type.fullname() + std::string("@ts2"), "Two  Lines@bam2" }), titles(again));
	std::string usage;
	// The system record has start_empty set, so this picks out the software item, whose usage is
	// the one wanted.
	again.visit_sorted([&usage] (const ui_software_info &info) { if (!info.start_empty) usage = info.usage; });
	EXPECT_EQ("a b", usage);
}

// An empty list is kept as no file rather than as a bare header. A removal that finds nothing
// returns false and leaves the file alone.
TEST_F(Favorites, LastRemovalDeletesTheFile)
{
	favorite_manager favorites(options);
	favorites.add_favorite_system(system_named("bam2"));
	ASSERT_TRUE(exists(path));
	EXPECT_FALSE(favorites.remove_favorite_system(system_named("ts2")));
	EXPECT_TRUE(exists(path));
	EXPECT_TRUE(favorites.remove_favorite_system(system_named("bam2")));
	EXPECT_FALSE(exists(path));
	EXPECT_EQ(vexo_test::NO_TEMPORARIES, vexo_test::temporaries_beside(path));
}

// is_favorite_software() matches on list and short name for any system, so the item counts for
// doapp too, though it was never added there. is_favorite_system_software() also wants the same
// system.
TEST_F(Favorites, OneItemForTwoSystems)
{
	favorite_manager favorites(options);
	ui_software_info const for_bam2 = software("bam2", "carts", "item", "Item");
	ui_software_info const for_ts2 = software("ts2", "carts", "item", "Item");
	ui_software_info const for_doapp = software("doapp", "carts", "item", "Item");
	favorites.add_favorite_software(for_bam2);
	favorites.add_favorite_software(for_ts2);
	EXPECT_EQ(2U, titles(favorites).size());
	for (const ui_software_info *info : { &for_bam2, &for_ts2, &for_doapp })
		EXPECT_TRUE(favorites.is_favorite_software(*info)) << info->driver->name;
	EXPECT_TRUE(favorites.is_favorite_system_software(for_bam2));
	EXPECT_TRUE(favorites.is_favorite_system_software(for_ts2));
	EXPECT_FALSE(favorites.is_favorite_system_software(for_doapp));
	// A different short name or a different list is enough to be another item, even with the same
	// title.
	EXPECT_FALSE(favorites.is_favorite_software(software("bam2", "carts", "other", "Item")));
	EXPECT_FALSE(favorites.is_favorite_software(software("bam2", "tapes", "item", "Item")));
	// Having an item of a system among the favourites does not make the system itself one.
	EXPECT_FALSE(favorites.is_favorite_system(system_named("bam2")));
}

TEST_F(Favorites, RefusedWriteKeepsTheOldFileAndTheChange)
{
	favorite_manager favorites(options);
	favorites.add_favorite_system(system_named("bam2"));
	std::string const before = read_file(path);
	{
		// The limit leaves room for the old file and 8 bytes more, less than the new record needs,
		// so the write cannot finish. It ends with this block, before the checks.
		emu_test::file_size_limit const limit(before.size() + 8);
		favorites.add_favorite_software(software("bam2", "carts", "item", "Item"));
	}
	// The old file is unchanged and no temporary is left beside it, while the manager in memory
	// still holds the item that could not be saved.
	EXPECT_EQ(before, read_file(path));
	EXPECT_EQ(vexo_test::NO_TEMPORARIES, vexo_test::temporaries_beside(path));
	EXPECT_TRUE(favorites.is_favorite_software(software("bam2", "carts", "item", "Item")));
	EXPECT_EQ(2U, titles(favorites).size());
}

TEST_F(Favorites, TheNextManagerSeesAnEditedFile)
{
	{
		favorite_manager first(options);
		first.add_favorite_system(system_named("bam2"));
	}
	std::string text = read_file(path);
	// First the short name on the record's first line, then the system's name on its eighth. The
	// title stays that of bam2, so the checks below show that a system is recognised by its names
	// and not by its title.
	text.replace(text.find("bam2\n"), 5, "doapp\n");
	text.replace(text.find("\nbam2\n"), 6, "\ndoapp\n");
	folder.write(favorite_manager::FAVORITE_FILENAME, text);
	favorite_manager second(options);
	EXPECT_TRUE(second.is_favorite_system(system_named("doapp")));
	EXPECT_FALSE(second.is_favorite_system(system_named("bam2")));
}

// Two choosers open at once, each adding and removing its own: every change
// is made to the file as it is then, so neither loses the other's.
TEST_F(Favorites, TwoInstancesOnOneFileKeepEachOthersChanges)
{
	// Both managers exist before the first change, so neither can have learned of the other's
	// records when it was made.
	favorite_manager one(options);
	favorite_manager two(options);
	one.add_favorite_system(system_named("bam2"));
	two.add_favorite_system(system_named("ts2"));
	one.add_favorite_software(software("bam2", "carts", "item", "Item"));
	// The manager that is asked never added ts2; it picked it up from the file while saving its
	// own item.
	EXPECT_TRUE(one.is_favorite_system(system_named("ts2")));
	two.remove_favorite_system(system_named("ts2"));
	two.add_favorite_system(system_named("doapp"));
	favorite_manager later(options);
	std::vector<std::string> expected{ "Item@bam2", system_named("bam2").type.fullname() + std::string("@bam2"),
			system_named("doapp").type.fullname() + std::string("@doapp") };
	std::vector<std::string> got = titles(later);
	// Both lists are sorted the same way because what matters here is the set of records, not the
	// order of the view.
	std::sort(expected.begin(), expected.end());
	std::sort(got.begin(), got.end());
	EXPECT_EQ(expected, got);

	// the last favourite removed by one, the file goes, and the other's next change starts from none
	later.remove_favorite_system(system_named("bam2"));
	later.remove_favorite_system(system_named("doapp"));
	later.remove_favorite_software(software("bam2", "carts", "item", "Item"));
	EXPECT_FALSE(std::filesystem::exists(path));
	one.add_favorite_system(system_named("ts2"));
	// This manager had held other records before the file went. Had it written those out with the
	// new one, the removed favourites would have come back.
	EXPECT_EQ(std::vector<std::string>{ system_named("ts2").type.fullname() + std::string("@ts2") }, titles(one));
}

// A file without a mark is UTF-8 in any locale: its titles come back byte for
// byte when a change writes the file again.
TEST_F(Favorites, Utf8FieldsOfAFileWithoutAMarkAreWrittenBackAsTheyWere)
{
	// The title mixes characters of two, three and four UTF-8 bytes, and the list name has one
	// that is not ASCII. The literal is split before "c" and "d" because a hex escape takes in
	// every hex digit that follows it.
	ui_software_info item = software("bam2", "j\xc3\xa9u", "item", "\xc3\x9cn\xc3\xaf" "c\xc3\xb8" "d\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80");
	item.publisher = "Jos\xc3\xa9";
	folder.write(favorite_manager::FAVORITE_FILENAME, header + record_lines(item));
	favorite_manager favorites(options);
	ASSERT_TRUE(favorites.is_favorite_system_software(item));
	// An unrelated addition makes the manager write the whole file again, so the item's lines are
	// now its output and not the text the test put there.
	favorites.add_favorite_system(system_named("doapp"));
	EXPECT_NE(std::string::npos, read_file(path).find(record_lines(item))) << read_file(path);
}

class CategoryIndex : public ::testing::Test
{
protected:
	CategoryIndex() : options(folder.path()) { }

	// Loads one section into an empty set and returns the short names sorted, as the order of a
	// set of pointers is not fixed. The file and category numbers are positions in the index, not
	// in the folder.
	std::vector<std::string> loaded(const inifile_manager &index, std::size_t file, std::size_t category)
	{
		std::unordered_set<const game_driver *> systems;
		index.load_ini_category(file, category, systems);
		std::vector<std::string> names;
		for (const game_driver *driver : systems)
			names.push_back(driver->name);
		std::sort(names.begin(), names.end());
		return names;
	}

	// Declared before options, which is built from its path.
	vexo_test::temp_dir folder{ "uicat" };
	folder_options options;
};

// Seven files are written and four are indexed. The one without sections, the one whose only
// section is FOLDER_SETTINGS and the .txt file are left out. The extension matches in any case,
// but the section name to be skipped does not: the lower-case [folder_settings] is an ordinary
// category.
TEST_F(CategoryIndex, FilesSectionsAndBodies)
{
	std::string const long_header = "[" + std::string(300, 'h') + "]\r\n";
	folder.write("b.ini", "[Zeta]\nbam2\n[alpha]\r\nts2\r\ndoapp\r\n[FOLDER_SETTINGS]\nRootFolderIcon mame\n[Zeta]\ndoapp\n");
	// The last line has no line end and must still be read. The name that belongs to no system is
	// passed over.
	folder.write("A.INI", ";comment\n[Only]\nts2 ;x\n ts2\nnosuch\n\nbam2");
	// Two headers here have no closing bracket, and the 300-character ones check that a long line
	// is not taken for several.
	folder.write("c.Ini", long_header + "ts2\n[" + std::string(300, 'x') + "\n[Open\r\ndoapp\r\n");
	folder.write("settings.ini", "[FOLDER_SETTINGS]\nbam2\n");
	folder.write("nosections.ini", "bam2\nts2\n");
	folder.write("notes.txt", "[Ignored]\nbam2\n");
	folder.write("folder_settings.ini", "[folder_settings]\nbam2\n");

	inifile_manager const index(options);
	ASSERT_EQ(4U, index.file_count());
	std::vector<std::string> files;
	for (std::size_t i = 0; i < index.file_count(); ++i)
		files.push_back(index.file_name(i));
	EXPECT_EQ((std::vector<std::string>{ "A.INI", "b.ini", "c.Ini", "folder_settings.ini" }), files);

	// A.INI: a comment or a blank after the name names nothing
	ASSERT_EQ(1U, index.category_count(0));
	EXPECT_EQ("Only", index.category_name(0, 0));
	// Of the lines in the section only the last names a system: "ts2 ;x" and " ts2" are not
	// stripped down to the bare name.
	EXPECT_EQ((std::vector<std::string>{ "bam2" }), loaded(index, 0, 0));

	// b.ini: case-insensitive order, both "Zeta" sections in file order
	ASSERT_EQ(3U, index.category_count(1));
	EXPECT_EQ("alpha", index.category_name(1, 0));
	EXPECT_EQ("Zeta", index.category_name(1, 1));
	EXPECT_EQ("Zeta", index.category_name(1, 2));
	EXPECT_EQ((std::vector<std::string>{ "doapp", "ts2" }), loaded(index, 1, 0));
	EXPECT_EQ((std::vector<std::string>{ "bam2" }), loaded(index, 1, 1));
	EXPECT_EQ((std::vector<std::string>{ "doapp" }), loaded(index, 1, 2));

	// c.Ini: long lines are one line each; a header without "]" is the rest of its line
	ASSERT_EQ(3U, index.category_count(2));
	EXPECT_EQ(std::string(300, 'h'), index.category_name(2, 0));
	EXPECT_EQ("Open", index.category_name(2, 1));
	EXPECT_EQ(std::string(300, 'x'), index.category_name(2, 2));
	EXPECT_EQ((std::vector<std::string>{ "ts2" }), loaded(index, 2, 0));
	EXPECT_EQ((std::vector<std::string>{ "doapp" }), loaded(index, 2, 1));
	// The next header follows at once, so the category exists but is empty.
	EXPECT_EQ((std::vector<std::string>{ }), loaded(index, 2, 2));

	EXPECT_EQ("folder_settings", index.category_name(3, 0));

	// the offsets against Python's: the byte after each header line, in the
	// index's order (names compared ignoring ASCII case, stable)
	std::string expected;
	// Builds one line per file in the form the script prints. For b.ini that is "b.ini: 21 7 78":
	// alpha's body starts at byte 21, the two Zeta bodies at 7 and 78.
	for (std::size_t i = 0; i < index.file_count(); ++i)
	{
		expected += index.file_name(i) + ":";
		for (std::size_t j = 0; j < index.category_count(i); ++j)
			expected += " " + std::to_string(index.category_offset(i, j));
		expected += "\n";
	}
	// An independent count of the same offsets. Line ends are kept while counting, so CR LF adds
	// two bytes, and the offset is taken after the header line has been added. Sorting on the name
	// alone keeps equal names in file order, as Python's sort is stable.
	std::string program =
			"import sys\n"
			"for name in sys.argv[1:]:\n"
			"    data = open(name, \"rb\").read()\n"
			"    found, at = [], 0\n"
			"    for line in data.splitlines(True):\n"
			"        at += len(line)\n"
			"        text = line.rstrip(b\"\\r\\n\")\n"
			"        if text.startswith(b\"[\") and text[1:].split(b\"]\")[0] != b\"FOLDER_SETTINGS\":\n"
			"            found.append((text[1:].split(b\"]\")[0].lower(), at))\n"
			"    found.sort(key=lambda f: f[0])\n"
			"    print(name + \":\" + \"\".join(\" %d\" % f[1] for f in found))\n";
	// The script runs inside the folder so that it prints bare file names, as the index gives
	// them.
	std::string command = "cd " + vexo_test::quote(folder.path()) + " && python3 -c " + vexo_test::quote(program);
	for (std::size_t i = 0; i < index.file_count(); ++i)
		command += " " + index.file_name(i);
	EXPECT_EQ(expected, vexo_test::run_command(command));
}

// The index keeps where a section starts and reads its systems from the file at each load, so a
// file can vanish in between. The set passed in then keeps what it had, and the error names the
// file without its folder.
TEST_F(CategoryIndex, FileDeletedAfterTheScan)
{
	folder.write("gone.ini", "[Group]\nbam2\n");
	inifile_manager const index(options);
	ASSERT_EQ(1U, index.file_count());
	ASSERT_EQ(0, std::remove((folder / "gone.ini").c_str()));
	osd_output_capture capture;
	std::unordered_set<const game_driver *> systems{ &system_named("ts2") };
	index.load_ini_category(0, 0, systems);
	EXPECT_EQ(1U, systems.size());
	EXPECT_EQ("Failed to open category file gone.ini for reading\n", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
}

// Running machines: each start makes a new favourites list from the file of
// the UI options' folder, which ui.ini in the run's own folder names.
TEST(RunningFavorites, ArcadeSystemRecordAndTheNextMachineSeesTheFile)
{
	// This folder outlives both runs, so the second machine finds the favourites file the first
	// one left. Each run has a further folder of its own for ui.ini, which must be written before
	// the run starts.
	vexo_test::temp_dir files("uifavrun");
	auto const run_with = [&files] (const ui_test::ui_host::step &script)
	{
		ui_test::ui_run run("coh1002m");
		run.folder().write("ui.ini", "ui_path " + files.path() + "\ncategorypath " + files.path() + "\n");
		EXPECT_EQ(0, run.run(script));
	};
	run_with(
			[] (running_machine &machine, int)
			{
				// Fetched inside the step, as the favourites list belongs to the machine manager
				// of the run in progress.
				favorite_manager &favorites = *vexo_machine_manager::instance()->favorite();
				EXPECT_FALSE(favorites.is_favorite(machine));
				favorites.add_favorite(machine);
				EXPECT_TRUE(favorites.is_favorite(machine));
				// For an arcade system the running machine is stored as a system record, which the
				// file comparison after the run confirms.
				EXPECT_TRUE(favorites.is_favorite_system(machine.system()));
				machine.schedule_exit();
			});
	std::string const path = files / favorite_manager::FAVORITE_FILENAME;
	std::string text = read_file(path);
	ASSERT_EQ("[ROOT_FOLDER]\n[Favorite]\n\n" + record_lines(ui_software_info(system_named("coh1002m"))), text);

	// the file edited between the two machines
	text.replace(text.find("coh1002m\n"), 9, "doapp\n");
	text.replace(text.find("\ncoh1002m\n"), 10, "\ndoapp\n");
	files.write(favorite_manager::FAVORITE_FILENAME, text);
	run_with(
			[] (running_machine &machine, int)
			{
				favorite_manager &favorites = *vexo_machine_manager::instance()->favorite();
				// The edited file now names doapp, so the system that was added in the first run
				// is no longer a favourite in the second.
				EXPECT_FALSE(favorites.is_favorite(machine));
				EXPECT_TRUE(favorites.is_favorite_system(system_named("doapp")));
				favorites.add_favorite(machine);
				favorites.remove_favorite(machine);
				EXPECT_FALSE(favorites.is_favorite(machine));
				machine.schedule_exit();
			});
}

// A system that is not an arcade system keeps its mounted list items: both
// are added, and a removal takes only the first that is a favourite.
TEST(RunningFavorites, NonArcadeSystemKeepsItsMountedItems)
{
	vexo_test::temp_dir files("uifavcart");
	ui_test::ui_run run("uifavcart");
	run.folder().write("ui.ini", "ui_path " + files.path() + "\ncategorypath " + files.path() + "\n");
	// The software list, its ROM files and their hashes are all made here, so that the two items
	// can really be mounted.
	std::string list = "<softwarelist name=\"uicarts\">\n";
	std::filesystem::create_directories(files / "hash");
	for (std::string const name : { "alpha", "beta" })
	{
		std::filesystem::create_directories(files / ("roms/uicarts/" + name));
		// Fifteen fixed characters and the first letter of the name give the 16 bytes that the
		// list entry declares, and make the two files differ.
		std::string const rom = files.write("roms/uicarts/" + name + "/" + name + ".bin", "0123456789abcde" + name.substr(0, 1));
		// The checksums are worked out from the file just written, so the list agrees with it. The
		// script prints no line end because its output goes straight into the rom element.
		std::string const hashes = vexo_test::run_command("python3 -c " + vexo_test::quote(
				"import sys, zlib, hashlib; d = open(sys.argv[1], \"rb\").read(); print(\"crc=\\\"%08x\\\" sha1=\\\"%s\\\"\" % (zlib.crc32(d), hashlib.sha1(d).hexdigest()), end=\"\")")
				+ " " + vexo_test::quote(rom));
		list += "<software name=\"" + name + "\"><description>Item " + name + "</description><year>1990</year><publisher>P</publisher>"
				"<part name=\"cart\" interface=\"testcart\"><dataarea name=\"rom\" size=\"16\"><rom name=\"" + name + ".bin\" size=\"16\" "
				+ hashes + "/></dataarea></part></software>\n";
	}
	files.write("hash/uicarts.xml", list + "</softwarelist>\n");
	run.options().set_value(OPTION_HASHPATH, files / "hash", 151);
	run.options().set_value(OPTION_MEDIAPATH, files / "roms", 151);
	// Two slots are filled at once, which is what lets the test see whether one or both items are
	// added and removed.
	run.options().set_value("cart1", "alpha", 151);
	run.options().set_value("cart2", "beta", 151);

	// Only the system, the list and the short name are filled in; these are enough for a favourite
	// to be found.
	auto const item = [] (running_machine &machine, const char *name)
	{
		ui_software_info info;
		info.driver = &machine.system();
		info.list_name = "uicarts";
		info.short_name = name;
		return info;
	};
	EXPECT_EQ(0, run.run(
			[&item] (running_machine &machine, int)
			{
				favorite_manager &favorites = *vexo_machine_manager::instance()->favorite();
				EXPECT_FALSE(favorites.is_favorite(machine));
				favorites.add_favorite(machine);
				EXPECT_TRUE(favorites.is_favorite(machine));
				EXPECT_TRUE(favorites.is_favorite_system_software(item(machine, "alpha")));
				EXPECT_TRUE(favorites.is_favorite_system_software(item(machine, "beta")));
				// With items mounted, the items are stored and no record is made for the system
				// itself.
				EXPECT_FALSE(favorites.is_favorite_system(machine.system()));

				favorites.remove_favorite(machine);
				EXPECT_FALSE(favorites.is_favorite_system_software(item(machine, "alpha")));
				EXPECT_TRUE(favorites.is_favorite_system_software(item(machine, "beta")));
				// The machine still counts as a favourite because one of its mounted items is
				// left; it takes just one.
				EXPECT_TRUE(favorites.is_favorite(machine));
				machine.schedule_exit();
			}));
	// Whole lines are searched for, so "Item alpha" could not be mistaken for the short name. The
	// title "Item beta" shows that the description from the list was saved with the item.
	std::string const text = read_file(files / favorite_manager::FAVORITE_FILENAME);
	EXPECT_EQ(std::string::npos, text.find("\nalpha\n")) << text;
	EXPECT_NE(std::string::npos, text.find("\nbeta\n")) << text;
	EXPECT_NE(std::string::npos, text.find("\nItem beta\n")) << text;
}

} // anonymous namespace
