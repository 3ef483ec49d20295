// The multimedia command set and the CD-ROM image device inside a small
// target device, over discs made at test time: an ISO from genisoimage
// (checked against isoinfo and dd), a CUE sheet with the ISO as track 1 and
// two sox tracks, and an all-audio five-track sheet for the play commands.
#include "machine/t10mmc.h"

#include "cd_test_images.h"
#include "emu_test_support.h"
#include "sound_test_reader.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using emu_test::machine_access;
using emu_test::mini_machine;

namespace {

// The class constructor names this record, and the record's initializer needs the complete class,
// so the record is declared here and defined below the class.
extern emu::detail::device_type_impl_base MMC_TARGET_record;

// A test drives it by hand: command() runs one command block, then read() or WriteData() moves the
// bytes of the data phase that follows. The image and player are subdevices, so a disc is loaded
// through image() and what is heard is checked through cdda().
class mmc_target_device : public device_t, public t10mmc
{
public:
	mmc_target_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, MMC_TARGET_record, tag, owner, clock)
	{
	}

	cdrom_image_device &image() { return *subdevice<cdrom_image_device>("image"); }
	cdda_device &cdda() { return *subdevice<cdda_device>("cdda"); }
	// The disc the command set is reading from at the moment, which is not always the one the
	// image device has open: it is null between a load and the next t10_reset().
	cdrom_file *held() const { return m_cdrom; }

	// Blocks are padded with zeros to 12 bytes, so a test lists only the leading bytes it cares
	// about: { 0x25 } goes out as 25h and eleven zeros.
	void command(std::vector<u8> block)
	{
		block.resize(12, 0);
		SetCommand(block.data(), int(block.size()));
		ExecCommand();
	}
	// the data-in bytes of the last command, with a canary behind them
	std::vector<u8> read(int length)
	{
		// A byte that still reads 0xa5 was not written. Tests look at data[length] to prove that
		// ReadData() stopped in time, and at bytes inside the length to see where a short answer
		// ended.
		std::vector<u8> data(size_t(length) + 16, 0xa5);
		ReadData(data.data(), length);
		return data;
	}

protected:
	void device_add_mconfig(machine_config &config) override
	{
		config.device_add("image", CDROM, 0);
		config.device_add("cdda", CDDA, 44100);
	}
	void device_start() override
	{
		set_image(&image());
		// The callback first stops the player, which reads from the same view, and then clears the
		// command set's own pointer to it.
		set_cdda(&cdda());
		// the view is about to close: nothing may keep reading it
		image().set_release_callback([this] () { cdda().stop_audio(); SetDevice(nullptr); });
		t10_start(*this);
	}
	// A reset is also the point where the command set takes up the disc now in the image device.
	void device_reset() override { t10_reset(); }
};

constinit emu::detail::device_type_impl_base MMC_TARGET_record{
		emu::detail::device_tag_struct<mmc_target_device>{}, "mmc_target", "MMC target", __FILE__ };

// The 300000-byte data file alone takes 147 blocks of 2048 bytes; the system area, descriptors,
// directories and end padding that genisoimage adds bring the volume above 300.
constexpr u32 ISO_FRAMES_EXPECTED_MIN = 300;

