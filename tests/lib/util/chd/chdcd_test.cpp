// CD description files: the sheets' own cases in one table, damaged sheets
// refused, and the track tables checked against libcdio's cd-info, cdrdao's
// toc2cue and bchunk on the same files, NRG images made by nrg_writer.py.
#include "chdcd.h"

#include "chd_test_support.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <utility>

#include <sys/stat.h>

namespace {

using namespace vexo_chd_test;

// Calling cdrom_close from the deleter closes a view on each way out of a scope, including the
// early return of a failed ASSERT. unique_ptr skips its deleter for null, so a refused cdrom_open
// needs no special case.
struct view_closer { void operator()(cdrom_file *file) const { cdrom_close(file); } };
using view_ptr = std::unique_ptr<cdrom_file, view_closer>;

// one expected track: type, data bytes, frames, byte offset, pregap (stored bytes), pad, swap
struct track_expect
{
	// The fields from pregap on have defaults, so a table row can stop after the offset when a
	// track has no gap, padding or swapping.
	u32 type;
	u32 datasize;
	// Counts the stored pregap and the padding too: 40,000 frames in the data file plus 5,000 of
	// padding are expected as 45,000.
	u32 frames;
	u32 offset;
	u32 pregap = 0;
	// Bytes per pregap frame, not a total. It stays 0 where the gap is not counted as part of the
	// track's data, even when pregap is not 0.
	u32 pgdatasize = 0;
	u32 padframes = 0;
	bool swap = false;
};

// Each parse() overwrites m_toc, m_info and m_output, and expect_tracks() reads the first two.
// Check or copy the results of one sheet before parsing the next.
class ChdCdTest : public ::testing::Test
{
protected:
	std::string path(const std::string &name) const { return m_dir / name; }
	std::string sh(const std::string &command) const { return sh_in(m_dir.path(), command); }
	void text(const std::string &name, const std::string &contents) const { m_dir.write(name, contents); }
	// a file of that size whose bytes are not stored
	void sparse(const std::string &name, u64 size) const
	{
		{ std::ofstream create(path(name), std::ios::binary); }
		// resize_file needs an existing file, so the stream above creates it and is closed by its
		// own scope first. The added length reads as zeros.
		std::filesystem::resize_file(path(name), size);
	}

	// parses, keeping what it printed
	chd_error parse(const std::string &name)
	{
		// googletest allows one stdout capture at a time, so nothing between this line and
		// GetCapturedStdout may return early.
		testing::internal::CaptureStdout();
		chd_error const err = chdcd_parse_toc(path(name).c_str(), m_toc, m_info);
		m_output = testing::internal::GetCapturedStdout();
		return err;
	}

	// The ASSERT below leaves only this helper; the calling test goes on with its next sheet.
	void expect_tracks(const std::vector<track_expect> &tracks)
	{
		// Checked first, because the loop indexes both track tables by the expected count.
		ASSERT_EQ(tracks.size(), m_toc.numtrks);
		for (std::size_t t = 0; t < tracks.size(); t++)
		{
			// Failures are labelled with the track number as sheets write it, from 1, while the
			// tables count from 0.
			SCOPED_TRACE(t + 1);
			const cdrom_track_info &ours = m_toc.tracks[t];
			EXPECT_EQ(tracks[t].type, ours.trktype);
			EXPECT_EQ(tracks[t].datasize, ours.datasize);
			EXPECT_EQ(tracks[t].frames, ours.frames);
			EXPECT_EQ(tracks[t].offset, m_info.track[t].offset);
			EXPECT_EQ(tracks[t].pregap, ours.pregap);
			EXPECT_EQ(tracks[t].pgdatasize, ours.pgdatasize);
			EXPECT_EQ(tracks[t].padframes, ours.padframes);
			EXPECT_EQ(tracks[t].swap, m_info.track[t].swap);
		}
	}

	// the track list cd-info prints: the first frame after each pregap, the type, and the lead-out
	struct listed { u32 lsn; std::string type; };
	// Runs the tool through sh(), which also records a test failure when the command fails, then
	// keeps the lines that have the shape of a track row.
	std::vector<listed> cd_info(const std::string &option, const std::string &name)
	{
		std::istringstream lines(sh("cd-info --no-header --no-device-info --no-cddb --no-analyze " + option + " " + name));
		std::vector<listed> result;
		std::string line;
		while (std::getline(lines, line))
		{
			unsigned number, m, s, f;
			unsigned long lsn;
			char type[16];
			// Only a row that fills all six fields counts, which drops headings and other text. A
			// row such as "2: 00:05:00 000225 audio" gives 225, since %lu reads decimal despite
			// the leading zeros. %15s leaves room for the terminator in type[16].
			if (std::sscanf(line.c_str(), " %u: %u:%u:%u %lu %15s", &number, &m, &s, &f, &lsn, type) == 6)
				result.push_back({ u32(lsn), type });
		}
		return result;
	}

	// ours, in cd-info's terms
	std::vector<listed> our_list(const std::string &name, bool with_types)
	{
		// Goes through cdrom_open rather than parse(), because the frame positions on the disc are
		// taken from the opened view's table.
		view_ptr const view(cdrom_open(path(name).c_str()));
		// ASSERT cannot be used in a function that returns a value, so a failed open is recorded
		// here and the empty list returned below, which then fails the size comparison.
		EXPECT_TRUE(view);
		std::vector<listed> result;
		if (!view)
			return result;
		const cdrom_toc &toc = *cdrom_get_toc(view.get());
		// logframeofs is where a track begins with its pregap; adding the pregap gives the frame
		// of its INDEX 01, which is what cd-info lists.
		for (u32 t = 0; t < toc.numtrks; t++)
			result.push_back({ toc.tracks[t].logframeofs + toc.tracks[t].pregap, with_types ? ((toc.tracks[t].trktype == CD_TRACK_AUDIO) ? "audio" : "data") : "" });
		// The entry after the last track holds the lead-out's position, so the list is one longer
		// than the number of tracks.
		result.push_back({ toc.tracks[toc.numtrks].logframeofs, with_types ? "leadout" : "" });
		return result;
	}

