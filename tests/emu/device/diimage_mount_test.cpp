// Mounting, creating and unloading images: open plans, failures and their
// messages by machine phase, names taken from paths, deferred finishing,
// formats, the format code's file table and battery files.
#include "emu_test_support.h"

#include "file_size_limit.h"
#include "image_test_devices.h"
#include "named_machine.h"

#include "fatal_error_capture.h"
#include "osd_output_capture.h"
#include "test_command.h"
#include "test_tempdir.h"
#include "zippath.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using emu_test::machine_access;
using emu_test::mini_machine;
using vexo_test::fatal_text;
using vexo_test::quote;

namespace {

// The opener the image interface calls: each try takes the next planned
// error, and NONE (or no plan left) opens for real.
std::deque<osd_file::error> s_planned_errors;
// Holds the flags of each try in order, refused ones included, so a test can compare the whole
// sequence and not just the last open.
std::vector<u32> s_tried_flags;

// The flags are noted before the plan is looked at, so a planned refusal counts as a try. With {
// ACCESS_DENIED } planned and a device that tries 3 then 1, the first call returns the error, the
// second finds the queue empty and opens for real, and s_tried_flags ends as { 3, 1 }. On a
// planned error, file and actual_path are left untouched.
osd_file::error planned_opener(const std::string &path, u32 flags, util::core_file::ptr &file, std::string &actual_path)
{
	s_tried_flags.push_back(flags);
	if (!s_planned_errors.empty())
	{
		// Taken as a copy, because a reference from front() would dangle after pop_front().
		osd_file::error const err = s_planned_errors.front();
		s_planned_errors.pop_front();
		if (err != osd_file::error::NONE)
			return err;
	}
	// Opening through zippath is what lets a path such as disks.zip/README reach a member of an
	// archive.
	return util::zippath_fopen(path, flags, file, actual_path);
}

// Reads in binary and through stream buffer iterators, so whitespace and NUL bytes survive. A file
// that can't be opened gives an empty string, the same as an empty file.
std::string file_bytes(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One machine with a device for each open plan. The constructor leaves it in the RUNNING phase
// with planned_opener installed, and tests move the phase with set_phase() when they need another.
class ImageMountTest : public ::testing::Test
{
protected:
	// writes a file below the folder, with the folders on its way
	std::string put(const std::string &name, const std::string &contents)
	{
		// Folders that exist already are no error here, so the same name can be put again with
		// other contents.
		std::filesystem::create_directories(std::filesystem::path(m_dir.file(name)).parent_path());
		return m_dir.write(name, contents);
	}

	ImageMountTest()
		: m_mini([] (machine_config &config, device_t &)
			{
				config.device_add("cart", TEST_CART, 0);
				config.device_add("hdd", TEST_HARDDISK, 0);
				config.device_add("flop1", TEST_FLOPPY, 0);
				config.device_add("flop2", TEST_FLOPPY, 0);
				config.device_add("cass", TEST_CASSETTE, 0);
				config.device_add("prn", TEST_PRINTER, 0);
				config.device_add("cdrom", TEST_CDROM, 0);
			})
		, m_manager(m_mini.options(), m_osd)
	{
		// The opener is set on the interface and not on one device, so it outlives the fixture
		// unless the destructor takes it back.
		device_image_interface::set_file_opener(&planned_opener);
		// Both lists are globals. Without clearing, an error left unused by an earlier test in the
		// same process would hit the first open of this one.
		s_planned_errors.clear();
		s_tried_flags.clear();
		// started for its UI, then running: mounts finish at once
		m_mini.machine(m_manager);
		m_mini.start();
		set_phase(machine_phase::RUNNING);
	}
	~ImageMountTest() override
	{
		device_image_interface::set_file_opener(nullptr);
	}

	test_image_device &dev(const char *tag) { return m_mini.device<test_image_device>(tag); }
	running_machine &machine() { return m_mini.machine(m_manager); }
	void set_phase(machine_phase phase) { machine_access::set_phase(machine(), phase); }
	// Returns the manager's own list, so a test can clear it between phases.
	std::vector<std::string> &popups() { return m_manager.ui->popups; }

	vexo_test::temp_dir m_dir;
	// Must stay declared before m_manager, which is built from m_mini.options(). Members are
	// initialised in the order of declaration, whatever the initialiser list says.
	mini_machine m_mini;
	emu_test::null_osd m_osd;
	emu_test::popup_manager m_manager;
};

// A plan is the list of open flags to try, in order. The rows of the next test put words to the
// values: 1 is read-only, 3 read/write, 2 write-only and 7 creating. Devices that can do both list
// 3 before 1, so read-only is just the fallback.
TEST_F(ImageMountTest, OpenPlansFollowWhatTheDeviceCanDo)
{
	struct plan_case
	{
		const char *tag;
		std::vector<u32> open;
		// Empty means that creating has nothing to try, so it fails without calling the opener.
		std::vector<u32> create;
	};
	plan_case const cases[] = {
		{ "cart", { 1 }, { } },
		{ "cdrom", { 1 }, { } },
		{ "hdd", { 3, 1 }, { } },
		{ "flop1", { 3, 1 }, { 7 } },
		{ "cass", { 3, 1 }, { 7 } },
		{ "prn", { 2 }, { 7 } },
	};
	for (const plan_case &c : cases)
	{
		EXPECT_EQ(c.open, dev(c.tag).determine_open_plan(false)) << c.tag;
		EXPECT_EQ(c.create, dev(c.tag).determine_open_plan(true)) << c.tag;
	}
}

// Whether the next flags of a plan are tried depends on the mapped image error. ACCESS_DENIED maps
// to "File not found" and moves on to the next try, while OUT_OF_MEMORY, ALREADY_OPEN and an error
// mapped to "Internal error" end the mount at once, even with a read-only try left.
TEST_F(ImageMountTest, OpenFailuresStopOrMoveOnByTheirMappedCode)
{
	using error = osd_file::error;
	std::string const existing = m_dir.write("disk.hd", "disk");
	std::string const missing = m_dir.file("missing.bin");
	struct open_case
	{
		const char *what;
		const char *tag;
		bool create;
		// Refers to one of the two strings above, which outlive the table.
		const std::string &path;
		// Errors for the opener, one for each try. An empty list makes each open a real one.
		std::vector<error> planned;
		image_init_result result;
		const char *error_text;
		std::vector<u32> tried;
		// False for each failed row, even where the last try was read-only, since nothing is
		// mounted then.
		bool readonly;
	};
	// The creating row has to stay last: it makes missing.bin, which the rows before it need to be
	// absent.
	open_case const cases[] = {
		{ "read-only device, missing file", "cart", false, missing, { }, image_init_result::FAIL, "File not found", { 1 }, false },
		{ "read-only device, existing file", "cart", false, existing, { }, image_init_result::PASS, "", { 1 }, true },
		{ "read/write device, existing file", "hdd", false, existing, { }, image_init_result::PASS, "", { 3 }, false },
		// root ignores file modes, so the refusal is planned
		{ "read/write refused, read-only follows", "hdd", false, existing, { error::ACCESS_DENIED }, image_init_result::PASS, "", { 3, 1 }, true },
		{ "out of memory stops at once", "hdd", false, existing, { error::OUT_OF_MEMORY }, image_init_result::FAIL, "Out of memory", { 3 }, false },
		{ "already open stops at once", "hdd", false, existing, { error::ALREADY_OPEN }, image_init_result::FAIL, "File already open", { 3 }, false },
		{ "an unmapped error is internal", "hdd", false, existing, { error::INVALID_DATA }, image_init_result::FAIL, "Internal error", { 3 }, false },
		{ "both tries refused", "hdd", false, existing, { error::ACCESS_DENIED, error::NOT_FOUND }, image_init_result::FAIL, "File not found", { 3, 1 }, false },
		{ "write-only device, missing file", "prn", false, missing, { }, image_init_result::FAIL, "File not found", { 2 }, false },
		{ "creating on a device that cannot", "cart", true, missing, { }, image_init_result::FAIL, "File not found", { }, false },
		{ "creating", "flop1", true, missing, { }, image_init_result::PASS, "", { 7 }, false },
	};
	set_phase(machine_phase::RUNNING);
	for (const open_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		test_image_device &image = dev(c.tag);
		// Several rows share a device, so each starts from an empty one.
		image.unload();
		// assign() also drops errors that the row before planned but didn't use up.
		s_planned_errors.assign(c.planned.begin(), c.planned.end());
		// Cleared right before the mount, so just its own tries are compared.
		s_tried_flags.clear();
		image_init_result const result = c.create ? image.create(c.path) : image.load(c.path);
		EXPECT_EQ(c.result, result);
		EXPECT_STREQ(c.error_text, image.error());
		EXPECT_EQ(c.tried, s_tried_flags);
		EXPECT_EQ(result == image_init_result::PASS, image.is_loaded());
		EXPECT_EQ(c.readonly, image.is_readonly());
		// a failed mount leaves the device empty
		if (result == image_init_result::FAIL)
		{
			EXPECT_EQ(nullptr, image.filename());
		}
	}
	// The creating row left this file on disk.
	std::remove(missing.c_str());
}

// The same failing load is repeated in three phases. RUNNING shows a popup, EXIT prints to the
// error channel, and INIT does neither and leaves the text in error().
TEST_F(ImageMountTest, FailuresAreShownByPhase)
{
	std::string const missing = m_dir.file("none.bin");
	test_image_device &cart = dev("cart");

	set_phase(machine_phase::RUNNING);
	// The cartridge's create plan is empty, so this fails without an open, yet it is reported as
	// "File not found" like the load after it.
	EXPECT_EQ(image_init_result::FAIL, cart.create(missing));
	EXPECT_EQ(image_init_result::FAIL, cart.load(missing));
	// Popups keep the order of the calls and have no line end, unlike the text on the error
	// channel.
	EXPECT_EQ((std::vector<std::string>{
			"Error: Unable to create image '" + missing + "': File not found",
			"Error: Unable to load image '" + missing + "': File not found" }), popups());

	// outside the run on the error channel, with a line end
	popups().clear();
	{
		// Each capture lives in its own block, so the start-up check doesn't see the text printed
		// in the EXIT phase.
		osd_output_capture capture;
		set_phase(machine_phase::EXIT);
		EXPECT_EQ(image_init_result::FAIL, cart.load(missing));
		EXPECT_EQ("Error: Unable to load image '" + missing + "': File not found\n", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	}
	// during start-up the caller reads the error
	{
		osd_output_capture capture;
		set_phase(machine_phase::INIT);
		EXPECT_EQ(image_init_result::FAIL, cart.load(missing));
		EXPECT_EQ("", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
		EXPECT_STREQ("File not found", cart.error());
	}
	// The list was emptied after the RUNNING part, so this covers both the EXIT and the INIT load.
	EXPECT_TRUE(popups().empty());
}

// Here the file itself opens and the device's own load step refuses it. Without a text from the
// device the popup falls back to "Internal error", with one it shows that text.
TEST_F(ImageMountTest, AFailingFinishWhileRunningShowsTheDevicesText)
{
	std::string const game = m_dir.write("game.bin", "game");
	test_image_device &cart = dev("cart");
	set_phase(machine_phase::RUNNING);

	cart.result = image_init_result::FAIL;
	EXPECT_EQ(image_init_result::FAIL, cart.load(game));
	cart.fail_message = "Bad header";
	EXPECT_EQ(image_init_result::FAIL, cart.load(game));
	EXPECT_STREQ("Bad header", cart.error());
	// The device's text replaces what is shown, but the code is still the internal error.
	EXPECT_EQ(IMAGE_ERROR_INTERNAL, cart.error_code());
	EXPECT_EQ((std::vector<std::string>{
			"Error: Unable to load image '" + game + "': Internal error",
			"Error: Unable to load image '" + game + "': Bad header" }), popups());
	EXPECT_FALSE(cart.is_loaded());
	// Both loads got as far as the device, so the count goes up for failures too.
	EXPECT_EQ(2, cart.loads);
}

// The image's base name goes in front of the text, and the limit of 255 characters applies to the
// text alone: 300 letters come out as 10 characters of "game.bin: " and 255 letters, 265 in all.
TEST_F(ImageMountTest, MessagesNameTheImageAndAreCut)
{
	test_image_device &cart = dev("cart");
	ASSERT_EQ(image_init_result::PASS, cart.load(m_dir.write("game.bin", "game")));
	cart.message("track %d of %s", 5, "8");
	std::string const long_text(300, 'x');
	// A std::string goes straight to %s, which a plain printf could not take.
	cart.message("%s", long_text);
	// Has to be an ASSERT, as the next checks index the list.
	ASSERT_EQ(2U, popups().size());
	EXPECT_EQ("game.bin: track 5 of 8", popups()[0]);
	EXPECT_EQ("game.bin: " + long_text.substr(0, 255), popups()[1]);
}

// In the INIT phase load() opens the file and stops there: the device's load step and the hashing
// wait for finish_load(). A device that will refuse the image therefore still passes load().
TEST_F(ImageMountTest, DuringStartUpOnlyTheFileOpensAndTheFinishFailsLater)
{
	std::string const game = m_dir.write("game.bin", "game");
	test_image_device &cart = dev("cart");
	cart.result = image_init_result::FAIL;
	set_phase(machine_phase::INIT);

	EXPECT_EQ(image_init_result::PASS, cart.load(game));
	EXPECT_TRUE(cart.is_loaded());
	EXPECT_EQ(0, cart.loads);
	// No hash types yet, because hashing belongs to the deferred part.
	EXPECT_EQ("", cart.hash().hash_types());

	EXPECT_EQ(image_init_result::FAIL, cart.finish_load());
	// With no text from the device, this path reports "Unspecified error", where a failing load in
	// the RUNNING phase reports "Internal error".
	EXPECT_STREQ("Unspecified error", cart.error());
	EXPECT_EQ(1, cart.loads);
	// The read-only image has its CRC and SHA-1 although the device refused it.
	EXPECT_EQ("RS", cart.hash().hash_types());
	// nothing is mounting any more
	EXPECT_EQ(image_init_result::PASS, cart.finish_load());
	// The second finish_load() passes without calling the device again.
	EXPECT_EQ(1, cart.loads);
}

// The unloads counter goes up only when something was mounted. It follows 0 after unloading an
// empty device, 1 after loading over a mounted image, 2 after a load that fails, and stays 2
// because that failure left the device empty.
TEST_F(ImageMountTest, EveryNewMountAndUnloadFirstUnloadsWhatIsMounted)
{
	std::string const game = m_dir.write("game.bin", "game");
	test_image_device &cart = dev("cart");
	// Unloading an empty device still has an effect: it drops the old error.
	cart.seterror(IMAGE_ERROR_UNSPECIFIED, "old");
	cart.unload();
	EXPECT_EQ(0, cart.unloads);
	EXPECT_STREQ("", cart.error());

	ASSERT_EQ(image_init_result::PASS, cart.load(game));
	ASSERT_EQ(image_init_result::PASS, cart.load(game));
	EXPECT_EQ(1, cart.unloads);
	// The mounted image is given up before the new file is known to open, so a missing file costs
	// the old mount.
	EXPECT_EQ(image_init_result::FAIL, cart.load(m_dir.file("none.bin")));
	EXPECT_EQ(2, cart.unloads);
	cart.unload();
	EXPECT_EQ(2, cart.unloads);
}

TEST_F(ImageMountTest, NamesComeFromTheOpenedPath)
{
	ASSERT_TRUE(vexo_test::have_command("zip"));
	// Two dots in the name show that only the last part is the file type: game.v1.dsk gives
	// "game.v1" and "dsk". README covers a name without a dot.
	put("src/game.v1.dsk", "zipped");
	put("src/README", "readme");
	// Changing into src first makes zip store bare names, so the members are found directly below
	// disks.zip.
	ASSERT_TRUE(vexo_test::run("cd " + quote(m_dir.file("src")) + " && zip -q " + quote(m_dir.file("disks.zip")) + " game.v1.dsk README").ok());

	struct path_case
	{
		std::string path;
		const char *basename;
		const char *noext;
		const char *filetype;
		bool readonly;
	};
	// The floppy tries read/write first, yet members of the archive end up read-only. The last row
	// has to be a file holding "zipped", as the check after the loop looks at the bytes read by
	// the last load.
	path_case const cases[] = {
		{ m_dir.file("disks.zip/game.v1.dsk"), "game.v1.dsk", "game.v1", "dsk", true },
		{ m_dir.file("disks.zip/README"), "README", "README", "", true },
		{ m_dir.file("src/game.v1.dsk"), "game.v1.dsk", "game.v1", "dsk", false },
	};
	test_image_device &floppy = dev("flop1");
	for (const path_case &c : cases)
	{
		SCOPED_TRACE(c.path);
		ASSERT_EQ(image_init_result::PASS, floppy.load(c.path));
		EXPECT_EQ(c.basename, floppy.basename());
		EXPECT_EQ(c.noext, floppy.basename_noext());
		EXPECT_EQ(c.filetype, floppy.filetype());
		EXPECT_EQ(c.readonly, floppy.is_readonly());
		// Mounting moves the working directory along, to the parent of the path that was given.
		EXPECT_EQ(util::zippath_parent(c.path), floppy.working_directory());
	}
	// what the device read through the file table
	EXPECT_EQ("zipp", std::string(floppy.head.begin(), floppy.head.end()));
}

// The device gets the format as its position in formats(). "dsk" is at position 1, so its check
// can't be met by the fallback to 0.
TEST_F(ImageMountTest, CreatingPassesTheFormatIndexAndWritesThroughTheFileTable)
{
	test_image_device &floppy = dev("flop1");
	ASSERT_EQ(2U, floppy.formats().size());
	const image_device_format *const dsk = floppy.device_get_named_creatable_format("dsk");
	ASSERT_NE(nullptr, dsk);
	EXPECT_EQ((std::vector<std::string>{ "dsk", "img" }), dsk->extensions());
	// Format names are matched with case, unlike file extensions and type names.
	EXPECT_EQ(nullptr, floppy.device_get_named_creatable_format("DSK"));

	std::string const path = m_dir.file("new.dsk");
	ASSERT_EQ(image_init_result::PASS, floppy.create(path, dsk, nullptr));
	EXPECT_EQ(1, floppy.last_create_format);
	EXPECT_TRUE(floppy.is_created());
	EXPECT_FALSE(floppy.is_readonly());
	// Unloaded before the bytes are read back, so the check doesn't depend on when writes reach
	// the disk.
	floppy.unload();
	EXPECT_EQ(test_image_device::CREATED_HEADER, file_bytes(path));

	// another device's format, or none, is format 0
	ASSERT_EQ(image_init_result::PASS, floppy.create(path, dev("cass").formats()[0].get(), nullptr));
	EXPECT_EQ(0, floppy.last_create_format);
	// The file exists by now, and creating over it passes.
	ASSERT_EQ(image_init_result::PASS, floppy.create(path));
	EXPECT_EQ(0, floppy.last_create_format);
	// Each create reached the device's create step, and none of them its load step.
	EXPECT_EQ(3, floppy.creates);
	EXPECT_EQ(0, floppy.loads);
}

// Both calls work on the file alone. They return an image error code and don't run the device's
// load, create or unload steps.
TEST_F(ImageMountTest, ReopeningForWriteAndOpeningByPath)
{
	std::string const game = m_dir.write("game.dsk", "game");
	test_image_device &floppy = dev("flop1");
	// The flags given here are used instead of the open plan, so a floppy that could be written is
	// read-only.
	EXPECT_EQ(IMAGE_ERROR_NONE, floppy.load_image_by_path(OPEN_FLAG_READ, game));
	EXPECT_TRUE(floppy.is_readonly());
	EXPECT_FALSE(floppy.is_created());
	EXPECT_EQ("game.dsk", floppy.basename());
	EXPECT_EQ(IMAGE_ERROR_FILE_NOT_FOUND, floppy.load_image_by_path(OPEN_FLAG_READ, m_dir.file("none.dsk")));

	std::string const copy = m_dir.file("copy.dsk");
	EXPECT_EQ(IMAGE_ERROR_NONE, floppy.reopen_for_write(copy));
	EXPECT_FALSE(floppy.is_readonly());
	EXPECT_TRUE(floppy.is_created());
	EXPECT_EQ("copy", floppy.basename_noext());
	// The counters only go up, so a sum of 0 means that none of the three steps ran.
	EXPECT_EQ(0, floppy.loads + floppy.creates + floppy.unloads);
	s_planned_errors.assign({ osd_file::error::OUT_OF_MEMORY });
	floppy.seterror(IMAGE_ERROR_UNSPECIFIED, "kept");
	// The failure is just returned; the text set before stays in error().
	EXPECT_EQ(IMAGE_ERROR_OUT_OF_MEMORY, floppy.reopen_for_write(copy));
	EXPECT_STREQ("kept", floppy.error());
	// The copy that was mounted is gone as well, so a failed reopen leaves the device empty.
	EXPECT_FALSE(floppy.is_loaded());
}

TEST_F(ImageMountTest, TheFileTableOnAnEmptyDeviceIsFatal)
{
	test_image_device &floppy = dev("flop1");
	// Taken while nothing is mounted. The same handle works once an image is loaded, so it stands
	// for the device and not for the open file.
	void *const handle = floppy.io_handle();
	u8 byte = 0;
	std::string const expected = "test_floppy(:flop1): Illegal operation on unmounted image";
	EXPECT_EQ(expected, fatal_text([&] { image_ioprocs.seekproc(handle, 0, SEEK_SET); }));
	EXPECT_EQ(expected, fatal_text([&] { image_ioprocs.readproc(handle, &byte, 1); }));
	EXPECT_EQ(expected, fatal_text([&] { image_ioprocs.writeproc(handle, &byte, 1); }));
	EXPECT_EQ(expected, fatal_text([&] { image_ioprocs.filesizeproc(handle); }));
	// The table offers no close, so code that reads through it can't close the device's file.
	EXPECT_EQ(nullptr, image_ioprocs.closeproc);

	ASSERT_EQ(image_init_result::PASS, floppy.load(m_dir.write("d.dsk", "12345")));
	EXPECT_EQ(5U, image_ioprocs.filesizeproc(handle));
	// Position 4 of "12345" is its last byte, so the read after it gives one byte, '5'.
	EXPECT_EQ(0, image_ioprocs.seekproc(handle, 4, SEEK_SET));
	EXPECT_EQ(1U, image_ioprocs.readproc(handle, &byte, 1));
	EXPECT_EQ('5', byte);
}

// Each part asks a different device, because a working directory that has been set up once is kept
// when the option changes.
TEST_F(ImageMountTest, TheWorkingDirectoryIsSetUpOnlyWhenEmpty)
{
	// The file x is there only to make the folder sw/testsys, named after the system, which is
	// looked for along the software path.
	put("sw/testsys/x", "");
	// A plain file, not a folder: a directory set by hand is handed back as it is, without a
	// check.
	put("sw/other", "");
	m_mini.options().set_value(OPTION_SWPATH, m_dir.file("sw") + ";" + m_dir.path(), 151);
	EXPECT_EQ(m_dir.file("sw/testsys"), dev("cart").working_directory());

	dev("hdd").set_working_directory(m_dir.file("sw/other"));
	EXPECT_EQ(m_dir.file("sw/other"), dev("hdd").working_directory());

	// a path that is no folder: the current folder, and "software" below it when there is one
	m_mini.options().set_value(OPTION_SWPATH, m_dir.file("absent"), 151);
	std::string const current = std::filesystem::current_path().string();
	// Worked out from the folder the tests run in, as a "software" folder may or may not exist
	// there.
	std::string const expected = std::filesystem::is_directory(current + "/software") ? current + "/software" : current;
	EXPECT_EQ(expected, dev("flop1").working_directory());
}

// An empty piece between two commas is kept, but a comma at the end adds none. "a,,b" gives three
// pieces, "a," one, and both "" and "," a single empty one.
TEST(ImageFormats, ExtensionListsSplitAtCommas)
{
	std::pair<const char *, std::vector<std::string> > const cases[] = {
		{ "a,b", { "a", "b" } },
		{ "a,,b", { "a", "", "b" } },
		{ "a,", { "a" } },
		{ "a", { "a" } },
		{ "", { "" } },
		{ ",", { "" } },
	};
	for (const auto &[text, expected] : cases)
		EXPECT_EQ(expected, image_device_format("n", "d", text, "").extensions()) << text;
	image_device_format const format("mfi", "Flux image", "mfi", "spec");
	EXPECT_EQ("mfi", format.name());
	EXPECT_EQ("Flux image", format.description());
	EXPECT_EQ("spec", format.optspec());
	// The null guide is an empty range, so walking it does nothing.
	EXPECT_EQ(null_option_guide.begin(), null_option_guide.end());
}


// Battery files of a mounted game.bin: testsys/game.nv along "nvram_directory".
class ImageBatteryTest : public ImageMountTest
{
protected:
	// Runs after the base constructor, so the phase is RUNNING and the load finishes at once. If
	// the ASSERT fails here, the test body is not run.
	void SetUp() override
	{
		m_mini.options().set_value(OPTION_NVRAM_DIRECTORY, m_dir.file("nvram"), 151);
		ASSERT_EQ(image_init_result::PASS, dev("cart").load(m_dir.write("game.bin", "game")));
	}

	// The image's extension gives way to "nv": game.bin becomes game.nv in the system's folder.
	std::string battery() const { return m_dir.file("nvram/testsys/game.nv"); }
};

// Covers both overloads, one with a fill value and one with default data. They differ for a short
// file: the fill value pads the rest, giving "abffff", while default data is used only when
// nothing was read, giving "ab....".
TEST_F(ImageBatteryTest, LoadingKeepsTheFileAndFillsOrLeavesTheRest)
{
	struct load_case
	{
		const char *what;
		bool exists;
		std::string contents;
		std::string filled;
		std::string defaulted;
	};
	load_case const cases[] = {
		{ "missing", false, "", "ffffff", "dddddd" },
		{ "empty", true, "", "ffffff", "dddddd" },
		{ "short", true, "ab", "abffff", "ab....", },
		{ "long", true, "abcdefgh", "abcdef", "abcdef" },
	};
	test_image_device &cart = dev("cart");
	for (const load_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		// Clears away the file of the row before; removing one that doesn't exist is no error.
		std::filesystem::remove(battery());
		if (c.exists)
			put("nvram/testsys/game.nv", c.contents);
		// The dots mark bytes that the call didn't touch.
		std::string buffer(6, '.');
		// Only the low byte of the fill value counts: 'f' | 0x100 is 0x166 and still fills with
		// 'f'.
		cart.battery_load(buffer.data(), int(buffer.size()), 'f' | 0x100);
		EXPECT_EQ(c.filled, buffer);
		buffer.assign(6, '.');
		std::string const defaults(6, 'd');
		cart.battery_load(buffer.data(), int(buffer.size()), defaults.data());
		EXPECT_EQ(c.defaulted, buffer);
		// no default data leaves the buffer alone past what was read
		buffer.assign(6, '.');
		cart.battery_load(buffer.data(), int(buffer.size()), static_cast<const void *>(nullptr));
		// Cut to the buffer's six bytes, which also keeps the unsigned 6 - read.size() below from
		// wrapping for the eight-byte file.
		std::string const read = c.contents.substr(0, 6);
		EXPECT_EQ(read + std::string(6 - read.size(), '.'), buffer);
	}
}

TEST_F(ImageBatteryTest, SavingWritesTheBufferOnlyWhenAsked)
{
	test_image_device &cart = dev("cart");
	// The length is given because the text has a NUL inside; without it the string would end after
	// "save".
	std::string const data("save\0ram", 8);

	m_mini.options().set_value(OPTION_NVRAM_SAVE, 0, 151);
	cart.battery_save(data.data(), int(data.size()));
	// With saving off not even the folder is made.
	EXPECT_FALSE(std::filesystem::exists(m_dir.file("nvram")));

	m_mini.options().set_value(OPTION_NVRAM_SAVE, 1, 151);
	cart.battery_save(data.data(), int(data.size()));
	std::string const expected = m_dir.write("expected.nv", data);
	EXPECT_TRUE(vexo_test::run("cmp " + quote(expected) + ' ' + quote(battery())).ok());
}

// The limit of 1000 bytes lies between the old file's 100 and the new data's 5000, so the save
// breaks off after it has begun. The old contents must survive that, and no ".tmp" file may stay
// behind.
TEST_F(ImageBatteryTest, AFailedSaveKeepsTheOldFile)
{
	test_image_device &cart = dev("cart");
	std::string const old(100, 'o');
	// Written before the limit applies.
	put("nvram/testsys/game.nv", old);
	std::string const data(5000, 'n');
	{
		emu_test::file_size_limit limit(1000);
		osd_output_capture capture;
		cart.battery_save(data.data(), int(data.size()));
		EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_ERROR).find("game.nv")) << capture.text(OSD_OUTPUT_CHANNEL_ERROR);
	}
	EXPECT_EQ(old, file_bytes(battery()));
	EXPECT_FALSE(std::filesystem::exists(battery() + ".tmp"));
}

TEST_F(ImageBatteryTest, NonsenseBuffersAreFatal)
{
	test_image_device &cart = dev("cart");
	u8 byte = 0;
	std::string const load = "device_image_interface::battery_load: Must specify sensical buffer/length";
	std::string const save = "device_image_interface::battery_save: Must specify sensical buffer/length";
	// The plain 0 picks the overload with a fill value; the cast in the third call picks the one
	// with default data, so both are checked.
	EXPECT_EQ(load, fatal_text([&] { cart.battery_load(nullptr, 1, 0); }));
	EXPECT_EQ(load, fatal_text([&] { cart.battery_load(&byte, 0, 0); }));
	EXPECT_EQ(load, fatal_text([&] { cart.battery_load(&byte, -1, static_cast<const void *>(&byte)); }));
	EXPECT_EQ(save, fatal_text([&] { cart.battery_save(nullptr, 1); }));
	EXPECT_EQ(save, fatal_text([&] { cart.battery_save(&byte, 0); }));
}

} // anonymous namespace

namespace {

// a machine made without the system's options has no image option to hold the path
TEST(ImageResetOnLoad, WithoutAnOptionTheResetIsStillScheduled)
{
	vexo_test::temp_dir dir;
	mini_machine m([] (machine_config &config, device_t &) { config.device_add("rcart", TEST_RESET_CART, 0); });
	m.start();
	machine_access::set_phase(m.machine(), machine_phase::RUNNING);
	test_image_device &rcart = m.device<test_image_device>("rcart");
	// Makes sure of the premise: there is no option that could carry the path over the reset.
	EXPECT_EQ(nullptr, m.options().find_image_option(rcart.instance_name()));
	EXPECT_EQ(image_init_result::PASS, rcart.load(dir.write("game.bin", "game")));
	// The load passes although nothing is mounted; the image is left for the machine that comes
	// after the reset.
	EXPECT_FALSE(rcart.exists());
	EXPECT_TRUE(rcart.is_reset_and_loading());
	EXPECT_TRUE(m.machine().scheduled_event_pending());
}

} // anonymous namespace