// A file that cannot be opened gives an empty vector, not an error, so callers that index or
// compare the result depend on its size being right.
std::vector<u8> file_bytes(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// the discs, made once for the suite
class discs
{
public:
	discs()
	{
		std::string const root = m_dir / "root";
		vexo_test::run("mkdir -p " + vexo_test::quote(root));
		// Random content makes the sectors differ from one another, so a read from the wrong block
		// cannot match by accident.
		vexo_test::run("head -c 300000 /dev/urandom > " + vexo_test::quote(root + "/data.bin"));
		// With a tool missing, the paths stay empty and the counts 0. SetUp() looks at this flag
		// and skips before a test can use them.
		usable = vexo_test::have_command("genisoimage") && vexo_test::have_command("sox") && vexo_test::have_command("isoinfo");
		if (!usable)
			return;
		iso = m_dir / "disc.iso";
		vexo_test::run("genisoimage -quiet -o " + vexo_test::quote(iso) + " " + vexo_test::quote(root));
		std::string const size = vexo_test::run_command("isoinfo -d -i " + vexo_test::quote(iso) + " | sed -n 's/^Volume size is: //p'");
		// stoul() stops at the line end and throws when isoinfo printed no size line, so a failed
		// run does not pass as a volume of 0 blocks.
		volume_blocks = u32(std::stoul(size));
		// Taken from the file length, not from the volume descriptor: this is the count that
		// decides where track 2 of the mixed disc starts.
		iso_frames = u32(file_bytes(iso).size() / 2048);

		// audio tracks of 150, 75, 60, 45 and 30 frames
		const u32 seconds_x75[] = { 150, 75, 60, 45, 30 };
		// The length goes to sox in seconds, frames / 75: 60 frames are 0.8 s, or 35280 stereo
		// samples of 4 bytes, 141120 bytes, which is 60 * 2352. The tones rise from 300 to 700 Hz
		// so that no two tracks sound alike.
		for (int t = 0; t < 5; t++)
		{
			std::string const bin = m_dir / ("a" + std::to_string(t) + ".bin");
			vexo_test::run("sox -n -r 44100 -c 2 -b 16 -e signed -L -t raw " + vexo_test::quote(bin) + " synth " +
					std::to_string(seconds_x75[t] / 75.0) + " sine " + std::to_string(300 + 100 * t));
			// Measured from what sox wrote, so the track starts expected by the tests follow the
			// real files.
			audio_frames.push_back(u32(file_bytes(bin).size() / 2352));
		}
		mixed = m_dir / "mixed.cue";
		// Each FILE begins again at 00:00:00, so a track's place on the disc is the sum of the
		// files before it: track 2 at iso_frames, track 3 at iso_frames + 150.
		m_dir.write("mixed.cue",
				"FILE \"disc.iso\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n"
				"FILE \"a0.bin\" BINARY\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n"
				"FILE \"a1.bin\" BINARY\n  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n");
		audio = m_dir / "audio.cue";
		std::string sheet;
		for (int t = 0; t < 5; t++)
			sheet += "FILE \"a" + std::to_string(t) + ".bin\" BINARY\n  TRACK 0" + std::to_string(t + 1) + " AUDIO\n    INDEX 01 00:00:00\n";
		// Tracks start at frames 0, 150, 225, 285 and 330, with the lead-out at 360.
		m_dir.write("audio.cue", sheet);
	}

	std::string path(const std::string &name) const { return m_dir / name; }

	bool usable = false;
	std::string iso, mixed, audio;
	u32 volume_blocks = 0;
	u32 iso_frames = 0;
	std::vector<u32> audio_frames;

private:
	vexo_test::temp_dir m_dir{ "t10mmc" };
};

// The discs are built on the first call, which comes from SetUp(), so a run that selects none of
// these tests starts no tools.
const discs &fixture()
{
	static const discs made;
	return made;
}

// Every test gets a new machine with an empty drive, while the disc files are shared and must not
// be changed by a test.
class T10mmcTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (!fixture().usable)
			GTEST_SKIP() << "needs genisoimage, isoinfo and sox";
		m.start();
		m.enable_logging();
		machine_access::set_phase(m.machine(), machine_phase::RUNNING);
		m.reset();
	}

	mmc_target_device &target() { return m.device<mmc_target_device>("target"); }
	// Load, then reset, because a load alone leaves the command set without a disc. A failed
	// ASSERT here leaves only this helper: the calling test carries on without the reset.
	void mount(const std::string &path)
	{
		ASSERT_EQ(image_init_result::PASS, target().image().load(path)) << path;
		target().t10_reset();
	}
	void expect_sense(u8 key, u8 asc, u8 ascq)
	{
		EXPECT_EQ(target().sense_key(), key);
		EXPECT_EQ(target().sense_asc(), asc);
		EXPECT_EQ(target().sense_ascq(), ascq);
	}
	// Multi-byte fields in SCSI answers are big-endian: 00 00 08 00 gives 2048.
	static u32 be32(const std::vector<u8> &d, size_t at) { return u32(d[at]) << 24 | u32(d[at + 1]) << 16 | u32(d[at + 2]) << 8 | d[at + 3]; }

	mini_machine m{ [] (machine_config &config, device_t &) { config.device_add<mmc_target_device>("target", MMC_TARGET_record, 0); } };
};

TEST_F(T10mmcTest, ReadCapacityIsTheVolumeSizeLessOneIn2048ByteBlocks)
{
	mount(fixture().iso);
	ASSERT_GE(fixture().volume_blocks, ISO_FRAMES_EXPECTED_MIN);
	target().command({ 0x25 });
	ASSERT_EQ(target().transfer_length(), 8);
	std::vector<u8> const d = target().read(8);
	EXPECT_EQ(be32(d, 0), fixture().volume_blocks - 1);
	EXPECT_EQ(be32(d, 4), 2048u);
}