	// With with_types false only the positions are compared; our_list() must get the same flag, as
	// it leaves the type strings empty in that case.
	static void expect_same(const std::vector<listed> &theirs, const std::vector<listed> &ours, bool with_types)
	{
		// Stops here on a length mismatch, since the loop indexes both lists.
		ASSERT_EQ(theirs.size(), ours.size());
		for (std::size_t i = 0; i < ours.size(); i++)
		{
			EXPECT_EQ(theirs[i].lsn, ours[i].lsn) << i;
			if (with_types)
			{
				EXPECT_EQ(theirs[i].type, ours[i].type) << i;
			}
		}
	}

	vexo_test::temp_dir m_dir{ "chdcd" };
	cdrom_toc m_toc{};
	chdcd_track_input_info m_info;
	// What the latest parse() printed, compared word for word by the refusal tests.
	std::string m_output;
};

TEST_F(ChdCdTest, TheSheetsOwnCases)
{
	// one BIN, three tracks at 0, 10 and 20 minutes
	sparse("big.bin", 100000ULL * 2352);
	text("three.cue", "FILE \"big.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n  TRACK 02 MODE1/2352\n    INDEX 01 10:00:00\n  TRACK 03 MODE1/2352\n    INDEX 01 20:00:00\n");
	ASSERT_EQ(CHDERR_NONE, parse("three.cue"));
	// Ten minutes are 10 * 60 * 75 = 45,000 frames. A track runs to the next INDEX 01 and the last
	// one to the end of the file: 100,000 - 90,000 = 10,000 frames.
	expect_tracks({ { CD_TRACK_MODE1_RAW, 2352, 45000, 0 }, { CD_TRACK_MODE1_RAW, 2352, 45000, 45000 * 2352 }, { CD_TRACK_MODE1_RAW, 2352, 10000, 90000 * 2352 } });
	// the same sheet saved as UTF-16 with CR LF line ends, by an editor of another system
	std::string utf16 = "\xff\xfe";
	// After the little-endian byte order mark each ASCII character becomes itself and a zero byte.
	// The last line has no line end, so an unterminated line must count as well.
	for (char c : std::string("FILE \"big.bin\" BINARY\r\nTRACK 01 MODE1/2352\r\nINDEX 01 00:00:00\r\nTRACK 02 MODE1/2352\r\nINDEX 01 10:00:00\r\nTRACK 03 MODE1/2352\r\nINDEX 01 20:00:00"))
		utf16 += std::string{ c, '\0' };
	text("utf16.cue", utf16);
	ASSERT_EQ(CHDERR_NONE, parse("utf16.cue"));
	expect_tracks({ { CD_TRACK_MODE1_RAW, 2352, 45000, 0 }, { CD_TRACK_MODE1_RAW, 2352, 45000, 45000 * 2352 }, { CD_TRACK_MODE1_RAW, 2352, 10000, 90000 * 2352 } });

	// a two-second INDEX 00 becomes a stored pregap of the track's own type;
	// audio is swapped even from a MOTOROLA file
	sparse("two.bin", 1000 * 2352);
	text("two.cue", "FILE \"two.bin\" MOTOROLA\n  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:02:00\n");
	ASSERT_EQ(CHDERR_NONE, parse("two.cue"));
	// INDEX 01 at two seconds is 2 * 75 = 150 frames of pregap. The gap lies in the file, so the
	// offset stays 0 and the 1,000 frames include it.
	expect_tracks({ { CD_TRACK_AUDIO, 2352, 1000, 0, 150, 2352, 0, true } });
	// A relative name in a sheet is resolved against the sheet's folder, not the working
	// directory.
	EXPECT_EQ(std::string(m_dir.path() + "/two.bin"), m_info.track[0].fname);

	// a track that starts a second file starts at its beginning
	sparse("first.bin", 2352 * 30);
	text("files.cue", "FILE \"first.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\nFILE \"big.bin\" BINARY\n  TRACK 02 MODE1/2352\n    INDEX 01 00:00:00\n"
			"  TRACK 03 MODE1/2352\n    INDEX 01 00:00:20\n");
	ASSERT_EQ(CHDERR_NONE, parse("files.cue"));
	// Offsets restart with each FILE: track 2 is at 0 again and lasts the 20 frames up to track 3,
	// which takes the rest of big.bin.
	expect_tracks({ { CD_TRACK_MODE1_RAW, 2352, 30, 0 }, { CD_TRACK_MODE1_RAW, 2352, 20, 0 }, { CD_TRACK_MODE1_RAW, 2352, 100000 - 20, 20 * 2352 } });

	// An image without a sheet becomes one track whose type follows from its length: 2,352,000
	// bytes are whole 2352-byte frames but not whole 2048-byte ones, and the 18,432 bytes of the
	// next image are the reverse. The upper-case extension must match too.
	sparse("capital.ISO", 2352 * 1000);
	ASSERT_EQ(CHDERR_NONE, parse("capital.ISO"));
	expect_tracks({ { CD_TRACK_MODE2_RAW, 2352, 1000, 0 } });
	sparse("plain.toast", 2048 * 9);
	ASSERT_EQ(CHDERR_NONE, parse("plain.toast"));
	expect_tracks({ { CD_TRACK_MODE1, 2048, 9, 0 } });

	// track 2 ends 5,000 frames before track 3 starts
	sparse("t1.bin", 2352 * 300);
	sparse("t2.raw", 2352 * 40000);
	sparse("t3.bin", 2048 * 10);
	// The first line is the track count; each following line holds number, start frame, type,
	// frame size, file name and a last field. Names may be quoted or bare, and type 4 is data
	// while 0 is audio.
	text("disc.gdi", "3\n1 0 4 2352 t1.bin 0\n2 0 0 2352 \"t2.raw\" 0\n3 45000 4 2048 t3.bin 0\n");
	ASSERT_EQ(CHDERR_NONE, parse("disc.gdi"));
	EXPECT_EQ(CD_FLAG_GDROM, m_toc.flags);
	// Track 2 starts at 0 and holds 40,000 frames, track 3 starts at 45,000, so the 5,000 between
	// them become padding and are counted in track 2's length.
	expect_tracks({ { CD_TRACK_MODE1_RAW, 2352, 300, 0 }, { CD_TRACK_AUDIO, 2352, 45000, 0, 0, 0, 5000, true }, { CD_TRACK_MODE1, 2048, 10, 0 } });

	text("offset.toc", "CD_ROM\nTRACK MODE1\nDATAFILE \"big.bin\" #1024 00:10:00\n");
	ASSERT_EQ(CHDERR_NONE, parse("offset.toc"));
	// The number after # is a byte offset, so it need not be a multiple of the frame size;
	// 00:10:00 is 10 * 75 = 750 frames.
	expect_tracks({ { CD_TRACK_MODE1, 2048, 750, 1024 } });

	// 4,096 zero bytes carry no Nero footer, which is reported as an unsupported version rather
	// than as damaged data.
	sparse("bad.nrg", 4096);
	EXPECT_EQ(CHDERR_UNSUPPORTED_VERSION, parse("bad.nrg"));
	EXPECT_EQ("ERROR: Not a Nero 5.5 or later image!\n", m_output);

	// times: minutes, seconds and frames, a bare frame count, missing parts as 0, and the last frame number
	struct time_case { const char *time; u32 frames; };
	// 01:02:03 is 4,500 + 150 + 3 = 4,653 frames, and 2:10 is 9,000 + 750, read as minutes and
	// seconds. 477218:35:22 is 2,147,481,000 + 2,625 + 22 = 2,147,483,647, the largest count
	// accepted.
	for (const time_case &c : { time_case{ "01:02:03", 4500 + 150 + 3 }, time_case{ "1234", 1234 }, time_case{ "2:10", 9750 },
			time_case{ "477218:35:22", CD_MAX_COUNT } })
	{
		text("time.cue", std::string("FILE \"two.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 ") + c.time + "\n");
		ASSERT_EQ(CHDERR_NONE, parse("time.cue")) << c.time;
		EXPECT_EQ(c.frames, m_info.track[0].idx1offs) << c.time;
	}

	// a comment longer than a line buffer is one line, its words no command
	text("comment.cue", "FILE \"two.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\nREM " + std::string(600, 'x') + " TRACK 02 AUDIO\n");
	ASSERT_EQ(CHDERR_NONE, parse("comment.cue"));
	// Had the long line been read in pieces, its tail would have added a second, audio track here.
	expect_tracks({ { CD_TRACK_MODE1_RAW, 2352, 1000, 0 } });

	// a description path longer than 511 characters is refused
	std::string const long_path = m_dir.path() + "/" + std::string(600, 'd') + ".cue";
	// No such file is created, so the error code shows that the length is refused, not that the
	// file is missing.
	EXPECT_EQ(CHDERR_INVALID_PARAMETER, chdcd_parse_toc(long_path.c_str(), m_toc, m_info));

	// the kind comes from the file's name, not from a folder's
	sh("mkdir -p x.gdi && cp two.cue two.bin x.gdi/");
	ASSERT_EQ(CHDERR_NONE, parse("x.gdi/two.cue"));
	// The GD-ROM flag would be set here if the folder's .gdi ending had chosen the parser.
	EXPECT_EQ(0U, m_toc.flags);
	expect_tracks({ { CD_TRACK_AUDIO, 2352, 1000, 0, 150, 2352, 0, true } });
}

TEST_F(ChdCdTest, WavTracksAndTheirRefusals)
{
	if (!vexo_test::have_command("sox"))
		GTEST_SKIP() << "needs sox";
	// Half a second gives 22,050 sample frames at 44,100 Hz, each 4 bytes for two 16-bit channels:
	// 88,200 bytes of audio. The second file differs only in its rate.
	sh("sox -n -r 44100 -c 2 -b 16 -e signed cd.wav synth 0.5 sine 440 && sox -n -r 48000 -c 2 -b 16 -e signed dat.wav synth 0.5 sine 440");
	text("wav.cue", "FILE \"cd.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
	ASSERT_EQ(CHDERR_NONE, parse("wav.cue"));
	u64 const wavbytes = read_file(path("cd.wav")).size();
	ASSERT_EQ(1U, m_toc.numtrks);
	EXPECT_EQ(CD_TRACK_AUDIO, m_toc.tracks[0].trktype);
	// 88,200 / 2352 is 37.5; the half frame at the end is dropped, leaving 37.
	EXPECT_EQ(u32(22050 * 4 / 2352), m_toc.tracks[0].frames);
	// The track's data begins after the WAV header, whose size is worked out as the file's length
	// less its audio, so no header size is assumed.
	EXPECT_EQ(u32(wavbytes - 22050 * 4), m_info.track[0].offset);

	text("dat.cue", "FILE \"dat.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
	EXPECT_EQ(CHDERR_INVALID_DATA, parse("dat.cue"));
	std::string const name = path("dat.wav");
	// The rate check prints the first line and the caller that gives up on the file the second,
	// both with the full path.
	EXPECT_EQ("ERROR: unsupported samplerate 48000 - only 44100 is supported (" + name + ")\nERROR: couldn't read [" + name + "] or not a valid .WAV\n", m_output);
}

TEST_F(ChdCdTest, DamagedSheetsAreRefused)
{
	sparse("a.bin", 2352 * 20);
	sparse("t.raw", 2352 * 20);
	// One track more than the 99 a CD can hold. Each entry is valid by itself, so only the count
	// can be the reason for the refusal.
	std::string hundred = "CD_ROM\n";
	for (int i = 0; i < 100; i++)
		hundred += "TRACK MODE1_RAW\nDATAFILE \"a.bin\" 0 00:00:01\n";
	// A null output means that the wording is left open and only the "ERROR: " prefix is checked.
	struct refusal { const char *name; std::string contents; chd_error err; const char *output; };
	// The first rows hold track numbers outside 1 to 99 and commands that need a track before any
	// TRACK line has opened one. In index.cue both tracks start at frame 5, which leaves track 1
	// with no frames. The line number in a message is that of the track or command at fault.
	for (const refusal &c : {
			// Some numbers fit an int but their results do not. 1874919423 minutes times 4,500
			// would wrap in 32 bits to 1,821,634,156, a believable count. A pregap of 2147483647
			// plus the file's 20 frames, or two postgaps of 2,000,000,000, pass the last frame
			// number only when added up. The REM line of 70,004 bytes exceeds the 65,536 allowed.
			refusal{ "zero.cue", "FILE \"a.bin\" BINARY\nTRACK 00 MODE1/2352\nINDEX 01 00:00:00\n", CHDERR_INVALID_DATA, nullptr },
			refusal{ "hundred.cue", "FILE \"a.bin\" BINARY\nTRACK 100 MODE1/2352\nINDEX 01 00:00:00\n", CHDERR_INVALID_DATA, nullptr },
			refusal{ "early.cue", "FILE \"a.bin\" BINARY\nINDEX 01 00:00:00\nTRACK 01 MODE1/2352\n", CHDERR_INVALID_DATA, nullptr },
			refusal{ "pregap.cue", "PREGAP 00:02:00\nFILE \"a.bin\" BINARY\nTRACK 01 MODE1/2352\n", CHDERR_INVALID_DATA, nullptr },
			refusal{ "type.cue", "FILE \"a.bin\" BINARY\nTRACK 01 MODE9\n", CHDERR_UNSUPPORTED_FORMAT, "ERROR: Unknown track type [MODE9].  Contact VEXODEV.\n" },
			refusal{ "file.cue", "FILE \"a.bin\" AIFF\n", CHDERR_UNSUPPORTED_FORMAT, "ERROR: Unhandled track type AIFF\n" },
			refusal{ "missing.cue", "FILE \"none.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n", CHDERR_FILE_NOT_FOUND, nullptr },
			refusal{ "index.cue", "FILE \"a.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:05\nTRACK 02 MODE1/2352\nINDEX 01 00:00:05\n", CHDERR_INVALID_DATA,
					"ERROR: unable to determine size of track 1, missing INDEX 01 markers?\n" },
			refusal{ "hundred.toc", hundred, CHDERR_INVALID_DATA, nullptr },
			refusal{ "datafile.toc", "CD_ROM\nDATAFILE \"a.bin\" 00:00:01\nTRACK MODE1_RAW\n", CHDERR_INVALID_DATA, nullptr },
			refusal{ "start.toc", "CD_ROM\nSTART 00:02:00\nTRACK MODE1_RAW\n", CHDERR_INVALID_DATA, nullptr },
			refusal{ "zero.gdi", "1\n0 0 4 2352 t.raw 0\n", CHDERR_INVALID_DATA, nullptr },
			refusal{ "hundred.gdi", "1\n100 0 4 2352 t.raw 0\n", CHDERR_INVALID_DATA, nullptr },
			refusal{ "many.gdi", "100\n", CHDERR_INVALID_DATA, nullptr },
			refusal{ "size.gdi", "1\n1 0 4 0 t.raw 0\n", CHDERR_INVALID_DATA, nullptr },
			refusal{ "short.gdi", "2\n1 0 4 2352 t.raw 0\n", CHDERR_INVALID_DATA, nullptr },
			// tracks numbered from 1 up by one
			refusal{ "descending.cue", "FILE \"a.bin\" BINARY\nTRACK 03 MODE1/2352\nINDEX 01 00:00:00\nTRACK 01 MODE1/2352\nINDEX 01 00:00:05\n", CHDERR_INVALID_DATA,
					"ERROR: the first track is track 3, not track 1 (line 2)\n" },
			refusal{ "twice.cue", "FILE \"a.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\nTRACK 01 MODE1/2352\nINDEX 01 00:00:05\n", CHDERR_INVALID_DATA,
					"ERROR: track 1 does not follow track 1 (line 4)\n" },
			refusal{ "twice.gdi", "2\n1 0 4 2352 t.raw 0\n1 0 4 2352 t.raw 0\n", CHDERR_INVALID_DATA, "ERROR: track 1 does not follow track 1 (line 3)\n" },
			// indexes out of order or missing
			refusal{ "order.cue", "FILE \"a.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:10\nTRACK 02 MODE1/2352\nINDEX 01 00:00:05\n", CHDERR_INVALID_DATA,
					"ERROR: track 2 starts before track 1 in their file (line 5)\n" },
			refusal{ "index00.cue", "FILE \"a.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 00 00:00:10\nINDEX 01 00:00:05\n", CHDERR_INVALID_DATA,
					"ERROR: INDEX 01 of track 1 comes before its INDEX 00 (line 4)\n" },
			refusal{ "noindex.cue", "FILE \"a.bin\" BINARY\nTRACK 01 MODE1/2352\nTRACK 02 MODE1/2352\nINDEX 01 00:00:05\n", CHDERR_INVALID_DATA,
					"ERROR: track 1 has no INDEX 01 (line 2)\n" },
			// times and gaps past the last frame number
			refusal{ "time.cue", "FILE \"a.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 1874919423:00:00\n", CHDERR_INVALID_DATA,
					"ERROR: time 1874919423:00:00 is out of range (line 3)\n" },
			refusal{ "pregap.cue", "FILE \"a.bin\" BINARY\nTRACK 01 MODE1/2352\nPREGAP 2147483647\nINDEX 01 00:00:00\n", CHDERR_INVALID_DATA,
					"ERROR: track 1 runs past the last frame a disc can number (line 2)\n" },
			refusal{ "postgaps.cue", "FILE \"a.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\nPOSTGAP 2000000000\nTRACK 02 MODE1/2352\nINDEX 01 00:00:10\nPOSTGAP 2000000000\n",
					CHDERR_INVALID_DATA, "ERROR: track 2 runs past the last frame a disc can number (line 5)\n" },
			refusal{ "time.toc", "CD_ROM\nTRACK MODE1_RAW\nDATAFILE \"a.bin\" 0 4294967296\n", CHDERR_INVALID_DATA, "ERROR: time 4294967296 is out of range (line 3)\n" },
			refusal{ "gap.gdi", "2\n1 0 4 2352 t.raw 0\n2 2147483647 4 2352 t.raw 0\n", CHDERR_INVALID_DATA,
					"ERROR: track 2 runs past the last frame a disc can number (line 3)\n" },
			// track types whose frames have no data size
			refusal{ "mode2.gdi", "1\n1 0 4 2336 t.raw 0\n", CHDERR_UNSUPPORTED_FORMAT, "ERROR: Unknown track type [4] with 2336-byte frames (line 2)\n" },
			refusal{ "type9.gdi", "1\n1 0 9 2352 t.raw 0\n", CHDERR_UNSUPPORTED_FORMAT, "ERROR: Unknown track type [9] with 2352-byte frames (line 2)\n" },
			refusal{ "long.cue", "FILE \"a.bin\" BINARY\nREM " + std::string(70'000, 'x') + "\n", CHDERR_INVALID_DATA, "ERROR: line 2 is longer than 65536 bytes\n" },
			refusal{ "nul.cue", std::string("FILE \"a.bin\" BINARY\nREM a") + '\0' + "b\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n", CHDERR_INVALID_DATA, "ERROR: line 2 holds a NUL byte\n" } })
	{
		SCOPED_TRACE(c.name);
		// Rewritten for each row just before parsing, so two rows may share a name, as the
		// pregap.cue ones do.
		text(c.name, c.contents);
		EXPECT_EQ(c.err, parse(c.name));
		if (c.output)
		{
			EXPECT_EQ(c.output, m_output);
		}
		else
		{
			// rfind with position 0 can match only at the very start, so this asks whether the
			// output begins with the prefix.
			EXPECT_EQ(0U, m_output.rfind("ERROR: ", 0)) << m_output;
		}
		// Opening the sheet as a disc must fail as well, not only parsing it. The temporary
		// view_ptr closes the view should one be returned after all.
		EXPECT_EQ(nullptr, view_ptr(cdrom_open(path(c.name).c_str())).get());
	}
}

// Every number of every sheet is a whole count of at most 2^31 - 1, as the
// track metadata writes them back, and a track's frames lie in its file: a
// number past int, negative or followed by other text, and an index or a
// length past the file, are refused with the line.
TEST_F(ChdCdTest, EveryNumberOfASheetIsACountWithinItsFile)
{
	// Both files hold 20 frames, numbered 0 to 19, so an index of 20 or a length of 21 is the
	// first value that no longer fits.
	sparse("a.bin", 2352 * 20);
	sparse("t.raw", 2352 * 20);
	// Shorter than one 2352-byte frame, so a track in it has no whole frame.
	sparse("s.bin", 2000);
	std::string const cue = "FILE \"a.bin\" BINARY\nTRACK 01 MODE1/2352\n";
	struct refusal { const char *name; std::string contents; std::string output; };
	for (const refusal &c : {
			refusal{ "track.cue", "FILE \"a.bin\" BINARY\nTRACK 2147483648 MODE1/2352\nINDEX 01 00:00:00\n", "ERROR: track number 2147483648 is out of range (line 2)\n" },
			refusal{ "track2.cue", "FILE \"a.bin\" BINARY\nTRACK 4294967297 MODE1/2352\nINDEX 01 00:00:00\n", "ERROR: track number 4294967297 is out of range (line 2)\n" },
			refusal{ "negative.cue", "FILE \"a.bin\" BINARY\nTRACK -1 MODE1/2352\nINDEX 01 00:00:00\n", "ERROR: track number -1 is out of range (line 2)\n" },
			refusal{ "text.cue", "FILE \"a.bin\" BINARY\nTRACK 1x MODE1/2352\nINDEX 01 00:00:00\n", "ERROR: track number 1x is out of range (line 2)\n" },
			refusal{ "index.cue", cue + "INDEX 4294967297 00:00:00\n", "ERROR: index number 4294967297 is out of range (line 3)\n" },
			refusal{ "frames.cue", cue + "INDEX 01 00:00:2147483648\n", "ERROR: time 00:00:2147483648 is out of range (line 3)\n" },
			refusal{ "frames2.cue", cue + "INDEX 01 00:00:4294967296\n", "ERROR: time 00:00:4294967296 is out of range (line 3)\n" },
			refusal{ "total.cue", cue + "INDEX 01 477218:35:23\n", "ERROR: time 477218:35:23 is out of range (line 3)\n" },
			refusal{ "minus.cue", cue + "INDEX 01 00:-1:00\n", "ERROR: time 00:-1:00 is out of range (line 3)\n" },
			refusal{ "word.cue", cue + "INDEX 01 soon\n", "ERROR: time soon is out of range (line 3)\n" },
			refusal{ "four.cue", cue + "INDEX 01 1:2:3:4\n", "ERROR: time 1:2:3:4 is out of range (line 3)\n" },
			refusal{ "pregap.cue", cue + "PREGAP 2147483648\nINDEX 01 00:00:00\n", "ERROR: time 2147483648 is out of range (line 3)\n" },
			refusal{ "postgap.cue", cue + "INDEX 01 00:00:00\nPOSTGAP -5\n", "ERROR: time -5 is out of range (line 4)\n" },
			refusal{ "past.cue", cue + "INDEX 01 00:00:00\nTRACK 02 MODE1/2352\nINDEX 01 2147483647\n",
					"ERROR: track 1 runs past the end of its file " + path("a.bin") + " (line 3)\n" },
			refusal{ "after.cue", cue + "INDEX 01 00:00:00\nTRACK 02 MODE1/2352\nINDEX 01 00:00:20\n",
					"ERROR: track 2 holds no frame of its file " + path("a.bin") + " (line 5)\n" },
			refusal{ "small.cue", "FILE \"s.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n",
					"ERROR: track 1 holds no frame of its file " + path("s.bin") + " (line 3)\n" },
			refusal{ "offset.toc", "CD_ROM\nTRACK MODE1_RAW\nDATAFILE \"a.bin\" #4294967296 00:00:01\n", "ERROR: time 4294967296 is out of range (line 3)\n" },
			refusal{ "minus.toc", "CD_ROM\nTRACK MODE1_RAW\nDATAFILE \"a.bin\" 0 00:00:-1\n", "ERROR: time 00:00:-1 is out of range (line 3)\n" },
			refusal{ "start.toc", "CD_ROM\nTRACK MODE1_RAW\nDATAFILE \"a.bin\" 0 00:00:01\nSTART 2147483648\n", "ERROR: time 2147483648 is out of range (line 4)\n" },
			refusal{ "length.toc", "CD_ROM\nTRACK MODE1_RAW\nDATAFILE \"a.bin\" 0 00:00:21\n",
					"ERROR: track 1 runs past the end of its file " + path("a.bin") + " (line 3)\n" },
			refusal{ "late.toc", "CD_ROM\nTRACK MODE1_RAW\nDATAFILE \"a.bin\" 00:00:15 00:00:06\n",
					"ERROR: track 1 runs past the end of its file " + path("a.bin") + " (line 3)\n" },
			refusal{ "count.gdi", "2147483648\n", "ERROR: track count 2147483648 is out of range (line 1)\n" },
			refusal{ "minus.gdi", "-1\n", "ERROR: track count -1 is out of range (line 1)\n" },
			refusal{ "word.gdi", "1x\n1 0 4 2352 t.raw 0\n", "ERROR: track count 1x is out of range (line 1)\n" },
			refusal{ "number.gdi", "1\n1x 0 4 2352 t.raw 0\n", "ERROR: track number 1x is out of range (line 2)\n" },
			refusal{ "first.gdi", "1\n1 2147483648 4 2352 t.raw 0\n", "ERROR: time 2147483648 is out of range (line 2)\n" },
			refusal{ "type.gdi", "1\n1 0 -4 2352 t.raw 0\n", "ERROR: track type -4 is out of range (line 2)\n" },
			// 2^32 + 2352, which a 32-bit reading takes for 2352
			refusal{ "size.gdi", "1\n1 0 0 4294969648 t.raw 0\n", "ERROR: frame size 4294969648 is out of range (line 2)\n" } })
	{
		SCOPED_TRACE(c.name);
		text(c.name, c.contents);
		// One error code covers the whole table, so it is the text below that tells which number
		// was refused.
		EXPECT_EQ(CHDERR_INVALID_DATA, parse(c.name));
		EXPECT_EQ(c.output, m_output);
	}
	// the largest counts are taken where they fit
	text("fits.cue", cue + "PREGAP 2147483627\nINDEX 01 00:00:00\n");
	// 2,147,483,627 frames of pregap and the 20 of a.bin make exactly 2,147,483,647, the last
	// count allowed.
	EXPECT_EQ(CHDERR_NONE, parse("fits.cue")) << m_output;
	// Blanks around the count and a CR before the line feed are not "other text" and must be
	// accepted.
	text("padded.gdi", " 1 \r\n1 0 4 2352 t.raw 0\n");
	EXPECT_EQ(CHDERR_NONE, parse("padded.gdi")) << m_output;
}

// A sheet or a data file that is no regular file, or holds nothing, is said
// as what it is; none is waited on or read as a disc.
TEST_F(ChdCdTest, SheetsAndDataFilesThatAreNoRegularFileAreSaid)
{
	sparse("a.bin", 2352 * 20);
	text("e.bin", "");
	// Opening a FIFO to read normally waits for a writer, and there is none here: a parser that
	// opened first and checked afterwards would hang the test.
	ASSERT_EQ(0, ::mkfifo(path("f.bin").c_str(), 0600));
	ASSERT_EQ(0, ::mkfifo(path("fifo.cue").c_str(), 0600));
	std::filesystem::create_directory(path("d.bin"));
	std::filesystem::create_directory(path("folder.cue"));
	// The link names itself, so resolving it fails with the system's own error text for a link
	// loop.
	std::filesystem::create_symlink("l.bin", path("l.bin"));
	// data: the text is the name of a data file, in a sheet of one track
	struct refusal { const char *name; const char *text; bool data; chd_error err; const char *said; };
	// Rows with a null text use the FIFO and the folder made above; the others have their sheet
	// written first. cut.cue and cut.toc are well formed as far as they go but end before any
	// track.
	for (const refusal &c : {
			refusal{ "fifo.cue", nullptr, false, CHDERR_FILE_NOT_FOUND, "not a regular file (a FIFO)" },
			refusal{ "folder.cue", nullptr, false, CHDERR_FILE_NOT_FOUND, "Is a directory" },
			refusal{ "empty.cue", "", false, CHDERR_INVALID_DATA, "describes no track" },
			refusal{ "cut.cue", "FILE \"a.bin\" BINARY\n", false, CHDERR_INVALID_DATA, "describes no track" },
			refusal{ "empty.toc", "", false, CHDERR_INVALID_DATA, "describes no track" },
			refusal{ "cut.toc", "CD_ROM\n", false, CHDERR_INVALID_DATA, "describes no track" },
			refusal{ "dir.cue", "d.bin", true, CHDERR_FILE_NOT_FOUND, "not a regular file (a folder)" },
			refusal{ "zero.cue", "e.bin", true, CHDERR_FILE_NOT_FOUND, "is empty" },
			refusal{ "pipe.cue", "f.bin", true, CHDERR_FILE_NOT_FOUND, "not a regular file (a FIFO)" },
			refusal{ "loop.cue", "l.bin", true, CHDERR_FILE_NOT_FOUND, "Too many levels of symbolic links" } })
	{
		SCOPED_TRACE(c.name);
		// A null text must not be written: the FIFO would block the writer and a folder cannot be
		// written as a file.
		if (c.text)
			text(c.name, c.data ? std::string("FILE \"") + c.text + "\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n" : std::string(c.text));
		EXPECT_EQ(c.err, parse(c.name));
		// Only a part of the message is searched for, as the rest of its wording is not fixed
		// here.
		EXPECT_NE(std::string::npos, m_output.find(c.said)) << m_output;
		EXPECT_EQ(nullptr, view_ptr(cdrom_open(path(c.name).c_str())).get());
	}
	// Being refused must leave them as they were, neither replaced nor removed.
	EXPECT_TRUE(std::filesystem::is_fifo(path("fifo.cue")));
	EXPECT_TRUE(std::filesystem::is_directory(path("d.bin")));
}

TEST_F(ChdCdTest, DamagedNeroImagesAreRefused)
{
	// Ends an image the way a Nero 5.5 one ends: the tag NER5 and the offset of the first chunk as
	// eight bytes, highest first. The image is taken by value, so the caller's vector is
	// unchanged.
	auto const footer = [] (std::vector<u8> image, u64 first)
	{
		image.insert(image.end(), { 'N', 'E', 'R', '5' });
		for (int i = 7; i >= 0; i--)
			image.push_back(u8(first >> (8 * i)));
		return image;
	};
	// Appends a four-letter id, a big-endian 32-bit length and the body. The length is passed
	// apart from the body so that a chunk can claim more bytes than it has.
	auto const chunk = [] (std::vector<u8> &image, const char *id, u32 length, std::vector<u8> body = {})
	{
		image.insert(image.end(), id, id + 4);
		for (int i = 3; i >= 0; i--)
			image.push_back(u8(length >> (8 * i)));
		image.insert(image.end(), body.begin(), body.end());
	};
	std::vector<u8> past;
	// Claims 4,000 bytes in an image that is 20 bytes long with its footer.
	chunk(past, "SINF", 4000);
	std::vector<u8> no_end;
	// No END! chunk follows, so a walk along the chunks runs into the footer and must stop there
	// with an error.
	chunk(no_end, "SINF", 0);
	chunk(no_end, "SINF", 0);
	std::vector<u8> daox_zero;
	// The 22 bytes that come before the track entries in a DAOX body. The last two are the first
	// and last track numbers, set to 0 and 1 below; a first track of 0 is the damage.
	std::vector<u8> body(22, 0);
	body[20] = 0;
	body[21] = 1;
	chunk(daox_zero, "DAOX", u32(body.size()), body);
	chunk(daox_zero, "END!", 0);
	std::vector<u8> over4g = footer({}, 0);
	over4g[over4g.size() - 5] = 1;
	over4g[over4g.size() - 8] = 1;
	struct refusal { const char *name; std::vector<u8> image; chd_error err; const char *output; };
	// wild.nrg puts the first chunk far past its 12 bytes. big.nrg uses 2^32, the first offset
	// that needs more than 32 bits, and is refused for that offset although the file itself is
	// tiny.
	for (const refusal &c : {
			refusal{ "past.nrg", footer(past, 0), CHDERR_INVALID_DATA, nullptr },
			refusal{ "chain.nrg", footer(no_end, 0), CHDERR_INVALID_DATA, nullptr },
			refusal{ "wild.nrg", footer({}, 0xffffffff), CHDERR_INVALID_DATA, nullptr },
			refusal{ "track0.nrg", footer(daox_zero, 0), CHDERR_INVALID_DATA, nullptr },
			refusal{ "big.nrg", footer({}, 0x100000000ULL), CHDERR_UNSUPPORTED_FORMAT, "ERROR: File size is > 4GB, this version of HUNKPRESS cannot handle it." } })
	{
		SCOPED_TRACE(c.name);
		write_file(path(c.name), c.image);
		EXPECT_EQ(c.err, parse(c.name));
		// Rows without a text check the error code alone.
		if (c.output)
		{
			EXPECT_EQ(c.output, m_output);
		}
	}

	// sectors larger than a frame would not fit a reader's buffer
	sh("python3 " + vexo_test::quote(vexo_test::source_file("nrg_writer.py")) + " wide.nrg 0x0000,4096,0,2");
	// Each argument of the writer describes a track: mode, sector size, pregap and frames. 4,096
	// bytes per sector is more than the 2,352 of a raw frame.
	EXPECT_EQ(CHDERR_INVALID_DATA, parse("wide.nrg"));

	// a track that ends past the file: the last field of its DAOX record
	sh("python3 " + vexo_test::quote(vexo_test::source_file("nrg_writer.py")) + " past.nrg 0x0000,2048,0,2");
	std::vector<u8> image = read_file(path("past.nrg"));
	// "DAOX" is an array of five characters with its terminator; adding 4 to its start leaves the
	// terminator out of the search.
	auto const daox = std::search(image.begin(), image.end(), std::begin("DAOX"), std::begin("DAOX") + 4);
	ASSERT_NE(image.end(), daox);
	// From the chunk's start: 8 bytes of id and length, the 22 before the entries, then 34 into
	// the first 42-byte entry, where its eight-byte big-endian end offset lies.
	std::size_t const track_end = std::size_t(daox - image.begin()) + 8 + 22 + 34;
	// The highest byte of the field's low half, which moves the end to about 2 GB while still
	// fitting 32 bits.
	image[track_end + 4] = 0x7f;
	write_file(path("past.nrg"), image);
	EXPECT_EQ(CHDERR_INVALID_DATA, parse("past.nrg"));
	EXPECT_EQ("ERROR: Track 1 ends past the end of the file\n", m_output);
	// past 32 bits, which a reading of the low half alone takes for its own end
	image[track_end + 4] = std::exchange(image[track_end + 3], 1);
	// The exchange set the lowest byte of the high half to 1 and put that byte's old 0 back into
	// the low half, so the end is now 2^32 plus the original value.
	write_file(path("high.nrg"), image);
	EXPECT_EQ(CHDERR_INVALID_DATA, parse("high.nrg"));
	EXPECT_EQ("ERROR: Track 1 ends past the end of the file\n", m_output);

	// track entries past the chunk's own size
	image[track_end + 3] = 0;
	// The chunk's length field comes right after its four-byte id.
	std::size_t const size = std::size_t(daox - image.begin()) + 4;
	// One entry needs 22 + 42 = 64 bytes. Claiming 63 is the nearest size too small, while the
	// bytes themselves are still in the file.
	image[size + 3] = u8(22 + 41);
	image[size + 2] = image[size + 1] = image[size] = 0;
	write_file(path("entries.nrg"), image);
	EXPECT_EQ(CHDERR_INVALID_DATA, parse("entries.nrg"));
	EXPECT_EQ("ERROR: DAOX chunk of 63 bytes holds no 1 track entries\n", m_output);
}

TEST_F(ChdCdTest, TrackTablesAgreeWithCdInfo)
{
	if (!vexo_test::have_command("cd-info"))
		GTEST_SKIP() << "needs cd-info";
	// The tool reads this file too, so it is a real one of 300 frames, the length that fixes the
	// lead-out.
	sh("head -c $((2352 * 300)) /dev/urandom > a.bin");
	text("a.cue", "FILE \"a.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 00:01:00\n    INDEX 01 00:03:00\n"
			"  TRACK 03 AUDIO\n    INDEX 01 00:03:40\n");
	// Track 2 has its INDEX 00 at frame 75 and its INDEX 01 at 225, a pregap of 150; track 3
	// starts at 3 * 75 + 40 = 265.
	expect_same(cd_info("--cue-file", "a.cue"), our_list("a.cue", true), true);

	// Here the gap comes from START: the second track takes 150 frames from frame 75 of the file,
	// and its first 30 are pregap.
	text("a.toc", "CD_DA\n\nTRACK AUDIO\nFILE \"a.bin\" 0 00:01:00\n\nTRACK AUDIO\nFILE \"a.bin\" 00:01:00 00:02:00\nSTART 00:00:30\n");
	expect_same(cd_info("--toc-file", "a.toc"), our_list("a.toc", true), true);

	sh("python3 " + vexo_test::quote(vexo_test::source_file("nrg_writer.py")) + " x.nrg 0x0000,2048,0,300 0x0700,2352,150,200 0x0000,2048,0,40");
	ASSERT_EQ(CHDERR_NONE, parse("x.nrg"));
	// The audio offset skips the stored gap: 614,400 bytes of track 1 plus 150 * 2352 is 967,200.
	// The third track lies 200 * 2352 bytes after track 1, so the writer's 200 frames include
	// those 150.
	expect_tracks({ { CD_TRACK_MODE1, 2048, 300, 0 }, { CD_TRACK_AUDIO, 2352, 200, 300 * 2048 + 150 * 2352, 150, 0, 0, true },
			{ CD_TRACK_MODE1, 2048, 40, 300 * 2048 + 200 * 2352 } });
	// Only positions are compared for this format, so both lists are made to ignore the types.
	expect_same(cd_info("--nrg-file", "x.nrg"), our_list("x.nrg", false), false);
}

TEST_F(ChdCdTest, Toc2cueAndBchunkAgree)
{
	// Both tools are needed, as bchunk works on the sheet that toc2cue writes; either one missing
	// skips the whole test.
	for (const char *tool : { "toc2cue", "bchunk" })
		if (!vexo_test::have_command(tool))
			GTEST_SKIP() << "needs " << tool;
	// Random bytes make a read from a wrong place show up as a mismatch, where a file of zeros
	// would compare equal at any offset.
	sh("head -c $((2352 * 300)) /dev/urandom > a.bin");
	// Byte 176,400 is 75 * 2352, just after the first track's one second. The 225 frames that
	// follow reach the end of the file, and START makes the first 105 of them pregap.
	text("a.toc", "CD_ROM\n\nTRACK MODE1_RAW\nDATAFILE \"a.bin\" 00:01:00\n\nTRACK AUDIO\nFILE \"a.bin\" #176400 0 00:03:00\nSTART 00:01:30\n");
	sh("toc2cue a.toc a.cue");
	ASSERT_EQ(CHDERR_NONE, parse("a.toc"));
	// Copies, because parsing the sheet below overwrites m_toc and m_info.
	cdrom_toc const from_toc = m_toc;
	chdcd_track_input_info const toc_info = m_info;
	ASSERT_EQ(CHDERR_NONE, parse("a.cue"));
	ASSERT_EQ(from_toc.numtrks, m_toc.numtrks);
	view_ptr const toc_view(cdrom_open(path("a.toc").c_str()));
	view_ptr const cue_view(cdrom_open(path("a.cue").c_str()));
	ASSERT_TRUE(toc_view && cue_view);
	for (u32 t = 0; t < m_toc.numtrks; t++)
	{
		SCOPED_TRACE(t + 1);
		const cdrom_track_info &a = cdrom_get_toc(toc_view.get())->tracks[t];
		const cdrom_track_info &b = cdrom_get_toc(cue_view.get())->tracks[t];
		EXPECT_EQ(a.trktype, b.trktype);
		// the same INDEX 01, pregap and place in the file; the sheet's pregap
		// is stored while a START pregap counts as unstored, so the lengths differ
		EXPECT_EQ(a.logframeofs + a.pregap, b.logframeofs + b.pregap);
		EXPECT_EQ(a.pregap, b.pregap);
		// The views do not give the place in the file, so it is compared through the two parses,
		// saved and current.
		EXPECT_EQ(toc_info.track[t].offset, m_info.track[t].offset);
		EXPECT_EQ(toc_info.track[t].fname, m_info.track[t].fname);
	}

	// bchunk's tracks: the data from each INDEX 01 on, audio swapped to big-endian
	sh("bchunk -s a.bin a.cue out > /dev/null");
	std::vector<u8> const data = read_file(path("out01.iso"));
	std::vector<u8> const audio = read_file(path("out02.cdr"));
	// With whole sectors ensured here, the divisions that bound the loops below lose nothing.
	ASSERT_EQ(0U, data.size() % 2048);
	ASSERT_EQ(0U, audio.size() % 2352);
	std::vector<u8> sector(2352);
	for (u32 f = 0; f < data.size() / 2048; f++)
	{
		// The track is stored raw, but asking for CD_TRACK_MODE1 gives just the 2,048 data bytes,
		// so the rest of the buffer is left out of the comparison.
		ASSERT_TRUE(cdrom_read_data(cue_view.get(), f, sector.data(), CD_TRACK_MODE1));
		ASSERT_TRUE(std::equal(sector.begin(), sector.begin() + 2048, data.begin() + std::ptrdiff_t(f) * 2048)) << f;
	}
	// Tracks are numbered from 0 in this call, so 1 is the audio track. Its start includes the
	// pregap, which bchunk's output leaves out.
	u32 const audiostart = cdrom_get_track_start(cue_view.get(), 1) + cdrom_get_toc(cue_view.get())->tracks[1].pregap;
	for (u32 f = 0; f < audio.size() / 2352; f++)
	{
		// Audio is compared over the full 2,352 bytes, so a missing byte swap on either side would
		// fail at the first frame whose bytes differ.
		ASSERT_TRUE(cdrom_read_data(cue_view.get(), audiostart + f, sector.data(), CD_TRACK_AUDIO));
		ASSERT_TRUE(std::equal(sector.begin(), sector.end(), audio.begin() + std::ptrdiff_t(f) * 2352)) << f;
	}
}

} // anonymous namespace
