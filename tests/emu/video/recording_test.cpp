// Movies: the empty system's AVI and MNG of three emulated seconds read by
// ffprobe and a Python chunk walk, both asked for at once, numbered and
// given names per screen in native mode, the record toggle's popups, frame
// times after a state load, and the three failures.
#include "file_size_limit.h"
#include "video_rig.h"

#include "machine/fileio.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <filesystem>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using emu_test::add_screen;
using emu_test::video_rig;
using vexo_test::quote;

// The tests start recordings through the options, by name or with the toggle, advance emulated
// time, and judge the result from the files on disk, the popups or the captured error output.
// Movies read back in full are opened only after end_recording() and after the machine is gone.
// Each test works in its own temporary directory, which makes the automatic numbers start at 0000
// and keeps leftovers of other tests from satisfying a file check.
bool exists(const std::string &path)
{
	return std::ifstream(path).good();
}

// The csv=p=0 writer leaves out the section name, so the answer is just the values, separated by
// commas, with a line end the callers must expect.
std::string ffprobe(const std::string &arguments, const std::string &file)
{
	return vexo_test::run_command("ffprobe -v error " + arguments + " -of csv=p=0 " + quote(file));
}

// the chunk names in file order, and the text keywords before the first frame ends
constexpr const char *MNG_WALK =
		"import struct, sys\n"
		"data = open(sys.argv[1], 'rb').read()\n"
		"assert data[:8] == b'\\x8aMNG\\r\\n\\x1a\\n'\n"
		"pos, kinds, texts, frames = 8, [], [], 0\n"
		"while pos < len(data):\n"
		"    length, kind = struct.unpack('>I4s', data[pos:pos + 8])\n"
		"    kind = kind.decode()\n"
		"    if kind == 'tEXt' and frames == 0: texts.append(data[pos + 8:pos + 8 + length].split(b'\\0')[0].decode())\n"
		"    if kind == 'IEND': frames += 1\n"
		"    kinds.append(kind)\n"
		"    pos += 12 + length\n"
		"print(kinds[0], kinds[-1], frames, ','.join(texts))\n";

TEST(Recording, EmptySystemMoviesOfThreeSecondsBothAskedFor)
{
	// The inner block destroys the system before the files are read.
	vexo_test::temp_dir dir("recording");
	{
		emu_test::empty_system system(dir.path());
		system.set_option(OPTION_MNGWRITE, "movie.mng");
		system.set_option(OPTION_AVIWRITE, "movie.avi");
		running_machine &machine = system.start();
		ASSERT_EQ(2U, machine.video().movie_recordings().size()) << "the AVI must not end the MNG";
		// Stops 40 ms short of three seconds, a little more than one frame at 30 a second, so the
		// end does not fall on a frame boundary.
		system.run_for(attotime::from_seconds(3) - attotime::from_msec(40));
		machine.video().end_recording();
	}

	std::string const avi = dir / "movie.avi";
	std::string const mng = dir / "movie.mng";
	ASSERT_TRUE(exists(avi));
	ASSERT_TRUE(exists(mng));

	// Only the AVI checks depend on ffprobe; the MNG is always checked, through Python.
	if (vexo_test::have_command("ffprobe"))
	{
		EXPECT_EQ("640,480,30/1\n", ffprobe("-select_streams v:0 -show_entries stream=width,height,r_frame_rate", avi));
		EXPECT_EQ("pcm_s16le,48000,2\n", ffprobe("-select_streams a:0 -show_entries stream=codec_name,sample_rate,channels", avi));
		std::string const frames = ffprobe("-count_frames -select_streams v:0 -show_entries stream=nb_read_frames", avi);
		int const count = std::stoi(frames);
		// Two counts are accepted because the exact number depends on how the start and end of the
		// recording fall against the frame times.
		EXPECT_TRUE((count == 90) || (count == 91)) << frames;
	}

	std::string const walk = dir.write("walk.py", MNG_WALK);
	std::string const result = vexo_test::run_command("python3 " + quote(walk) + " " + quote(mng));
	// Position 0 means the output starts with this text: the first chunk is MHDR and the last is
	// MEND, so the file was closed properly.
	EXPECT_EQ(0U, result.find("MHDR MEND ")) << result;
	int frames = 0;
	char texts[64] = { };
	// The width 63 leaves room for the terminator in texts. Both conversions must succeed, or the
	// two checks below would look at the zeros set above.
	ASSERT_EQ(2, std::sscanf(result.c_str(), "MHDR MEND %d %63s", &frames, texts)) << result;
	EXPECT_TRUE((frames == 90) || (frames == 91)) << result;
	EXPECT_STREQ("Software,System", texts);
}