TEST_F(T10mmcTest, Read10OfBlock16IsTheVolumeDescriptorAsDdSeesIt)
{
	mount(fixture().iso);
	// READ(10) has the address in bytes 2 to 5 and the block count in bytes 7 and 8: two blocks
	// from 16, where ISO 9660 puts its first volume descriptor.
	target().command({ 0x28, 0, 0, 0, 0, 16, 0, 0, 2 });
	ASSERT_EQ(target().phase(), t10spc::T10_PHASE_DATA_IN);
	ASSERT_EQ(target().transfer_length(), 4096);
	std::vector<u8> const d = target().read(4096);
	// The literal is in two pieces because the hex escape would otherwise run on into the C and D
	// that follow it.
	EXPECT_EQ(std::string(d.begin(), d.begin() + 6), std::string("\x01" "CD001", 6));
	vexo_test::temp_dir dir("dd");
	vexo_test::run("dd if=" + vexo_test::quote(fixture().iso) + " of=" + vexo_test::quote(dir / "blocks") + " bs=2048 skip=16 count=2 2>/dev/null");
	std::vector<u8> const want = file_bytes(dir / "blocks");
	// The comparison below walks 4096 bytes of this vector, so a short dd output has to stop the
	// test here.
	ASSERT_EQ(want.size(), 4096u);
	EXPECT_TRUE(std::equal(d.begin(), d.begin() + 4096, want.begin()));
	EXPECT_EQ(d[4096], 0xa5);
	// The position moves on with the data: 16 plus the two blocks read.
	EXPECT_EQ(target().lba(), 18u);
	EXPECT_EQ(target().last_lba(), 18u);
	EXPECT_EQ(target().status_code(), t10spc::T10_STATUS_GOOD);
	// a chunk shorter than the blocks writes no further than its length
	target().command({ 0x28, 0, 0, 0, 0, 16, 0, 0, 1 });
	std::vector<u8> const part = target().read(100);
	EXPECT_EQ(part[100], 0xa5);
}

TEST_F(T10mmcTest, The512ByteExtensionReadsQuartersOfSectors)
{
	mount(fixture().iso);
	target().command({ 0x15, 0, 0, 0, 12 });
	ASSERT_EQ(target().phase(), t10spc::T10_PHASE_DATA_OUT);
	// A 4-byte header whose last byte announces an 8-byte block descriptor; the descriptor ends
	// with the new block length, 00 02 00, or 512.
	u8 page[12] = { 0x00, 0, 0, 8, 0, 0, 0, 0, 0, 0, 2, 0 };
	target().WriteData(page, 12);
	target().command({ 0x28, 0, 0, 0, 0, 5, 0, 0, 2 });
	ASSERT_EQ(target().transfer_length(), 1024);
	std::vector<u8> const d = target().read(1024);
	std::vector<u8> const want = file_bytes(fixture().iso);
	// Block 5 now means byte 5 * 512 = 2560, the second quarter of sector 1, so both the sector
	// and the offset inside it are tested.
	EXPECT_TRUE(std::equal(d.begin(), d.begin() + 1024, want.begin() + 2048 + 512));
	target().command({ 0x25 });
	std::vector<u8> const cap = target().read(8);
	EXPECT_EQ(be32(cap, 0), fixture().volume_blocks - 1);
	EXPECT_EQ(be32(cap, 4), 512u);
}

TEST_F(T10mmcTest, ReadsOutsideTheDiscAndUnreadableSectorsFail)
{
	mount(fixture().mixed);
	u32 const leadout = fixture().iso_frames + fixture().audio_frames[0] + fixture().audio_frames[1];
	// The flag picks READ(12), whose count field has four bytes; READ(10) has two and could not
	// carry 0xffffff blocks.
	struct row { u32 lba; u32 blocks; bool twelve; };
	// READ(12) with 2^24 - 1 blocks once overflowed the transfer length
	const row beyond[] = { { leadout, 1, false }, { leadout - 1, 2, false }, { 0, 0xffffff, true }, { 0xffffffff, 1, true } };
	// The frame at leadout - 1 exists, so the second row fails by its length alone. In the last
	// row, address plus count wraps to 0 in 32 bits, which an end check done in u32 would let
	// through.
	for (const row &r : beyond)
	{
		SCOPED_TRACE(testing::Message() << r.lba << "+" << r.blocks);
		if (r.twelve)
			target().command({ 0xa8, 0, u8(r.lba >> 24), u8(r.lba >> 16), u8(r.lba >> 8), u8(r.lba), 0, u8(r.blocks >> 16), u8(r.blocks >> 8), u8(r.blocks) });
		else
			target().command({ 0x28, 0, u8(r.lba >> 24), u8(r.lba >> 16), u8(r.lba >> 8), u8(r.lba), 0, u8(r.blocks >> 8), u8(r.blocks) });
		EXPECT_EQ(target().status_code(), t10spc::T10_STATUS_CHECK_CONDITION);
		EXPECT_EQ(target().phase(), t10spc::T10_PHASE_STATUS);
		EXPECT_EQ(target().transfer_length(), 0);
		expect_sense(0x05, 0x21, 0x00);
	}

	// an audio frame has no mode-1 data: zeros, and MEDIUM ERROR
	u32 const audio = fixture().iso_frames;
	target().command({ 0x28, 0, u8(audio >> 24), u8(audio >> 16), u8(audio >> 8), u8(audio), 0, 0, 1 });
	// Unlike a range error, which leaves nothing to transfer, an unreadable sector still delivers
	// its full 2048 bytes, so the status is looked at after the read.
	ASSERT_EQ(target().transfer_length(), 2048);
	std::vector<u8> const d = target().read(2048);
	EXPECT_TRUE(std::all_of(d.begin(), d.begin() + 2048, [] (u8 b) { return b == 0; }));
	EXPECT_EQ(target().status_code(), t10spc::T10_STATUS_CHECK_CONDITION);
	expect_sense(0x03, 0x11, 0x00);
}

