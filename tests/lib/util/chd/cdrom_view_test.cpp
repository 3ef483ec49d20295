// The CD-ROM view over images: an ISO made by genisoimage and a sox tone as
// a data and an audio track compressed with the CD codecs and read back
// frame for frame, then the track table's cases on small uncompressed images
// and the metadata forms, damaged ones included.
#include "cdrom.h"
#include "chd.h"

#include "chd_test_support.h"
#include "memory_source.h"
#include "strformat.h"

#include <cstring>
#include <set>

namespace {

using namespace vexo_chd_test;

// 2448 bytes: up to 2352 of sector data, then 96 of subcode. Shorter sectors still take a whole
// frame in the image.
constexpr u32 FRAME = CD_FRAME_SIZE;

// a view closed with its test
struct view_closer { void operator()(cdrom_file *file) const { cdrom_close(file); } };
using view_ptr = std::unique_ptr<cdrom_file, view_closer>;

// Builds a track as the metadata would describe it. The type's name goes through the library's own
// conversion, which supplies the data size, and the fields set after that call keep the values
// given here.
cdrom_track_info track_of(u32 type, u32 frames, u32 subtype = CD_SUB_NONE)
{
	cdrom_track_info track{};
	track.trktype = type;
	cdrom_convert_type_string_to_track_info(cdrom_get_type_string(type), &track);
	track.subtype = subtype;
	track.subsize = (subtype == CD_SUB_NONE) ? 0 : CD_MAX_SUBCODE_DATA;
	track.frames = frames;
	// Tracks are padded to a multiple of 4 frames: 10 frames give 13 / 4 * 4 - 10 = 2 extra, 75
	// give 1, and 8 give 0.
	track.extraframes = (frames + 3) / 4 * 4 - frames;
	track.pgsub = CD_SUB_NONE;
	return track;
}

class CdromViewTest : public ::testing::Test
{
protected:
	std::string path(const std::string &name) const { return m_dir / name; }
	std::string sh(const std::string &command) const { return sh_in(m_dir.path(), command); }

	// an uncompressed image of the frames with the TOC's metadata, opened for reading
	chd_file &image(const cdrom_toc &toc, const std::vector<u8> &frames, u32 hunkframes = 4, u32 unitbytes = FRAME)
	{
		// Each call reuses m_chd and the same file name, so the last image is closed first. A
		// reference from an earlier call then refers to the new image, and a view has to be used
		// before the next call.
		m_chd.close();
		// At least one frame, so that an empty vector still makes an image with a size.
		u64 const logical = std::max<u64>(frames.size(), FRAME);
		EXPECT_EQ(CHDERR_NONE, m_chd.create(path("view.chd").c_str(), logical, hunkframes * FRAME, unitbytes, {}));
		// A TOC without tracks writes no entries, which leaves index 0 free for the tests that put
		// in their own metadata.
		EXPECT_EQ(CHDERR_NONE, cdrom_write_metadata(&m_chd, &toc));
		if (!frames.empty())
		{
			EXPECT_EQ(CHDERR_NONE, m_chd.write_bytes(0, frames.data(), u32(frames.size())));
		}
		return m_chd;
	}

	static cdrom_toc toc_of(std::initializer_list<cdrom_track_info> tracks)
	{
		// Zeroed first, because numtrks serves as the insertion index and the fields that track_of
		// does not set must read as 0.
		cdrom_toc toc{};
		for (const cdrom_track_info &track : tracks)
			toc.tracks[toc.numtrks++] = track;
		return toc;
	}

	// frames whose bytes name their frame number
	static std::vector<u8> numbered_frames(u32 count)
	{
		std::vector<u8> frames(std::size_t(count) * FRAME);
		// The factor 31 is odd, so frames 0 to 255 differ from each other at every offset. The i
		// >> 8 term breaks the 256-byte period of i * 7: in frame 1, byte 0 is 31 and byte 256 is
		// 32.
		for (u32 f = 0; f < count; f++)
			for (u32 i = 0; i < FRAME; i++)
				frames[std::size_t(f) * FRAME + i] = u8(f * 31 + i * 7 + (i >> 8));
		return frames;
	}

	static std::vector<u8> frame_bytes(const std::vector<u8> &frames, u32 frame, u32 start, u32 length)
	{
		// Addresses are frames of the image, padding included, not disc addresses: frame 13 starts
		// at 13 * 2448 = 31824.
		auto const from = frames.begin() + std::ptrdiff_t(std::size_t(frame) * FRAME + start);
		return std::vector<u8>(from, from + length);
	}

