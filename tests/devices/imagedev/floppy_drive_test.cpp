// Floppy drives in connectors over MFI images made at test time: rotation and
// the index pulse in emulated time, ready counting, stepping and the stepper
// phases, write protect and write-back, flux reads against the track's cells
// and the weak-zone hash (computed by python3), flux writes by zones, the 31
// drive types, and the drive sounds over samples made by sox.
#include "imagedev/floppy.h"

#include "emu_test_support.h"
#include "named_machine.h"

#include "mfi_dsk.h"

#include "machine/emuopts.h"
#include "sound/sound.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using emu_test::mini_machine;
using vexo_test::quote;

namespace floppy_drive_tests {

// Lists of formats hold creator functions and end with a null pointer, which is what stops a walk
// over them.
const floppy_format_type mfi_formats[] = { FLOPPY_MFI_FORMAT, nullptr };

// Reads the whole file in binary, so two calls can be compared to see whether a write-back changed
// anything. A file that cannot be opened gives an empty string.
std::string file_bytes(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// an MFI disk with a PC MFM track of 18 sectors on cylinder 0, head 0
std::string make_mfi(const std::string &path, int tracks = 84, int heads = 2, u32 form = floppy_image::FORM_35)
{
	floppy_image image(tracks, heads, form);
	mfi_format mfi;
	// One buffer for the 18 sectors of 512 bytes. The sector entries point into it, so it has to
	// live until the track is built. The sectors are numbered from 1 to 18, and size code 2 stands
	// for 512 bytes (128 << 2).
	std::vector<u8> data(512 * 18, 0x5a);
	std::vector<floppy_image_format_t::desc_pc_sector> sectors;
	for (int s = 0; s < 18; ++s)
		sectors.push_back({ 0, 0, u8(s + 1), 2, 512, data.data() + (512 * s), false, false });
	mfi.build_pc_track_mfm(0, 0, &image, 200000, 18, sectors.data(), 84, 80, 50, 22);
	std::FILE *const f = std::fopen(path.c_str(), "wb");
	// The wrapper leaves the file open, so the fclose() below is needed; it also flushes the image
	// to disk before a drive mounts it.
	io_generic io{ &stdio_ioprocs_noclose, f, 0xff };
	EXPECT_TRUE(mfi.save(&io, &image));
	std::fclose(f);
	// Returns the path it was given, so that a call can stand inside a load. Tracks other than
	// cylinder 0, head 0 stay empty, and the weak-zone and write tests rely on that.
	return path;
}

// calls a device's stream update as the sound manager does
struct sound_access : floppy_sound_device
{
	// Both methods return pointers to members, named through the derived struct to satisfy
	// protected access. They are applied to a real sound device with .*, so no sound_access object
	// is ever made.
	static auto update() { return &sound_access::sound_stream_update; }
	static auto samples() { return &sound_access::m_sample; }
};

// a handler that takes every file, and fails to save or throws when loading
template <bool Throws>
class broken_format : public floppy_image_format_t
{
public:
	// 50 is below the 100 an MFI file scores with its own handler, so this format is picked when
	// it stands alone and loses when the MFI one is in the list too. Its extensions include "mfi",
	// so that the files of make_mfi() reach it.
	int identify(io_generic *, u32) override { return 50; }
	bool load(io_generic *, u32, floppy_image *) override
	{
		if (Throws)
			throw emu_fatalerror("sectors do not fit the track");
		// The non-throwing form reports success and leaves the image as it was given, so a disk
		// mounts and can be written to; the trouble comes at save().
		return true;
	}
	bool save(io_generic *, floppy_image *) override { return false; }
	const char *name() const override { return Throws ? "throws" : "nosave"; }
	const char *description() const override { return "Broken"; }
	const char *extensions() const override { return "mfi,brk"; }
	bool supports_save() const override { return true; }
};

// A creator returns a new object that the caller owns.
floppy_image_format_t *make_throwing() { return new broken_format<true>; }
floppy_image_format_t *make_nosave() { return new broken_format<false>; }
const floppy_format_type throwing_then_mfi[] = { make_throwing, FLOPPY_MFI_FORMAT, nullptr };
const floppy_format_type throwing_only[] = { make_throwing, nullptr };
const floppy_format_type nosave_only[] = { make_nosave, nullptr };

// Collects the drive's callbacks as text in the order they come, so that one comparison checks
// kinds, values, times and order together.
struct events
{
	std::vector<std::string> log;
	void add(running_machine &machine, const char *what, int value)
	{
		// Attoseconds divided by 10^9 are nanoseconds, cut to whole ones. An entry reads "idx 1
		// @1000".
		log.push_back(std::string(what) + " " + std::to_string(value) + " @" + std::to_string(machine.time().as_attoseconds() / 1000000000));
	}
};

// A started machine with four connectors: "1" is the silent high density drive that most tests
// use, "525" has sound with its full sample set, "2" asks for sound but lacks a sample, and
// "empty" has an option but no drive in it.
class FloppyDriveDeviceTest : public ::testing::Test
{
protected:
	// Derived fixtures pass another format list, which goes to connector "1" alone; the other
	// three keep the MFI format.
	explicit FloppyDriveDeviceTest(const floppy_format_type *formats = mfi_formats)
		: m_mini([formats] (machine_config &config, device_t &) {
			auto &hd = config.device_add<floppy_connector>("1", FLOPPY_CONNECTOR, 0);
			hd.option_add("35hd", FLOPPY_35_HD);
			hd.set_default_option("35hd");
			hd.set_formats(formats);
			auto &five = config.device_add<floppy_connector>("525", FLOPPY_CONNECTOR, 0);
			five.option_add("525dd", FLOPPY_525_DD);
			five.set_default_option("525dd");
			five.set_formats(mfi_formats);
			five.set_sound_enabled(true);
			auto &silent = config.device_add<floppy_connector>("2", FLOPPY_CONNECTOR, 0);
			silent.option_add("35dd", FLOPPY_35_DD);
			silent.set_default_option("35dd");
			silent.set_formats(mfi_formats);
			silent.set_sound_enabled(true);
			// An option without a default choice: the connector stays without a drive, and its
			// get_device() returns null.
			auto &empty = config.device_add<floppy_connector>("empty", FLOPPY_CONNECTOR, 0);
			empty.option_add("35hd", FLOPPY_35_HD);
			empty.set_formats(mfi_formats);
		})
		, m_manager(m_mini.options(), m_osd)
	{
		// The samples have to exist and the sample path and rate have to be set before the machine
		// starts, since the sound devices load them at the start. At 44100 Hz the samples play at
		// the machine's own rate, so the lengths below count stream samples directly.
		make_samples();
		m_mini.options().set_value(OPTION_SAMPLEPATH, m_dir.path(), 151);
		m_mini.options().set_value(OPTION_SAMPLERATE, "44100", 151);
		m_mini.machine(m_manager);
		m_mini.start();
		m_mini.reset();
		emu_test::machine_access::set_phase(m_mini.machine(m_manager), machine_phase::RUNNING);
		// Installed after the start and the reset, so the log begins with what the test itself
		// does.
		drive().setup_index_pulse_cb([this] (floppy_image_device *, int state) { m_events.add(machine(), "idx", state); });
		drive().setup_ready_cb([this] (floppy_image_device *, int state) { m_events.add(machine(), "ready", state); });
		drive().setup_wpt_cb([this] (floppy_image_device *, int state) { m_events.add(machine(), "wpt", state); });
	}

	// the whole 5.25-inch set, the 3.5-inch set without its spin end
	void make_samples()
	{
		const std::string folder = m_dir / "floppy";
		std::filesystem::create_directories(folder);
		// The position in this list is the sample's index in the 5.25-inch set: 0 to 3 are the
		// spin starts and loops, 4 is the spin end, 5 the step, and 6 to 9 the seeks. The sound
		// test refers to these numbers.
		const char *const names[] = { "spin_start_empty", "spin_start_loaded", "spin_empty", "spin_loaded", "spin_end",
				"step_1_1", "seek_2ms", "seek_6ms", "seek_12ms", "seek_20ms" };
		for (int i = 0; i < 10; ++i)
		{
			// lengths 100, 200, ... samples, each a level of 0.9
			const std::string length = std::to_string(100 * (i + 1)) + "s";
			for (const char *prefix : { "525_", "35_" })
			{
				// Index 4 is spin_end. Without it the 3.5-inch set is incomplete, and that is what
				// turns off the sound of the drive in connector "2".
				if ((i == 4) && (prefix[0] == '3'))
					continue;
				const std::string path = folder + "/" + prefix + names[i] + ".wav";
				// A sine of 0 Hz is a flat zero, which dcshift lifts to a constant 0.9. The "s"
				// behind the length makes sox count samples and not seconds. As each length
				// differs, a length tells which sample was loaded.
				ASSERT_TRUE(vexo_test::run("sox -r 44100 -n -r 44100 -b 16 -c 1 " + quote(path) + " synth " + length + " sine 0 dcshift 0.9").ok());
			}
		}
	}

	running_machine &machine() { return m_mini.machine(m_manager); }
	floppy_image_device &drive() { return *m_mini.device<floppy_connector>("1").get_device(); }
	floppy_image_device &five() { return *m_mini.device<floppy_connector>("525").get_device(); }
	floppy_sound_device &five_sound() { return m_mini.device<floppy_sound_device>("525:525dd:floppysound"); }
	void advance_ns(s64 ns) { m_mini.advance(attotime::from_nsec(ns)); }
	// Takes a moment and not a span: it advances by what is still missing, so checks at set
	// moments add up no rounding.
	void advance_to(const attotime &when) { m_mini.advance(when - machine().time()); }
	s64 now_ns() { return machine().time().as_attoseconds() / 1000000000; }

	// Loads into the drive of connector "1". It uses EXPECT because it returns the path, so a
	// failed load does not end the test here.
	std::string mounted(const std::string &name = "disk.mfi")
	{
		const std::string path = make_mfi(m_dir / name);
		EXPECT_EQ(image_init_result::PASS, drive().load(path)) << drive().error();
		return path;
	}

	vexo_test::temp_dir m_dir{ "vexo_floppy_drive" };
	mini_machine m_mini;
	emu_test::null_osd m_osd;
	emu_test::popup_manager m_manager;
	events m_events;
};

TEST_F(FloppyDriveDeviceTest, connectors_hand_their_drive_formats_and_sound)
{
	EXPECT_STREQ("floppy_connector", m_mini.device<floppy_connector>("1").shortname());
	EXPECT_STREQ("Floppy drive connector abstraction", m_mini.device<floppy_connector>("1").name());
	EXPECT_EQ(nullptr, m_mini.device<floppy_connector>("empty").get_device());
	// The drive number is read from the connector's tag, "1" and "525" here; a tag that is not a
	// number gives 0, as the test of the drive types shows.
	EXPECT_EQ(1, drive().get_drive_number());
	EXPECT_EQ(525, five().get_drive_number());
	EXPECT_STREQ("mfi", drive().file_extensions());
	EXPECT_FALSE(drive().is_sound_enabled());
	EXPECT_TRUE(five().is_sound_enabled());
	// the 3.5-inch set lacks a sample: silent, and the drive's switch goes off
	EXPECT_FALSE(m_mini.device<floppy_connector>("2").get_device()->is_sound_enabled());
	EXPECT_FALSE(m_mini.device<floppy_sound_device>("2:35dd:floppysound").samples_loaded());
	EXPECT_EQ(nullptr, m_mini.device<floppy_sound_device>("2:35dd:floppysound").stream());
	EXPECT_TRUE(five_sound().samples_loaded());
	EXPECT_STREQ("flopsnd", five_sound().shortname());
	EXPECT_STREQ("Floppy sound", five_sound().name());

	// The names and their order are both compared, so a saved field that is added, renamed or
	// moved in the device has to be changed here too.
	const std::vector<std::string> drive_items{ "dir", "stp", "wtg", "mon", "ss", "ds", "idx", "wpt", "rdy", "dskchg", "ready", "rpm",
			"floppy_ratio_1", "revolution_start_time", "rev_time", "revolution_count", "cyl", "subcyl", "cache_start_time", "cache_end_time",
			"cache_index", "cache_entry", "cache_weak", "image_dirty", "ready_counter" };
	// the device's own items, an attotime as one
	auto own_items = [] (device_t &device) {
		// A saved attotime shows up as two items, ".seconds" and ".attoseconds". The second is
		// skipped and the first loses its 8-character ending, so "rev_time.seconds" counts once as
		// "rev_time". The clock items are left out since they are not listed as the device's own.
		std::vector<std::string> items;
		for (const emu_test::saved_item &it : emu_test::saved_items(device))
		{
			std::string name = it.item;
			if (name.starts_with("m_clock") || name.starts_with("m_unscaled_clock"))
				continue;
			if (name.ends_with(".attoseconds"))
				continue;
			if (name.ends_with(".seconds"))
				name.resize(name.size() - 8);
			items.push_back(name);
		}
		return items;
	};
	EXPECT_EQ(drive_items, own_items(drive()));
	const std::vector<std::string> sound_items{ "m_step_base", "m_spin_samples", "m_step_samples", "m_spin_samplepos", "m_step_samplepos",
			"m_seek_samplepos", "m_seek_sound_timeout", "m_zones", "m_spin_playback_sample", "m_step_playback_sample",
			"m_seek_playback_sample", "m_motor_on", "m_with_disk", "m_loaded", "m_seek_pitch" };
	EXPECT_EQ(sound_items, own_items(five_sound()));
}

TEST_F(FloppyDriveDeviceTest, the_index_pulse_follows_the_rotation_and_ready_comes_one_revolution_later)
{
	// 300 rpm is 0.2 s a revolution; the extra 2.98 ns are what 0.2 carries as a 32-bit float. The
	// tests therefore add get_rev_time() and not 200 ms, or they would miss the index by
	// nanoseconds.
	EXPECT_EQ(attotime(0, 200'000'002'980'232'224LL), drive().get_rev_time());
	EXPECT_EQ(1000, drive().get_ratio());
	// no image: no pulse, not ready
	drive().mon_w(0);
	// Longer than one revolution, so a pulse would have come by now. The motor line is active low,
	// and ready_r() is true while the drive is not ready.
	advance_ns(300'000'000);
	EXPECT_EQ(0, drive().idx_r());
	EXPECT_TRUE(drive().ready_r());
	drive().mon_w(1);

	mounted();
	// Drops the write protect events of the load, so that the comparison below sees just the motor
	// start.
	m_events.log.clear();
	advance_ns(1000);
	const s64 t = now_ns();
	drive().mon_w(0);
	// The last 1000 ns take the machine past the second index pulse but not to its end 2 ms later.
	// The log therefore stops at "idx 1", and it shows that ready comes before that pulse at the
	// same instant.
	advance_to(attotime::from_nsec(t) + drive().get_rev_time() + attotime::from_nsec(1000));
	const s64 rev = drive().get_rev_time().as_attoseconds() / 1000000000;
	EXPECT_EQ((std::vector<std::string>{ "idx 1 @" + std::to_string(t), "idx 0 @" + std::to_string(t + 2'000'000),
			"ready 0 @" + std::to_string(t + rev), "idx 1 @" + std::to_string(t + rev) }), m_events.log);
	EXPECT_FALSE(drive().ready_r());

	// motor off: the pulse drops, not ready
	drive().mon_w(1);
	advance_ns(10);
	EXPECT_EQ(0, drive().idx_r());
	EXPECT_TRUE(drive().ready_r());

	// loading while the motor runs: ready at the second pulse after the load
	drive().unload();
	drive().mon_w(0);
	m_events.log.clear();
	const s64 load_time = now_ns();
	mounted("again.mfi");
	// The load, and not the earlier motor start, begins the rotation here. One revolution on the
	// drive is still not ready; after two it is. The 10 ns put each check just behind the pulse.
	advance_to(attotime::from_nsec(load_time) + drive().get_rev_time() + attotime::from_nsec(10));
	EXPECT_TRUE(drive().ready_r());
	advance_to(attotime::from_nsec(load_time) + drive().get_rev_time() + drive().get_rev_time() + attotime::from_nsec(10));
	EXPECT_FALSE(drive().ready_r());
}

TEST_F(FloppyDriveDeviceTest, stepping_and_stepper_phases)
{
	// a load leaves the disk change alone; an unload sets it
	mounted();
	// 0 says that the disk was changed. The step below sets it to 1 while the disk is in, and the
	// unload takes it back to 0.
	EXPECT_EQ(0, drive().dskchg_r());
	drive().dir_w(1);
	drive().stp_w(0);
	drive().stp_w(1);
	EXPECT_EQ(1, drive().dskchg_r());
	drive().unload();
	EXPECT_EQ(0, drive().dskchg_r());
	mounted();
	EXPECT_EQ(0, drive().dskchg_r());

	// out at cylinder 0: stays, but the disk change clears
	drive().dir_w(1);
	// The head moves on the falling edge of the step line, so the results are read before the line
	// goes up again. trk00_r() is active low: 0 at cylinder 0.
	drive().stp_w(0);
	EXPECT_EQ(0, drive().get_cyl());
	EXPECT_EQ(1, drive().dskchg_r());
	EXPECT_EQ(0, drive().trk00_r());
	drive().stp_w(1);

	// Positions count in quarter cylinders, cyl * 4 + subcyl. Phases go to the nearest position
	// with that pattern, up to 3 quarters either way. From 8, pattern 6 leads to 11 (cylinder 2,
	// quarter 3) and pattern 8 back to 6 (cylinder 1, quarter 2). The opposite pattern, an
	// unlisted one such as 5, or a move beyond 0 or 332 leaves the head where it is.
	struct phase_case { int start_quarter; int phases; int cyl; int subcyl; };
	const phase_case cases[] = {
		{ 0, 3, 0, 1 }, { 0, 9, 0, 0 }, { 0, 4, 0, 0 }, { 0, 2, 0, 2 }, { 0, 5, 0, 0 },
		{ 8, 6, 2, 3 }, { 8, 8, 1, 2 }, { 8, 1, 2, 0 }, { 332, 3, 82, 1 }, { 332, 12, 83, 0 },
	};
	for (const phase_case &c : cases)
	{
		SCOPED_TRACE(std::to_string(c.start_quarter) + " then " + std::to_string(c.phases));
		// walk there through the phases of each quarter step
		static const int order[8] = { 1, 3, 2, 6, 4, 12, 8, 9 };
		drive().seek_phase_w(1);
		// Goes down one quarter at a time: adding 7 modulo 8 picks the pattern one before the
		// current one. From 332 that is entry 339 % 8 = 3, pattern 6. Larger jumps could be taken
		// as moves the other way.
		while ((drive().get_cyl() * 4 + drive().get_subcyl()) > 0)
			drive().seek_phase_w(order[((drive().get_cyl() * 4 + drive().get_subcyl()) + 7) % 8]);
		for (int q = 1; q <= c.start_quarter; ++q)
			drive().seek_phase_w(order[q % 8]);
		// Makes sure of the starting place, so that a failure below is about the move under test
		// and not the walk.
		ASSERT_EQ(c.start_quarter, drive().get_cyl() * 4 + drive().get_subcyl());
		drive().seek_phase_w(c.phases);
		EXPECT_EQ(c.cyl, drive().get_cyl());
		EXPECT_EQ(c.subcyl, drive().get_subcyl());
	}

	// in at the last cylinder: stays; any edge clears the quarter step
	drive().dir_w(0);
	// From cylinder 83, pattern 3 is three quarters back: cylinder 82, quarter 1. The step inwards
	// then clears the quarter.
	drive().seek_phase_w(3);
	EXPECT_EQ(1, drive().get_subcyl());
	drive().stp_w(0);
	EXPECT_EQ(0, drive().get_subcyl());
	// 100 steps are more than the 84 cylinders, so the head meets the stop wherever it began.
	for (int i = 0; i < 100; ++i)
	{
		drive().stp_w(1);
		drive().stp_w(0);
	}
	EXPECT_EQ(83, drive().get_cyl());
	EXPECT_EQ(1, drive().trk00_r());
}

TEST_F(FloppyDriveDeviceTest, write_protect_and_write_back)
{
	const std::string path = make_mfi(m_dir / "wb.mfi");
	const std::string original = file_bytes(path);
	ASSERT_EQ(image_init_result::PASS, drive().load(path));
	drive().unload();
	// The load and the unload each raise write protect and let it go again. The times are 0
	// because emulated time has not moved yet.
	EXPECT_EQ((std::vector<std::string>{ "wpt 1 @0", "wpt 0 @0", "wpt 1 @0", "wpt 0 @0" }), m_events.log);

	std::filesystem::permissions(path, std::filesystem::perms::owner_read, std::filesystem::perm_options::replace);
	m_events.log.clear();
	ASSERT_EQ(image_init_result::PASS, drive().load(path));
	// (a user who may write every file opens it for writing all the same)
	if (drive().is_readonly())
	{
		// A protected disk ends its load with the line at 1, so the second event repeats 1 where a
		// writable disk gives 0.
		EXPECT_EQ(1, drive().wpt_r());
		EXPECT_EQ((std::vector<std::string>{ "wpt 1 @0", "wpt 1 @0" }), m_events.log);
	}
	drive().unload();
	// The write permission has to be back before the next load, which expects its change to reach
	// the file.
	std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, std::filesystem::perm_options::replace);

	// a change reaches the file at motor off, not before
	ASSERT_EQ(image_init_result::PASS, drive().load(path));
	drive().mon_w(0);
	const attotime start = machine().time() + attotime::from_usec(10);
	// One flux change 3 us into a window of 8 us. It replaces what the track holds there, so the
	// saved file is bound to differ from the original.
	const attotime times[] = { start + attotime::from_usec(3) };
	drive().write_flux(start, start + attotime::from_usec(8), 1, times);
	EXPECT_TRUE(drive().is_image_dirty());
	EXPECT_EQ(original, file_bytes(path));
	drive().mon_w(1);
	EXPECT_FALSE(drive().is_image_dirty());
	const std::string changed = file_bytes(path);
	EXPECT_NE(original, changed);
	// and setup_write writes at once
	drive().setup_write(drive().get_load_format());
	// The image has not changed since the motor went off, so writing it once more gives the same
	// bytes.
	EXPECT_EQ(changed, file_bytes(path));
	drive().unload();
}

class FailingFormatsTest : public FloppyDriveDeviceTest
{
protected:
	FailingFormatsTest() : FloppyDriveDeviceTest(throwing_then_mfi) { }
};

TEST_F(FailingFormatsTest, a_handler_that_throws_is_skipped_by_identify)
{
	const std::string path = make_mfi(m_dir / "t.mfi");
	// The throwing handler stands first in the list, so this also shows that the score decides and
	// not the order.
	ASSERT_NE(nullptr, drive().identify(path));
	EXPECT_STREQ("mfi", drive().identify(path)->name());
	// the throwing handler scores 50, the MFI one 100: MFI loads
	ASSERT_EQ(image_init_result::PASS, drive().load(path));
}

class ThrowingFormatTest : public FloppyDriveDeviceTest
{
protected:
	ThrowingFormatTest() : FloppyDriveDeviceTest(throwing_only) { }
};

TEST_F(ThrowingFormatTest, a_load_that_throws_fails_with_code_2)
{
	const std::string path = make_mfi(m_dir / "t.mfi");
	// In the INIT phase the load is put off to finish_load(), which lets the test read the error
	// code and text of the drive before anything clears them.
	emu_test::machine_access::set_phase(machine(), machine_phase::INIT);
	EXPECT_EQ(image_init_result::PASS, drive().load(path));
	EXPECT_EQ(image_init_result::FAIL, drive().finish_load());
	EXPECT_EQ(IMAGE_ERROR_UNSUPPORTED, drive().error_code());
	// The text of the thrown error is not used here: the drive gives its own message and adds the
	// description of the format, "Broken", in parentheses.
	EXPECT_STREQ("Incompatible image format or corrupted data (read as Broken)", drive().error());
	EXPECT_EQ(nullptr, drive().get_image());
	drive().unload();
}

class NoSaveFormatTest : public FloppyDriveDeviceTest
{
protected:
	NoSaveFormatTest() : FloppyDriveDeviceTest(nosave_only) { }
};

TEST_F(NoSaveFormatTest, a_failed_write_back_keeps_the_file_and_the_change)
{
	const std::string path = make_mfi(m_dir / "keep.mfi");
	const std::string original = file_bytes(path);
	ASSERT_EQ(image_init_result::PASS, drive().load(path));
	drive().mon_w(0);
	const attotime start = machine().time() + attotime::from_usec(10);
	// A write without any flux change still counts as a change and marks the image dirty.
	drive().write_flux(start, start + attotime::from_usec(8), 0, nullptr);
	drive().commit_image();
	// The save failed, so the image stays marked and the change is not lost. The motor going off
	// below tries again, with the file still untouched.
	EXPECT_TRUE(drive().is_image_dirty());
	EXPECT_EQ(original, file_bytes(path));
	drive().mon_w(1);
	EXPECT_EQ(original, file_bytes(path));
	ASSERT_TRUE(m_manager.ui);
	// Just the last popup is compared, since the write-back has been tried twice by now. It names
	// the format by name(), not by its description.
	EXPECT_EQ(std::vector<std::string>{ "Error, unable to save image: nosave" }, std::vector<std::string>(m_manager.ui->popups.end() - 1, m_manager.ui->popups.end()));
}

// Drives with every format of the library, as machines give their connectors.
class DefaultFormatsTest : public FloppyDriveDeviceTest
{
protected:
	DefaultFormatsTest() : FloppyDriveDeviceTest(floppy_image_device::default_floppy_formats) { }
};

// A 1.44 MB disk that libdsk wrote as an extended DSK: the format's tracks of
// 105,000 cells cannot take 18 sectors of 512 bytes. The track builder's
// refusal ends the mount, with its message and the format that read the
// disk, and not the run.
TEST_F(DefaultFormatsTest, a_libdsk_disk_whose_sectors_do_not_fit_is_refused_with_the_builders_message)
{
#ifndef VEXO_LIBDSK_EDSK_1440
	GTEST_SKIP() << "dsktrans or mkfs.fat was not found when the build was configured";
#else
	// A copy in the test's folder, so that the disk made by the build cannot be changed by a
	// mount.
	const std::string path = m_dir / "fat1440.dsk";
	std::filesystem::copy_file(VEXO_LIBDSK_EDSK_1440, path);
	ASSERT_STREQ("dsk", drive().identify(path)->name());
	// The numbers are cells: the track builder was given room for 105000, and 18 sectors need
	// 167648. Unlike an error thrown in the load itself, the builder's text reaches the user,
	// followed by the format's description.
	const std::string message = "Incorrect layout on track 0 head 0, expected_size=105000, current_size=167648 (read as CPC DSK Format)";

	// mounted at start-up, as from the command line
	emu_test::machine_access::set_phase(machine(), machine_phase::INIT);
	EXPECT_EQ(image_init_result::PASS, drive().load(path));
	EXPECT_EQ(image_init_result::FAIL, drive().finish_load());
	EXPECT_EQ(IMAGE_ERROR_UNSUPPORTED, drive().error_code());
	EXPECT_EQ(message, drive().error());
	EXPECT_EQ(nullptr, drive().get_image());
	drive().unload();

	// mounted while the machine runs: the drive stays empty and not ready,
	// the machine runs on and the drive takes the next disk
	emu_test::machine_access::set_phase(machine(), machine_phase::RUNNING);
	// While the machine runs, load() does the whole mount and returns the failure itself. The
	// message then goes to the user as a popup with the path.
	EXPECT_EQ(image_init_result::FAIL, drive().load(path));
	EXPECT_FALSE(drive().exists());
	EXPECT_EQ(nullptr, drive().get_image());
	ASSERT_TRUE(m_manager.ui);
	ASSERT_FALSE(m_manager.ui->popups.empty());
	EXPECT_EQ("Error: Unable to load image '" + path + "': " + message, m_manager.ui->popups.back());
	drive().mon_w(0);
	const s64 before = now_ns();
	// 450 ms are more than two revolutions of 200 ms, enough for a disk put in with the motor
	// running to become ready. The same wait after the next mount does make the drive ready, so
	// this one proves that the drive is empty.
	advance_ns(450'000'000);
	EXPECT_GE(now_ns(), before + 450'000'000);
	EXPECT_TRUE(drive().ready_r());
	mounted("after.mfi");
	advance_ns(450'000'000);
	EXPECT_FALSE(drive().ready_r());
	drive().unload();
#endif
}

// the weak-zone hash, from python3
std::vector<int> python_odd_slots(u32 revolution, u32 index, u32 first_slot, int count)
{
	// A second implementation of the hash, to check the device against something other than its
	// own code. Python's integers do not overflow, so each step is masked to 32 bits. The seed
	// mixes the revolution and the cell index; slot k has a transition when the hash of seed + k
	// is odd.
	const std::string script =
		"import sys\n"
		"M = 0xffffffff\n"
		"def h(a):\n"
		"  a = ((a + 0x7ed55d16) + (a << 12)) & M\n"
		"  a = ((a ^ 0xc761c23c) ^ (a >> 19)) & M\n"
		"  a = ((a + 0x165667b1) + (a << 5)) & M\n"
		"  a = ((a + 0xd3a2646c) ^ (a << 9)) & M\n"
		"  a = ((a + 0xfd7046c5) + (a << 3)) & M\n"
		"  a = ((a ^ 0xb55a4f09) ^ (a >> 16)) & M\n"
		"  return a\n"
		"r, i, s, n = map(int, sys.argv[1:])\n"
		"seed = h((h(h(r) ^ 0x4242) + i) & M)\n"
		"print(' '.join(str(k) for k in range(s, s + n) if h((seed + k) & M) & 1))\n";
	const std::string py = "python3 -c " + quote(script) + " " + std::to_string(revolution) + " " + std::to_string(index) + " "
			+ std::to_string(first_slot) + " " + std::to_string(count);
	std::istringstream out(vexo_test::run_command(py));
	std::vector<int> slots;
	// Reads numbers until the output ends. When no slot is odd the output is blank and the list
	// stays empty, which the test of long cells uses as its answer.
	for (int s; out >> s; )
		slots.push_back(s);
	return slots;
}

TEST_F(FloppyDriveDeviceTest, flux_reads_give_the_cell_boundaries_and_hashed_weak_zones)
{
	EXPECT_EQ(1800329511U, floppy_image_device::hash32(0));
	EXPECT_EQ(3028713910U, floppy_image_device::hash32(1));
	mounted();
	// motor off: never
	EXPECT_TRUE(drive().get_next_transition(machine().time()).is_never());
	drive().mon_w(0);
	// The motor was switched on at this instant, so it is the start of revolution 0 and cell
	// positions count from here.
	const attotime base = machine().time();

	// cylinder 0 head 0: each boundary in turn, at 1 ns per position unit
	const std::vector<u32> &cells = drive().get_image()->get_track_cells(0, 0);
	ASSERT_GT(cells.size(), 1000U);
	std::size_t mismatches = 0;
	attotime when = base;
	// Starts at 1 because cell 0 lies at position 0, the very instant the search begins, and a
	// search returns what comes after its instant. The mask strips the zone type from the cell and
	// leaves the position.
	for (std::size_t i = 1; i < cells.size(); ++i)
	{
		when = drive().get_next_transition(when);
		if (when != (base + attotime::from_nsec(cells[i] & floppy_image::TIME_MASK)))
			++mismatches;
	}
	EXPECT_EQ(0U, mismatches);

	// reading on past the index gives what a fresh search gives: the same
	// instants asked for backwards, each one a search
	std::vector<attotime> forwards;
	// A window of 1 ms with the index in its middle, so the forward walk has to pass from the end
	// of the track to its beginning.
	when = base + drive().get_rev_time() - attotime::from_usec(500);
	while (when < (base + drive().get_rev_time() + attotime::from_usec(500)))
		forwards.push_back(when = drive().get_next_transition(when));
	ASSERT_GT(forwards.size(), 100U);
	mismatches = 0;
	for (std::size_t i = forwards.size() - 1; i > 0; --i)
		if (drive().get_next_transition(forwards[i - 1]) != forwards[i])
			++mismatches;
	EXPECT_EQ(0U, mismatches);

	// an empty track: candidates at 2, 6, 10 us... of emulated time, kept when the hash is odd
	for (int i = 0; i < 5; ++i)
	{
		// Five steps inwards reach cylinder 5, which make_mfi() leaves without cells.
		drive().dir_w(0);
		drive().stp_w(0);
		drive().stp_w(1);
	}
	ASSERT_TRUE(drive().get_image()->get_track_cells(5, 0).empty());
	// Turns transition times back into slot numbers and stops at the first one beyond the window.
	// Divided by 10^6, attoseconds are picoseconds: a transition at 10 us is 10000000, and
	// (10000000 - 2000000) / 4000000 is slot 2. A remainder would mean a transition outside the 4
	// us grid.
	auto weak_slots = [this] (const attotime &from, u32 first_slot, int count) {
		std::vector<int> slots;
		attotime t = from;
		for (;;)
		{
			t = drive().get_next_transition(t);
			const u32 slot = u32((t.as_attoseconds() / 1000000 - 2000000) / 4000000);
			if (slot >= first_slot + u32(count))
				return slots;
			EXPECT_EQ(0, (t.as_attoseconds() / 1000000 - 2000000) % 4000000);
			slots.push_back(int(slot));
		}
	};
	// Slots count in emulated time, not from the index. The 4 us steps passed so far plus one give
	// a slot wholly in the future; its candidate comes 2 us after "from", so the search cannot
	// miss it.
	const u32 first = u32(machine().time().as_attoseconds() / 4000000000000LL) + 1;
	const attotime from = attotime::from_usec(4 * s64(first));
	EXPECT_EQ(python_odd_slots(0, 0, first, 40), weak_slots(from, first, 40));
	// Asking twice gives the same list: the noise is computed from revolution, cell and slot, with
	// no random state that a read would move on.
	EXPECT_EQ(weak_slots(from, first, 40), weak_slots(from, first, 40));
	// one revolution later the same slots come out otherwise
	advance_to(base + drive().get_rev_time() + attotime::from_usec(1));
	ASSERT_EQ(1U, drive().get_revolution_count());
	const u32 later = u32(machine().time().as_attoseconds() / 4000000000000LL) + 1;
	const attotime later_from = attotime::from_usec(4 * s64(later));
	// The 40 slots span 160 us, well inside revolution 1, so a single revolution number serves for
	// the whole list.
	EXPECT_EQ(python_odd_slots(1, 0, later, 40), weak_slots(later_from, later, 40));
	EXPECT_NE(python_odd_slots(0, 0, later, 40), python_odd_slots(1, 0, later, 40));
}

TEST_F(FloppyDriveDeviceTest, long_cells_turn_weak_after_16_us)
{
	mounted();
	drive().dir_w(0);
	drive().stp_w(0);
	drive().stp_w(1);
	std::vector<u32> &cells = drive().get_image()->get_track_cells(1, 0);
	// Cells of 16, 20 and 4 us, on a cylinder that was empty. The first is as long as a cell may
	// be without turning weak, the second is 4 us over it.
	cells = { floppy_image::MG_A | 0, floppy_image::MG_B | 16000, floppy_image::MG_A | 36000, floppy_image::MG_B | 40000 };
	drive().mon_w(0);
	const attotime base = machine().time();
	// 16 us: no random transition
	EXPECT_EQ(base + attotime::from_nsec(16000), drive().get_next_transition(base));
	// 20 us: maybe one at 18 us
	const u32 revolution = drive().get_revolution_count();
	// Index 1 is the cell that begins at 16000. It turns weak 16 us in, at 32000, and its first
	// candidate is 2 us later, at 34000. The next would be at 38000, beyond the boundary at 36000,
	// so slot 0 alone decides.
	const bool odd = !python_odd_slots(revolution, 1, 0, 1).empty();
	EXPECT_EQ(base + attotime::from_nsec(odd ? 34000 : 36000), drive().get_next_transition(base + attotime::from_nsec(16000)));
}

TEST_F(FloppyDriveDeviceTest, flux_writes_rewrite_zones)
{
	mounted();
	using fi = floppy_image;
	// Positions are nanoseconds from the index. An end below the start means that the write runs
	// over the index into the next revolution.
	struct write_case
	{
		const char *what;
		std::vector<u32> before;
		u32 start, end;
		std::vector<u32> transitions;
		std::vector<u32> after;
	};
	// In the first case the level turns from MG_A to MG_B at 2000, and the end at 2500 puts back
	// the MG_A that was there. In the second the change at 1500 falls inside the MG_D zone, which
	// stays, so the new level shows from 3000. In the third the MG_B at 199000000 runs on over the
	// index to 1000000, where the old MG_A resumes.
	const write_case cases[] = {
		{ "between two MG_B", { fi::MG_B | 0, fi::MG_A | 1000, fi::MG_B | 3000 }, 1500, 2500, { 2000 },
				{ fi::MG_B | 0, fi::MG_A | 1000, fi::MG_B | 2000, fi::MG_A | 2500, fi::MG_B | 3000 } },
		{ "MG_D kept", { fi::MG_A | 0, fi::MG_D | 1000, fi::MG_A | 3000 }, 500, 3500, { 1500 },
				{ fi::MG_A | 0, fi::MG_D | 1000, fi::MG_B | 3000, fi::MG_A | 3500 } },
		{ "across the index", { fi::MG_A | 0, fi::MG_B | 100000000 }, 199000000, 1000000, { },
				{ fi::MG_B | 0, fi::MG_A | 1000000, fi::MG_B | 100000000 } },
		{ "empty track, no length", { }, 700, 700, { }, { fi::MG_N | 0 } },
	};
	drive().mon_w(0);
	for (const write_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		// a whole revolution ahead, from a revolution start
		const attotime base = drive().time_next_index();
		// Head 1 of cylinder 0, which the fixture's disk leaves empty. Each case puts its own
		// cells there, so the cases do not depend on each other.
		std::vector<u32> &cells = drive().get_image()->get_track_cells(0, 1);
		cells = c.before;
		auto at = [&base, this] (u32 position, bool next) {
			// Adds one revolution for a moment behind the index. For the third case, 1000000
			// becomes 1 ms into the following revolution, so the end still lies after the start.
			return base + (next ? drive().get_rev_time() : attotime::zero) + attotime::from_nsec(position);
		};
		std::vector<attotime> times;
		for (u32 t : c.transitions)
			times.push_back(at(t, false));
		// The side is chosen for the write alone and set back to head 0 afterwards. Emulated time
		// stands still in this loop; the write takes its times from the arguments.
		drive().ss_w(1);
		drive().write_flux(at(c.start, false), at(c.end, c.end < c.start), int(times.size()), times.data());
		drive().ss_w(0);
		EXPECT_EQ(c.after, drive().get_image()->get_track_cells(0, 1));
	}
	// motor off: nothing written, nothing marked
	drive().mon_w(1);
	std::vector<u32> &cells = drive().get_image()->get_track_cells(0, 1);
	cells = { fi::MG_A | 0 };
	drive().write_flux(machine().time(), machine().time() + attotime::from_usec(20), 0, nullptr);
	EXPECT_EQ(std::vector<u32>{ fi::MG_A | 0 }, drive().get_image()->get_track_cells(0, 1));
	// Holds because switching the motor off has already saved the changes of the cases above and
	// cleared the mark.
	EXPECT_FALSE(drive().is_image_dirty());
}

TEST_F(FloppyDriveDeviceTest, drive_sounds)
{
	floppy_sound_device &snd = five_sound();
	std::vector<stream_sample_t> out(4096);
	stream_sample_t *outputs[1] = { out.data() };
	// Calls the stream update directly, so the sound moves on by exactly the samples asked for
	// while emulated time stands still.
	auto run = [&] (int samples) { (snd.*sound_access::update())(*snd.stream(), nullptr, outputs, samples); };

	// spin: start (loaded, 200 samples), then the loaded loop (400), then the end (500)
	std::vector<std::size_t> lengths;
	for (const samples_device::sample_t &sample : snd.*sound_access::samples())
		lengths.push_back(sample.data.size());
	// The indices below rely on this order: the loaded spin start is sample 1 with 200 samples,
	// its loop sample 3 with 400, and the end sample 4 with 500.
	ASSERT_EQ((std::vector<std::size_t>{ 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000 }), lengths);
	snd.motor(true, true);
	EXPECT_EQ(1, snd.spin_sample());
	// One sample short of the whole start, to catch a change to the loop that comes too early.
	run(199);
	EXPECT_EQ(1, snd.spin_sample());
	run(1);
	EXPECT_EQ(3, snd.spin_sample());
	// Exactly one round of the loop: it begins again and does not end.
	run(400);
	EXPECT_EQ(3, snd.spin_sample());
	snd.motor(false, true);
	EXPECT_EQ(4, snd.spin_sample());
	run(500);
	EXPECT_EQ(-1, snd.spin_sample());
	// on, off, on during the start: the start plays out, then the loop
	snd.motor(true, false);
	snd.motor(false, false);
	snd.motor(true, false);
	EXPECT_EQ(0, snd.spin_sample());
	run(100);
	EXPECT_EQ(2, snd.spin_sample());
	snd.motor(false, false);
	// Lets the spin end play out, so that the step tests begin with the spindle silent.
	run(500);

	// steps 50 samples apart: seek 1 at pitch 1 for 100 samples
	snd.step(0);
	run(50);
	snd.step(0);
	// Step and seek numbers count from the step sample, so seek 1 is the first seek. A second step
	// while the step sample still sounds begins a seek, which lasts twice the distance between the
	// steps: 2 * 50 = 100 samples.
	EXPECT_EQ(1, snd.seek_sample());
	EXPECT_DOUBLE_EQ(1.0, snd.seek_pitch());
	EXPECT_EQ(100, snd.seek_timeout());
	run(99);
	EXPECT_EQ(1, snd.seek_sample());
	run(1);
	EXPECT_EQ(-1, snd.seek_sample());
	// the step sample goes on 441 further
	EXPECT_EQ(50 + 441 + 1, snd.step_position());
	// Sample 492 of 600 is reached, so 1000 more are plenty to end the step sound.
	run(1000);
	EXPECT_EQ(-1, snd.step_sample());

	// 441 apart: seek 3 at 529/441 for 882 (the step sample is 600 long)
	snd.step(0);
	run(441);
	snd.step(0);
	EXPECT_EQ(3, snd.seek_sample());
	// Seek 3 is the seek_12ms sample: 12 ms are 529 samples at 44100 Hz. Played 529 / 441 times as
	// fast, it fits steps that come every 441 samples, and it lasts for two of them.
	EXPECT_DOUBLE_EQ(529.0 / 441.0, snd.seek_pitch());
	EXPECT_EQ(882, snd.seek_timeout());
	run(2000);

	// the drive steps its sound when its head moves
	five().dir_w(0);
	// The falling edge moves the head to cylinder 1, and the drive passes the step on to its sound
	// device. That leaves a step sample at its start for the clamping check below.
	five().stp_w(0);
	EXPECT_EQ(0, snd.step_sample());
	EXPECT_EQ(1, five().get_cyl());

	// two levels of 0.9 together: clamped, not wrapped
	snd.motor(true, true);
	run(1);
	// Step and spin start give about 29490 each, together some 58980. Cut to 16 bits that would
	// come out negative; the limit is 32767.
	EXPECT_EQ(32767, out[0]);
}

// every drive type in one machine
const emu::detail::device_type_impl_base *const *all_types()
{
	// The order is that of the rows in the expected table below. A new type needs an entry here, a
	// row there, and the count of 31 raised in both loops.
	static const emu::detail::device_type_impl_base *const types[] = {
		&FLOPPY_3_SSDD, &FLOPPY_3_DSDD, &FLOPPY_35_SSDD, &FLOPPY_35_DD, &FLOPPY_35_HD, &FLOPPY_35_ED,
		&FLOPPY_525_SSSD_35T, &FLOPPY_525_SD_35T, &FLOPPY_525_SSSD, &FLOPPY_525_SD, &FLOPPY_525_SSDD, &FLOPPY_525_DD,
		&FLOPPY_525_SSQD, &FLOPPY_525_QD, &FLOPPY_525_HD, &FLOPPY_8_SSSD, &FLOPPY_8_DSSD, &FLOPPY_8_SSDD, &FLOPPY_8_DSDD,
		&EPSON_SMD_165, &EPSON_SD_320, &EPSON_SD_321, &SONY_OA_D31V, &SONY_OA_D32W, &SONY_OA_D32V,
		&TEAC_FD_30A, &TEAC_FD_55E, &TEAC_FD_55F, &TEAC_FD_55G, &ALPS_3255190X, &IBM_6360 };
	return types;
}

TEST(FloppyDriveTypes, the_31_types)
{
	mini_machine mini([] (machine_config &config, device_t &) {
		for (int i = 0; i < 31; ++i)
		{
			auto &slot = config.device_add<floppy_connector>(("c" + std::to_string(i)).c_str(), FLOPPY_CONNECTOR, 0);
			slot.option_add("drive", *all_types()[i]);
			slot.set_default_option("drive");
			slot.set_formats(mfi_formats);
		}
	});
	emu_test::null_osd osd;
	emu_test::popup_manager manager(mini.options(), osd);
	mini.machine(manager);
	mini.start();

	std::ostringstream table;
	for (int i = 0; i < 31; ++i)
	{
		floppy_image_device &d = *mini.device<floppy_connector>(("c" + std::to_string(i)).c_str()).get_device();
		// Room for six variants, the most that a drive in the table has (the 5.25-inch quad
		// density one).
		u32 variants[6];
		int count = 0;
		d.handled_variants(variants, count);
		// a connector tag that is no number
		EXPECT_EQ(0, d.get_drive_number());
		table << d.shortname() << " | " << d.name() << " | ";
		const u32 form = d.get_form_factor();
		// The form factor packs characters with the first in the lowest byte. Three are printed,
		// so short ones show their blanks: "3  " and "35 ". The variants below are unpacked the
		// same way with all four characters.
		table << char(form & 0xff) << char((form >> 8) & 0xff) << char((form >> 16) & 0xff) << " | " << d.get_tracks() << " | "
				<< d.get_sides() << " | " << d.get_rpm() << " " << d.get_ratio() << " |";
		for (int v = 0; v < count; ++v)
			table << ' ' << char(variants[v] & 0xff) << char((variants[v] >> 8) & 0xff) << char((variants[v] >> 16) & 0xff) << char(variants[v] >> 24);
		table << " | " << d.image_interface() << " |" << (d.is_motor_permanent() ? " permanent" : "")
				<< (d.is_dskchg_cleared_by_load() ? " load-clears" : "") << (d.has_track0_sensor() ? "" : " no-trk0")
				<< " cyl " << d.get_cyl() << "\n";
	}
	// One row for each type, in the order of all_types(). The figure behind the rpm grows with it:
	// 1000 at 300 rpm, 1200 at 360, 2000 at 600. The flags are printed just when they differ from
	// the usual, and "cyl" is where the head stands after the start, which is 34 for one drive.
	EXPECT_EQ(
		"floppy_3_ssdd | 3\" single-sided floppy drive | 3   | 42 | 1 | 300 1000 | SSDD | floppy_3 | cyl 0\n"
		"floppy_3_dsdd | 3\" double-sided floppy drive | 3   | 42 | 2 | 300 1000 | SSDD DSDD | floppy_3 | cyl 0\n"
		"floppy_35_ssdd | 3.5\" single-sided double density floppy drive | 35  | 84 | 1 | 300 1000 | SSSD SSDD | floppy_3_5 | cyl 0\n"
		"floppy_35_dd | 3.5\" double density floppy drive | 35  | 84 | 2 | 300 1000 | SSSD SSDD DSDD | floppy_3_5 | cyl 0\n"
		"floppy_35_hd | 3.5\" high density floppy drive | 35  | 84 | 2 | 300 1000 | SSSD SSDD DSDD DSHD | floppy_3_5 | cyl 0\n"
		"floppy_35_ed | 3.5\" extended density floppy drive | 35  | 84 | 2 | 300 1000 | SSSD SSDD DSDD DSHD DSED | floppy_3_5 | cyl 0\n"
		"floppy_525_sssd_35t | 5.25\" single-sided single density 35-track floppy drive | 525 | 35 | 1 | 300 1000 | SSSD | floppy_5_25 | cyl 0\n"
		"floppy_525_sd_35t | 5.25\" double-sided single density 35-track floppy drive | 525 | 35 | 2 | 300 1000 | SSSD | floppy_5_25 | cyl 0\n"
		"floppy_525_sssd | 5.25\" single-sided single density floppy drive | 525 | 42 | 1 | 300 1000 | SSSD | floppy_5_25 | cyl 0\n"
		"floppy_525_sd | 5.25\" single density floppy drive | 525 | 42 | 2 | 300 1000 | SSSD | floppy_5_25 | cyl 0\n"
		"floppy_525_ssdd | 5.25\" single-sided double density floppy drive | 525 | 42 | 1 | 300 1000 | SSSD SSDD | floppy_5_25 | cyl 0\n"
		"floppy_525_dd | 5.25\" double density floppy drive | 525 | 42 | 2 | 300 1000 | SSSD SSDD DSDD | floppy_5_25 | cyl 0\n"
		"floppy_525_ssqd | 5.25\" single-sided quad density floppy drive | 525 | 84 | 1 | 300 1000 | SSSD SSDD SSQD | floppy_5_25 | cyl 0\n"
		"floppy_525_qd | 5.25\" quad density floppy drive | 525 | 84 | 2 | 300 1000 | SSSD SSDD SSQD DSSD DSDD DSQD | floppy_5_25 | cyl 0\n"
		"floppy_525_hd | 5.25\" high density floppy drive | 525 | 84 | 2 | 360 1200 | SSSD SSDD SSQD DSDD DSQD DSHD | floppy_5_25 | cyl 0\n"
		"floppy_8_sssd | 8\" single-sided single density floppy drive | 8   | 77 | 1 | 360 1200 | SSSD | floppy_8 | permanent cyl 0\n"
		"floppy_8_dssd | 8\" double-sided single density floppy drive | 8   | 77 | 2 | 360 1200 | SSSD DSSD | floppy_8 | permanent cyl 0\n"
		"floppy_8_ssdd | 8\" single-sided double density floppy drive | 8   | 77 | 1 | 360 1200 | SSSD SSDD | floppy_8 | permanent cyl 0\n"
		"floppy_8_dsdd | 8\" double-sided double density floppy drive | 8   | 77 | 2 | 360 1200 | SSSD SSDD DSDD | floppy_8 | permanent cyl 0\n"
		"epson_smd_165 | EPSON SMD-165 Floppy Disk Drive | 35  | 40 | 2 | 300 1000 | SSSD DSSD | floppy_3_5 | cyl 0\n"
		"epson_sd_320 | EPSON SD-320 Mini-Floppy Disk Drive | 525 | 40 | 2 | 300 1000 | SSSD SSDD DSDD | floppy_5_25 | cyl 0\n"
		"epson_sd_321 | EPSON SD-321 Mini-Floppy Disk Drive | 525 | 40 | 2 | 300 1000 | SSSD SSDD DSDD | floppy_5_25 | cyl 0\n"
		"sony_oa_d31v | Sony OA-D31V Micro Floppydisk Drive | 35  | 70 | 1 | 600 2000 | SSSD SSDD | floppy_3_5 | load-clears cyl 0\n"
		"sony_oa_d32w | Sony OA-D32W Micro Floppydisk Drive | 35  | 80 | 2 | 600 2000 | SSSD SSDD DSDD | floppy_3_5 | load-clears cyl 0\n"
		"sony_oa_d32v | Sony OA-D32V Micro Floppydisk Drive | 35  | 80 | 1 | 600 2000 | SSSD SSDD | floppy_3_5 | load-clears cyl 0\n"
		"teac_fd_30a | TEAC FD-30A FDD | 3   | 40 | 1 | 300 1000 | SSSD | floppy_3 | cyl 0\n"
		"teac_fd_55e | TEAC FD-55E FDD | 525 | 80 | 1 | 300 1000 | SSSD SSDD SSQD | floppy_5_25 | cyl 0\n"
		"teac_fd_55f | TEAC FD-55F FDD | 525 | 80 | 2 | 300 1000 | SSSD SSDD SSQD DSSD DSDD DSQD | floppy_5_25 | cyl 0\n"
		"teac_fd_55g | TEAC FD-55G FDD | 525 | 77 | 2 | 360 1200 | SSSD SSDD SSQD DSDD DSQD DSHD | floppy_5_25 | cyl 0\n"
		"alps_3255190x | ALPS 32551901/32551902 Floppy Drive | 525 | 84 | 1 | 300 1000 | SSSD | floppy_5_25 | cyl 34\n"
		"ibm_6360 | IBM 6360 8\" single-sided single density floppy drive | 8   | 77 | 1 | 360 1200 | SSSD | floppy_8 | permanent no-trk0 cyl 0\n",
		table.str());
}

// Every flux format of the library, in the order that settles equal scores;
// FDI has a sector description only and no place here.
TEST(FloppyDriveTypes, the_default_format_list)
{
	std::string names;
	const floppy_format_type *creator = floppy_image_device::default_floppy_formats;
	for (; *creator; ++creator)
	{
		// The creator hands over a new object, so the unique_ptr frees each format after its name
		// is taken.
		std::unique_ptr<floppy_image_format_t> format((*creator)());
		names += std::string(names.empty() ? "" : " ") + format->name();
	}
	EXPECT_EQ("d88 dfi hfe imd ipf mfi mfm td0 cqm dsk", names);
	// The loop stops on the null at the end, so the distance from the start is the number of
	// formats.
	EXPECT_EQ(10, creator - floppy_image_device::default_floppy_formats);
}

} // namespace floppy_drive_tests