TEST_F(T10mmcTest, InquiryDecodesWithSgInq)
{
	mount(fixture().iso);
	target().command({ 0x12, 0, 0, 0, 0xff });
	ASSERT_EQ(target().transfer_length(), 36);
	std::vector<u8> const d = target().read(36);
	// Three fixed fields padded with spaces: vendor in 8 bytes, product in 16, revision in 4.
	EXPECT_EQ(std::string(d.begin() + 8, d.begin() + 36), "VEXO    Virtual CDROM   1.0 ");
	EXPECT_EQ(d[0], 0x05);
	EXPECT_EQ(d[1], 0x80);
	// Returns instead of skipping, since the checks above have already run and sg_inq is only a
	// second opinion.
	if (!vexo_test::have_command("sg_inq"))
		return;
	vexo_test::temp_dir dir("inq");
	std::string hex;
	for (int i = 0; i < 36; i++)
	{
		// Two hex digits, a space and the terminating zero fill this exactly.
		char digits[4];
		std::snprintf(digits, sizeof(digits), "%02x ", d[size_t(i)]);
		hex += digits;
	}
	dir.write("inq.hex", hex + "\n");
	std::string const out = vexo_test::run_command("sg_inq --inhex=" + vexo_test::quote(dir / "inq.hex") + " 2>&1");
	EXPECT_NE(out.find("Vendor identification: VEXO"), std::string::npos) << out;
	EXPECT_NE(out.find("Product identification: Virtual CDROM"), std::string::npos) << out;
	EXPECT_NE(out.find("Product revision level: 1.0"), std::string::npos) << out;
}

TEST_F(T10mmcTest, ModeSensePagesAndTheStopOnTrackCrossingBit)
{
	mount(fixture().iso);
	target().command({ 0x5a, 0, 0x2a, 0, 0, 0, 0, 0, 22 });
	std::vector<u8> const caps = target().read(22);
	// The page comes back with no mode header in front: byte 0 is the page code and 0x14 counts
	// the 20 bytes after it, 22 in all.
	const std::vector<u8> want_caps = { 0x2a, 0x14, 0, 0, 0x01, 0, 0, 0, 0x02, 0xc0, 0x01, 0, 0, 0, 0x02, 0xc0, 0, 0, 0, 0, 0, 0 };
	EXPECT_EQ(std::vector<u8>(caps.begin(), caps.begin() + 22), want_caps);

	// MODE SELECT page 0Eh with SOTC, read back through MODE SENSE
	target().command({ 0x55, 0, 0, 0, 0, 0, 0, 0, 16 });
	u8 page[16] = { 0x0e, 0x0e, 0x02, 0, 0, 0, 0, 0, 0x01, 0x80, 0x02, 0x40, 0x04, 0xff, 0x08, 0xff };
	target().WriteData(page, 16);
	EXPECT_EQ(target().sotc(), 1);
	target().command({ 0x5a, 0, 0x0e, 0, 0, 0, 0, 0, 16 });
	std::vector<u8> const audio = target().read(16);
	// Not an echo of the page sent: the page code gains 0x80, the flag byte gains 0x04, and the
	// volumes read as 0xff. The 0x80 and 0x40 that were written therefore have to be checked on
	// the player's outputs.
	const std::vector<u8> want_audio = { 0x8e, 0x0e, 0x06, 0, 0, 0, 0, 0, 0x01, 0xff, 0x02, 0xff, 0x04, 0xff, 0x08, 0xff };
	EXPECT_EQ(std::vector<u8>(audio.begin(), audio.begin() + 16), want_audio);
	// streams keep gains in 256ths
	EXPECT_NEAR(target().cdda().output_gain(0), 128.0f / 255.0f, 1.0f / 256);
	EXPECT_NEAR(target().cdda().output_gain(1), 64.0f / 255.0f, 1.0f / 256);
}