	// Declared before m_chd, so it is destroyed after it and the image is closed before its
	// directory goes.
	vexo_test::temp_dir m_dir{ "cdview" };
	chd_file m_chd;
};

// Carries two tracks through the whole path: files from the tools, frames laid out by hand,
// compression, the view, and a comparison with the same files. The noise is new on each run, so
// nothing is compared with stored bytes.
TEST_F(CdromViewTest, AnIsoAndASoxToneReadBackFromACompressedImage)
{
	for (const char *tool : { "genisoimage", "sox" })
		if (!vexo_test::have_command(tool))
			GTEST_SKIP() << "needs " << tool;
	// a small file system of text and noise, and one second of a two-tone signal
	sh("mkdir -p tree/docs && for i in 1 2 3 4 5 6; do seq 1 $((i * 2000)) > tree/docs/list$i.txt; done && head -c 150000 /dev/urandom > tree/noise.bin && "
			"genisoimage -quiet -R -o data.iso tree && sox -n -r 44100 -c 2 -b 16 -e signed -B -t raw audio.raw synth 1.0 sine 440 sine 660");
	std::vector<u8> const iso = read_file(path("data.iso"));
	std::vector<u8> const audio = read_file(path("audio.raw"));
	// The ISO must divide into 2048-byte sectors, and one second of 16-bit stereo is 44100 * 4 =
	// 176400 bytes, exactly 75 sectors of 2352. The frame loops below copy whole sectors and rely
	// on both.
	ASSERT_EQ(0U, iso.size() % 2048);
	ASSERT_EQ(75U * 2352, audio.size());
	u32 const datafr = u32(iso.size() / 2048);

	cdrom_toc const toc = toc_of({ track_of(CD_TRACK_MODE1, datafr), track_of(CD_TRACK_AUDIO, 75) });
	std::vector<u8> frames;
	// The loop also runs over the padding, whose frames stay zero. Without them the audio would
	// start earlier in the image than the view looks for it.
	for (u32 f = 0; f < datafr + toc.tracks[0].extraframes; f++)
	{
		std::vector<u8> frame(FRAME, 0);
		if (f < datafr)
			std::copy_n(&iso[std::size_t(f) * 2048], 2048, frame.begin());
		frames.insert(frames.end(), frame.begin(), frame.end());
	}
	// 75 audio frames and the 1 frame of padding that track_of computed for them.
	for (u32 f = 0; f < 76; f++)
	{
		std::vector<u8> frame(FRAME, 0);
		if (f < 75)
			std::copy_n(&audio[std::size_t(f) * 2352], 2352, frame.begin());
		frames.insert(frames.end(), frame.begin(), frame.end());
	}

	{
		// The block ends the writer's life before the same path is opened for reading.
		memory_source source(frames);
		// A hunk holds 8 frames while tracks are padded to 4, so one hunk can hold the end of the
		// data and the start of the audio.
		ASSERT_EQ(CHDERR_NONE, source.create(path("cd.chd").c_str(), frames.size(), 8 * FRAME, FRAME, { CHD_CODEC_CD_LZMA, CHD_CODEC_CD_ZLIB, CHD_CODEC_CD_FLAC, CHD_CODEC_NONE }));
		ASSERT_EQ(CHDERR_NONE, cdrom_write_metadata(&source, &toc));
		ASSERT_EQ(CHDERR_NONE, source.compress_all());
	}

	chd_file chd;
	ASSERT_EQ(CHDERR_NONE, chd.open(path("cd.chd").c_str()));
	// Collects the codec each hunk ended up with. Reading back alone would also succeed if every
	// hunk had been stored uncompressed, so the two checks after the loop prove that the codecs
	// took part.
	std::set<u32> used;
	for (u32 hunk = 0; hunk < chd.hunk_total(); hunk++)
	{
		u32 compressor, length;
		ASSERT_EQ(CHDERR_NONE, chd.hunk_info(hunk, compressor, length));
		used.insert(compressor);
	}
	EXPECT_TRUE(used.count(CHD_CODEC_CD_FLAC));
	// Either general codec will do for the data, since which of them a hunk gets depends on its
	// contents.
	EXPECT_TRUE(used.count(CHD_CODEC_CD_LZMA) || used.count(CHD_CODEC_CD_ZLIB));

	// Declared after chd, so the view closes before the image it reads from.
	view_ptr const view(cdrom_open(&chd));
	ASSERT_TRUE(view);
	// The result is the number of the last track counted from 1, while the other calls take track
	// indexes from 0.
	EXPECT_EQ(2, cdrom_get_last_track(view.get()));
	std::vector<u8> data(iso.size());
	for (u32 f = 0; f < datafr; f++)
		ASSERT_TRUE(cdrom_read_data(view.get(), f, &data[std::size_t(f) * 2048], CD_TRACK_MODE1)) << f;
	write_file(path("back.iso"), data);
	sh("cmp data.iso back.iso");

	// Disc addresses leave out the padding: the audio starts at datafr here, although its first
	// frame lies at datafr + extraframes in the image.
	u32 const audiostart = cdrom_get_track_start(view.get(), 1);
	EXPECT_EQ(datafr, audiostart);
	std::vector<u8> sound(audio.size());
	for (u32 f = 0; f < 75; f++)
		ASSERT_TRUE(cdrom_read_data(view.get(), audiostart + f, &sound[std::size_t(f) * 2352], CD_TRACK_AUDIO)) << f;
	EXPECT_EQ(audio, sound);

	// what the metadata says comes back as it was written
	cdrom_toc parsed{};
	ASSERT_EQ(CHDERR_NONE, cdrom_parse_metadata(&chd, &parsed));
	ASSERT_EQ(2U, parsed.numtrks);
	for (u32 t = 0; t < 2; t++)
	{
		EXPECT_EQ(toc.tracks[t].trktype, parsed.tracks[t].trktype);
		EXPECT_EQ(toc.tracks[t].datasize, parsed.tracks[t].datasize);
		EXPECT_EQ(toc.tracks[t].frames, parsed.tracks[t].frames);
		EXPECT_EQ(toc.tracks[t].extraframes, parsed.tracks[t].extraframes);
		EXPECT_EQ(CD_SUB_NONE, parsed.tracks[t].subtype);
	}
	std::string text;
	// Index 1 is the second track, which the text numbers 2. Its PGTYPE reads MODE1 even for
	// audio, because track_of leaves the pregap type at 0 and 0 is MODE1.
	ASSERT_EQ(CHDERR_NONE, chd.read_metadata(CDROM_TRACK_METADATA2_TAG, 1, text));
	EXPECT_EQ("TRACK:2 TYPE:AUDIO SUBTYPE:NONE FRAMES:75 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0", trimmed(text.c_str()));
}

TEST_F(CdromViewTest, ImagesOpenOnlyInWholeFrames)
{
	cdrom_toc const toc = toc_of({ track_of(CD_TRACK_MODE1, 4) });
	std::vector<u8> const frames = numbered_frames(4);
	// 49 frames are a whole number of 2352-byte units too
	struct open_case { u32 hunkframes; u32 unitbytes; bool opens; };
	// 49 * 2448 = 119952 = 51 * 2352, so the third image is well formed as a container and is
	// refused for its unit size alone. In the fourth, a hunk of 4 frames is 2 units of 4896 bytes,
	// again not units of one frame.
	for (const open_case &c : { open_case{ 4, FRAME, true }, open_case{ 1, FRAME, true }, open_case{ 49, 2352, false }, open_case{ 4, 2448 * 2, false } })
	{
		SCOPED_TRACE(testing::Message() << c.hunkframes << ' ' << c.unitbytes);
		chd_file &chd = image(toc, frames, c.hunkframes, c.unitbytes);
		view_ptr const view(cdrom_open(&chd));
		EXPECT_EQ(c.opens, bool(view));
	}
	EXPECT_EQ(nullptr, cdrom_open(static_cast<chd_file *>(nullptr)));
	// and a null view answers everything with its failure value
	u8 buffer[CD_MAX_SECTOR_DATA];
	// Lookups that return unsigned values fail with all bits set, those that return int with -1,
	// reads with false and the TOC with null. Callers have to test for the form that fits.
	EXPECT_FALSE(cdrom_read_data(nullptr, 0, buffer, CD_TRACK_MODE1));
	EXPECT_FALSE(cdrom_read_subcode(nullptr, 0, buffer));
	EXPECT_EQ(~u32(0), cdrom_get_track(nullptr, 0));
	EXPECT_EQ(~u32(0), cdrom_get_track_start(nullptr, 0));
	EXPECT_EQ(-1, cdrom_get_last_track(nullptr));
	EXPECT_EQ(-1, cdrom_get_adr_control(nullptr, 0));
	EXPECT_EQ(-1, cdrom_get_track_type(nullptr, 0));
	EXPECT_EQ(nullptr, cdrom_get_toc(nullptr));
}

TEST_F(CdromViewTest, OffsetsPaddingAndTheLeadOut)
{
	// 10 frames take 2 extra, so the audio track starts 12 frames into the image
	cdrom_toc const toc = toc_of({ track_of(CD_TRACK_MODE1, 10), track_of(CD_TRACK_AUDIO, 5) });
	// 10 + 2 frames for the data track and 5 + 3 for the audio track make the 20 of the image.
	std::vector<u8> const frames = numbered_frames(20);
	view_ptr const view(cdrom_open(&image(toc, frames)));
	ASSERT_TRUE(view);
	const cdrom_toc &ours = *cdrom_get_toc(view.get());
	EXPECT_EQ(2U, ours.tracks[0].extraframes);
	// The offset in the image counts the padding and the two disc offsets do not, hence 12 against
	// 10. The lead-out follows from the latter: 10 + 5 = 15.
	EXPECT_EQ(12U, ours.tracks[1].chdframeofs);
	EXPECT_EQ(10U, ours.tracks[1].logframeofs);
	EXPECT_EQ(10U, ours.tracks[1].physframeofs);
	EXPECT_EQ(15U, cdrom_get_track_start(view.get(), CDROM_LEADOUT_TRACK));
	EXPECT_EQ(15U, cdrom_get_track_start_phys(view.get(), CDROM_LEADOUT_TRACK));
	// The high digit is the ADR, 1, and the low digit the control bits, where 4 marks a data
	// track. Audio and the lead-out have no control bit set.
	EXPECT_EQ(0x14, cdrom_get_adr_control(view.get(), 0));
	EXPECT_EQ(0x10, cdrom_get_adr_control(view.get(), 1));
	EXPECT_EQ(0x10, cdrom_get_adr_control(view.get(), int(CDROM_LEADOUT_TRACK)));
	EXPECT_EQ(int(CD_TRACK_AUDIO), cdrom_get_track_type(view.get(), 1));
	struct track_case { u32 lba; u32 track; };
	// 9 and 10 are the two sides of the track border. 15 is the lead-out, which belongs to neither
	// track and gives 0, the same answer as the first track.
	for (const track_case &c : { track_case{ 0, 0 }, track_case{ 9, 0 }, track_case{ 10, 1 }, track_case{ 14, 1 }, track_case{ 15, 0 } })
		EXPECT_EQ(c.track, cdrom_get_track(view.get(), c.lba)) << c.lba;

	std::vector<u8> buffer(CD_MAX_SECTOR_DATA);
	// Address 11 is the second audio frame: 11 - 10 + 12 = frame 13 of the image. A view that
	// ignored the padding would return frame 11, whose bytes differ.
	ASSERT_TRUE(cdrom_read_data(view.get(), 11, buffer.data(), CD_TRACK_AUDIO));
	EXPECT_EQ(frame_bytes(frames, 13, 0, 2352), buffer);
	// type 8 gives the frame as stored; MODE1 cannot come from audio
	ASSERT_TRUE(cdrom_read_data(view.get(), 10, buffer.data(), CD_TRACK_RAW_DONTCARE));
	EXPECT_EQ(frame_bytes(frames, 12, 0, 2352), buffer);
	EXPECT_FALSE(cdrom_read_data(view.get(), 10, buffer.data(), CD_TRACK_MODE1));
}

TEST_F(CdromViewTest, UnstoredAndStoredPregaps)
{
	cdrom_track_info track = track_of(CD_TRACK_AUDIO, 8);
	// Only the length is set. The pregap's data size stays 0, which means that its frames are not
	// in the image.
	track.pregap = 150;
	cdrom_toc const toc = toc_of({ track });
	std::vector<u8> const frames = numbered_frames(8);
	view_ptr const view(cdrom_open(&image(toc, frames)));
	ASSERT_TRUE(view);
	// The 0x55 shows that the read fills the sector with zeros itself instead of leaving the
	// buffer as it was.
	std::vector<u8> buffer(CD_MAX_SECTOR_DATA, 0x55);
	for (u32 lba : { 0U, 149U })
	{
		ASSERT_TRUE(cdrom_read_data(view.get(), lba, buffer.data(), CD_TRACK_AUDIO));
		EXPECT_EQ(std::vector<u8>(CD_MAX_SECTOR_DATA, 0), buffer) << lba;
	}
	// Disc address 150 is frame 0 of the image, as the 150 pregap frames take up addresses but no
	// space.
	for (u32 lba : { 150U, 151U })
	{
		ASSERT_TRUE(cdrom_read_data(view.get(), lba, buffer.data(), CD_TRACK_AUDIO));
		EXPECT_EQ(frame_bytes(frames, lba - 150, 0, 2352), buffer) << lba;
	}
	// physical addresses count stored frames only
	ASSERT_TRUE(cdrom_read_data(view.get(), 1, buffer.data(), CD_TRACK_AUDIO, true));
	EXPECT_EQ(frame_bytes(frames, 1, 0, 2352), buffer);
	// The lead-out includes the pregap: 150 + 8 = 158.
	EXPECT_EQ(158U, cdrom_get_track_start(view.get(), CDROM_LEADOUT_TRACK));

	// the written text marks a stored pregap with V, and reads back so
	struct pregap_case { const char *pgtype; u32 type; u32 bytes; };
	// bytes is the expected pregap data size, and a size other than 0 is what marks the pregap as
	// stored. MODE1 without the V therefore gives 0, not 2048.
	for (const pregap_case &c : { pregap_case{ "VAUDIO", CD_TRACK_AUDIO, 2352 }, pregap_case{ "MODE1", CD_TRACK_MODE1, 0 }, pregap_case{ "VMODE2_RAW", CD_TRACK_MODE2_RAW, 2352 } })
	{
		SCOPED_TRACE(c.pgtype);
		chd_file &chd = image(toc_of({}), frames);
		std::string const text = std::string("TRACK:1 TYPE:AUDIO SUBTYPE:NONE FRAMES:8 PREGAP:150 PGTYPE:") + c.pgtype + " PGSUB:RW POSTGAP:3";
		ASSERT_EQ(CHDERR_NONE, chd.write_metadata(CDROM_TRACK_METADATA2_TAG, 0, text));
		cdrom_toc parsed{};
		ASSERT_EQ(CHDERR_NONE, cdrom_parse_metadata(&chd, &parsed));
		EXPECT_EQ(c.type, parsed.tracks[0].pgtype);
		EXPECT_EQ(c.bytes, parsed.tracks[0].pgdatasize);
		EXPECT_EQ(CD_SUB_NORMAL, parsed.tracks[0].pgsub);
		EXPECT_EQ(3U, parsed.tracks[0].postgap);

		// This recreates the file and the object behind chd; parsed is a separate structure and
		// outlives it. The V has to come back from the data size, since the type alone does not
		// carry it.
		chd_file &again = image(parsed, frames);
		std::string written;
		ASSERT_EQ(CHDERR_NONE, again.read_metadata(CDROM_TRACK_METADATA2_TAG, 0, written));
		EXPECT_EQ(c.bytes ? text : std::string("TRACK:1 TYPE:AUDIO SUBTYPE:NONE FRAMES:8 PREGAP:150 PGTYPE:MODE1 PGSUB:RW POSTGAP:3"), written.c_str());
	}
}

TEST_F(CdromViewTest, SectorFormatConversions)
{
	std::vector<u8> const frames = numbered_frames(24);
	std::vector<u8> buffer(CD_MAX_SECTOR_DATA);
	// start and length say which part of the stored frame the request should return. A raw sector
	// begins with 12 bytes of sync and 4 of header, so data is at 16 in mode 1, and at 24 in mode
	// 2 after 8 more of subheader. FORM_MIX has the subheader but no sync or header, hence 8.
	struct conversion { u32 track; u32 request; u32 start; u32 length; };
	// the raw mode 2 sector holds its 2048 bytes after the subheader, a form 1 track holds them alone
	for (const conversion &c : { conversion{ CD_TRACK_MODE1_RAW, CD_TRACK_MODE1, 16, 2048 }, conversion{ CD_TRACK_MODE2_FORM1, CD_TRACK_MODE1, 0, 2048 },
			conversion{ CD_TRACK_MODE2_RAW, CD_TRACK_MODE1, 24, 2048 }, conversion{ CD_TRACK_MODE2_FORM_MIX, CD_TRACK_MODE1, 8, 2048 },
			conversion{ CD_TRACK_MODE1_RAW, CD_TRACK_MODE2, 16, 2336 }, conversion{ CD_TRACK_MODE2_RAW, CD_TRACK_MODE2, 16, 2336 },
			conversion{ CD_TRACK_MODE2, CD_TRACK_MODE2, 0, 2336 }, conversion{ CD_TRACK_MODE2_FORM2, CD_TRACK_MODE2_FORM2, 0, 2324 } })
	{
		SCOPED_TRACE(testing::Message() << cdrom_get_type_string(c.track) << " as " << cdrom_get_type_string(c.request));
		view_ptr const view(cdrom_open(&image(toc_of({ track_of(c.track, 24) }), frames)));
		ASSERT_TRUE(view);
		// The one track starts at frame 0 with no pregap, so address 5 is also frame 5 of the
		// image.
		ASSERT_TRUE(cdrom_read_data(view.get(), 5, buffer.data(), c.request));
		EXPECT_EQ(frame_bytes(frames, 5, c.start, c.length), std::vector<u8>(buffer.begin(), buffer.begin() + c.length));
	}
	// Pairs with no conversion. Audio and raw mode 1 are both 2352 bytes long, yet neither is
	// given out as the other: the type decides, not the size.
	struct refusal { u32 track; u32 request; };
	for (const refusal &c : { refusal{ CD_TRACK_MODE1, CD_TRACK_MODE2 }, refusal{ CD_TRACK_MODE2_FORM2, CD_TRACK_MODE1 }, refusal{ CD_TRACK_AUDIO, CD_TRACK_MODE1_RAW }, refusal{ CD_TRACK_MODE1_RAW, CD_TRACK_AUDIO } })
	{
		view_ptr const view(cdrom_open(&image(toc_of({ track_of(c.track, 24) }), frames)));
		EXPECT_FALSE(cdrom_read_data(view.get(), 5, buffer.data(), c.request)) << c.track << ' ' << c.request;
	}

	// MODE1 made raw: the header names the address itself, and the parity's place is cleared
	view_ptr const view(cdrom_open(&image(toc_of({ track_of(CD_TRACK_MODE1, 24) }), frames)));
	// 0xee occurs in none of the places checked for zeros, so bytes that the conversion failed to
	// write would show.
	std::fill(buffer.begin(), buffer.end(), 0xee);
	ASSERT_TRUE(cdrom_read_data(view.get(), 16, buffer.data(), CD_TRACK_MODE1_RAW));
	// 12 bytes of sync, then minute, second, frame and mode. The address is in BCD, so 16 is
	// written as 0x16 and not 0x10, and no 150 frames are added to it.
	std::vector<u8> const header = { 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x16, 0x01 };
	EXPECT_EQ(header, std::vector<u8>(buffer.begin(), buffer.begin() + 16));
	EXPECT_EQ(frame_bytes(frames, 16, 0, 2048), std::vector<u8>(buffer.begin() + 16, buffer.begin() + 2064));
	// The 2048 data bytes end at 16 + 2048 = 2064, which leaves 288 bytes that must be zero.
	EXPECT_EQ(std::vector<u8>(2352 - 2064, 0), std::vector<u8>(buffer.begin() + 2064, buffer.end()));
}

TEST_F(CdromViewTest, SubcodeFollowsTheTracksData)
{
	std::vector<u8> const frames = numbered_frames(8);
	view_ptr const view(cdrom_open(&image(toc_of({ track_of(CD_TRACK_MODE1_RAW, 4, CD_SUB_RAW), track_of(CD_TRACK_AUDIO, 4) }), frames)));
	ASSERT_TRUE(view);
	std::vector<u8> subcode(CD_MAX_SUBCODE_DATA);
	ASSERT_TRUE(cdrom_read_subcode(view.get(), 2, subcode.data()));
	// The subcode starts at 2352, right after this track's raw sector. Address 5 lies in the
	// second track, which has no subcode, so the read there fails.
	EXPECT_EQ(frame_bytes(frames, 2, 2352, 96), subcode);
	EXPECT_FALSE(cdrom_read_subcode(view.get(), 5, subcode.data()));
}

TEST_F(CdromViewTest, GdromMetadataAndTheOldBinaryForm)
{
	cdrom_toc gd = toc_of({ track_of(CD_TRACK_MODE1, 8), track_of(CD_TRACK_AUDIO, 8) });
	// The flag selects the GD-ROM tag and the text form with a PAD field, and parsing that tag
	// sets the flag again.
	gd.flags = CD_FLAG_GDROM;
	gd.tracks[0].padframes = 3;
	chd_file &chd = image(gd, numbered_frames(16));
	std::string text;
	ASSERT_EQ(CHDERR_NONE, chd.read_metadata(GDROM_TRACK_METADATA_TAG, 0, text));
	EXPECT_EQ("TRACK:1 TYPE:MODE1 SUBTYPE:NONE FRAMES:8 PAD:3 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0", trimmed(text.c_str()));
	cdrom_toc parsed{};
	ASSERT_EQ(CHDERR_NONE, cdrom_parse_metadata(&chd, &parsed));
	EXPECT_EQ(CD_FLAG_GDROM, parsed.flags);
	EXPECT_EQ(3U, parsed.tracks[0].padframes);

	// an old GD-ROM image stores its audio byte-swapped
	chd_file &old = image(toc_of({}), numbered_frames(8));
	ASSERT_EQ(CHDERR_NONE, old.write_metadata(GDROM_OLD_METADATA_TAG, 0, std::string("TRACK:1 TYPE:AUDIO SUBTYPE:NONE FRAMES:8 PAD:0 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0")));
	view_ptr const swapped(cdrom_open(&old));
	ASSERT_TRUE(swapped);
	EXPECT_EQ(CD_FLAG_GDROM | CD_FLAG_GDROMLE, cdrom_get_toc(swapped.get())->flags);
	std::vector<u8> buffer(2352);
	ASSERT_TRUE(cdrom_read_data(swapped.get(), 1, buffer.data(), CD_TRACK_AUDIO));
	std::vector<u8> expected = frame_bytes(numbered_frames(8), 1, 0, 2352);
	for (std::size_t i = 0; i < expected.size(); i += 2)
		std::swap(expected[i], expected[i + 1]);
	EXPECT_EQ(expected, buffer);

	// the binary form in the other byte order: a count of 33,554,432 is 2
	auto const swap32 = [] (u32 v) { return (v >> 24) | ((v >> 8) & 0xff00) | ((v << 8) & 0xff0000) | (v << 24); };
	std::vector<u32> words(CD_METADATA_WORDS, 0);
	// 2 is 0x00000002 and becomes 0x02000000 = 33554432. The words are swapped relative to the
	// host's own order, so the case is the same on any host.
	words[0] = swap32(2);
	// Type, subtype, data size, subcode size, frames and extra frames, in the order of the six
	// words of a record. The frames add up to 10 + 2 + 7 + 1 = 20, the size of the image below.
	u32 const records[2][6] = { { CD_TRACK_MODE1, CD_SUB_NONE, 2048, 0, 10, 2 }, { CD_TRACK_AUDIO, CD_SUB_RAW, 2352, 96, 7, 1 } };
	// Word 0 is the count and each record takes 6 words, so the frame count of the second track is
	// word 1 + 6 + 4 = 11.
	for (u32 t = 0; t < 2; t++)
		for (u32 w = 0; w < 6; w++)
			words[1 + t * 6 + w] = swap32(records[t][w]);
	chd_file &binary = image(toc_of({}), numbered_frames(20));
	ASSERT_EQ(33554432U, words[0]);
	ASSERT_EQ(CHDERR_NONE, binary.write_metadata(CDROM_OLD_METADATA_TAG, 0, words.data(), CD_METADATA_WORDS * 4));
	testing::internal::CaptureStdout();
	cdrom_toc old_toc{};
	// The result is kept until the captured output has been fetched. An ASSERT that failed in
	// between would leave the test with the capture still running.
	chd_error const err = cdrom_parse_metadata(&binary, &old_toc);
	EXPECT_EQ("toc->numtrks = 0?!\n", testing::internal::GetCapturedStdout());
	ASSERT_EQ(CHDERR_NONE, err);
	EXPECT_EQ(2U, old_toc.numtrks);
	for (u32 t = 0; t < 2; t++)
	{
		EXPECT_EQ(records[t][0], old_toc.tracks[t].trktype);
		EXPECT_EQ(records[t][1], old_toc.tracks[t].subtype);
		EXPECT_EQ(records[t][2], old_toc.tracks[t].datasize);
		EXPECT_EQ(records[t][3], old_toc.tracks[t].subsize);
		EXPECT_EQ(records[t][4], old_toc.tracks[t].frames);
		EXPECT_EQ(records[t][5], old_toc.tracks[t].extraframes);
	}

	// records whose frames would not fit a reader's buffer are refused
	words[1 + 2] = swap32(4096);
	chd_file &wide = image(toc_of({}), numbered_frames(4));
	ASSERT_EQ(CHDERR_NONE, wide.write_metadata(CDROM_OLD_METADATA_TAG, 0, words.data(), CD_METADATA_WORDS * 4));
	testing::internal::CaptureStdout();
	EXPECT_EQ(CHDERR_INVALID_DATA, cdrom_parse_metadata(&wide, &old_toc));
	testing::internal::GetCapturedStdout();

	// a binary entry too short to hold its records is refused, not read past
	chd_file &short_binary = image(toc_of({}), numbered_frames(4));
	// The vector keeps its full length and only the first 400 bytes are stored, so the entry ends
	// before the full set of words that the form calls for.
	ASSERT_EQ(CHDERR_NONE, short_binary.write_metadata(CDROM_OLD_METADATA_TAG, 0, words.data(), 100 * 4));
	testing::internal::CaptureStdout();
	EXPECT_NE(CHDERR_NONE, cdrom_parse_metadata(&short_binary, &old_toc));
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(nullptr, cdrom_open(&short_binary));
}

TEST_F(CdromViewTest, DamagedTrackTextsAreRefused)
{
	// Each text goes in as the sole metadata of a 4-frame image, and both parsing and opening have
	// to refuse it.
	struct bad_text { u32 tag; const char *text; };
	for (const bad_text &c : {
			// The first cases lack a field, number a track outside 1 to 99, or name a type that is
			// unknown or longer than any real one. The GD-ROM text lacks its PAD. Of the wrapped
			// counts, 4294967300 is 2^32 + 4 and would pass for a plausible 4, just as 4294967297
			// would pass for track 1.
			bad_text{ CDROM_TRACK_METADATA_TAG, "TRACK:1 TYPE:MODE1 SUBTYPE:NONE" },
			bad_text{ CDROM_TRACK_METADATA_TAG, "TRACK:0 TYPE:MODE1 SUBTYPE:NONE FRAMES:4" },
			bad_text{ CDROM_TRACK_METADATA_TAG, "TRACK:100 TYPE:MODE1 SUBTYPE:NONE FRAMES:4" },
			bad_text{ CDROM_TRACK_METADATA_TAG, "TRACK:1 TYPE:MODE3 SUBTYPE:NONE FRAMES:4" },
			bad_text{ CDROM_TRACK_METADATA_TAG, "TRACK:1 TYPE:MODE1_RAW_AND_MUCH_MORE SUBTYPE:NONE FRAMES:4" },
			bad_text{ CDROM_TRACK_METADATA2_TAG, "TRACK:1 TYPE:MODE1 SUBTYPE:RW_RAW_AND_THEN_SOME FRAMES:4 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0" },
			bad_text{ CDROM_TRACK_METADATA2_TAG, "TRACK:1 TYPE:MODE1 SUBTYPE:NONE FRAMES:4 PREGAP:2 PGTYPE:VMODE1AAAAAAAAAAAAAAAAAAAAAAAAAAAAA PGSUB:NONE POSTGAP:0" },
			bad_text{ GDROM_TRACK_METADATA_TAG, "TRACK:1 TYPE:MODE1 SUBTYPE:NONE FRAMES:4 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0" },
			// more frames than the 4 of the image, or a count that is no number of frames
			bad_text{ CDROM_TRACK_METADATA_TAG, "TRACK:1 TYPE:MODE1 SUBTYPE:NONE FRAMES:2147483647" },
			bad_text{ CDROM_TRACK_METADATA_TAG, "TRACK:1 TYPE:MODE1 SUBTYPE:NONE FRAMES:-1" },
			bad_text{ CDROM_TRACK_METADATA_TAG, "TRACK:1 TYPE:MODE1 SUBTYPE:NONE FRAMES:4294967295" },
			bad_text{ CDROM_TRACK_METADATA2_TAG, "TRACK:1 TYPE:MODE1 SUBTYPE:NONE FRAMES:4 PREGAP:-1 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0" },
			// counts past int, which the scan takes wrapped to 4, or followed by other text
			bad_text{ CDROM_TRACK_METADATA_TAG, "TRACK:1 TYPE:MODE1 SUBTYPE:NONE FRAMES:4294967300" },
			bad_text{ CDROM_TRACK_METADATA_TAG, "TRACK:4294967297 TYPE:MODE1 SUBTYPE:NONE FRAMES:4" },
			bad_text{ CDROM_TRACK_METADATA_TAG, "TRACK:1 TYPE:MODE1 SUBTYPE:NONE FRAMES:4x" },
			bad_text{ CDROM_TRACK_METADATA_TAG, "TRACK:1 TYPE:MODE1 SUBTYPE:NONE FRAMES:+4" },
			bad_text{ CDROM_TRACK_METADATA2_TAG, "TRACK:1 TYPE:MODE1 SUBTYPE:NONE FRAMES:4 PREGAP:4294967296 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0" },
			bad_text{ CDROM_TRACK_METADATA2_TAG, "TRACK:1 TYPE:MODE1 SUBTYPE:NONE FRAMES:4 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:2147483648" },
			bad_text{ GDROM_TRACK_METADATA_TAG, "TRACK:1 TYPE:MODE1 SUBTYPE:NONE FRAMES:4 PAD:4294967296 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0" } })
	{
		SCOPED_TRACE(c.text);
		chd_file &chd = image(toc_of({}), numbered_frames(4));
		ASSERT_EQ(CHDERR_NONE, chd.write_metadata(c.tag, 0, std::string(c.text)));
		cdrom_toc toc{};
		EXPECT_EQ(CHDERR_INVALID_DATA, cdrom_parse_metadata(&chd, &toc));
		EXPECT_EQ(nullptr, cdrom_open(&chd));
	}
	// frames that fit one by one, but not with the padding of two tracks
	{
		// 3 frames are padded to 4 and so is the 1 frame of the second track: 8 frames in all,
		// against 4 in the image.
		chd_file &chd = image(toc_of({}), numbered_frames(4));
		ASSERT_EQ(CHDERR_NONE, chd.write_metadata(CDROM_TRACK_METADATA_TAG, 0, std::string("TRACK:1 TYPE:MODE1 SUBTYPE:NONE FRAMES:3")));
		ASSERT_EQ(CHDERR_NONE, chd.write_metadata(CDROM_TRACK_METADATA_TAG, 1, std::string("TRACK:2 TYPE:MODE1 SUBTYPE:NONE FRAMES:1")));
		EXPECT_EQ(nullptr, cdrom_open(&chd));
	}
	// a hundredth track entry: no disc holds it, and none is dropped in silence
	{
		chd_file &chd = image(toc_of({}), numbered_frames(4));
		// The numbers run from 1 to 99 and then start again at 1, so each text is valid by itself,
		// and FRAMES:0 keeps the size of the image out of it. What is refused is the count of
		// entries.
		for (u32 n = 0; n < 100; n++)
			ASSERT_EQ(CHDERR_NONE, chd.write_metadata(CDROM_TRACK_METADATA_TAG, n, util::string_format("TRACK:%u TYPE:MODE1 SUBTYPE:NONE FRAMES:0", (n % 99) + 1)));
		cdrom_toc toc{};
		EXPECT_EQ(CHDERR_INVALID_DATA, cdrom_parse_metadata(&chd, &toc));
	}
	// no track metadata at all
	chd_file &none = image(toc_of({}), numbered_frames(4));
	cdrom_toc toc{};
	testing::internal::CaptureStdout();
	// An image without tracks has an error of its own, distinct from the one for damaged text, so
	// a caller can tell the two apart.
	EXPECT_EQ(CHDERR_METADATA_NOT_FOUND, cdrom_parse_metadata(&none, &toc));
	testing::internal::GetCapturedStdout();
}

TEST_F(CdromViewTest, TheMetadataChainIsWalkedOnceAndALoopEndsIt)
{
	cdrom_toc const toc = toc_of({ track_of(CD_TRACK_MODE1, 4), track_of(CD_TRACK_AUDIO, 4) });
	chd_file &chd = image(toc, numbered_frames(8));
	// An entry with a foreign tag, to show that the walk returns entries of any tag, in the order
	// they were written.
	ASSERT_EQ(CHDERR_NONE, chd.write_metadata(HARD_DISK_IDENT_METADATA_TAG, CHDMETAINDEX_APPEND, std::string("other")));
	std::vector<chd_file::metadata_item> items;
	ASSERT_EQ(CHDERR_NONE, chd.read_all_metadata(items));
	ASSERT_EQ(3U, items.size());
	EXPECT_EQ(CDROM_TRACK_METADATA2_TAG, items[0].tag);
	EXPECT_EQ(CDROM_TRACK_METADATA2_TAG, items[1].tag);
	EXPECT_EQ(HARD_DISK_IDENT_METADATA_TAG, items[2].tag);
	EXPECT_EQ(CHD_MDFLAGS_CHECKSUM, items[2].flags);
	// Text is stored with its terminating zero, which the comparison leaves out.
	EXPECT_EQ("other", std::string(items[2].data.begin(), items[2].data.end() - 1));
	// The file is edited on disk from here on, so the image must be closed first and opened again
	// afterwards.
	chd.close();

	// the second entry's next field points back at the first
	std::vector<u8> data = read_file(path("view.chd"));
	// The file header holds the offset of the first metadata entry at byte 48, as 8 bytes with the
	// highest first.
	u64 first = 0;
	for (int i = 0; i < 8; i++)
		first = (first << 8) | data[48 + i];
	// An entry has its tag, flags and length in the first 8 bytes and the offset of the next entry
	// in the 8 after them.
	u64 second = 0;
	for (int i = 0; i < 8; i++)
		second = (second << 8) | data[first + 8 + i];
	// The shift goes from 56 down to 0, which writes the highest byte first, as it was read. The
	// chain now runs first, second, first, and no longer reaches the third entry.
	for (int i = 0; i < 8; i++)
		data[second + 8 + i] = u8(first >> (56 - 8 * i));
	write_file(path("view.chd"), data);
	// Opening still succeeds; the loop comes to light when the entries are walked, and the parser
	// and the view pass that failure on.
	ASSERT_EQ(CHDERR_NONE, m_chd.open(path("view.chd").c_str()));
	EXPECT_EQ(CHDERR_INVALID_METADATA, m_chd.read_all_metadata(items));
	cdrom_toc parsed{};
	EXPECT_EQ(CHDERR_INVALID_METADATA, cdrom_parse_metadata(&m_chd, &parsed));
	EXPECT_EQ(nullptr, cdrom_open(&m_chd));
}

TEST_F(CdromViewTest, TypeNamesAndAliases)
{
	// The numbers are written out instead of the constants because the binary metadata stores
	// them, so a change in their values would break existing images.
	struct name_case { const char *name; u32 type; u32 bytes; };
	for (const name_case &c : { name_case{ "MODE1", 0, 2048 }, name_case{ "MODE1_RAW", 1, 2352 }, name_case{ "MODE2", 2, 2336 }, name_case{ "MODE2_FORM1", 3, 2048 },
			name_case{ "MODE2_FORM2", 4, 2324 }, name_case{ "MODE2_FORM_MIX", 5, 2336 }, name_case{ "MODE2_RAW", 6, 2352 }, name_case{ "AUDIO", 7, 2352 },
			name_case{ "MODE1/2048", 0, 2048 }, name_case{ "MODE1/2352", 1, 2352 }, name_case{ "MODE2/2336", 2, 2336 }, name_case{ "MODE2/2048", 3, 2048 },
			name_case{ "MODE2/2324", 4, 2324 }, name_case{ "MODE2/2352", 6, 2352 } })
	{
		// 99 is neither a type nor a size in the table, so a call that left an output unset would
		// be noticed.
		u32 type = 99, bytes = 99;
		EXPECT_TRUE(cdrom_get_info_from_type_string(c.name, &type, &bytes)) << c.name;
		EXPECT_EQ(c.type, type) << c.name;
		EXPECT_EQ(c.bytes, bytes) << c.name;
		// Names with a slash are accepted but not given back: MODE1/2048 reads as type 0, and type
		// 0 is written as MODE1.
		if (!std::strchr(c.name, '/'))
		{
			EXPECT_STREQ(c.name, cdrom_get_type_string(c.type));
		}
	}
	// Names are matched by case, and a failed lookup leaves both outputs alone, so a caller's
	// defaults of 5 and 6 survive it.
	u32 type = 5, bytes = 6;
	EXPECT_FALSE(cdrom_get_info_from_type_string("mode1", &type, &bytes));
	EXPECT_EQ(5U, type);
	EXPECT_EQ(6U, bytes);
	EXPECT_STREQ("UNKNOWN", cdrom_get_type_string(8));
	EXPECT_STREQ("RW", cdrom_get_subtype_string(0));
	EXPECT_STREQ("RW_RAW", cdrom_get_subtype_string(1));
	EXPECT_STREQ("NONE", cdrom_get_subtype_string(2));
	// An unknown subtype reads as NONE, whereas an unknown type has the name UNKNOWN.
	EXPECT_STREQ("NONE", cdrom_get_subtype_string(77));
}

} // anonymous namespace