// In native mode one begin_recording call opens a movie per screen, each with that screen's own
// frame period. A given name is used as it is for the first screen and with a 1 added for the
// second; without a name the files take the next free numbers in the system's directory.
TEST(Recording, NativeModeRecordsEachScreen)
{
	struct row { const char *name; std::vector<std::string> files; };
	row const rows[] = {
		{ "clip", { "clip", "clip1" } },
		{ nullptr, { "testsys/0000.mng", "testsys/0001.mng" } } };
	for (const row &r : rows)
	{
		// A new directory for each row, so the numbered row finds no earlier movie to count past.
		vexo_test::temp_dir dir("recording_native");
		video_rig rig([] (machine_config &config, device_t &)
		{
			add_screen(config, "left", 40, 30, rectangle(0, 31, 0, 23), ATTOSECONDS_PER_SECOND / 60);
			add_screen(config, "right", 80, 50, rectangle(0, 63, 0, 47), ATTOSECONDS_PER_SECOND / 30);
		});
		rig.set_option(OPTION_SNAPSHOT_DIRECTORY, dir.path().c_str());
		rig.set_option(OPTION_SNAPVIEW, "native");
		// With throttling off the emulated time does not wait for real time.
		rig.set_option(OPTION_THROTTLE, "0");
		rig.start();
		rig.video().begin_recording(r.name, movie_recording::format::MNG);
		ASSERT_EQ(2U, rig.video().movie_recordings().size());
		// Recordings are in the order the screens were added: index 0 is "left" at 60 Hz and index
		// 1 is "right" at 30 Hz.
		EXPECT_EQ(&rig.screen("left"), rig.video().movie_recordings()[0]->screen());
		EXPECT_EQ(attotime(0, ATTOSECONDS_PER_SECOND / 30), rig.video().movie_recordings()[1]->frame_period());
		rig.advance(attotime::from_msec(100));
		rig.video().end_recording();
		for (const std::string &file : r.files)
			EXPECT_TRUE(exists(dir / file)) << file;
	}
}

// The same call starts a recording when none is running and stops it when one is. The AVI and the
// MNG both get number 0000, so a number is taken only by a file with the same extension. The MNG
// is still being recorded when its file is checked.
TEST(Recording, ToggleShowsItsPopups)
{
	vexo_test::temp_dir dir("recording_toggle");
	video_rig rig([] (machine_config &config, device_t &) { add_screen(config, "screen", 40, 30, rectangle(0, 31, 0, 23), ATTOSECONDS_PER_SECOND / 60); });
	rig.set_option(OPTION_SNAPSHOT_DIRECTORY, dir.path().c_str());
	rig.start();
	rig.video().toggle_record_movie(movie_recording::format::AVI);
	EXPECT_TRUE(rig.video().is_recording());
	rig.video().toggle_record_movie(movie_recording::format::AVI);
	EXPECT_FALSE(rig.video().is_recording());
	rig.video().toggle_record_movie(movie_recording::format::MNG);
	EXPECT_EQ(rig.popups(), (std::vector<std::string>{ "REC START (AVI)", "REC STOP", "REC START (MNG)" }));
	EXPECT_TRUE(exists(dir / "testsys/0000.avi"));
	EXPECT_TRUE(exists(dir / "testsys/0000.mng"));
}

// Two states a second apart are saved, and loading the later one during a recording moves the
// machine's time forward in one step. The movie must take up its clock at the new time rather than
// fill the gap with about sixty repeated frames.
TEST(Recording, AStateLoadRestartsTheFrameClock)
{
	vexo_test::temp_dir dir("recording_load");
	video_rig rig([] (machine_config &config, device_t &) { add_screen(config, "screen", 40, 30, rectangle(0, 31, 0, 23), ATTOSECONDS_PER_SECOND / 60); });
	rig.set_option(OPTION_SNAPSHOT_DIRECTORY, dir.path().c_str());
	rig.set_option(OPTION_THROTTLE, "0");
	rig.start();
	save_manager &save = rig.machine().save();
	// Registration is closed before the size is asked for, because both buffers get their length
	// from it.
	save.allow_registration(false);
	std::vector<u8> early(save.state_size());
	std::vector<u8> late(save.state_size());
	ASSERT_EQ(STATERR_NONE, save.write_buffer(early.data(), early.size()));
	rig.advance(attotime::from_seconds(1));
	ASSERT_EQ(STATERR_NONE, save.write_buffer(late.data(), late.size()));
	// Goes back to the early time before recording starts, so that loading the late state
	// afterwards is a jump forward.
	ASSERT_EQ(STATERR_NONE, save.read_buffer(early.data(), early.size()));

	rig.video().begin_recording("movie.mng", movie_recording::format::MNG);
	const movie_recording &movie = *rig.video().movie_recordings().front();
	rig.advance(attotime::from_msec(100));
	u32 const before = movie.frame_count();
	// 100 ms at 60 Hz is six frame periods; five leaves one for the alignment of the first frame.
	EXPECT_GE(before, 5U);

	// a second later in one step: a frame or two, not sixty
	ASSERT_EQ(STATERR_NONE, save.read_buffer(late.data(), late.size()));
	EXPECT_EQ(rig.machine().time(), movie.next_frame_time());
	rig.advance(attotime::from_msec(20));
	// 20 ms is a little over one frame period, so three allows for alignment while still ruling
	// out a filled gap.
	EXPECT_LE(movie.frame_count() - before, 3U);
}