TEST_F(T10mmcTest, ReadTocOfTheThreeTrackDisc)
{
	mount(fixture().mixed);
	u32 const t2 = fixture().iso_frames;
	u32 const t3 = t2 + fixture().audio_frames[0];
	u32 const leadout = t3 + fixture().audio_frames[1];
	// Minutes, seconds and frames packed in one byte each, after adding the 150 frames that lie
	// before address 0: address 150 becomes 300 frames, 00:04:00, or 0x000400.
	auto msf = [] (u32 lba) { lba += 150; return (lba / 4500) << 16 | ((lba / 75) % 60) << 8 | (lba % 75); };
	struct entry { u8 control; u8 track; u32 start; };
	// transfer is the 4-byte header plus 8 bytes an entry: 36 for three tracks and the lead-out,
	// 12 for the lead-out alone. A start above the last track still lists the lead-out; one above
	// 0xaa lists nothing.
	struct row { u8 start; bool msf; int transfer; std::vector<entry> entries; };
	const row rows[] = {
		{ 0, false, 36, { { 0x14, 1, 0 }, { 0x10, 2, t2 }, { 0x10, 3, t3 }, { 0x10, 0xaa, leadout } } },
		{ 0, true, 36, { { 0x14, 1, 0 }, { 0x10, 2, t2 }, { 0x10, 3, t3 }, { 0x10, 0xaa, leadout } } },
		{ 2, false, 28, { { 0x10, 2, t2 }, { 0x10, 3, t3 }, { 0x10, 0xaa, leadout } } },
		{ 5, false, 12, { { 0x10, 0xaa, leadout } } },
		{ 0xb0, false, 4, { } },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(testing::Message() << "start " << int(r.start) << (r.msf ? " MSF" : " LBA"));
		// The allocation length, 0x0324 or 804 bytes, is larger than any answer here, so the
		// transfer length shows the table's own size.
		target().command({ 0x43, u8(r.msf ? 0x02 : 0), 0, 0, 0, 0, r.start, 0x03, 0x24 });
		ASSERT_EQ(target().transfer_length(), r.transfer);
		std::vector<u8> const d = target().read(r.transfer);
		// The length field does not count its own two bytes: 34 for a 36-byte answer. The track
		// numbers after it describe the whole disc, whatever track the list starts from.
		EXPECT_EQ((d[0] << 8) | d[1], r.transfer - 2);
		EXPECT_EQ(d[2], 1);
		EXPECT_EQ(d[3], 3);
		for (size_t i = 0; i < r.entries.size(); i++)
		{
			const entry &e = r.entries[i];
			EXPECT_EQ(d[4 + 8 * i + 1], e.control) << i;
			EXPECT_EQ(d[4 + 8 * i + 2], e.track) << i;
			EXPECT_EQ(be32(d, 4 + 8 * i + 4), r.msf ? msf(e.start) : e.start) << i;
		}
		EXPECT_EQ(d[size_t(r.transfer)], 0xa5);
	}
	// session information, also through the old format field
	for (const std::vector<u8> &block : { std::vector<u8>{ 0x43, 0, 1, 0, 0, 0, 0, 0, 12 }, std::vector<u8>{ 0x43, 0x02, 0, 0, 0, 0, 0, 0, 12, 0x40 } })
	{
		target().command(block);
		ASSERT_EQ(target().transfer_length(), 12);
		std::vector<u8> const d = target().read(12);
		EXPECT_EQ(std::vector<u8>(d.begin(), d.begin() + 8), (std::vector<u8>{ 0, 0x0a, 1, 1, 0, 0x14, 1, 0 }));
		EXPECT_EQ(be32(d, 8), (block[1] & 0x02) ? msf(0) : 0u);
	}
}

