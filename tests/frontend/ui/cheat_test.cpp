// The cheat engine over "uicheat": where the cheat files are looked for, the
// messages of bad cheats, the file written back (against golden text,
// xmllint and Python's XML reader), the cheats' states and parameter steps,
// the scripts run each frame against the processor's RAM with the lines they
// print, and the cheat menu opened from the main menu.
#include "menu_steps.h"
#include "ui_fixture.h"

#include "ui/cheatmenu.h"
#include "ui/mainmenu.h"
#include "ui/menu.h"
#include "ui/ui.h"

#include "cheat.h"
#include "vexomain.h"

#include "device/diimage.h"
#include "machine/emuopts.h"
#include "osdoptions.h"
#include "memory/emumem.h"
#include "input/inputtype.h"
#include "machine/machine.h"
#include "render/render.h"
#include "render/rendfont.h"

#include "osd_output_capture.h"
#include "test_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {
namespace cheat_checks {

using ui_test::ui_run;
namespace fs = std::filesystem;
using justify = ui::text_layout::text_justify;

// Makes the missing folders on the way, then replaces the whole file. Binary mode keeps each
// newline as the single byte given, which the comparisons with golden text and the line numbers in
// messages need.
void write_file(const fs::path &path, const std::string &text)
{
	fs::create_directories(path.parent_path());
	// The stream is a temporary that closes at the end of this statement, so the text is on disk
	// before the caller starts or reloads the engine.
	std::ofstream(path, std::ios::binary) << text;
}

// Gives the bytes unchanged. A file that cannot be opened reads as an empty string, so a missing
// output.xml shows up as a mismatch with the golden text and not as an exception.
std::string read_file(const fs::path &path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

// a cheat file around the given cheats: they start on line 3
std::string cheat_file(const std::string &cheats)
{
	return "<?xml version=\"1.0\"?>\n<vexocheat version=\"1\">\n" + cheats + "</vexocheat>\n";
}

// Goes through the running machine on each call, so it is for use inside the bodies given to
// once() and frames(), while that machine exists. Results wanted after the run are copied into
// locals by those bodies.
cheat_manager &cheats()
{
	return *vexo_machine_manager::instance()->cheat();
}

// Keeps the order of the engine's list and any duplicates, so one comparison checks which cheats
// loaded and also in which order their files were read.
std::vector<std::string> descriptions()
{
	std::vector<std::string> result;
	for (const auto &cheat : cheats().cheat_list())
		result.push_back(cheat->description());
	return result;
}

// the pop-up's text; a cleared one holds a blank
std::string popup()
{
	// The text is a static member of the UI manager and needs no machine, so a test may also read
	// it once the run has ended.
	return (vexo_ui_manager::messagebox_poptext == " ") ? std::string() : vexo_ui_manager::messagebox_poptext;
}

// The address space through which the tests see the same RAM as the cheat scripts. The lookup
// relies on the tag "maincpu" that the system's configuration gives its processor.
address_space &program(running_machine &machine)
{
	device_memory_interface *memory = nullptr;
	machine.root_device().subdevice("maincpu")->interface(memory);
	return memory->space(AS_PROGRAM);
}

// Reads one byte. Numbers in cheat expressions are hexadecimal unless marked, so b@100 in a script
// is address 0x100 here.
u8 ram(running_machine &machine, offs_t address)
{
	return program(machine).read_byte(address);
}

// "uicheat" with cheats on and the cheat path in the run's folder
class cheat_run : public ui_run
{
public:
	// The argument is a list separated by semicolons, each element relative to the run's own
	// folder: "a;b" becomes "<folder>/a;<folder>/b". With the default there is one element, which
	// cheat_dir() names. The options are set before the machine starts, so a test writes its cheat
	// files between constructing the run and starting it.
	cheat_run(const char *cheatpath = "cheat") : ui_run("uicheat")
	{
		// Set at command line priority. The test that wants cheats off sets the option again at
		// this same priority after the constructor.
		options().set_value(OPTION_CHEAT, "1", OPTION_PRIORITY_CMDLINE);
		std::string paths;
		std::istringstream elements(cheatpath);
		for (std::string element; std::getline(elements, element, ';'); )
			paths += (paths.empty() ? "" : ";") + (base() / element).string();
		options().set_value(OPTION_CHEATPATH, paths, OPTION_PRIORITY_CMDLINE);
		// The hash and media paths lead to the test data, which the software list items loaded by
		// the mounted image test need.
		options().set_default_value(OPTION_HASHPATH, VEXO_UI_TEST_DIR "/media");
		options().set_default_value(OPTION_MEDIAPATH, VEXO_UI_TEST_DIR "/media/roms");
	}

	fs::path base() { return fs::path(folder().path()); }
	fs::path cheat_dir() { return base() / "cheat"; }

	// messages written as of "uicheat.xml(N)", with the place the run finds
	// the file in front, as the program names it
	std::string found_file(std::string_view said)
	{
		// The pattern ends in the opening parenthesis, so a plain mention of "uicheat.xml", such
		// as the closing count of refused cheats, is left as it is.
		const std::string name = "uicheat.xml(", place = (cheat_dir() / "uicheat.xml(").string();
		std::string result(said);
		// The search goes on behind the inserted text. That text itself ends in "uicheat.xml(", so
		// starting again at the same position would find it once more and the loop would not end.
		for (std::size_t at = result.find(name); at != std::string::npos; at = result.find(name, at + place.size()))
			result.replace(at, name.size(), place);
		return result;
	}

	// the body in the first frame, then the machine stops
	void once(const std::function<void (running_machine &)> &body)
	{
		// The exit is asked for right after the body, in the same callback, so everything the body
		// does happens within one frame with no frame update between its steps.
		run([&] (running_machine &machine, int) {
			body(machine);
			machine.schedule_exit();
		});
	}

	// one body a frame, until they are all done
	void frames(const std::vector<std::function<void (running_machine &)>> &bodies)
	{
		// Body N runs in frame N, counted from 0. The exit is scheduled together with the last
		// body: with three bodies, frame 2 runs the third and then finds 3 >= 3. A body therefore
		// sees what the frame updates since the previous body did, and an empty one simply lets a
		// frame pass.
		run([&] (running_machine &machine, int frame) {
			// A frame that still comes after the last body finds no entry and calls nothing. An
			// empty list stops the machine in frame 0.
			if (std::size_t(frame) < bodies.size())
				bodies[frame](machine);
			if (std::size_t(frame + 1) >= bodies.size())
				machine.schedule_exit();
		});
	}
};


//**************************************************************************
//  FINDING THE FILES
//**************************************************************************

TEST(CheatEngine, with_the_option_off_nothing_loads_switches_or_draws)
{
	cheat_run run;
	// The constructor has switched cheats on, so this has to come after it and before the run.
	run.options().set_value(OPTION_CHEAT, "0", OPTION_PRIORITY_CMDLINE);
	write_file(run.cheat_dir() / "uicheat.xml", cheat_file("\t<cheat desc=\"A\"><script><output format=\"X\" /></script></cheat>\n"));
	// These start at the values the engine must not give, so the test also fails if the first body
	// is never called.
	bool enabled = true;
	std::size_t count = 1;
	u64 frames = 1;
	std::string drawn;
	run.frames({
		[&] (running_machine &) {
			cheats().set_enable(true);
			cheats().reload();
			enabled = cheats().cheats_enabled();
			count = cheats().cheat_list().size();
		},
		[&] (running_machine &machine) {
			// Read one frame after the attempt to switch on, so an update that counted or drew in
			// spite of the option would show here.
			frames = cheats().frame_count();
			for (const std::string &row : ui_test::text_rows(machine.render().ui_container(), *run.ui().get_font()))
				drawn += row;
		},
	});
	EXPECT_FALSE(enabled);
	EXPECT_EQ(0u, count);
	EXPECT_EQ(0u, frames);
	EXPECT_EQ("", drawn);
	EXPECT_EQ("", popup());
	EXPECT_FALSE(fs::exists(run.cheat_dir() / "output.xml"));
}

TEST(CheatEngine, searches_each_path_element_then_its_cheat_folder_and_appends_every_match)
{
	cheat_run run("a;b");
	// The files are written in the reverse of the expected order, so the result cannot come from
	// the order in which they were made. Each cheat is named after its folder.
	for (const char *dir : { "b/cheat", "a/cheat", "b", "a" })
		write_file(run.base() / dir / "uicheat.xml", cheat_file(std::string("\t<cheat desc=\"") + dir + "\" />\n"));
	std::vector<std::string> found;
	run.once([&] (running_machine &) { found = descriptions(); });
	// Both path elements themselves come first and their "cheat" subfolders after them. The order
	// is not a, a/cheat, b, b/cheat.
	EXPECT_EQ((std::vector<std::string>{ "a", "b", "a/cheat", "b/cheat" }), found);
	// the list is written back into the first element of the path
	EXPECT_TRUE(fs::exists(run.base() / "a" / "output.xml"));
}

// A folder or a FIFO by a cheat file's name is said as what it is, and the
// files after it along the path still load.
TEST(CheatEngine, a_folder_or_fifo_by_the_name_is_said_and_passed_over)
{
	cheat_run run("a;b;c");
	fs::create_directories(run.base() / "a" / "uicheat.xml");
	fs::create_directories(run.base() / "b");
	// Nothing ever writes to this FIFO. Opening one for reading normally waits for a writer, so a
	// loader that opened it without looking at its type would hang the run and not merely fail.
	ASSERT_EQ(0, vexo_test::run("mkfifo " + vexo_test::quote((run.base() / "b" / "uicheat.xml").string())).status);
	write_file(run.base() / "c" / "uicheat.xml", cheat_file("\t<cheat desc=\"c\" />\n"));
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	std::vector<std::string> found;
	run.once([&] (running_machine &) { found = descriptions(); });
	EXPECT_EQ(std::vector<std::string>{ "c" }, found);
	// The whole error text is compared, which also fixes the order of the two messages along the
	// path and shows that nothing is said about the file in "c".
	EXPECT_EQ((run.base() / "a" / "uicheat.xml").string() + " is a folder, not a cheat file\n"
			"Could not read cheat file " + (run.base() / "b" / "uicheat.xml").string() + ": not a regular file (a FIFO)\n",
			capture.text(OSD_OUTPUT_CHANNEL_ERROR));
}

// A cheat file larger than the limit is said and passed over before its text
// is read, a plain file or an entry of cheat.zip, whose bytes are then never
// decompressed.
TEST(CheatEngine, a_file_past_the_size_limit_is_said_and_passed_over)
{
	cheat_run run("a;b;c");
	fs::create_directories(run.base() / "a");
	{ std::ofstream create(run.base() / "a" / "uicheat.xml"); }
	// Grows the empty file to one byte over the limit, the smallest size that must be refused,
	// without writing its contents out.
	fs::resize_file(run.base() / "a" / "uicheat.xml", cheat_manager::CHEAT_MAX_FILE_BYTES + 1);
	fs::create_directories(run.base() / "b");
	// Python builds the archive because its entry must unpack to one byte over the limit. The
	// entry is a run of blanks, which deflate shrinks to a small archive, so the limit has to be
	// held against the entry's unpacked size and not the size of cheat.zip.
	ASSERT_EQ(0, vexo_test::run("python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1], \"w\", zipfile.ZIP_DEFLATED).writestr(\"uicheat.xml\", b\" \" * (" +
			std::to_string(cheat_manager::CHEAT_MAX_FILE_BYTES + 1) + "))' " + vexo_test::quote((run.base() / "b" / "cheat.zip").string())).status);
	write_file(run.base() / "c" / "uicheat.xml", cheat_file("\t<cheat desc=\"c\" />\n"));
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	std::vector<std::string> found;
	run.once([&] (running_machine &) { found = descriptions(); });
	EXPECT_EQ(std::vector<std::string>{ "c" }, found);
	const std::string errors = capture.text(OSD_OUTPUT_CHANNEL_ERROR);
	const std::string limit = " is larger than " + std::to_string(cheat_manager::CHEAT_MAX_FILE_BYTES) + " bytes, not loaded\n";
	EXPECT_NE(std::string::npos, errors.find((run.base() / "a" / "uicheat.xml").string() + limit)) << errors;
	// For the archive only its name and the limit text behind it are checked. Searching from this
	// position on keeps the message about the plain file in "a", which comes earlier, from
	// answering for the archive.
	const std::size_t in_archive = errors.find("cheat.zip");
	ASSERT_NE(std::string::npos, in_archive) << errors;
	EXPECT_NE(std::string::npos, errors.find(limit, in_archive)) << errors;
}

TEST(CheatEngine, a_mounted_image_names_the_file_by_list_and_name_or_by_crc)
{
	cheat_run run;
	const fs::path dir = run.cheat_dir();
	write_file(dir / "uicheat.xml", cheat_file("\t<cheat desc=\"system\" />\n"));
	// A listed item's file is <list>/<item>.xml. Here it lies in the "cheat" subfolder of the path
	// element, which happens to be called "cheat" too, hence the doubled folder.
	write_file(dir / "cheat" / "uimedia_orig" / "zork.xml", cheat_file("\t<cheat desc=\"zork\" />\n"));
	// "CART23", as zlib's crc32 gives it: 058CDCBA, with its leading zero
	write_file(run.base() / "cart23.bin", "CART23");
	// An image that comes from no list is found by the checksum of its contents, as eight upper
	// case digits, in a folder named after the system. The leading zero checks that the number is
	// padded to its full width.
	write_file(dir / "uicheat" / "058CDCBA.xml", cheat_file("\t<cheat desc=\"by crc\" />\n"));
	std::vector<std::vector<std::string>> found;
	run.once([&] (running_machine &machine) {
		found.push_back(descriptions());
		device_image_interface *cart = nullptr, *file = nullptr;
		machine.root_device().subdevice("cart")->interface(cart);
		machine.root_device().subdevice("file")->interface(file);
		cart->load_software("uimedia_orig:zork");
		// Mounting alone does not change the list that is compared here. The file name is worked
		// out again on reload, so each change of image is followed by one.
		cheats().reload();
		found.push_back(descriptions());
		// a listed item without a file of its own falls back to the system's
		cart->unload();
		cart->load_software("uimedia_orig:marvel");
		cheats().reload();
		found.push_back(descriptions());
		cart->unload();
		file->load((run.base() / "cart23.bin").string());
		cheats().reload();
		found.push_back(descriptions());
	});
	// Each list has a single entry: the file for the mounted image takes the place of the system's
	// own and is not added to it.
	EXPECT_EQ((std::vector<std::vector<std::string>>{ { "system" }, { "zork" }, { "system" }, { "by crc" } }), found);
}

TEST(CheatEngine, names_that_would_leave_the_cheat_path_are_refused)
{
	cheat_run run;
	// This file lies one folder above the cheat path, so "../secret" would find a real cheat if
	// the name were simply joined to the path.
	write_file(run.base() / "secret.xml", cheat_file("\t<cheat desc=\"outside\" />\n"));
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	std::vector<std::string> found;
	run.once([&] (running_machine &) {
		// One name for each kind to refuse: a step up, an absolute path, a backslash, a trailing
		// slash and an empty name. Each must give one error, which makes the count of 5 below.
		for (const char *name : { "../secret", "/etc/passwd", "a\\b", "uicheat/", "" })
			cheats().load_cheats(name);
		found = descriptions();
	});
	// There is no uicheat.xml in this run, so an entry in the list could only come from one of the
	// refused names.
	EXPECT_TRUE(found.empty());
	EXPECT_EQ(5, capture.count(OSD_OUTPUT_CHANNEL_ERROR));
}

TEST(CheatEngine, a_bad_file_empties_the_whole_list)
{
	// said with the path of the file found, here the second folder's
	struct file_case { const char *second; const char *message; };
	const file_case cases[] = {
		{ "<?xml version=\"1.0\"?>\n<vexocheat version=\"1\">\n<cheat desc=\"x\">\n</vexocheat>\n",
			"(4): error parsing XML (mismatched tag)\n" },
		{ "<?xml version=\"1.0\"?>\n<other />\n", ": missing vexocheatnode node\n" },
		{ "<?xml version=\"1.0\"?>\n\n<vexocheat version=\"2\" />\n", "(3): Invalid cheat XML file: unsupported version\n" },
		{ "<?xml version=\"1.0\"?>\n<vexocheat>\n</vexocheat>\n", "(2): Invalid cheat XML file: unsupported version\n" },
	};
	for (const file_case &c : cases)
	{
		SCOPED_TRACE(c.second);
		cheat_run run("a;b");
		// A valid file comes first on the path, so the empty list shows that cheats already read
		// are dropped as well, not just those of the bad file.
		write_file(run.base() / "a" / "uicheat.xml", cheat_file("\t<cheat desc=\"good\" />\n"));
		write_file(run.base() / "b" / "uicheat.xml", c.second);
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		// Starts with an entry so that a body that never ran cannot pass for an emptied list.
		std::vector<std::string> found{ "unset" };
		run.once([&] (running_machine &) { found = descriptions(); });
		EXPECT_TRUE(found.empty());
		EXPECT_EQ((run.base() / "b" / "uicheat.xml").string() + c.message, capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	}
}


//**************************************************************************
//  READING
//**************************************************************************

TEST(CheatFileFormat, external_entities_are_never_read)
{
	cheat_run run;
	// The text is a valid action. If the entity were read, cheat "x" would load without an error
	// and the list would hold two cheats. Left unread, the reference gives no text and the action
	// counts as empty.
	write_file(run.cheat_dir() / "secret.txt", "temp0 = 1");
	write_file(run.cheat_dir() / "uicheat.xml",
			"<?xml version=\"1.0\"?>\n"
			"<!DOCTYPE vexocheat [ <!ENTITY ext SYSTEM \"secret.txt\"> ]>\n"
			"<vexocheat version=\"1\">\n"
			"\t<cheat desc=\"x\"><script><action>&ext;</action></script></cheat>\n"
			"\t<cheat desc=\"kept\" />\n"
			"</vexocheat>\n");
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	std::vector<std::string> found;
	run.once([&] (running_machine &) { found = descriptions(); });
	EXPECT_EQ(std::vector<std::string>{ "kept" }, found);
	EXPECT_EQ(run.found_file("uicheat.xml(4): missing expression in action tag\n"), capture.text(OSD_OUTPUT_CHANNEL_ERROR));
}

TEST(CheatFileFormat, each_bad_cheat_is_skipped_with_its_message_and_line)
{
	struct bad_case { const char *cheat; const char *message; };
	// Some cases sit just past a limit: 1025 variables, 30 + 3 = 33 arguments against 32,
	// 4294967296 above the largest unsigned and -2147483649 below the smallest signed 32-bit
	// number. "%%d" is an escaped percent sign and a letter, with no conversion, so one argument
	// is already too many. "temp10" is unknown because the default of ten variables ends at temp9.
	const bad_case cases[] = {
		{ "\t<cheat desc=\"x\" tempvariables=\"0\" />\n", "uicheat.xml(3): invalid tempvariables attribute (0)\n" },
		{ "\t<cheat desc=\"x\" tempvariables=\"-1\" />\n", "uicheat.xml(3): invalid tempvariables attribute (-1)\n" },
		{ "\t<cheat desc=\"x\" tempvariables=\"2000000000\" />\n", "uicheat.xml(3): invalid tempvariables attribute (2000000000)\n" },
		{ "\t<cheat desc=\"x\" tempvariables=\"1025\" />\n", "uicheat.xml(3): invalid tempvariables attribute (1025)\n" },
		{ "\t<cheat desc=\"\" />\n", "uicheat.xml(3): empty or missing desc attribute on cheat\n" },
		{ "\t<cheat>\n\t</cheat>\n", "uicheat.xml(3): empty or missing desc attribute on cheat\n" },
		{ "\t<cheat desc=\"x\">\n\t\t<parameter>\n\t\t\t<item />\n\t\t</parameter>\n\t</cheat>\n", "uicheat.xml(5): item is missing text\n" },
		{ "\t<cheat desc=\"x\">\n\t\t<parameter>\n\t\t\t<item>One</item>\n\t\t</parameter>\n\t</cheat>\n", "uicheat.xml(5): item is value\n" },
		{ "\t<cheat desc=\"x\">\n\t\t<script>\n\t\t\t<action />\n\t\t</script>\n\t</cheat>\n", "uicheat.xml(5): missing expression in action tag\n" },
		{ "\t<cheat desc=\"x\">\n\t\t<script>\n\t\t\t<output />\n\t\t</script>\n\t</cheat>\n", "uicheat.xml(5): missing format in output tag\n" },
		{ "\t<cheat desc=\"x\">\n\t\t<script>\n\t\t\t<output format=\"a\" align=\"Center\" />\n\t\t</script>\n\t</cheat>\n",
			"uicheat.xml(5): invalid alignment 'Center' specified\n" },
		{ "\t<cheat desc=\"x\">\n\t\t<script>\n\t\t\t<output format=\"%d\">\n\t\t\t\t<argument count=\"30\">1</argument>\n"
			"\t\t\t\t<argument count=\"3\">2</argument>\n\t\t\t</output>\n\t\t</script>\n\t</cheat>\n",
			"uicheat.xml(7): too many arguments (found 33, max is 32)\n" },
		{ "\t<cheat desc=\"x\">\n\t\t<script>\n\t\t\t<output format=\"%d\">\n\t\t\t\t<argument count=\"-1\">1</argument>\n"
			"\t\t\t</output>\n\t\t</script>\n\t</cheat>\n",
			"uicheat.xml(6): invalid argument count (-1)\n" },
		{ "\t<cheat desc=\"x\">\n\t\t<script>\n\t\t\t<output format=\"%d\">\n\t\t\t\t<argument count=\"-2147483648\">1</argument>\n"
			"\t\t\t</output>\n\t\t</script>\n\t</cheat>\n",
			"uicheat.xml(6): invalid argument count (-2147483648)\n" },
		{ "\t<cheat desc=\"x\">\n\t\t<script>\n\t\t\t<output format=\"100%\" />\n\t\t</script>\n\t</cheat>\n",
			"uicheat.xml(5): invalid format specification \"100%\"\n" },
		{ "\t<cheat desc=\"x\">\n\t\t<script>\n\t\t\t<output format=\"%%%\" />\n\t\t</script>\n\t</cheat>\n",
			"uicheat.xml(5): invalid format specification \"%%%\"\n" },
		{ "\t<cheat desc=\"x\">\n\t\t<script>\n\t\t\t<output format=\"%%d\">\n\t\t\t\t<argument>1</argument>\n"
			"\t\t\t</output>\n\t\t</script>\n\t</cheat>\n",
			"uicheat.xml(5): too many arguments provided (1) for format \"%%d\"\n" },
		// a parameter's numbers are the 32 bits it writes
		{ "\t<cheat desc=\"x\">\n\t\t<parameter min=\"$10\" max=\"$100000000\" />\n\t</cheat>\n",
			"uicheat.xml(4): max=\"$100000000\" does not fit 32 bits\n" },
		{ "\t<cheat desc=\"x\">\n\t\t<parameter step=\"0x-1\" />\n\t</cheat>\n",
			"uicheat.xml(4): step=\"0x-1\" does not fit 32 bits\n" },
		{ "\t<cheat desc=\"x\">\n\t\t<parameter min=\"4294967296\" />\n\t</cheat>\n",
			"uicheat.xml(4): min=\"4294967296\" does not fit 32 bits\n" },
		{ "\t<cheat desc=\"x\">\n\t\t<parameter>\n\t\t\t<item value=\"-2147483649\">Low</item>\n\t\t</parameter>\n\t</cheat>\n",
			"uicheat.xml(5): value=\"-2147483649\" does not fit 32 bits\n" },
		{ "\t<cheat desc=\"x\">\n\t\t<parameter>\n\t\t\t<item value=\"#99999999999999999999999\">Huge</item>\n\t\t</parameter>\n\t</cheat>\n",
			"uicheat.xml(5): value=\"#99999999999999999999999\" does not fit 32 bits\n" },
		{ "\t<cheat desc=\"x\">\n\t\t<script>\n\t\t\t<output format=\"%999999999d\">\n\t\t\t\t<argument>1</argument>\n"
			"\t\t\t</output>\n\t\t</script>\n\t</cheat>\n",
			"uicheat.xml(5): field width or precision over 1023 in format \"%999999999d\"\n" },
		{ "\t<cheat desc=\"x\">\n\t\t<script>\n\t\t\t<output format=\"%-.1024x\">\n\t\t\t\t<argument>1</argument>\n"
			"\t\t\t</output>\n\t\t</script>\n\t</cheat>\n",
			"uicheat.xml(5): field width or precision over 1023 in format \"%-.1024x\"\n" },
		{ "\t<cheat desc=\"x\">\n\t\t<script>\n\t\t\t<output format=\"%099999999999999999999999d\">\n\t\t\t\t<argument>1</argument>\n"
			"\t\t\t</output>\n\t\t</script>\n\t</cheat>\n",
			"uicheat.xml(5): field width or precision over 1023 in format \"%099999999999999999999999d\"\n" },
		{ "\t<cheat desc=\"x\">\n\t\t<script>\n\t\t\t<output format=\"%d %d\">\n\t\t\t\t<argument count=\"3\">1</argument>\n"
			"\t\t\t</output>\n\t\t</script>\n\t</cheat>\n",
			"uicheat.xml(5): too many arguments provided (3) for format \"%d %d\"\n" },
		{ "\t<cheat desc=\"x\">\n\t\t<script>\n\t\t\t<output format=\"%d %d\">\n\t\t\t\t<argument>1</argument>\n"
			"\t\t\t</output>\n\t\t</script>\n\t</cheat>\n",
			"uicheat.xml(5): not enough arguments provided (1) for format \"%d %d\"\n" },
		{ "\t<cheat desc=\"x\">\n\t\t<script>\n\t\t\t<output format=\"%d\">\n\t\t\t\t<argument count=\"1\" />\n"
			"\t\t\t</output>\n\t\t</script>\n\t</cheat>\n",
			"uicheat.xml(6): missing expression in argument tag\n" },
		{ "\t<cheat desc=\"x\">\n\t\t<script>\n\t\t\t<action>nosuch = 1</action>\n\t\t</script>\n\t</cheat>\n",
			"uicheat.xml(5): error parsing cheat expression \"nosuch = 1\" (unknown symbol)\n" },
		{ "\t<cheat desc=\"x\">\n\t\t<script>\n\t\t\t<action condition=\"(1\">temp0 = 1</action>\n\t\t</script>\n\t</cheat>\n",
			"uicheat.xml(5): error parsing cheat expression \"(1\" (unbalanced parentheses)\n" },
		{ "\t<cheat desc=\"x\">\n\t\t<script>\n\t\t\t<output format=\"%d\">\n\t\t\t\t<argument>temp10</argument>\n"
			"\t\t\t</output>\n\t\t</script>\n\t</cheat>\n",
			"uicheat.xml(6): error parsing cheat expression \"temp10\" (unknown symbol)\n" },
		{ "\t<cheat desc=\"x\">\n\t\t<script state=\"On\" />\n\t</cheat>\n", "uicheat.xml(4): invalid script state 'On'\n" },
	};
	for (const bad_case &c : cases)
	{
		SCOPED_TRACE(c.cheat);
		cheat_run run;
		// A good cheat follows the bad one in each file, to show that reading goes on behind it.
		write_file(run.cheat_dir() / "uicheat.xml", cheat_file(std::string(c.cheat) + "\t<cheat desc=\"kept\" />\n"));
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		std::vector<std::string> found;
		run.once([&] (running_machine &) { found = descriptions(); });
		EXPECT_EQ(std::vector<std::string>{ "kept" }, found);
		// Comparing the whole text also shows that a bad cheat gives one message and no others
		// follow from it.
		EXPECT_EQ(run.found_file(c.message), capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	}
}

// A file of many bad cheats says the first few and counts the rest; the
// good ones load.
TEST(CheatFileFormat, a_flood_of_bad_cheats_is_counted)
{
	// This local hides the cheats() function for the rest of the test. The list is read through
	// descriptions(), which is not affected.
	std::string cheats;
	for (int i = 0; i < 20000; ++i)
		cheats += "\t<cheat desc=\"\" />\n";
	cheats += "\t<cheat desc=\"kept\" />\n";
	cheat_run run;
	write_file(run.cheat_dir() / "uicheat.xml", cheat_file(cheats));
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	std::vector<std::string> found;
	run.once([&] (running_machine &) { found = descriptions(); });
	EXPECT_EQ(std::vector<std::string>{ "kept" }, found);
	const std::string said = capture.text(OSD_OUTPUT_CHANNEL_ERROR);
	// Five messages and the closing count make six lines, and 20000 - 5 gives the 19995 in that
	// last one.
	EXPECT_EQ(6, std::count(said.begin(), said.end(), '\n')) << said;
	EXPECT_TRUE(said.starts_with(run.found_file("uicheat.xml(3): empty or missing desc attribute on cheat\n"))) << said;
	EXPECT_TRUE(said.ends_with("uicheat.xml: 19995 more cheats refused, not shown\n")) << said;
}

// A number that is not one whole number that fits, or lies outside its
// range, is said with its line, and its default is read in its place.
TEST(CheatFileFormat, numbers_not_held_whole_are_warned_with_their_line)
{
	cheat_run run;
	write_file(run.cheat_dir() / "uicheat.xml",
			"<?xml version=\"1.0\"?>\n"
			"<vexocheat version=\"1\">\n"                                   // 2
			"\t<cheat desc=\"big\" tempvariables=\"99999999999\" />\n"   // 3
			"\t<cheat desc=\"hex\">\n"                                    // 4
			"\t\t<parameter min=\"$FFFFFFFF\" max=\"0x10\" step=\"2x\">\n"  // 5
			"\t\t\t<item value=\"3 apples\">Big</item>\n"                 // 6
			"\t\t</parameter>\n"
			"\t</cheat>\n"
			"\t<cheat desc=\"lines\"><script state=\"run\">\n"            // 9
			"\t\t<output format=\"a\" line=\"300\" />\n"                  // 10
			"\t\t<output format=\"b\" line=\"-129\" />\n"                 // 11
			"\t\t<output format=\"c\" line=\"1.5\" />\n"                  // 12
			"\t\t<output format=\"d\" line=\"-128\" />\n"                 // 13
			"\t</script></cheat>\n"
			"</vexocheat>\n");
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING) | osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	std::vector<std::string> found;
	run.once([&] (running_machine &) { found = descriptions(); });
	// All three cheats stay in the list. A number like this costs the cheat its value but not its
	// place, unlike the ones refused with an error.
	EXPECT_EQ((std::vector<std::string>{ "big", "hex", "lines" }), found);
	std::string const warnings = capture.text(OSD_OUTPUT_CHANNEL_WARNING);
	// Each message is looked for on its own, so their order is not checked here, nor whether
	// others are said besides them.
	for (const char *said : {
			"uicheat.xml(3): tempvariables=\"99999999999\" does not fit a signed 32-bit number; 10 is read in its place\n",
			"uicheat.xml(5): step=\"2x\" has text after its number; 1 is read in its place\n",
			"uicheat.xml(6): value=\"3 apples\" has text after its number; 0 is read in its place\n",
			"uicheat.xml(10): line=\"300\" is outside -128 to 127; 0 is read in its place\n",
			"uicheat.xml(11): line=\"-129\" is outside -128 to 127; 0 is read in its place\n",
			"uicheat.xml(12): line=\"1.5\" has text after its number; 0 is read in its place\n" })
		EXPECT_NE(std::string::npos, warnings.find(run.found_file(said))) << warnings;
	// -128 is still inside the range, so its line must not be mentioned.
	EXPECT_EQ(std::string::npos, warnings.find("(13)")) << warnings;
	EXPECT_EQ("", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
}

TEST(CheatFileFormat, warnings_keep_the_cheat_and_its_first_pieces)
{
	cheat_run run;
	// Each kind of piece that a cheat holds once appears twice, with different contents, so the
	// file written back shows which of the two was kept. The two "on" scripts have a "run" script
	// between them, since the rule is one script for each state and not one script in all.
	write_file(run.cheat_dir() / "uicheat.xml", cheat_file(
			"\t<cheat desc=\"w\">\n"                                   // 3
			"\t\t<comment>first</comment>\n"                          // 4
			"\t\t<comment>second</comment>\n"                         // 5
			"\t\t<parameter min=\"1\" max=\"2\" />\n"                 // 6
			"\t\t<parameter min=\"5\" />\n"                           // 7
			"\t\t<script state=\"on\"><action>temp0 = 1</action></script>\n"   // 8
			"\t\t<script state=\"run\"><action>temp0 = 2</action></script>\n"  // 9
			"\t\t<script state=\"on\"><action>temp0 = 3</action></script>\n"   // 10
			"\t\t<script state=\"off\">\n"                            // 11
			"\t\t\t<print />\n"                                        // 12
			"\t\t</script>\n"
			"\t</cheat>\n"));
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
	std::string comment, written;
	run.once([&] (running_machine &) {
		comment = cheats().cheat_list().at(0)->comment();
	});
	EXPECT_EQ("first", comment);
	EXPECT_EQ(run.found_file(
			"uicheat.xml(5): only one comment node is retained; ignoring additional nodes\n"
			"uicheat.xml(7): only one parameter node allowed; ignoring additional nodes\n"
			"uicheat.xml(10): only one on script allowed; ignoring additional scripts\n"
			"uicheat.xml(12): unknown script item 'print' will be lost if saved\n"),
			capture.text(OSD_OUTPUT_CHANNEL_WARNING));
	// The first comment, parameter and "on" script are the ones kept. The scripts are written as
	// on, off, run whatever their order in the file, and the "off" script stays although its only
	// item was unknown and is gone.
	EXPECT_EQ(
			"<?xml version=\"1.0\"?>\n"
			"<!-- This file is autogenerated; comments and unknown tags will be stripped -->\n"
			"<vexocheat version=\"1\">\n"
			"\t<cheat desc=\"w\">\n"
			"\t\t<comment><![CDATA[\nfirst\n\t\t]]></comment>\n"
			"\t\t<parameter min=\"1\" max=\"2\"/>\n"
			"\t\t<script state=\"on\">\n\t\t\t<action>temp0 = 1</action>\n\t\t</script>\n"
			"\t\t<script state=\"off\">\n\t\t</script>\n"
			"\t\t<script state=\"run\">\n\t\t\t<action>temp0 = 2</action>\n\t\t</script>\n"
			"\t</cheat>\n"
			"</vexocheat>\n",
			read_file(run.cheat_dir() / "output.xml"));
}


//**************************************************************************
//  WRITING
//**************************************************************************

const char s_written_input[] =
		"<?xml version=\"1.0\"?>\n"
		"<vexocheat version=\"1\">\n"
		"\t<cheat desc=\"Lone\"></cheat>\n"
		"\t<cheat desc=\"A &amp; B\" tempvariables=\"4\">\n"
		"\t\t<comment><![CDATA[Ends ]]]]><![CDATA[> here]]></comment>\n"
		"\t\t<script>\n"
		"\t\t\t<action>temp1 | temp2 &amp;&amp; temp3</action>\n"
		"\t\t\t<output format=\"%d %X &lt;&gt;\" line=\"-2\" align=\"right\">\n"
		"\t\t\t\t<argument count=\"2\">b@(1000+argindex)</argument>\n"
		"\t\t\t</output>\n"
		"\t\t\t<output format=\"Plain\" condition=\"temp1\" />\n"
		"\t\t\t<output format=\"Mid\" line=\"300\" align=\"center\" />\n"
		"\t\t</script>\n"
		"\t\t<parameter min=\"$10\" max=\"0x20\" step=\"#2\"/>\n"
		"\t\t<script state=\"on\">\n"
		"\t\t\t<action condition=\"temp1&lt;=temp2 &amp;&amp; temp3&lt;&lt;2\">temp0 &amp;= 7f</action>\n"
		"\t\t\t<action>temp1 = temp1 lt 2 band 1</action>\n"
		"\t\t</script>\n"
		"\t</cheat>\n"
		"\t<cheat desc=\"Items\" tempvariables=\"10\">\n"
		"\t\t<script state=\"change\"><action>temp0 = param</action></script>\n"
		"\t\t<parameter>\n"
		"\t\t\t<item value=\"1\">One</item>\n"
		"\t\t\t<item value=\"0X1F\">Big &amp; &quot;bold&quot;</item>\n"
		"\t\t\t<item value=\"$1F\">Hex</item>\n"
		"\t\t</parameter>\n"
		"\t\t<script state=\"off\"><action>temp0 = 0</action></script>\n"
		"\t</cheat>\n"
		"\t<cheat desc=\"Wide\"><parameter min=\"-5\" max=\"4294967295\" step=\"#3\"/></cheat>\n"
		"</vexocheat>\n";

// What differs from the input is intended: pieces come in a fixed order, a script without a state
// is written as "run", a variable count of 10 and a line of 300 (read as 0) are left out as
// defaults, and the item's 0X1F becomes 31. $1F, #2 and the parameter's 0x20 keep their notation.
// A "]]>" inside a comment is split over two CDATA sections, because it would end a single one.
const char s_written_output[] =
		"<?xml version=\"1.0\"?>\n"
		"<!-- This file is autogenerated; comments and unknown tags will be stripped -->\n"
		"<vexocheat version=\"1\">\n"
		"\t<cheat desc=\"Lone\" />\n"
		"\t<cheat desc=\"A &amp; B\" tempvariables=\"4\">\n"
		"\t\t<comment><![CDATA[\nEnds ]]]]><![CDATA[> here\n\t\t]]></comment>\n"
		"\t\t<parameter min=\"$10\" max=\"0x20\" step=\"#2\"/>\n"
		"\t\t<script state=\"on\">\n"
		"\t\t\t<action condition=\"temp1&lt;=temp2 &amp;&amp; temp3&lt;&lt;2\">temp0 &amp;= 7f</action>\n"
		"\t\t\t<action>temp1 = temp1 lt 2 band 1</action>\n"
		"\t\t</script>\n"
		"\t\t<script state=\"run\">\n"
		"\t\t\t<action>temp1 | temp2 &amp;&amp; temp3</action>\n"
		"\t\t\t<output format=\"%d %X &lt;&gt;\" line=\"-2\" align=\"right\">\n"
		"\t\t\t\t<argument count=\"2\">b@(1000+argindex)</argument>\n"
		"\t\t\t</output>\n"
		"\t\t\t<output format=\"Plain\" condition=\"temp1\" />\n"
		"\t\t\t<output format=\"Mid\" align=\"center\" />\n"
		"\t\t</script>\n"
		"\t</cheat>\n"
		"\t<cheat desc=\"Items\">\n"
		"\t\t<parameter>\n"
		"\t\t\t<item value=\"1\">One</item>\n"
		"\t\t\t<item value=\"31\">Big &amp; &quot;bold&quot;</item>\n"
		"\t\t\t<item value=\"$1F\">Hex</item>\n"
		"\t\t</parameter>\n"
		"\t\t<script state=\"off\">\n"
		"\t\t\t<action>temp0 = 0</action>\n"
		"\t\t</script>\n"
		"\t\t<script state=\"change\">\n"
		"\t\t\t<action>temp0 = param</action>\n"
		"\t\t</script>\n"
		"\t</cheat>\n"
		"\t<cheat desc=\"Wide\">\n"
		"\t\t<parameter min=\"-5\" max=\"4294967295\" step=\"#3\"/>\n"
		"\t</cheat>\n"
		"</vexocheat>\n";

// the cheats as Python's XML reader sees them: one line per text
const char s_etree_script[] =
		"import sys, xml.etree.ElementTree as et\n"
		"for cheat in et.parse(sys.argv[1]).getroot().iter('cheat'):\n"
		"    print('cheat', cheat.get('desc'))\n"
		"    for node in cheat.iter():\n"
		"        for key in ('condition', 'format', 'value'):\n"
		"            if node.get(key) is not None: print(key, node.get(key))\n"
		"        if node.tag in ('action', 'argument', 'item', 'comment'): print(node.tag, node.text.strip())\n";

TEST(CheatFileFormat, the_list_is_written_back_piece_by_piece_and_reads_the_same)
{
	cheat_run run;
	const fs::path output = run.cheat_dir() / "output.xml";
	write_file(run.cheat_dir() / "uicheat.xml", s_written_input);
	std::vector<std::string> written;
	std::vector<std::string> read_back;
	run.once([&] (running_machine &) {
		// The file is already there in the first frame: loading the list writes it, with no save
		// asked for.
		written.push_back(read_file(output));
		// what was written reads back into the same file
		write_file(run.cheat_dir() / "uicheat.xml", written.back());
		// The old output goes away first, so the second text can only come from the write during
		// this reload and not from a leftover file.
		fs::remove(output);
		cheats().reload();
		written.push_back(read_file(output));
		read_back = descriptions();
	});
	// Both texts must equal the golden one. The second was made from the first, so writing is
	// shown to settle after one pass and not to change the cheats a little each time.
	for (const std::string &text : written)
		EXPECT_EQ(s_written_output, text);
	EXPECT_EQ((std::vector<std::string>{ "Lone", "A & B", "Items", "Wide" }), read_back);

	// Error output is merged into the captured text so that xmllint's complaint appears in the
	// failure message. The test needs xmllint and python3 to be installed.
	const vexo_test::command_result lint = vexo_test::run("xmllint --noout " + vexo_test::quote(output.string()) + " 2>&1");
	EXPECT_EQ(0, lint.status) << lint.output;
	const fs::path script = run.base() / "etree.py";
	write_file(script, s_etree_script);
	const vexo_test::command_result etree = vexo_test::run("python3 " + vexo_test::quote(script.string()) + " " + vexo_test::quote(output.string()));
	EXPECT_EQ(0, etree.status);
	// An independent reader must find the same texts once the escapes are undone: "]]>" is whole
	// again, and the ampersands and angle brackets are plain. The script strips the line breaks
	// and tabs that the writer puts around a comment. The order is that of the written file, so
	// the "run" script comes after the "on" script.
	EXPECT_EQ(
			"cheat Lone\n"
			"cheat A & B\n"
			"comment Ends ]]> here\n"
			"condition temp1<=temp2 && temp3<<2\naction temp0 &= 7f\n"
			"action temp1 = temp1 lt 2 band 1\n"
			"action temp1 | temp2 && temp3\n"
			"format %d %X <>\nargument b@(1000+argindex)\n"
			"condition temp1\nformat Plain\n"
			"format Mid\n"
			"cheat Items\n"
			"value 1\nitem One\nvalue 31\nitem Big & \"bold\"\nvalue $1F\nitem Hex\n"
			"action temp0 = 0\n"
			"action temp0 = param\n"
			"cheat Wide\n",
			etree.output);
}

TEST(CheatFileFormat, expressions_keep_their_meaning_through_a_write)
{
	// "&&" binds looser than "|": (1 | 0) && 0 is 0, where "and" would give 1 | (0 and 0)
	cheat_run run;
	// Worked through: 1 | 0 is 1, 1 && 0 is 0, and 0 + 5 stores 5, where the other grouping would
	// store 6. 0f is hexadecimal 15, and 15 & 3 is 3. 1 << 4 is 0x10. The empty "off" script
	// matters too: with an "on" script alone the cheat would be a one-shot, which
	// select_next_state() does not switch on.
	write_file(run.cheat_dir() / "uicheat.xml", cheat_file(
			"\t<cheat desc=\"m\" tempvariables=\"4\">\n"
			"\t\t<script state=\"on\">\n"
			"\t\t\t<action>temp1 = (1 | 0 &amp;&amp; 0) + 5</action>\n"
			"\t\t\t<action>temp2 = 0f</action>\n"
			"\t\t\t<action>temp2 &amp;= 3</action>\n"
			"\t\t\t<action>temp3 = 1</action>\n"
			"\t\t\t<action>temp3 &lt;&lt;= 4</action>\n"
			"\t\t\t<action>b@2000 = temp1</action>\n"
			"\t\t\t<action>b@2001 = temp2</action>\n"
			"\t\t\t<action>b@2002 = temp3</action>\n"
			"\t\t</script>\n"
			"\t\t<script state=\"off\" />\n"
			"\t</cheat>\n"));
	std::vector<int> values;
	run.once([&] (running_machine &machine) {
		// The first pass runs the expressions as typed and the second runs them as the engine
		// wrote them. Both must store the same three bytes.
		for (int pass = 0; pass < 2; ++pass)
		{
			cheats().cheat_list().at(0)->select_next_state();
			for (offs_t address : { 0x2000, 0x2001, 0x2002 })
				values.push_back(ram(machine, address));
			// again from what was written
			write_file(run.cheat_dir() / "uicheat.xml", read_file(run.cheat_dir() / "output.xml"));
			// Overwrites the results of the first pass, so the second cannot pass on values still
			// lying in RAM.
			for (offs_t address : { 0x2000, 0x2001, 0x2002 })
				program(machine).write_byte(address, 0xff);
			// The reload comes after the cheat file has been replaced. At the end of the second
			// pass it has no further effect on the values collected.
			cheats().reload();
		}
	});
	EXPECT_EQ((std::vector<int>{ 5, 3, 0x10, 5, 3, 0x10 }), values);
}


//**************************************************************************
//  ENTRIES
//**************************************************************************

// on, off and change scripts count their runs in RAM bytes 100-102, "Once"
// counts at 110, "Picker" stores its parameter at 120
const char s_entries[] =
		"\t<cheat desc=\"Runner\">\n"
		"\t\t<script state=\"on\"><action>b@100 = b@100 + 1</action></script>\n"
		"\t\t<script state=\"off\"><action>b@101 = b@101 + 1</action></script>\n"
		"\t\t<script state=\"run\"><action>temp0 = 1</action></script>\n"
		"\t</cheat>\n"
		"\t<cheat desc=\"Once\">\n"
		"\t\t<script state=\"on\"><action>b@110 = b@110 + 1</action></script>\n"
		"\t</cheat>\n"
		"\t<cheat desc=\"Items\">\n"
		"\t\t<parameter><item value=\"1\">One</item><item value=\"2\">Two</item><item value=\"5\">Five</item></parameter>\n"
		"\t\t<script state=\"on\"><action>b@100 = b@100 + 1</action></script>\n"
		"\t\t<script state=\"off\"><action>b@101 = b@101 + 1</action></script>\n"
		"\t\t<script state=\"change\"><action>b@102 = b@102 + 1</action></script>\n"
		"\t</cheat>\n"
		"\t<cheat desc=\"Range\"><parameter min=\"1\" max=\"10\" step=\"3\" /><script><action>temp0 = param</action></script></cheat>\n"
		"\t<cheat desc=\"Range11\"><parameter min=\"1\" max=\"11\" step=\"3\" /><script><action>temp0 = param</action></script></cheat>\n"
		"\t<cheat desc=\"NoMax\"><parameter min=\"1\" /><script><action>temp0 = param</action></script></cheat>\n"
		"\t<cheat desc=\"Signed\"><parameter min=\"-5\" max=\"5\" step=\"3\" /><script><action>temp0 = param</action></script></cheat>\n"
		"\t<cheat desc=\"Wide\"><parameter min=\"$10\" max=\"$FFFFFFFF\" step=\"$10000000\" /><script><action>temp0 = param</action></script></cheat>\n"
		"\t<cheat desc=\"Down\"><parameter min=\"-2\" max=\"2\" step=\"-3\" /><script><action>temp0 = param</action></script></cheat>\n"
		"\t<cheat desc=\"Picker\">\n"
		"\t\t<parameter><item value=\"7\">Seven</item><item value=\"9\">Nine</item></parameter>\n"
		"\t\t<script state=\"change\"><action>b@120 = param</action></script>\n"
		"\t</cheat>\n"
		"\t<cheat desc=\"   \" />\n"
		"\t<cheat desc=\"---\"><script><action>temp0 = 1</action></script></cheat>\n";

// The four things a menu row can be asked to do: step right, step left, apply, and go back to the
// default state. run_entry_steps() maps each to one method of the cheat entry.
enum class op { RIGHT, LEFT, SELECT, CLEAR };

// One row of a step table: the call to make on a cheat, then everything that must hold right after
// it. Rows are not independent, since each starts from the state the earlier rows left.
struct entry_step
{
	const char *cheat;
	op key;
	// What the call must return: true if it did something, false if the cheat was already at the
	// end in that direction or does not take the key.
	bool changed;
	const char *state;     // the row's state text afterwards
	u32 arrows;            // the row's flags afterwards
	// Totals since the start of the table, not for this step alone, because the RAM is not cleared
	// between rows. A script that must not run shows as a number that stays the same.
	int on, off, change;   // the script runs counted so far (bytes 100-102)
};

// Short names for the two arrows, to keep the tables readable. An arrow tells that a step in that
// direction is possible from the row's present state.
constexpr u32 L = ui::menu::FLAG_LEFT_ARROW;
constexpr u32 R = ui::menu::FLAG_RIGHT_ARROW;

// Gives the first cheat with this exact description. A name that is not in the list throws, so a
// misspelt row in a table fails with the name and does not go on with another cheat.
cheat_entry &cheat_named(const char *name)
{
	for (const auto &cheat : cheats().cheat_list())
		if (cheat->description() == name)
			return *cheat;
	throw std::runtime_error(std::string("no cheat ") + name);
}

// Loads s_entries and plays the table against one machine within a single frame. No frame update
// falls between two rows, so the counts at 100-102 change through the calls alone.
void run_entry_steps(const std::vector<entry_step> &steps, bool disable_first = false)
{
	cheat_run run;
	write_file(run.cheat_dir() / "uicheat.xml", cheat_file(s_entries));
	run.once([&] (running_machine &machine) {
		// Disabling comes after loading and before the first row, while all cheats are still off,
		// so no "off" script runs and the counts start at 0.
		if (disable_first)
			cheats().set_enable(false);
		for (const entry_step &s : steps)
		{
			// Names the cheat and the expected state in each failure, since all rows fail on the
			// same lines of this function.
			SCOPED_TRACE(std::string(s.cheat) + " step to " + s.state);
			cheat_entry &cheat = cheat_named(s.cheat);
			bool changed = false;
			switch (s.key)
			{
			case op::RIGHT: changed = cheat.select_next_state(); break;
			case op::LEFT: changed = cheat.select_previous_state(); break;
			case op::SELECT: changed = cheat.activate(); break;
			case op::CLEAR: changed = cheat.select_default_state(); break;
			}
			std::string description, state;
			u32 flags = 0;
			// Fills all three arguments. This is the same text the menu shows, so the rows check
			// what a user sees as well as the state behind it.
			cheat.menu_text(description, state, flags);
			EXPECT_EQ(s.changed, changed);
			EXPECT_EQ(s.state, state);
			EXPECT_EQ(s.arrows, flags);
			EXPECT_EQ(s.on, ram(machine, 0x100));
			EXPECT_EQ(s.off, ram(machine, 0x101));
			EXPECT_EQ(s.change, ram(machine, 0x102));
		}
	});
}

TEST(CheatEntries, an_on_off_cheat_runs_its_on_and_off_scripts_once_each)
{
	// Asking again for a state already held returns false and runs nothing, as the repeated RIGHT
	// and CLEAR rows show. SELECT does not apply to such a cheat. CLEAR counts as a switch to Off
	// and so runs the "off" script, but only if the cheat was on.
	run_entry_steps({
		{ "Runner", op::LEFT, false, "Off", R, 0, 0, 0 },
		{ "Runner", op::RIGHT, true, "On", L, 1, 0, 0 },
		{ "Runner", op::RIGHT, false, "On", L, 1, 0, 0 },
		{ "Runner", op::SELECT, false, "On", L, 1, 0, 0 },
		{ "Runner", op::LEFT, true, "Off", R, 1, 1, 0 },
		{ "Runner", op::RIGHT, true, "On", L, 2, 1, 0 },
		{ "Runner", op::CLEAR, true, "Off", R, 2, 2, 0 },
		{ "Runner", op::CLEAR, false, "Off", R, 2, 2, 0 },
	});
}

TEST(CheatEntries, item_parameters_step_through_their_values)
{
	// Leaving Off runs the "on" script once and the "change" script for the first value. Each
	// further step, in either direction, runs "change" alone, hence 1 to 5. Going from One back to
	// Off runs "off" and leaves the change count at 5. A step that is refused at either end runs
	// nothing.
	run_entry_steps({
		{ "Items", op::RIGHT, true, "One", L | R, 1, 0, 1 },
		{ "Items", op::RIGHT, true, "Two", L | R, 1, 0, 2 },
		{ "Items", op::RIGHT, true, "Five", L, 1, 0, 3 },
		{ "Items", op::RIGHT, false, "Five", L, 1, 0, 3 },
		{ "Items", op::LEFT, true, "Two", L | R, 1, 0, 4 },
		{ "Items", op::LEFT, true, "One", L | R, 1, 0, 5 },
		{ "Items", op::LEFT, true, "Off", R, 1, 1, 5 },
		{ "Items", op::LEFT, false, "Off", R, 1, 1, 5 },
	});
}

// These cheats have a "run" script but none for on, off or change, so the three counts stay 0 and
// the rows check the stepping alone.
TEST(CheatEntries, range_parameters_step_and_stop_at_their_ends)
{
	// A step past the maximum stops on it: in "Range11", 10 + 3 = 13 becomes 11, and going back
	// gives 11 - 3 = 8, not 10. "Signed" does the same below: -4 - 3 = -7 becomes -5, and the next
	// step is Off. "Wide" would pass 32 bits, 0xF0000010 + 0x10000000 being 0x100000010, and must
	// stop at 0xFFFFFFFF without wrapping. In "Down", -2 - 3 = -5 lies below the minimum, so the
	// value stays.
	run_entry_steps({
		{ "Range", op::RIGHT, true, "1 (0x1)", L | R, 0, 0, 0 },
		{ "Range", op::RIGHT, true, "4 (0x4)", L | R, 0, 0, 0 },
		{ "Range", op::RIGHT, true, "7 (0x7)", L | R, 0, 0, 0 },
		{ "Range", op::RIGHT, true, "10 (0xA)", L, 0, 0, 0 },
		{ "Range", op::RIGHT, false, "10 (0xA)", L, 0, 0, 0 },
		{ "Range", op::LEFT, true, "7 (0x7)", L | R, 0, 0, 0 },
		{ "Range11", op::RIGHT, true, "1 (0x1)", L | R, 0, 0, 0 },
		{ "Range11", op::RIGHT, true, "4 (0x4)", L | R, 0, 0, 0 },
		{ "Range11", op::RIGHT, true, "7 (0x7)", L | R, 0, 0, 0 },
		{ "Range11", op::RIGHT, true, "10 (0xA)", L | R, 0, 0, 0 },
		{ "Range11", op::RIGHT, true, "11 (0xB)", L, 0, 0, 0 },
		{ "Range11", op::LEFT, true, "8 (0x8)", L | R, 0, 0, 0 },
		// no maximum: the minimum is already above it
		{ "NoMax", op::RIGHT, true, "1 (0x1)", L | R, 0, 0, 0 },
		{ "NoMax", op::RIGHT, true, "0 (0x0)", L, 0, 0, 0 },
		// a negative minimum steps signed and shows as written
		{ "Signed", op::RIGHT, true, "-5 (0xFFFFFFFB)", L | R, 0, 0, 0 },
		{ "Signed", op::RIGHT, true, "-2 (0xFFFFFFFE)", L | R, 0, 0, 0 },
		{ "Signed", op::RIGHT, true, "1 (0x1)", L | R, 0, 0, 0 },
		{ "Signed", op::RIGHT, true, "4 (0x4)", L | R, 0, 0, 0 },
		{ "Signed", op::RIGHT, true, "5 (0x5)", L, 0, 0, 0 },
		{ "Signed", op::RIGHT, false, "5 (0x5)", L, 0, 0, 0 },
		{ "Signed", op::LEFT, true, "2 (0x2)", L | R, 0, 0, 0 },
		{ "Signed", op::LEFT, true, "-1 (0xFFFFFFFF)", L | R, 0, 0, 0 },
		{ "Signed", op::LEFT, true, "-4 (0xFFFFFFFC)", L | R, 0, 0, 0 },
		{ "Signed", op::LEFT, true, "-5 (0xFFFFFFFB)", L | R, 0, 0, 0 },
		{ "Signed", op::LEFT, true, "Off", R, 0, 0, 0 },
		// an unsigned 32-bit maximum is reached and never passed
		{ "Wide", op::RIGHT, true, "16 (0x10)", L | R, 0, 0, 0 },
		{ "Wide", op::RIGHT, true, "268435472 (0x10000010)", L | R, 0, 0, 0 },
		{ "Wide", op::RIGHT, true, "536870928 (0x20000010)", L | R, 0, 0, 0 },
		{ "Wide", op::RIGHT, true, "805306384 (0x30000010)", L | R, 0, 0, 0 },
		{ "Wide", op::RIGHT, true, "1073741840 (0x40000010)", L | R, 0, 0, 0 },
		{ "Wide", op::RIGHT, true, "1342177296 (0x50000010)", L | R, 0, 0, 0 },
		{ "Wide", op::RIGHT, true, "1610612752 (0x60000010)", L | R, 0, 0, 0 },
		{ "Wide", op::RIGHT, true, "1879048208 (0x70000010)", L | R, 0, 0, 0 },
		{ "Wide", op::RIGHT, true, "2147483664 (0x80000010)", L | R, 0, 0, 0 },
		{ "Wide", op::RIGHT, true, "2415919120 (0x90000010)", L | R, 0, 0, 0 },
		{ "Wide", op::RIGHT, true, "2684354576 (0xA0000010)", L | R, 0, 0, 0 },
		{ "Wide", op::RIGHT, true, "2952790032 (0xB0000010)", L | R, 0, 0, 0 },
		{ "Wide", op::RIGHT, true, "3221225488 (0xC0000010)", L | R, 0, 0, 0 },
		{ "Wide", op::RIGHT, true, "3489660944 (0xD0000010)", L | R, 0, 0, 0 },
		{ "Wide", op::RIGHT, true, "3758096400 (0xE0000010)", L | R, 0, 0, 0 },
		{ "Wide", op::RIGHT, true, "4026531856 (0xF0000010)", L | R, 0, 0, 0 },
		{ "Wide", op::RIGHT, true, "4294967295 (0xFFFFFFFF)", L, 0, 0, 0 },
		{ "Wide", op::RIGHT, false, "4294967295 (0xFFFFFFFF)", L, 0, 0, 0 },
		{ "Wide", op::LEFT, true, "4026531839 (0xEFFFFFFF)", L | R, 0, 0, 0 },
		// a step backwards never passes the minimum
		{ "Down", op::RIGHT, true, "-2 (0xFFFFFFFE)", L | R, 0, 0, 0 },
		{ "Down", op::RIGHT, false, "-2 (0xFFFFFFFE)", L | R, 0, 0, 0 },
	});
}

TEST(CheatEntries, one_shots_apply_on_select_and_captions_are_separators)
{
	cheat_run run;
	write_file(run.cheat_dir() / "uicheat.xml", cheat_file(s_entries));
	std::vector<std::string> rows, popups;
	// -1 cannot be read from a byte of RAM, so a value never fetched is told apart from a counted
	// 0.
	int once = -1, picked = -1;
	bool off_after = false;
	run.once([&] (running_machine &machine) {
		for (const auto &cheat : cheats().cheat_list())
		{
			// New strings for each cheat, so text left from the row before cannot be taken for
			// this one's.
			std::string description, state;
			u32 flags = 0;
			cheat->menu_text(description, state, flags);
			rows.push_back(description + "|" + state + "|" + std::to_string(flags));
		}
		cheat_entry &oneshot = cheat_named("Once");
		// A cheat with nothing but an "on" script has no On state to step to, so stepping is
		// refused and selecting it is what runs the script.
		EXPECT_FALSE(oneshot.select_next_state());
		EXPECT_TRUE(oneshot.activate());
		popups.push_back(popup());
		// Applying leaves the cheat off, so going back to the default state afterwards has nothing
		// to change and returns false.
		off_after = oneshot.state() == SCRIPT_STATE_OFF && !oneshot.select_default_state();
		once = ram(machine, 0x110);
		cheat_entry &picker = cheat_named("Picker");
		EXPECT_FALSE(picker.activate());      // off: nothing chosen yet
		// The first step chooses Seven and the second Nine. Neither stores anything yet: the value
		// goes to RAM when activate() runs the "change" script.
		picker.select_next_state();
		picker.select_next_state();
		EXPECT_TRUE(picker.activate());
		popups.push_back(popup());
		picked = ram(machine, 0x120);
	});
	// Each row is description, state and flags. "Once" and "Picker" say "Set" because they are
	// applied and not switched, but "Picker" has an arrow for choosing its value. The blank
	// description makes a separator row. The cheat actually named "---" has a script, so it
	// remains an ordinary cheat that can be switched.
	EXPECT_EQ((std::vector<std::string>{ "Runner|Off|2", "Once|Set|0", "Items|Off|2", "Range|Off|2", "Range11|Off|2",
			"NoMax|Off|2", "Signed|Off|2", "Wide|Off|2", "Down|Off|2", "Picker|Set|2", "---||32", "---|Off|2" }), rows);
	// For a cheat with a parameter the message also names the chosen item by its text, not by its
	// value 9.
	EXPECT_EQ((std::vector<std::string>{ "Activated Once", "Activated\n Picker = Nine" }), popups);
	EXPECT_TRUE(off_after);
	EXPECT_EQ(1, once);
	// the change script ran only when applied, not on the steps
	EXPECT_EQ(9, picked);
}

TEST(CheatEntries, with_cheats_disabled_states_move_but_nothing_runs)
{
	// Stepping still moves the state and the arrows, while all counts stay 0. A one-shot has no
	// state to move, so selecting it does nothing and returns false.
	run_entry_steps({
		{ "Runner", op::RIGHT, true, "On", L, 0, 0, 0 },
		{ "Runner", op::LEFT, true, "Off", R, 0, 0, 0 },
		{ "Items", op::RIGHT, true, "One", L | R, 0, 0, 0 },
		{ "Once", op::SELECT, false, "Set", 0, 0, 0, 0 },
	}, true);
}

TEST(CheatEntries, bcd_functions_and_counted_arguments)
{
	cheat_run run;
	// Four bytes are stored first and then read back by one argument with count 4, whose argindex
	// runs from 0 to 3, so b@(300 + argindex) gives 11, 22, 33 and 44. frombcd(1f) takes each
	// hexadecimal digit at its decimal place, 1 * 10 + 15 = 25, although f is no decimal digit.
	// tobcd(#99) turns decimal 99 into 0x99.
	write_file(run.cheat_dir() / "uicheat.xml", cheat_file(
			"\t<cheat desc=\"f\">\n"
			"\t\t<script state=\"on\">\n"
			"\t\t\t<action>b@300 = 11</action><action>b@301 = 22</action><action>b@302 = 33</action><action>b@303 = 44</action>\n"
			"\t\t\t<output format=\"%d %d %X %d|%02X%02X%02X%02X 100%%\">\n"
			"\t\t\t\t<argument>frombcd(1234)</argument><argument>frombcd(1f)</argument><argument>tobcd(#99)</argument>\n"
			"\t\t\t\t<argument>tobcd(0)</argument><argument count=\"4\">b@(300 + argindex)</argument>\n"
			"\t\t\t</output>\n"
			"\t\t</script>\n"
			"\t</cheat>\n"));
	std::string line;
	run.frames({
		[&] (running_machine &) { },
		[&] (running_machine &) {
			// a line from a script run outside the frame update: read before the next one empties it
			cheats().cheat_list().at(0)->execute_on_script();
			// The output names no line, so it lands on the first one. Lines are counted from 1
			// here.
			line = cheats().get_output_string(1, justify::LEFT);
		},
	});
	EXPECT_EQ("1234 25 99 0|11223344 100%", line);
	const u64 big = 12345678901234567ULL;
	// 64 bits hold sixteen BCD digits and this number has seventeen, so its leading 1 is dropped
	// and the lower sixteen remain.
	EXPECT_EQ(0x2345678901234567ULL, cheat_manager::execute_tobcd(1, &big));
	const u64 zero = 0;
	EXPECT_EQ(0u, cheat_manager::execute_frombcd(1, &zero));
}


//**************************************************************************
//  ENGINE
//**************************************************************************

// the drawn cheat text by output slot
std::map<int, std::string> drawn_lines(running_machine &machine, vexo_ui_manager &mui)
{
	// Pairs each drawn row of text with its place on the screen. The characters of a row share one
	// top edge, and that edge divided by the line height and rounded gives the slot, counted from
	// 0 at the top. Rounding takes up small errors of the division.
	std::map<int, std::string> lines;
	const float height = mui.get_line_height();
	const render_container &container = machine.render().ui_container();
	// Sorted by top edge, from the top of the screen down, which is the order the rows are paired
	// in below. The first character seen at an edge makes the entry, and the others at the same
	// edge add nothing.
	std::map<float, int> slot_of;
	for (const render_container::item &item : container.items())
		if (item.is_char())
			slot_of.emplace(item.bounds.y0, int(std::lround(item.bounds.y0 / height)));
	const std::vector<std::string> rows = ui_test::text_rows(container, *mui.get_font());
	std::size_t row = 0;
	// Edges and row texts are matched by position, so text_rows() must give one string for each
	// edge, also from the top down. The check on the size keeps a missing row from reading past
	// the end.
	for (const auto &[top, slot] : slot_of)
		if (row < rows.size())
			lines[slot] = rows[row++];
	return lines;
}

TEST(CheatEngine, outputs_fill_lines_down_from_the_top_and_up_from_the_bottom)
{
	cheat_run run;
	write_file(run.cheat_dir() / "uicheat.xml", cheat_file(
			"\t<cheat desc=\"top\"><script>\n"
			"\t\t<output format=\"A\" line=\"3\" /><output format=\"B\" /><output format=\"C\" />\n"
			"\t</script></cheat>\n"
			"\t<cheat desc=\"bottom\"><script>\n"
			"\t\t<output format=\"X\" line=\"-1\" /><output format=\"Y\" /><output format=\"Z\" />\n"
			"\t\t<output format=\"far\" line=\"127\" />\n"
			"\t</script></cheat>\n"
			"\t<cheat desc=\"quiet\">\n"
			"\t\t<script state=\"on\"><output format=\"on\" line=\"10\" /></script>\n"
			"\t\t<script state=\"off\"><output format=\"off\" line=\"11\" /></script>\n"
			"\t</cheat>\n"));
	std::map<int, std::string> drawn, quiet;
	int visible = 0;
	run.frames({
		[&] (running_machine &) {
			// All three cheats are switched on in frame 0 and read in frame 2. The text of the
			// "on" script must be gone by then, while the "run" scripts print theirs again each
			// frame.
			for (const auto &cheat : cheats().cheat_list())
				cheat->select_next_state();
		},
		[&] (running_machine &) { },
		[&] (running_machine &machine) {
			// Heights are fractions of the screen, so 1 divided by the line height is the number
			// of whole lines that fit.
			visible = int(std::floor(1.0f / run.ui().get_line_height()));
			drawn = drawn_lines(machine, run.ui());
			cheat_named("quiet").select_previous_state();
			cheat_named("top").select_previous_state();
			cheat_named("bottom").select_previous_state();
		},
		[&] (running_machine &) { },
		[&] (running_machine &machine) { quiet = drawn_lines(machine, run.ui()); },
	});
	ASSERT_GT(visible, 10);
	// "far" clamps to the last line, where it overwrites "X"
	EXPECT_EQ((std::map<int, std::string>{ { 2, "A" }, { 3, "B" }, { 4, "C" },
			{ visible - 1, "far" }, { visible - 2, "Y" }, { visible - 3, "Z" } }), drawn);
	// Two frames after switching off nothing remains, neither the lines of the "run" scripts nor
	// the one the "off" script printed.
	EXPECT_TRUE(quiet.empty());
}

// what each item of the UI container draws, from the given one on
using drawn_item = std::tuple<u8, float, float, float, float, float, float, float, float, u32, const render_texture *>;
// Copies the items into tuples that can be compared as a whole: kind, place, colour, flags and
// texture. Textures are compared by pointer, so equal lists mean the same glyph textures and not
// just glyphs that look alike. The items before "from" are skipped, which lets a caller take only
// what it has just added.
std::vector<drawn_item> drawn_items(const render_container &container, std::size_t from = 0)
{
	std::vector<drawn_item> items;
	std::size_t index = 0;
	for (const render_container::item &item : container.items())
		if (index++ >= from)
			items.emplace_back(item.type, item.bounds.x0, item.bounds.y0, item.bounds.x1, item.bounds.y1,
					item.color.a, item.color.r, item.color.g, item.color.b, item.flags, item.texture);
	return items;
}

// the items the UI manager's text drawing gives the lines, by slot from the top
std::vector<drawn_item> drawn_by_ui(running_machine &machine, vexo_ui_manager &mui, const std::vector<std::pair<const char *, justify>> &lines)
{
	render_container &container = machine.render().ui_container();
	// The container already holds what the engine drew this frame. Its size before drawing marks
	// where the items of the comparison text begin.
	const std::size_t before = container.items().size();
	// Slot N is drawn N line heights from the top over the full width of the screen, white on
	// black and without wrapping. For the comparison to hold, these settings must match the ones
	// the engine uses for its own lines.
	for (std::size_t slot = 0; slot < lines.size(); ++slot)
		mui.draw_text_full(container, lines[slot].first, 0.0f, float(slot) * mui.get_line_height(), 1.0f, lines[slot].second,
				ui::text_layout::word_wrapping::NEVER, vexo_ui_manager::draw_mode::OPAQUE, rgb_t(0xffffffff), rgb_t(0xff000000), nullptr, nullptr, 1.0f);
	return drawn_items(container, before);
}

TEST(CheatEngine, lines_are_drawn_as_the_ui_draws_text_and_anew_when_text_or_alignment_change)
{
	cheat_run run;
	// The byte at 400 decides two things. The line "moved" keeps its text and its slot but goes
	// from left to right, and the number below it changes its text but not its alignment. Each
	// would catch an engine that keeps drawn lines and looks at just the other property before
	// drawing them anew.
	write_file(run.cheat_dir() / "uicheat.xml", cheat_file(
			"\t<cheat desc=\"lines\"><script>\n"
			"\t\t<output format=\"same\" line=\"1\" />\n"
			"\t\t<output format=\"moved\" line=\"2\" condition=\"b@400 == 0\" />\n"
			"\t\t<output format=\"moved\" line=\"2\" align=\"right\" condition=\"b@400 != 0\" />\n"
			"\t\t<output format=\"%d\" line=\"3\"><argument>b@400</argument></output>\n"
			"\t</script></cheat>\n"));
	std::vector<drawn_item> first, again, changed, before_change, after_change;
	run.frames({
		[&] (running_machine &) { cheats().cheat_list().at(0)->select_next_state(); },
		[&] (running_machine &) { },
		[&] (running_machine &machine) {
			// The engine's items are copied before drawn_by_ui() adds its own to the same
			// container. In the other order the copy would hold both.
			first = drawn_items(machine.render().ui_container());
			before_change = drawn_by_ui(machine, run.ui(), { { "same", justify::LEFT }, { "moved", justify::LEFT }, { "0", justify::LEFT } });
		},
		[&] (running_machine &machine) {
			// One frame later with nothing changed: the items must be the same as before, and
			// those added for comparison must have gone with their frame.
			again = drawn_items(machine.render().ui_container());
			// Written after the items are read. The next body is empty, so the scripts have run
			// with the new byte when the last one looks.
			program(machine).write_byte(0x400, 1);
		},
		[&] (running_machine &) { },
		[&] (running_machine &machine) {
			changed = drawn_items(machine.render().ui_container());
			after_change = drawn_by_ui(machine, run.ui(), { { "same", justify::LEFT }, { "moved", justify::RIGHT }, { "1", justify::LEFT } });
		},
	});
	// Two empty lists would be equal, so the reference must hold something before the comparisons
	// mean anything.
	ASSERT_FALSE(before_change.empty());
	EXPECT_EQ(before_change, first);
	EXPECT_EQ(first, again);
	EXPECT_EQ(after_change, changed);
	EXPECT_NE(first, changed);
}

TEST(CheatEngine, run_scripts_see_the_frame_and_write_the_machines_ram)
{
	cheat_run run;
	// The first action runs in frame 0 alone, the second stores the frame number plus one, and the
	// third counts the runs. 42 is hexadecimal, hence 0x42 below. The third also names the
	// processor on its left side and not on its right, and both must reach the same RAM.
	write_file(run.cheat_dir() / "uicheat.xml", cheat_file(
			"\t<cheat desc=\"r\"><script>\n"
			"\t\t<action condition=\"frame == 0\">b@400 = 42</action>\n"
			"\t\t<action>b@401 = frame + 1</action>\n"
			"\t\t<action>maincpu.b@402 = b@402 + 1</action>\n"
			"\t</script></cheat>\n"));
	std::vector<int> seen;
	run.frames({
		[&] (running_machine &) {
			// The reload has to come before the switch, because it leaves the cheats off. Frame 0
			// is still ahead afterwards, which the first action needs in order to run.
			cheats().reload();
			cheats().cheat_list().at(0)->select_next_state();
		},
		[&] (running_machine &machine) { seen = { ram(machine, 0x400), ram(machine, 0x401), ram(machine, 0x402) }; },
		[&] (running_machine &machine) {
			seen.insert(seen.end(), { ram(machine, 0x401), ram(machine, 0x402) });
			// The cheat itself stays on and the engine as a whole is disabled, so the counter must
			// still be 2 when it is read two frames later.
			cheats().set_enable(false);
		},
		[&] (running_machine &) { },
		[&] (running_machine &machine) { seen.push_back(ram(machine, 0x402)); },
	});
	EXPECT_EQ((std::vector<int>{ 0x42, 1, 1, 2, 2, 2 }), seen);
}

TEST(CheatEngine, toggling_twice_runs_the_off_then_the_on_scripts)
{
	cheat_run run;
	// The byte records the order of the runs as bits: each run shifts it left by one, and the "on"
	// script also sets the lowest bit. 0 becomes 1, then 2, then 5. A run too many or in the wrong
	// order would end in another number, which a plain count could not show.
	write_file(run.cheat_dir() / "uicheat.xml", cheat_file(
			"\t<cheat desc=\"t\">\n"
			"\t\t<script state=\"on\"><action>b@500 = b@500 * 2 + 1</action></script>\n"
			"\t\t<script state=\"off\"><action>b@500 = b@500 * 2</action></script>\n"
			"\t\t<script state=\"run\" />\n"
			"\t</cheat>\n"));
	std::vector<std::string> popups;
	int bits = -1;
	run.frames({
		[&] (running_machine &) {
			cheats().cheat_list().at(0)->select_next_state();
			// Cheats are already enabled, so this must do nothing: no message, as the first
			// expected pop-up is empty, and no second run of the "on" script.
			cheats().set_enable(true);
			popups.push_back(popup());
			// The key is pressed in one frame and its effect is read in the next, both here and
			// for the second press.
			run.tap(IPT_UI_TOGGLE_CHEAT);
		},
		[&] (running_machine &) { popups.push_back(popup()); },
		[&] (running_machine &) { run.tap(IPT_UI_TOGGLE_CHEAT); },
		[&] (running_machine &machine) {
			popups.push_back(popup());
			bits = ram(machine, 0x500);
		},
	});
	EXPECT_EQ((std::vector<std::string>{ "", "Cheats Disabled", "Cheats Enabled" }), popups);
	// on (1), off (10), on (101)
	EXPECT_EQ(0b101, bits);
}


//**************************************************************************
//  MENU
//**************************************************************************

std::vector<std::string> menu_rows(const ui::menu &m)
{
	// Each row becomes one string: "text=subtext" for a row with a state, the text alone for one
	// without, and "---" for a separator, whatever text that holds.
	std::vector<std::string> rows;
	for (const ui::menu_item &item : m.items())
		rows.push_back((item.type == ui::menu_item_type::SEPARATOR) ? "---" : (item.subtext.empty() ? item.text : item.text + "=" + item.subtext));
	return rows;
}

TEST(CheatMenu, opens_from_the_main_menu_and_lists_nothing_without_cheats)
{
	for (const bool with_cheats : { false, true })
	{
		SCOPED_TRACE(with_cheats);
		cheat_run run;
		if (with_cheats)
			write_file(run.cheat_dir() / "uicheat.xml", cheat_file("\t<cheat desc=\"One\"><script /></cheat>\n\t<cheat desc=\"  \" />\n\t<cheat desc=\"Two\" />\n"));
		std::vector<std::string> rows;
		bool is_cheat_menu = false;
		// No preparation is needed before the steps. The first step is handed the main menu,
		// selects its cheat row and presses select, and the second gets whichever menu is then on
		// top, which the cast checks.
		const bool ran = ui_test::run_menu_steps_over(run, [] (vexo_ui_manager &, render_container &) { }, {
			[&run] (ui::menu &top) {
				top.set_selected_index(ui_test::row_index(top, "Cheat"));
				run.tap(IPT_UI_SELECT);
			},
			[&] (ui::menu &top) {
				is_cheat_menu = dynamic_cast<ui::menu_cheat *>(&top) != nullptr;
				rows = menu_rows(top);
			},
		});
		EXPECT_TRUE(ran);
		EXPECT_TRUE(is_cheat_menu);
		// the framework's trailing row follows the cheat menu's own
		if (with_cheats)
			EXPECT_EQ((std::vector<std::string>{ "One=Off", "---", "Two", "---", "Reset All", "Reload All", "Return to Previous Menu" }), rows);
		else
			EXPECT_EQ(std::vector<std::string>{ "Return to Previous Menu" }, rows);
	}
}

TEST(CheatMenu, keys_switch_cheats_and_reset_and_reload_keep_the_selection)
{
	cheat_run run;
	// "Runner" counts its "off" runs at 101 and "Once" its uses at 110. With both in each note,
	// the test sees what every key did to the machine and not just to the menu.
	write_file(run.cheat_dir() / "uicheat.xml", cheat_file(
			"\t<cheat desc=\"Runner\">\n"
			"\t\t<comment>Infinite lives</comment>\n"
			"\t\t<script state=\"off\"><action>b@101 = b@101 + 1</action></script>\n"
			"\t\t<script state=\"run\" />\n"
			"\t</cheat>\n"
			"\t<cheat desc=\"Once\"><script state=\"on\"><action>b@110 = b@110 + 1</action></script></cheat>\n"));
	std::vector<std::string> seen;
	// Writes down the selected row, the pop-up in brackets, and the two counters, so "Once=Set
	// [Activated Once] 0/1" means that "Once" has been applied one time and "Runner" not yet
	// switched off.
	const auto note = [&] (ui::menu &top) {
		seen.push_back(menu_rows(top)[std::size_t(top.selected_index())] + " [" + popup() + "] "
				+ std::to_string(ram(top.machine(), 0x101)) + "/" + std::to_string(ram(top.machine(), 0x110)));
	};
	// Compares the text without the state, so "Runner" is found whether it is on or off. If no row
	// matches, the selection stays where it was, which the next note would show.
	const auto select_row = [] (ui::menu &top, const char *text) {
		for (std::size_t i = 0; i < top.items().size(); ++i)
			if (top.items()[i].text == text)
				top.set_selected_index(int(i));
	};
	// A key pressed in one step takes effect before the next, so each step first notes the result
	// of the key before it and then presses its own. The order of note and tap within a step
	// therefore matters.
	const bool ran = ui_test::run_menu_steps<ui::menu_cheat>(run, {
		[&] (ui::menu &) {
			run.key_of(IPT_UI_UP);
			run.tap(run.key_of(IPT_UI_DOWN) ? IPT_UI_DOWN : IPT_UI_DOWN);
		},
		[&] (ui::menu &top) { note(top); run.tap(IPT_UI_UP); },
		[&] (ui::menu &top) { note(top); run.tap(IPT_UI_DOWN); },
		[&] (ui::menu &top) { note(top); run.tap(IPT_UI_SELECT); },
		[&] (ui::menu &top) { note(top); run.tap(IPT_UI_UP); },
		[&] (ui::menu &) { run.tap(IPT_UI_RIGHT); },
		[&] (ui::menu &top) { note(top); select_row(top, "Reset All"); run.tap(IPT_UI_SELECT); },
		[&] (ui::menu &top) { note(top); run.tap(IPT_UI_SELECT); },
		[&] (ui::menu &top) { note(top); select_row(top, "Reload All"); run.tap(IPT_UI_SELECT); },
		[&] (ui::menu &top) { note(top); select_row(top, "Runner"); run.tap(IPT_UI_RIGHT); },
		// with a cheat running, Reload All turns it off and rebuilds the rows once
		[&] (ui::menu &top) { note(top); select_row(top, "Reload All"); run.tap(IPT_UI_SELECT); },
		[&] (ui::menu &top) { note(top); },
	});
	EXPECT_TRUE(ran);
	// Moving onto "Runner" shows its comment, and moving away clears it. The first Reset All
	// switches "Runner" off and counts 1. The second finds nothing on and leaves the count. Reload
	// All keeps the bytes in RAM and its own row selected. With "Runner" on again, the last reload
	// runs its "off" script once more, which makes 2.
	EXPECT_EQ((std::vector<std::string>{
			"Once=Set [] 0/0",
			"Runner=Off [Cheat Comment:\nInfinite lives] 0/0",
			"Once=Set [] 0/0",
			"Once=Set [Activated Once] 0/1",
			"Runner=On [] 0/1",
			"Reset All [] 1/1",
			"Reset All [] 1/1",
			"Reload All [All cheats reloaded] 1/1",
			"Runner=On [] 1/1",
			"Reload All [All cheats reloaded] 2/1",
	}), seen);
}

} // namespace cheat_checks
} // anonymous namespace