// The rows make the start of a recording fail: a plain file standing where the snapshot directory
// should be stops the creation, and a file size limit stops the first write. The last part lets
// both movies start and only then applies the limit, so that the failure comes with a frame.
TEST(Recording, FailuresAreReported)
{
	vexo_test::temp_dir dir("recording_fail");
	std::string const blocker = dir.write("blocker", "a file where the directory should be");
	auto const screen = [] (machine_config &config, device_t &) { add_screen(config, "screen", 40, 30, rectangle(0, 31, 0, 23), ATTOSECONDS_PER_SECOND / 60); };
	struct row { const char *snapshot_directory; const char *name; movie_recording::format format; bool writes_fail; const char *message; };
	row const rows[] = {
		{ blocker.c_str(), nullptr, movie_recording::format::MNG, false, "Could not create movie file " },
		{ dir.path().c_str(), "movie.mng", movie_recording::format::MNG, true, "Could not write movie file " },
		{ dir.path().c_str(), "movie.avi", movie_recording::format::AVI, true, "Error creating AVI: " } };
	for (const row &r : rows)
	{
		video_rig rig(screen);
		rig.set_option(OPTION_SNAPSHOT_DIRECTORY, r.snapshot_directory);
		rig.start();
		// Made after start(), so that only errors from the recording itself are captured.
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		{
			// Held through a pointer because only some rows want the limit. The block lifts it
			// again before the results are checked.
			std::unique_ptr<emu_test::file_size_limit> limit;
			if (r.writes_fail)
				limit = std::make_unique<emu_test::file_size_limit>(0);
			rig.video().begin_recording(r.name, r.format);
		}
		EXPECT_FALSE(rig.video().is_recording()) << r.message;
		// Only the beginning is compared, as the rest of the message varies with the file and the
		// cause.
		EXPECT_EQ(0U, capture.text(OSD_OUTPUT_CHANNEL_ERROR).find(r.message)) << capture.text(OSD_OUTPUT_CHANNEL_ERROR);
	}

	// a frame that cannot be appended ends every recording, saying which file;
	// the AVI, which cannot be finished under the limit either, is said once too
	video_rig rig(screen);
	rig.set_option(OPTION_SNAPSHOT_DIRECTORY, dir.path().c_str());
	rig.set_option(OPTION_THROTTLE, "0");
	rig.start();
	rig.video().begin_recording("failing.mng", movie_recording::format::MNG);
	rig.video().begin_recording("failing.avi", movie_recording::format::AVI);
	ASSERT_EQ(2U, rig.video().movie_recordings().size());
	osd_output_capture capture;
	{
		// Applied once both recordings are open; 50 ms is three frame periods at 60 Hz, enough for
		// a frame to be appended and fail.
		emu_test::file_size_limit const limit(1);
		rig.advance(attotime::from_msec(50));
	}
	EXPECT_FALSE(rig.video().is_recording());
	std::string const said = capture.text(OSD_OUTPUT_CHANNEL_ERROR);
	// One message for each file: frames after the failure and the closing of the AVI must not add
	// more.
	EXPECT_EQ(2, capture.count(OSD_OUTPUT_CHANNEL_ERROR)) << said;
	EXPECT_NE(std::string::npos, said.find("Could not write movie file " + dir.path() + "/failing.mng: File too large; the recording ends here")) << said;
	EXPECT_NE(std::string::npos, said.find("Could not write movie file " + dir.path() + "/failing.avi: File too large")) << said;
	// neither leaves a file: there was none before, and neither movie is whole
	EXPECT_FALSE(std::filesystem::exists(dir.path() + "/failing.mng"));
	EXPECT_FALSE(std::filesystem::exists(dir.path() + "/failing.avi"));
}

} // anonymous namespace