// The three tracks in one BIN file (the ISO as raw mode-1 frames), a sheet
// cd-info reads too: the starts it prints are the table's, LBA and MSF.
TEST_F(T10mmcTest, ReadTocStartsAreTheOnesCdInfoPrints)
{
	if (!vexo_test::have_command("cd-info"))
		GTEST_SKIP() << "needs cd-info";
	vexo_test::temp_dir dir("t10mmc_cdinfo");
	std::vector<u8> const iso = file_bytes(fixture().iso);
	std::vector<u8> bin;
	for (size_t f = 0; f < iso.size() / 2048; f++)
	{
		// A raw frame: sync pattern in bytes 0 to 11, the mode in byte 15, data from byte 16. The
		// frame address and the 288 bytes behind the data stay zero.
		u8 frame[2352]{};
		std::fill(frame + 1, frame + 11, u8(0xff));
		frame[15] = 1;
		std::copy_n(&iso[f * 2048], 2048, frame + 16);
		bin.insert(bin.end(), frame, frame + sizeof(frame));
	}
	for (const char *track : { "a0.bin", "a1.bin" })
	{
		std::vector<u8> const audio = file_bytes(fixture().path(track));
		bin.insert(bin.end(), audio.begin(), audio.end());
	}
	// The stream is a temporary, so the file is flushed and closed at the end of this statement,
	// before cd-info opens it.
	std::ofstream(dir / "single.bin", std::ios::binary).write(reinterpret_cast<const char *>(bin.data()), std::streamsize(bin.size()));
	// INDEX times count from the start of the BIN file, so no 150 is added here: frame 150 is
	// 00:02:00.
	auto msf_text = [] (u32 f) { return util::string_format("%02d:%02d:%02d", f / 4500, (f / 75) % 60, f % 75); };
	u32 const t2 = fixture().iso_frames;
	u32 const t3 = t2 + fixture().audio_frames[0];
	std::string const cue = dir.write("single.cue",
			"FILE \"single.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
			"  TRACK 02 AUDIO\n    INDEX 01 " + msf_text(t2) + "\n  TRACK 03 AUDIO\n    INDEX 01 " + msf_text(t3) + "\n");

	// "  2: 00:04:73  000223 audio ...": track (170 the lead-out), MSF, LSN
	std::istringstream report(vexo_test::run_command("cd-info --no-cddb --cue-file " + vexo_test::quote(cue) + " 2>/dev/null"));
	struct start { u32 track; u32 msf; u32 lsn; };
	std::vector<start> printed;
	for (std::string line; std::getline(report, line); )
	{
		unsigned track, m, sec, f, lsn;
		char type[16];
		// Only lines with all six fields are kept, which drops headings and other text; %15s
		// leaves room for the terminating zero.
		if (std::sscanf(line.c_str(), " %u: %u:%u:%u %u %15s", &track, &m, &sec, &f, &lsn, type) == 6)
			printed.push_back({ track == 170 ? 0xaa : track, m << 16 | sec << 8 | f, lsn });
	}
	// Three tracks and the lead-out. An empty list would let the loop below pass without comparing
	// anything.
	ASSERT_EQ(4u, printed.size()) << "cd-info printed no track list";

	mount(dir / "single.cue");
	for (bool msf : { false, true })
	{
		SCOPED_TRACE(msf ? "MSF" : "LBA");
		target().command({ 0x43, u8(msf ? 0x02 : 0), 0, 0, 0, 0, 0, 0x03, 0x24 });
		ASSERT_EQ(target().transfer_length(), 36);
		std::vector<u8> const d = target().read(36);
		for (size_t i = 0; i < printed.size(); i++)
		{
			EXPECT_EQ(d[4 + 8 * i + 2], printed[i].track) << i;
			// The printed MSF already includes the 150 frames: in the sample line, 223 + 150 = 373
			// frames, or 4 seconds and 73 frames.
			EXPECT_EQ(be32(d, 4 + 8 * i + 4), msf ? printed[i].msf : printed[i].lsn) << i;
		}
	}
}

TEST_F(T10mmcTest, PlayCommandsOnTheAudioDisc)
{
	mount(fixture().audio);
	// Running sums of the track lengths, so starts[n - 1] is the first frame of track n and the
	// last element is the lead-out.
	std::vector<u32> starts = { 0 };
	for (u32 const frames : fixture().audio_frames)
		starts.push_back(starts.back() + frames);
	auto &cdda = target().cdda();

	target().command({ 0x45, 0, 0, 0, 0, 0, 0, 0, 10 });
	EXPECT_EQ(target().status_code(), t10spc::T10_STATUS_GOOD);
	// A play from address 0 is taken as one from 150, in the command set and in the player alike.
	EXPECT_EQ(target().lba(), 150u);
	EXPECT_EQ(cdda.get_audio_lba(), 150u);

	// From 00:02:00 to 00:04:00 is frame 2 * 75 = 150 up to 300, so 150 blocks.
	target().command({ 0x47, 0, 0, 0, 2, 0, 0, 4, 0 });
	EXPECT_EQ(target().lba(), 150u);
	EXPECT_EQ(target().blocks(), 150u);

	struct row { int sotc; u8 end_track; u8 end_index; u32 from; u32 to; };
	// Each play starts at track 2. End index 1 stops where track 3 begins, after 75 frames; index
	// 2 plays track 3 as well, 135 frames. With the stop-on-crossing bit set, both end at the
	// track boundary.
	const row rows[] = {
		{ 0, 3, 1, starts[1], starts[2] },
		{ 0, 3, 2, starts[1], starts[3] },
		{ 1, 3, 1, starts[1], starts[2] },
		{ 1, 3, 2, starts[1], starts[2] },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(testing::Message() << "sotc " << r.sotc << " to " << int(r.end_track) << "/" << int(r.end_index));
		target().command({ 0x55, 0, 0, 0, 0, 0, 0, 0, 16 });
		u8 page[16] = { 0x0e, 0x0e, u8(r.sotc << 1), 0, 0, 0, 0, 0, 0x01, 0xff, 0x02, 0xff };
		target().WriteData(page, 16);
		target().command({ 0x48, 0, 0, 0, 2, 1, 0, r.end_track, r.end_index });
		EXPECT_EQ(target().status_code(), t10spc::T10_STATUS_GOOD);
		EXPECT_EQ(target().lba(), r.from);
		EXPECT_EQ(target().blocks(), r.to - r.from);
	}

	// start tracks outside the disc
	for (u8 const t1 : { u8(0), u8(6) })
	{
		target().command({ 0x48, 0, 0, 0, t1, 1, 0, 9, 1 });
		EXPECT_EQ(target().status_code(), t10spc::T10_STATUS_CHECK_CONDITION);
		expect_sense(0x05, 0x24, 0x00);
		// Collects the sense, as a host does after a failed command, before the next bad track
		// number is tried.
		target().command({ 0x03, 0, 0, 0, 18 });
		target().read(18);
	}
}

TEST_F(T10mmcTest, AFinishedPlayIsReportedOnceThroughRequestSense)
{
	mount(fixture().audio);
	target().command({ 0x45, 0, 0, 0, 0, 200, 0, 0, 5 });
	EXPECT_EQ(target().audio_sense(), 0x11);
	// Five frames last 5 / 75 s, about 67 ms, so the play is well over after 200 ms.
	m.advance(attotime::from_msec(200));
	ASSERT_EQ(target().cdda().audio_active(), 0);
	target().command({ 0x03, 0, 0, 0, 18 });
	std::vector<u8> d = target().read(18);
	EXPECT_EQ(d[2], 0x00);
	EXPECT_EQ(d[12], 0x00);
	EXPECT_EQ(d[13], 0x13);
	target().command({ 0x03, 0, 0, 0, 18 });
	d = target().read(18);
	// The first request has used the report up. The sub-channel header below still shows 0x13,
	// because reading the sense does not clear that status.
	EXPECT_EQ(d[13], 0x00);

	// READ SUB-CHANNEL without SUBQ: the header only
	target().command({ 0x42, 0, 0, 1, 0, 0, 0, 0, 16 });
	d = target().read(16);
	EXPECT_EQ(std::vector<u8>(d.begin(), d.begin() + 5), (std::vector<u8>{ 0, 0x13, 0, 0, 0xa5 }));
}

TEST_F(T10mmcTest, PlayingADataTrackEndsWithCheckCondition)
{
	mount(fixture().mixed);
	// Four ways to ask for audio inside the ISO track: by address, by time (00:02:00 is frame
	// 150), by the 12-byte form and by track number.
	const std::vector<u8> blocks[] = {
		{ 0x45, 0, 0, 0, 0, 10, 0, 0, 5 },
		{ 0x47, 0, 0, 0, 2, 0, 0, 3, 0 },
		{ 0xa5, 0, 0, 0, 0, 10, 0, 0, 0, 5 },
		{ 0x48, 0, 0, 0, 1, 1, 0, 1, 2 },
	};
	for (const std::vector<u8> &block : blocks)
	{
		SCOPED_TRACE(int(block[0]));
		target().command(block);
		EXPECT_EQ(target().status_code(), t10spc::T10_STATUS_CHECK_CONDITION);
		EXPECT_EQ(target().phase(), t10spc::T10_PHASE_STATUS);
		expect_sense(0x05, 0x64, 0x00);
		EXPECT_EQ(target().cdda().audio_active(), 0);
	}
}

TEST_F(T10mmcTest, ClosingTheViewStopsAudioAndDetachesIt)
{
	mount(fixture().audio);
	target().command({ 0x45, 0, 0, 0, 0, 0, 0, 0, 100 });
	ASSERT_EQ(target().cdda().audio_active(), 1);
	// a second load replaces the view; the holder lets go first
	ASSERT_EQ(image_init_result::PASS, target().image().load(fixture().mixed));
	// The load ran the release callback, and the new disc is not taken up before the reset below,
	// so nothing is held in between.
	EXPECT_EQ(target().held(), nullptr);
	EXPECT_EQ(target().cdda().audio_active(), 0);
	// Lets time pass with the old view gone: a player still attached to it would read a closed
	// disc here.
	m.advance(attotime::from_msec(50));
	target().t10_reset();
	EXPECT_EQ(target().held(), target().image().current_cdrom());
	target().image().unload();
	EXPECT_EQ(target().held(), nullptr);
	EXPECT_EQ(target().image().current_cdrom(), nullptr);
}

TEST_F(T10mmcTest, ImageLoadsAndFailures)
{
	// a ".chd" that is no container leaves no disc, with the container's error
	vexo_test::temp_dir dir("badchd");
	// Both spellings must reach the container loader, so the extension has to be matched without
	// regard to case.
	for (const char *name : { "bad.chd", "BAD.CHD" })
	{
		dir.write(name, "not a compressed image at all");
		EXPECT_EQ(image_init_result::FAIL, target().image().load(dir / name)) << name;
		EXPECT_EQ(target().image().current_cdrom(), nullptr);
	}
	mount(fixture().iso);
	EXPECT_NE(target().image().current_cdrom(), nullptr);
	target().image().unload();
	EXPECT_EQ(target().image().current_cdrom(), nullptr);
	target().t10_reset();
	// back() on an empty log is undefined, so this has to stop the test first.
	ASSERT_FALSE(m.log().empty());
	EXPECT_EQ(m.log().back(), "[:target] T10MMC :target:image: no CD found!\n");
}

} // namespace

namespace {

// Stored as it is (under either case of the extension) and through each CD
// codec, the image reads back every sector of the ISO.
TEST_F(T10mmcTest, TheIsoAsACompressedHunkImageInEitherCaseAndEachCodec)
{
	vexo_test::temp_dir dir("isochd");
	std::vector<u8> const want = file_bytes(fixture().iso);
	u32 const blocks = u32(want.size() / 2048);
	struct image_case { const char *name; chd_codec_type codec; };
	const image_case cases[] = {
		{ "disc.chd", CHD_CODEC_NONE },
		{ "DISC.CHD", CHD_CODEC_NONE },
		{ "cdlz.chd", CHD_CODEC_CD_LZMA },
		{ "cdzl.chd", CHD_CODEC_CD_ZLIB },
		{ "cdfl.chd", CHD_CODEC_CD_FLAC },
	};
	for (const image_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		ASSERT_FALSE(vexo_test::write_mode1_chd(want, dir / c.name, c.codec).empty());
		mount(dir / c.name);
		target().command({ 0x25 });
		std::vector<u8> const cap = target().read(8);
		EXPECT_EQ(be32(cap, 0), blocks - 1);
		// The whole image in one READ(10). Its count has 16 bits, and an ISO around a 300000-byte
		// file stays far below 65535 blocks.
		target().command({ 0x28, 0, 0, 0, 0, 0, 0, u8(blocks >> 8), u8(blocks) });
		ASSERT_EQ(target().transfer_length(), int(want.size()));
		std::vector<u8> const d = target().read(int(want.size()));
		EXPECT_TRUE(std::equal(want.begin(), want.end(), d.begin()));
		EXPECT_EQ(target().status_code(), t10spc::T10_STATUS_GOOD);
	}
}

} // namespace

namespace {

TEST_F(T10mmcTest, ThePlayersOutputIsTheSoxTrack)
{
	mount(fixture().audio);
	auto &cdda = target().cdda();
	int outputnum;
	// Attached before the play command, so the first sample captured is the first one played and
	// the comparison needs no offset.
	auto out = sound_test::capture(cdda, *cdda.output_to_stream_output(0, outputnum));
	// track 2 starts at frame 150; ten frames of it
	target().command({ 0x45, 0, 0, 0, 0, 150, 0, 0, 10 });
	ASSERT_EQ(target().status_code(), t10spc::T10_STATUS_GOOD);
	m.advance(attotime::from_msec(200));
	// The files are numbered from 0, so track 2 is a1.bin.
	std::vector<u8> const bin = file_bytes(fixture().path("a1.bin"));
	const auto &played = out->read();
	// Ten frames of 2352 / 4 = 588 stereo samples. The size check keeps the loop inside the
	// captured data; what follows the play is not compared.
	ASSERT_GE(played[0].size(), 5880u);
	for (size_t i = 0; i < 5880; i++)
	{
		// The file interleaves little-endian 16-bit samples, left then right, 4 bytes a pair. The
		// match is exact, so any gain or resampling on the way would fail it.
		ASSERT_EQ(played[0][i], s16(bin[i * 4] | (bin[i * 4 + 1] << 8))) << i;
		ASSERT_EQ(played[1][i], s16(bin[i * 4 + 2] | (bin[i * 4 + 3] << 8))) << i;
	}
	EXPECT_EQ(cdda.audio_ended(), 1);
}

} // namespace
