// The laserdisc base under a test player whose field_update returns what
// generic_update gives: the disc checks at start, the defaults without a
// disc, the screens, the head and its slider, and the generic player states.
#include "machine/laserdsc.h"

#include "emu_test_support.h"

#include "../../lib/util/chd/memory_source.h"

#include "test_command.h"
#include "test_tempdir.h"

#include "avhuff.h"
#include "machine/config.h"
#include "render/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

// Declared ahead of the class because its constructor already names TEST_LASERDISC; the definition
// follows the class, where the type is complete.
DECLARE_DEVICE_TYPE(TEST_LASERDISC, test_laserdisc_device)

class test_laserdisc_device : public laserdisc_device
{
public:
	test_laserdisc_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: laserdisc_device(mconfig, TEST_LASERDISC, tag, owner, clock)
	{
	}

	// This and saved_state hand out writable references, so a test can put the player into any
	// state without playing its way there.
	player_state_info &player_state() { return m_player_state; }
	player_state_info &saved_state() { return m_saved_state; }
	// Goes through advance_slider rather than setting the track, so the base's limits on the head
	// still apply. From track 1, set_track(899) is a move of 898.
	void set_track(s32 track) { advance_slider(track - current_track()); }
	// a new state replaces the current one; otherwise the substate changed in place stays
	void apply(const player_state_info &next)
	{
		// Only m_state is compared. When it is unchanged, next is dropped whole, because
		// generic_update counts in m_player_state itself: in slow forward the substate goes from 0
		// to 1 there, and copying next over it could undo the count.
		if (next.m_state != m_player_state.m_state)
			m_player_state = next;
	}
	// In audio, bit 0 mutes the left output and bit 1 the right one; a nonzero video value
	// squelches the picture.
	void squelch(u8 audio, u8 video) { m_audiosquelch = audio; m_videosquelch = video; }
	const bitmap_yuy16 &shown() const { return current_frame(); }
	// what the sound system would take: samples of both outputs
	std::pair<std::vector<stream_sample_t>, std::vector<stream_sample_t>> pull(int samples)
	{
		// The buffers start out as 7, not 0, so a test that expects silence proves that zeros were
		// written and not that the buffers were left alone.
		std::vector<stream_sample_t> left(std::size_t(samples), 7), right(std::size_t(samples), 7);
		stream_sample_t *outputs[2] = { left.data(), right.data() };
		int index;
		// One call fills both outputs. The stream is looked up through output 0, and there are no
		// inputs to pass.
		sound_stream_update(*output_to_stream_output(0, index), nullptr, outputs, samples);
		return { left, right };
	}
	// Read during a reset, so a change takes effect at the next one.
	bool lift_squelch_on_reset = true;
	// Counts the calls of field_overlay. It stays 0 when the player runs without a disc.
	int overlay_calls = 0;

protected:
	void device_reset() override
	{
		// The base resets first, so the cleared squelch is what remains when the reset ends and
		// fields can be read at once.
		laserdisc_device::device_reset();
		if (lift_squelch_on_reset)
			squelch(0, 0);
	}
	void field_vsync(const vbi_metadata &, int, const attotime &) override { }
	s32 field_update(const vbi_metadata &vbi, int fieldnum, const attotime &curtime) override
	{
		// The track count goes back to the base unchanged, but the state is applied before
		// returning, so the next field already starts from it.
		player_state_info next;
		s32 const tracks = generic_update(vbi, fieldnum, curtime, next);
		apply(next);
		return tracks;
	}
	void field_overlay(bitmap_yuy16 &) override { ++overlay_calls; }
};

DEFINE_DEVICE_TYPE(TEST_LASERDISC, test_laserdisc_device, "test_laserdisc", "Test Laserdisc Player")

// one field of a disc: its packed VBI entry and, for small discs, a flat picture
struct field_spec
{
	u8 white_flag = 0;
	// Codes as 24-bit values; 0 stands for a line without a code.
	u32 line16 = 0, line17 = 0, line18 = 0, line1718 = 0;
	// the field's Y/chroma words and sound; empty for a flat test field
	std::vector<u16> pixels;
	// Fill both or neither, with equal lengths: make_disc looks only at left to see whether there
	// is sound, and uses its size as the sample count of both channels.
	std::vector<s16> left, right;
};

// Stores the low 24 bits, highest byte first: 0xf80097 becomes f8 00 97.
void put24(u8 *dest, u32 value)
{
	dest[0] = u8(value >> 16);
	dest[1] = u8(value >> 8);
	dest[2] = u8(value);
}

std::vector<u8> pack_vbi(const std::vector<field_spec> &fields)
{
	// Sixteen bytes a field: the white flag is byte 3, then come four codes of three bytes each,
	// at 4, 7, 10 and 13. Bytes 0 to 2 stay 0.
	std::vector<u8> packed(fields.size() * 16, 0);
	for (std::size_t i = 0; i < fields.size(); ++i)
	{
		u8 *const entry = &packed[i * 16];
		entry[3] = fields[i].white_flag;
		put24(entry + 4, fields[i].line16);
		put24(entry + 7, fields[i].line17);
		put24(entry + 10, fields[i].line18);
		put24(entry + 13, fields[i].line1718);
	}
	return packed;
}

// the frame number code of a frame: F and five BCD digits
u32 frame_code(u32 frame)
{
	u32 code = 0xf00000;
	// The lowest digit goes into the lowest four bits, so 54321 first gives 0xf54321.
	for (int digit = 0, shift = 0; digit < 5; ++digit, shift += 4, frame /= 10)
		code |= (frame % 10) << shift;
	// This bit is the top bit of the fifth digit: 54321 ends up as 0xfd4321 and 97 as 0xf80097.
	// The first digit therefore has only three bits of its own, and numbers stay distinct up to
	// 79999.
	return code | 0x080000;
}

// A disc of small fields: width x lines, a few samples each, with the
// metadata as given (nullptr leaves an item out).
struct disc_options
{
	u32 width = 16;
	u32 lines = 8;
	u32 samples = 4;
	// This text does not follow width and lines. It equals the text make_disc builds for 16 x 8,
	// so a disc of another size has to set it too, or this one would replace the right one.
	std::string avav = "FPS:59.940000 WIDTH:16 HEIGHT:8 INTERLACED:1 CHANNELS:2 SAMPLERATE:48000";
	bool with_avav = true;
	bool with_avld = true;
	// Zero bytes added behind the VBI entries; 16 makes the block exactly one entry too long.
	int avld_extra = 0;
	chd_codec_type codec = CHD_CODEC_AVHUFF;
};

// The compressor checks the A/V text against the hunk size, so the disc is
// made with a good one and the text under test replaces it afterwards.
std::unique_ptr<chd_file> make_disc(const std::string &path, const std::vector<field_spec> &fields, const disc_options &options = {})
{
	std::string const good = "FPS:59.940000 WIDTH:" + std::to_string(options.width) + " HEIGHT:" + std::to_string(options.lines)
			+ " INTERLACED:1 CHANNELS:2 SAMPLERATE:48000";
	// a raw field of 801 samples a channel fits every hunk
	u32 hunkbytes = 12 + 2 * 801 * 2 + options.width * options.lines * 2;
	std::vector<std::vector<u8>> hunks;
	for (std::size_t f = 0; f < fields.size(); ++f)
	{
		bitmap_yuy16 bitmap{ s32(options.width), s32(options.lines) };
		// Field f gets the flat word 0x1080 + f, so neighbouring fields can be told apart.
		bitmap.fill(u16(0x1080 + f), bitmap.cliprect());
		if (!fields[f].pixels.empty())
		{
			// Copied row by row, since a bitmap's rows may be further apart in memory than its
			// width. The pixels given must hold width x lines words.
			for (u32 y = 0; y < options.lines; ++y)
				std::memcpy(&bitmap.pix(s32(y)), &fields[f].pixels[y * options.width], options.width * 2);
		}
		// Without sound of its own, field f holds the constant f on the left and -f on the right,
		// which tells both the fields and the channels apart.
		std::vector<s16> left(options.samples, s16(f)), right(options.samples, s16(-s16(f)));
		if (!fields[f].left.empty())
		{
			left = fields[f].left;
			right = fields[f].right;
		}
		// Taken only after the sound is final, because assigning to the vectors can move their
		// data.
		const s16 *channels[2] = { left.data(), right.data() };
		std::vector<u8> frame;
		// An EXPECT and not an ASSERT, here and below, because ASSERT returns without a value and
		// this function has one to return.
		EXPECT_EQ(AVHUFF_OK, avhuff_encoder::assemble_data(frame, bitmap, 2, u32(left.size()), channels));
		// Starts at 12 + 3204 + 256 = 3472 bytes for a default disc and grows if an assembled
		// field is larger.
		hunkbytes = std::max(hunkbytes, u32(frame.size()));
		hunks.push_back(std::move(frame));
	}
	std::vector<u8> bytes;
	for (std::vector<u8> &hunk : hunks)
	{
		// The hunks of a CHD all have one size, which is known only once every field has been
		// assembled; hence this second pass that pads each one with zeros.
		hunk.resize(hunkbytes, 0);
		bytes.insert(bytes.end(), hunk.begin(), hunk.end());
	}
	auto disc = std::make_unique<vexo_chd_test::memory_source>(bytes);
	// One field is one hunk, so hunk n of the disc is fields[n] and a track is two hunks.
	EXPECT_EQ(CHDERR_NONE, disc->create(path.c_str(), bytes.size(), hunkbytes, hunkbytes, { options.codec, CHD_CODEC_NONE, CHD_CODEC_NONE, CHD_CODEC_NONE }));
	EXPECT_EQ(CHDERR_NONE, disc->write_metadata(0x41564156, 0, good));
	if (options.with_avld)
	{
		std::vector<u8> vbi = pack_vbi(fields);
		vbi.resize(vbi.size() + std::size_t(options.avld_extra), 0);
		EXPECT_EQ(CHDERR_NONE, disc->write_metadata(0x41564c44, 0, vbi.data(), u32(vbi.size())));
	}
	EXPECT_EQ(CHDERR_NONE, disc->compress_all());
	// The text is deleted, replaced or left alone. Leaving it is the normal case: if the wanted
	// text equals the good one there is nothing to write.
	if (!options.with_avav)
	{
		EXPECT_EQ(CHDERR_NONE, disc->delete_metadata(0x41564156, 0));
	}
	else if (options.avav != good)
	{
		EXPECT_EQ(CHDERR_NONE, disc->write_metadata(0x41564156, 0, options.avav));
	}
	return disc;
}

// fields numbered as frames first..first+count-1, two fields a frame
std::vector<field_spec> numbered_fields(u32 first, u32 frames)
{
	// Only the first field of each pair has the white flag and the number; the second has no codes
	// at all. 1000 frames give 2000 fields and so 1000 disc tracks.
	std::vector<field_spec> fields;
	for (u32 i = 0; i < frames; ++i)
	{
		field_spec f;
		f.line1718 = frame_code(first + i);
		f.white_flag = 1;
		fields.push_back(f);
		fields.push_back(field_spec{});
	}
	return fields;
}

// what the audio callback was given for one field
struct heard_field
{
	int rate;
	std::vector<s16> left, right;
};

// A machine with a player "ld" and a screen "screen". It borrows the disc and the list of heard
// fields as plain pointers, so both must outlive it: declare them before the machine. A null disc
// means a player with none.
class player_machine
{
public:
	using extra_config = std::function<void (test_laserdisc_device &)>;

	explicit player_machine(chd_file *disc, bool pal = false, std::vector<heard_field> *heard = nullptr, extra_config extra = nullptr)
		: m_machine([disc, pal, heard, extra] (machine_config &config, device_t &) {
			auto &ld = config.device_add<test_laserdisc_device>("ld", TEST_LASERDISC, 0);
			if (pal)
				ld.add_pal_screen(config, "screen");
			else
				ld.add_ntsc_screen(config, "screen");
			ld.set_get_disc([disc] () { return disc; }, "disc");
			if (heard)
			{
				ld.set_audio([heard] (int rate, int samples, const s16 *left, const s16 *right) {
					// The samples are copied so that the record outlives the callback. A field
					// with no sound is still recorded, with empty vectors, so the list keeps
					// counting fields.
					heard->push_back(heard_field{ rate, std::vector<s16>(left, left + samples), std::vector<s16>(right, right + samples) });
				}, "audio");
			}
			// Runs last, when the screen and the disc callback are already set up, but still
			// before the machine starts.
			if (extra)
				extra(ld);
		})
	{
	}

	// Kept apart from the constructor so that a test can set options in between and can catch what
	// the disc checks throw. The reset is what lifts the squelch.
	void start()
	{
		m_machine.start();
		m_machine.reset();
	}

	test_laserdisc_device &ld() { return m_machine.device<test_laserdisc_device>("ld"); }
	screen_device &screen() { return m_machine.device<screen_device>("screen"); }
	mini_machine &machine() { return m_machine; }

private:
	mini_machine m_machine;
};

// Returns the message with which the start fails, or an empty string if it succeeds. Any other
// kind of exception passes through and fails the test.
std::string start_error(chd_file *disc)
{
	player_machine m(disc);
	try
	{
		m.start();
	}
	catch (const emu_fatalerror &error)
	{
		return error.what();
	}
	return "";
}

} // anonymous namespace

TEST(Laserdisc, DiscChecksAtStart)
{
	vexo_test::temp_dir dir;
	struct check_case
	{
		const char *what;
		disc_options options;
		int fields;
		const char *error;
	};
	auto with_avav = [] (const char *text) { disc_options o; o.avav = text; return o; };
	disc_options no_avav; no_avav.with_avav = false;
	disc_options no_avld; no_avld.with_avld = false;
	// Four fields need 64 bytes; this block has 80.
	disc_options long_avld; long_avld.avld_extra = 16;
	disc_options zlib; zlib.codec = CHD_CODEC_ZLIB;
	// The values stand on both sides of each limit: width and height 4096 pass where tested and
	// 4097 fails, and 192000 Hz passes while 192001 fails. At 0.000001 fields a second one field
	// would need 48 billion samples, whereas 1 field a second at 192000 Hz needs exactly one
	// second of sound and passes.
	const check_case cases[] = {
		{ "a good disc", {}, 4, "" },
		{ "another codec", zlib, 4, "Laserdisc video must be compressed with the A/V codec!" },
		{ "no AVAV", no_avav, 4, "Non-A/V CHD file specified" },
		{ "six values", with_avav("FPS:59.940000 WIDTH:16 HEIGHT:8 INTERLACED:1 CHANNELS:2"), 4, "Invalid metadata in CHD file" },
		{ "field rate 0", with_avav("FPS:0.000000 WIDTH:16 HEIGHT:8 INTERLACED:1 CHANNELS:2 SAMPLERATE:48000"), 4, "Invalid metadata in CHD file" },
		{ "negative field rate", with_avav("FPS:-60.000000 WIDTH:16 HEIGHT:8 INTERLACED:1 CHANNELS:2 SAMPLERATE:48000"), 4, "Invalid metadata in CHD file" },
		{ "width 0", with_avav("FPS:59.940000 WIDTH:0 HEIGHT:8 INTERLACED:1 CHANNELS:2 SAMPLERATE:48000"), 4, "Invalid metadata in CHD file" },
		{ "width 4097", with_avav("FPS:59.940000 WIDTH:4097 HEIGHT:8 INTERLACED:1 CHANNELS:2 SAMPLERATE:48000"), 4, "Invalid metadata in CHD file" },
		{ "height -8", with_avav("FPS:59.940000 WIDTH:16 HEIGHT:-8 INTERLACED:1 CHANNELS:2 SAMPLERATE:48000"), 4, "Invalid metadata in CHD file" },
		{ "height 4097", with_avav("FPS:59.940000 WIDTH:16 HEIGHT:4097 INTERLACED:1 CHANNELS:2 SAMPLERATE:48000"), 4, "Invalid metadata in CHD file" },
		{ "rate 0", with_avav("FPS:59.940000 WIDTH:16 HEIGHT:8 INTERLACED:1 CHANNELS:2 SAMPLERATE:0"), 4, "Invalid metadata in CHD file" },
		{ "rate 192001", with_avav("FPS:59.940000 WIDTH:16 HEIGHT:8 INTERLACED:1 CHANNELS:2 SAMPLERATE:192001"), 4, "Invalid metadata in CHD file" },
		{ "the limits themselves", with_avav("FPS:1.000000 WIDTH:4096 HEIGHT:1 INTERLACED:1 CHANNELS:2 SAMPLERATE:192000"), 4, "" },
		{ "a field rate so low a field outlasts a second of sound", with_avav("FPS:0.000001 WIDTH:16 HEIGHT:8 INTERLACED:1 CHANNELS:2 SAMPLERATE:48000"), 4, "Invalid metadata in CHD file" },
		{ "progressive", with_avav("FPS:59.940000 WIDTH:16 HEIGHT:8 INTERLACED:0 CHANNELS:2 SAMPLERATE:48000"), 4, "Laserdisc video must be interlaced!" },
		{ "no AVLD", no_avld, 4, "Precomputed VBI metadata missing or incorrect size" },
		{ "AVLD one entry long", long_avld, 4, "Precomputed VBI metadata missing or incorrect size" },
		{ "one hunk, no whole track", {}, 1, "Invalid metadata in CHD file" },
	};
	int index = 0;
	for (const check_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		std::vector<field_spec> fields = numbered_fields(1, 2);
		// Cuts the four fields down to one for the last case. One hunk is half a track, which
		// leaves the disc with no whole track.
		fields.resize(std::size_t(c.fields));
		// Each case gets a file and a machine of its own, so nothing carries over from a disc that
		// was refused.
		std::unique_ptr<chd_file> disc = make_disc(dir / ("disc" + std::to_string(index++) + ".chd"), fields, c.options);
		EXPECT_EQ(std::string(c.error), start_error(disc.get()));
	}
}

TEST(Laserdisc, NoDiscGivesTheEmptyFrameSilenceAndTheDefaults)
{
	player_machine m(nullptr);
	m.start();
	// 48000 samples at 59.94 fields a second are 800.8 a field, rounded up to 801. The ring holds
	// four such fields: 4 x 801 = 3204.
	EXPECT_EQ(801u, m.ld().max_samples_per_field());
	EXPECT_EQ(3204u, m.ld().audio_buffer_size());
	EXPECT_EQ(0u, m.ld().disc_tracks());
	EXPECT_EQ(56100, m.ld().max_track());
	const bitmap_yuy16 &empty = m.ld().empty_frame();
	EXPECT_EQ(720, empty.width());
	EXPECT_EQ(480, empty.height());
	// Luma 0 in the high byte and the neutral chroma 0x80 in the low one, which is black. The
	// opposite corner is checked as well, to see that the fill reaches the end.
	EXPECT_EQ(0x0080, empty.pix(0, 0));
	EXPECT_EQ(0x0080, empty.pix(479, 719));
	// About 12 fields, so the field timers run many times without a disc to read from.
	m.machine().advance(attotime::from_msec(200));
	EXPECT_EQ(1, m.ld().current_track() >= 1);
	EXPECT_EQ(0, m.ld().overlay_calls);
}

TEST(Laserdisc, NtscAndPalScreens)
{
	struct screen_case { bool pal; u32 clock; int htotal, vtotal, max_x, min_y, max_y; };
	// The visible area is 704 x 480 for NTSC (rows 44 to 523) and 768 x 576 for PAL (rows 48 to
	// 623).
	const screen_case cases[] = {
		{ false, 28'636'362, 910, 525, 703, 44, 523 },
		{ true, 35'468'940, 1135, 625, 767, 48, 623 },
	};
	for (const screen_case &c : cases)
	{
		SCOPED_TRACE(c.pal ? "PAL" : "NTSC");
		player_machine m(nullptr, c.pal);
		m.start();
		screen_device &s = m.screen();
		EXPECT_EQ(c.htotal, s.width());
		EXPECT_EQ(c.vtotal, s.height());
		EXPECT_EQ(0, s.visible_area().min_x);
		EXPECT_EQ(c.max_x, s.visible_area().max_x);
		EXPECT_EQ(c.min_y, s.visible_area().min_y);
		EXPECT_EQ(c.max_y, s.visible_area().max_y);
		// The time of one clock is rounded to whole attoseconds first and multiplied afterwards;
		// dividing the whole frame by the clock could differ in the last digits. For NTSC, 910 x
		// 525 clocks at 28636362 Hz are about 16.68 ms.
		EXPECT_EQ(attotime::from_hz(c.clock).as_attoseconds() * c.htotal * c.vtotal, s.frame_period().as_attoseconds());
	}
}

TEST(Laserdisc, SliderPositionsAndHeadLimits)
{
	vexo_test::temp_dir dir;
	std::unique_ptr<chd_file> disc = make_disc(dir / "disc.chd", numbered_fields(1, 1000));
	player_machine m(disc.get());
	m.start();
	m.ld().lift_squelch_on_reset = false;
	EXPECT_EQ(1000u, m.ld().disc_tracks());
	// The same as without a disc: the head's range does not depend on how much data the disc has.
	EXPECT_EQ(56100, m.ld().max_track());
	struct position { s32 track; int slider; };
	// Each value sits at the edge of a zone. The disc's data begins at track 900 and with 1000
	// tracks ends at 1899, so the change at 1900 moves with the size of the disc; the others are
	// fixed.
	const position positions[] = {
		{ 1, 0 }, { 899, 1 }, { 900, 2 }, { 1899, 2 }, { 1900, 3 }, { 54899, 3 }, { 54900, 4 }, { 56099, 5 },
	};
	for (const position &p : positions)
	{
		SCOPED_TRACE(p.track);
		m.ld().set_track(p.track);
		EXPECT_EQ(p.track, m.ld().current_track());
		EXPECT_EQ(p.slider, int(m.ld().get_slider_position()));
	}
	// The head is held between 1 and max_track() - 1. A move that goes too far stops at the end
	// and is not refused.
	m.ld().set_track(1);
	m.ld().advance_slider(-5000);
	EXPECT_EQ(1, m.ld().current_track());
	m.ld().set_track(56099);
	m.ld().advance_slider(5);
	EXPECT_EQ(56099, m.ld().current_track());
}

TEST(Laserdisc, SliderSpeedMovesOneTrackPerHalfFrame)
{
	player_machine m(nullptr);
	m.start();
	test_laserdisc_device &ld = m.ld();
	// The speed is in tracks per frame period, so at speed 2 one track takes half a period, and
	// ten halves lead from 1000 to 1010.
	attotime const half = m.screen().frame_period() / 2;
	ld.set_track(1000);
	ld.set_slider_speed(2);
	m.machine().advance(half * 10);
	// Called for its effect: it brings the head up to the present time. current_track() is read
	// only after it.
	ld.get_slider_position();
	EXPECT_EQ(1010, ld.current_track());
	ld.set_slider_speed(0);
	// Time at speed 0 must not be made up for later, which the next step would show as a wrong
	// track: four halves at -2 have to end on 1006.
	m.machine().advance(half * 10);
	ld.get_slider_position();
	EXPECT_EQ(1010, ld.current_track());
	ld.set_slider_speed(-2);
	m.machine().advance(half * 4);
	ld.get_slider_position();
	EXPECT_EQ(1006, ld.current_track());
}

TEST(Laserdisc, GenericUpdate)
{
	player_machine m(nullptr);
	m.start();
	test_laserdisc_device &ld = m.ld();
	using info = laserdisc_device::player_state_info;
	auto const frame_field = [] (u32 frame) { vbi_metadata v{}; v.line17_18_code = frame_code(frame); return v; };
	vbi_metadata const plain{};
	vbi_metadata leadout{};
	leadout.line17_18_code = 0x80eeee;
	// Every call gets this same time and the machine is not advanced, so only these calls change
	// the state. An end time of zero has then passed and attotime::never has not.
	attotime const now = m.machine().machine().time();
	// The field to feed in, then what is expected of it: the tracks to move, and the state,
	// substate and parameter afterwards.
	struct call { vbi_metadata vbi; int field; s32 tracks; u32 state; s32 substate; s32 param; };
	struct update_case
	{
		const char *what;
		info start;
		// Run in order on one state, each call going on from where the last one left it.
		std::vector<call> calls;
	};
	// A seek aims two frames short: from 50 to 100 it moves 100 - 2 - 50 = 48 tracks, and from 200
	// it moves -103, to 97. Once close, as at 97, substate 1 plays on, one track each field 1,
	// until frame 100 turns up. PAUSED then keeps in its parameter the field on which the frame
	// was found: 0 here, but 1 when playing to frame 7. Slow forward with parameter 2 counts field
	// 1 only, and moves on every third one.
	const update_case cases[] = {
		{ "seeking 50 to 100", { laserdisc_device::LDSTATE_SEEKING, 0, 100, attotime::zero },
			{ { frame_field(50), 1, 48, laserdisc_device::LDSTATE_SEEKING, 0, 100 },
			  { frame_field(97), 1, 0, laserdisc_device::LDSTATE_SEEKING, 1, 100 },
			  { plain, 1, 1, laserdisc_device::LDSTATE_SEEKING, 1, 100 },
			  { frame_field(99), 0, 0, laserdisc_device::LDSTATE_SEEKING, 1, 100 },
			  { frame_field(100), 0, 0, laserdisc_device::LDSTATE_PAUSED, 1, 0 } } },
		{ "seeking from the lead-out", { laserdisc_device::LDSTATE_SEEKING, 0, 100, attotime::zero },
			{ { leadout, 1, -5000, laserdisc_device::LDSTATE_SEEKING, 0, 100 } } },
		{ "seeking backwards", { laserdisc_device::LDSTATE_SEEKING, 0, 100, attotime::zero },
			{ { frame_field(200), 0, -103, laserdisc_device::LDSTATE_SEEKING, 0, 100 } } },
		{ "slow forward, parameter 2", { laserdisc_device::LDSTATE_PLAYING_SLOW_FORWARD, 0, 2, attotime::zero },
			{ { plain, 1, 0, laserdisc_device::LDSTATE_PLAYING_SLOW_FORWARD, 1, 2 }, { plain, 0, 0, laserdisc_device::LDSTATE_PLAYING_SLOW_FORWARD, 1, 2 },
			  { plain, 1, 0, laserdisc_device::LDSTATE_PLAYING_SLOW_FORWARD, 2, 2 }, { plain, 1, 1, laserdisc_device::LDSTATE_PLAYING_SLOW_FORWARD, 0, 2 },
			  { plain, 1, 0, laserdisc_device::LDSTATE_PLAYING_SLOW_FORWARD, 1, 2 } } },
		{ "slow reverse", { laserdisc_device::LDSTATE_PLAYING_SLOW_REVERSE, 0, 0, attotime::zero },
			{ { plain, 1, -1, laserdisc_device::LDSTATE_PLAYING_SLOW_REVERSE, 0, 0 } } },
		{ "paused on field 1", { laserdisc_device::LDSTATE_PAUSED, 0, 1, attotime::zero },
			{ { plain, 1, 1, laserdisc_device::LDSTATE_PAUSED, 0, 1 }, { plain, 0, -1, laserdisc_device::LDSTATE_PAUSED, 0, 1 } } },
		{ "paused on field 0", { laserdisc_device::LDSTATE_PAUSED, 0, 0, attotime::zero },
			{ { plain, 1, 0, laserdisc_device::LDSTATE_PAUSED, 0, 0 }, { plain, 0, 0, laserdisc_device::LDSTATE_PAUSED, 0, 0 } } },
		{ "playing to frame 7", { laserdisc_device::LDSTATE_PLAYING, 0, 7, attotime::zero },
			{ { plain, 0, 0, laserdisc_device::LDSTATE_PLAYING, 0, 7 }, { plain, 1, 1, laserdisc_device::LDSTATE_PLAYING, 0, 7 },
			  { frame_field(6), 1, 1, laserdisc_device::LDSTATE_PLAYING, 0, 7 }, { frame_field(7), 1, 0, laserdisc_device::LDSTATE_PAUSED, 0, 1 } } },
		{ "fast forward by 3", { laserdisc_device::LDSTATE_PLAYING_FAST_FORWARD, 0, 3, attotime::zero },
			{ { plain, 0, 0, laserdisc_device::LDSTATE_PLAYING_FAST_FORWARD, 0, 3 }, { plain, 1, 3, laserdisc_device::LDSTATE_PLAYING_FAST_FORWARD, 0, 3 } } },
		{ "fast reverse by 3", { laserdisc_device::LDSTATE_PLAYING_FAST_REVERSE, 0, 3, attotime::zero },
			{ { plain, 1, -3, laserdisc_device::LDSTATE_PLAYING_FAST_REVERSE, 0, 3 } } },
		{ "stepping reverse", { laserdisc_device::LDSTATE_STEPPING_REVERSE, 0, 0, attotime::zero },
			{ { plain, 1, 0, laserdisc_device::LDSTATE_STEPPING_REVERSE, 0, 0 }, { frame_field(5), 0, -2, laserdisc_device::LDSTATE_PAUSING, 0, 0 } } },
		{ "stepping forward", { laserdisc_device::LDSTATE_STEPPING_FORWARD, 0, 0, attotime::zero },
			{ { frame_field(5), 1, 0, laserdisc_device::LDSTATE_PAUSING, 0, 0 } } },
		{ "pausing", { laserdisc_device::LDSTATE_PAUSING, 0, 0, attotime::zero },
			{ { plain, 1, 1, laserdisc_device::LDSTATE_PAUSING, 0, 0 }, { frame_field(5), 0, 0, laserdisc_device::LDSTATE_PAUSED, 0, 0 } } },
		{ "loading, not yet", { laserdisc_device::LDSTATE_LOADING, 0, 0, attotime::never },
			{ { plain, 1, -5000, laserdisc_device::LDSTATE_LOADING, 0, 0 } } },
		{ "spinning up, done", { laserdisc_device::LDSTATE_SPINUP, 0, 0, attotime::zero },
			{ { plain, 1, -5000, laserdisc_device::LDSTATE_PLAYING, 0, 0 } } },
		{ "ejecting", { laserdisc_device::LDSTATE_EJECTING, 0, 0, attotime::zero },
			{ { plain, 1, 0, laserdisc_device::LDSTATE_EJECTED, 0, 0 } } },
		{ "an unknown state", { 17, 3, 4, attotime::zero },
			{ { plain, 1, 0, 17, 3, 4 } } },
	};
	for (const update_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		// Replaces the substate, parameter and time as well, so no case inherits anything from the
		// one before.
		ld.player_state() = c.start;
		for (const call &k : c.calls)
		{
			info next;
			s32 const tracks = ld.generic_update(k.vbi, k.field, now, next);
			// The same steps as field_update. The checks below read the player's state and not
			// next, since a count within a state is found only there.
			ld.apply(next);
			EXPECT_EQ(k.tracks, tracks);
			EXPECT_EQ(k.state, ld.player_state().m_state);
			EXPECT_EQ(k.substate, ld.player_state().m_substate);
			EXPECT_EQ(k.param, ld.player_state().m_param);
		}
	}

	// scanning: speed in the upper bits, a field count in the low 8, then back to the saved state
	ld.saved_state() = { laserdisc_device::LDSTATE_PLAYING, 0, 0, attotime::zero };
	// -4 * 256 | 3 is -1021: its low 8 bits are 3 and shifting it right by 8 gives -4. The scan
	// thus lasts three fields and moves back four tracks on each field 1.
	ld.player_state() = { laserdisc_device::LDSTATE_SCANNING, 0, (-4 * 256) | 3, attotime::zero };
	std::vector<s32> moved;
	std::vector<u32> states;
	for (int field : { 1, 0, 1 })
	{
		info next;
		moved.push_back(ld.generic_update(plain, field, now, next));
		// Read from next, which on the third field already holds the saved state.
		states.push_back(next.m_state);
		ld.apply(next);
	}
	// The third field still moves by -4 although its new state is PLAYING: the scan ends after
	// that field and not before it.
	EXPECT_EQ((std::vector<s32>{ -4, 0, -4 }), moved);
	EXPECT_EQ((std::vector<u32>{ laserdisc_device::LDSTATE_SCANNING, laserdisc_device::LDSTATE_SCANNING, laserdisc_device::LDSTATE_PLAYING }), states);
}

namespace {

// Three frames of ffmpeg's test pattern split into their six fields, with
// sox's 48 kHz stereo sound, 800 samples a field. Frame k's first field
// carries the white flag and frame number k + 1; the last field carries a
// frame number too, so the head at the last track meets one on every field.
class av_disc
{
public:
	static constexpr int FRAMES = 3;
	static constexpr int SAMPLES = 800;

	// Needs ffmpeg and sox. Picture and sound come from outside the code under test, so a mistake
	// in the codec cannot hide by being made twice.
	av_disc()
	{
		std::string const video = m_dir / "frames.yuv";
		std::string const audio = m_dir / "sound.raw";
		EXPECT_TRUE(vexo_test::run("ffmpeg -v error -f lavfi -i testsrc=size=720x480:rate=30000/1001 -frames:v " + std::to_string(FRAMES)
				+ " -pix_fmt yuyv422 -f rawvideo -y " + vexo_test::quote(video)).ok());
		// 3 x 2 x 800 = 4800 samples. The two channels get different tones, so swapped channels
		// would be noticed.
		EXPECT_TRUE(vexo_test::run("sox -n -r 48000 -c 2 -b 16 -e signed-integer -L " + vexo_test::quote(audio)
				+ " synth " + std::to_string(FRAMES * 2 * SAMPLES) + "s sine 441 sine 1003").ok());
		std::string const pixels = contents(video);
		std::string const sound = contents(audio);
		EXPECT_EQ(std::size_t(720 * 480 * 2 * FRAMES), pixels.size());
		EXPECT_EQ(std::size_t(FRAMES * 2 * SAMPLES * 4), sound.size());
		for (int frame = 0; frame < FRAMES; ++frame)
		{
			std::vector<u16> words(720 * 480);
			// A pair of pixels takes four bytes. For pixel 3 the pair starts at byte 4, its luma
			// is pair[2] and its chroma pair[3].
			for (int i = 0; i < 720 * 480; ++i)
			{
				// Y0 U Y1 V: luma high, Cb on the even pixel and Cr on the odd one
				u8 const *const pair = reinterpret_cast<const u8 *>(&pixels[std::size_t(frame) * 720 * 480 * 2 + std::size_t(i & ~1) * 2]);
				words[std::size_t(i)] = u16((pair[(i & 1) * 2] << 8) | pair[1 + (i & 1) * 2]);
			}
			m_frames.push_back(words);
		}
		for (int f = 0; f < FRAMES * 2; ++f)
		{
			field_spec field;
			// Even hunks take the even rows and odd hunks the odd ones, 240 rows each; hunk 3 is
			// rows 1, 3 ... 479 of frame 1.
			for (int y = f & 1; y < 480; y += 2)
				field.pixels.insert(field.pixels.end(), m_frames[f / 2].begin() + y * 720, m_frames[f / 2].begin() + (y + 1) * 720);
			for (int s = 0; s < SAMPLES; ++s)
			{
				// Four bytes a sample, left before right and low byte first; field 1 starts at
				// byte 3200. The casts to u8 keep a negative char from filling the upper bits.
				std::size_t const at = (std::size_t(f) * SAMPLES + std::size_t(s)) * 4;
				field.left.push_back(s16(u8(sound[at]) | (u8(sound[at + 1]) << 8)));
				field.right.push_back(s16(u8(sound[at + 2]) | (u8(sound[at + 3]) << 8)));
			}
			if (!(f & 1))
			{
				field.white_flag = 1;
				field.line1718 = frame_code(u32(f / 2 + 1));
			}
			m_fields.push_back(field);
		}
		// 99 is not the number of any frame here, so a test can tell this field's code from that
		// of the field before it.
		m_fields.back().line1718 = frame_code(99);
		disc_options options;
		options.width = 720;
		options.lines = 240;
		options.avav = "FPS:59.940000 WIDTH:720 HEIGHT:240 INTERLACED:1 CHANNELS:2 SAMPLERATE:48000";
		m_disc = make_disc(m_dir / "disc.chd", m_fields, options);
	}

	chd_file *disc() { return m_disc.get(); }
	const field_spec &field(int hunk) const { return m_fields[std::size_t(hunk)]; }
	const std::vector<u16> &frame(int index) const { return m_frames[std::size_t(index)]; }

	// the hunk whose sound this is, or -1
	int hunk_of(const heard_field &heard) const
	{
		// An exact match is enough to name the hunk: a field holds 7.35 periods of the 441 Hz
		// tone, so the six fields start at different points of the wave. Empty sound matches none
		// and gives -1.
		for (std::size_t h = 0; h < m_fields.size(); ++h)
		{
			if ((heard.left == m_fields[h].left) && (heard.right == m_fields[h].right))
				return int(h);
		}
		return -1;
	}

	// whether the view shows frame k in its rows 44-479, columns 8-711
	bool shows(const bitmap_yuy16 &view, int k) const
	{
		rectangle const &clip = view.cliprect();
		// Without this check a view of another size would be compared at the wrong places. 436 is
		// the 480 rows less the first 44.
		if ((clip.width() != 704) || (clip.height() != 436))
			return false;
		for (int y = 0; y < 436; ++y)
		{
			for (int x = 0; x < 704; ++x)
			{
				// Positions count from the corner of the view's clip, so its first pixel is
				// compared with row 44, column 8 of the picture. The match must be exact, as the
				// codec loses nothing.
				if (view.pix(clip.min_y + y, clip.min_x + x) != m_frames[std::size_t(k)][std::size_t(y + 44) * 720 + std::size_t(x + 8)])
					return false;
			}
		}
		return true;
	}

private:
	static std::string contents(const std::string &path)
	{
		std::ifstream in(path, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}

	// Declared before the disc and so destroyed after it: the CHD file is closed before its
	// directory goes.
	vexo_test::temp_dir m_dir;
	std::vector<std::vector<u16>> m_frames;
	std::vector<field_spec> m_fields;
	std::unique_ptr<chd_file> m_disc;
};

void run_fields(player_machine &m, int fields)
{
	// One frame period of the screen is one field of the disc.
	m.machine().advance(m.screen().frame_period() * u32(fields));
}

std::vector<int> hunks_heard(const av_disc &disc, const std::vector<heard_field> &heard, std::size_t from)
{
	std::vector<int> result;
	for (std::size_t i = from; i < heard.size(); ++i)
		result.push_back(disc.hunk_of(heard[i]));
	return result;
}

} // anonymous namespace

TEST(Laserdisc, FieldPipelineOverAnFfmpegDisc)
{
	av_disc disc;
	std::vector<heard_field> heard;
	player_machine m(disc.disc(), false, &heard);
	m.start();
	test_laserdisc_device &ld = m.ld();

	// before any field the frames hold the blank colour
	const bitmap_yuy16 &blank = ld.shown();
	EXPECT_EQ(0x28f0, blank.pix(blank.cliprect().min_y, blank.cliprect().min_x));
	// The neighbour is checked too, because even and odd pixels carry different chroma values.
	EXPECT_EQ(0x286d, blank.pix(blank.cliprect().min_y, blank.cliprect().min_x + 1));
	// and until a frame has two fields the screen shows the empty frame
	bitmap_rgb32 bitmap(910, 525);
	ld.screen_update(m.screen(), bitmap, m.screen().visible_area());
	// Compares addresses: the texture must refer to the empty frame itself, not to a picture that
	// looks like it.
	EXPECT_EQ(&ld.empty_frame(), static_cast<const bitmap_t *>(ld.video_texture()->bitmap()));

	// the lead-in: CHD track 0 with the lead-in codes, the fields read from field 1 on
	run_fields(m, 5);
	EXPECT_EQ(0u, ld.get_field_code(LASERDISC_CODE_LINE16, false));
	EXPECT_EQ(0x88ffffu, ld.get_field_code(LASERDISC_CODE_LINE17, false));
	EXPECT_EQ(0x88ffffu, ld.get_field_code(LASERDISC_CODE_LINE18, false));
	EXPECT_EQ(0x88ffffu, ld.get_field_code(LASERDISC_CODE_LINE1718, true));
	// With the first entry skipped this leaves at least three. Fewer would let resize(3) add
	// zeros, which look like hunk 0.
	ASSERT_GE(heard.size(), 4u);
	std::vector<int> first = hunks_heard(disc, heard, 1);
	first.resize(3);
	EXPECT_EQ((std::vector<int>{ 1, 0, 1 }), first);
	EXPECT_EQ(48000, heard.back().rate);
	// (the lead-in refills the frame on screen, which the worker writes while
	// it shows, so its pixels are looked at only once frames rotate)

	// track 901 is disc track 0, 902 disc track 1
	ld.set_track(901);
	std::size_t mark = heard.size();
	run_fields(m, 3);
	// The first field after the mark is left out, as its read can have begun before the head
	// moved. Disc track t is hunks 2t and 2t + 1.
	for (int hunk : hunks_heard(disc, heard, mark + 1))
		EXPECT_TRUE(hunk == 0 || hunk == 1) << hunk;
	ld.set_track(902);
	mark = heard.size();
	run_fields(m, 4);
	for (int hunk : hunks_heard(disc, heard, mark + 1))
		EXPECT_TRUE(hunk == 2 || hunk == 3) << hunk;
	EXPECT_TRUE(disc.shows(ld.shown(), 1));

	// past the data the last track is read; its two frame numbers in a row
	// keep refilling one buffer, so the last complete frame stays on screen
	ld.set_track(5000);
	mark = heard.size();
	run_fields(m, 5);
	for (int hunk : hunks_heard(disc, heard, mark + 1))
		EXPECT_TRUE(hunk == 4 || hunk == 5) << hunk;
	EXPECT_TRUE(disc.shows(ld.shown(), 1));

	// with video squelched nothing is read, and the empty frame shows
	ld.squelch(0, 1);
	mark = heard.size();
	run_fields(m, 3);
	for (std::size_t i = mark + 1; i < heard.size(); ++i)
		EXPECT_TRUE(heard[i].left.empty());
	ld.screen_update(m.screen(), bitmap, m.screen().visible_area());
	EXPECT_EQ(&ld.empty_frame(), static_cast<const bitmap_t *>(ld.video_texture()->bitmap()));
	EXPECT_EQ(TEXFORMAT_YUY16, ld.video_texture()->format());
	// the field codes read 0 when asked to follow the squelch, the codes otherwise
	EXPECT_EQ(0u, ld.get_field_code(LASERDISC_CODE_LINE1718, true));
	EXPECT_EQ(0u, ld.get_field_code(LASERDISC_CODE_WHITE_FLAG, true));
	// Which of the two it is depends on the field read last: hunk 4 carries 3 and hunk 5 carries
	// 99.
	u32 const code = ld.get_field_code(LASERDISC_CODE_LINE1718, false);
	EXPECT_TRUE((code == frame_code(3)) || (code == frame_code(99))) << std::hex << code;
	EXPECT_EQ(0u, ld.get_field_code(laserdisc_field_code(12), false));
}

TEST(Laserdisc, SoundRingSilenceAndSquelch)
{
	av_disc disc;
	player_machine m(disc.disc());
	m.start();
	test_laserdisc_device &ld = m.ld();
	ld.set_track(901);
	run_fields(m, 6);
	// more than the ring holds: silence, and the samples stay for the next pull
	auto const silent = ld.pull(4000);
	EXPECT_EQ(std::vector<stream_sample_t>(4000, 0), silent.first);
	EXPECT_EQ(std::vector<stream_sample_t>(4000, 0), silent.second);
	auto const some = ld.pull(16);
	// the pulled samples are a run of one field's sound, as sox wrote it
	bool found = false;
	// Track 901 keeps the head on hunks 0 and 1, so only these are searched. Both channels must
	// match at the same offset, which also shows that they stay in step.
	for (int h = 0; (h < 2) && !found; ++h)
	{
		const field_spec &f = disc.field(h);
		for (std::size_t at = 0; (at + 16 <= f.left.size()) && !found; ++at)
		{
			found = std::equal(some.first.begin(), some.first.end(), f.left.begin() + std::ptrdiff_t(at))
					&& std::equal(some.second.begin(), some.second.end(), f.right.begin() + std::ptrdiff_t(at));
		}
	}
	EXPECT_TRUE(found);
	ld.squelch(1, 0);
	auto const left_muted = ld.pull(16);
	EXPECT_EQ(std::vector<stream_sample_t>(16, 0), left_muted.first);
	// The other channel has to go on sounding; a squelch that muted both would pass the check
	// before this one.
	EXPECT_NE(std::vector<stream_sample_t>(16, 0), left_muted.second);
	ld.squelch(2, 0);
	auto const right_muted = ld.pull(16);
	EXPECT_NE(std::vector<stream_sample_t>(16, 0), right_muted.first);
	EXPECT_EQ(std::vector<stream_sample_t>(16, 0), right_muted.second);
}

TEST(Laserdisc, PartialUpdatesDrawTheOverlayPerSliceAndTheQuadsOnce)
{
	std::vector<rectangle> clips;
	player_machine m(nullptr, false, nullptr, [&clips] (test_laserdisc_device &ld) {
		ld.set_overlay(256, 256, [&clips] (screen_device &, bitmap_rgb32 &, const rectangle &clip) { clips.push_back(clip); return u32(0); }, "overlay");
		ld.set_overlay_clip(0, 255, 16, 239);
	});
	m.start();
	test_laserdisc_device &ld = m.ld();
	ASSERT_TRUE(ld.overlay_enabled());
	screen_device &screen = m.screen();
	render_container &container = *screen.container();
	// Drops whatever was drawn during the start, so the counts below begin at 0.
	container.empty();
	bitmap_rgb32 bitmap(910, 525);
	struct slice { int min_y, max_y; };
	// Together these cover the visible rows 44 to 523 without a gap; the slice that ends on 523 is
	// the one that completes the frame.
	const slice slices[] = { { 44, 199 }, { 200, 399 }, { 400, 523 } };
	for (const slice &sl : slices)
	{
		SCOPED_TRACE(sl.min_y);
		bool const last = (sl.max_y == 523);
		EXPECT_EQ(0u, ld.screen_update(screen, bitmap, rectangle(0, 703, sl.min_y, sl.max_y)));
		ASSERT_FALSE(clips.empty());
		rectangle const &clip = clips.back();
		// the slice's share of the overlay's rows; the first slice starts no lower than the overlay clip
		int const min_y = sl.min_y * 256 / 525;
		EXPECT_EQ((sl.min_y == 44) ? std::min(min_y, 16) : min_y, clip.min_y);
		EXPECT_EQ((sl.max_y + 1) * 256 / 525 - 1, clip.max_y);
		EXPECT_EQ(0, clip.min_x);
		EXPECT_EQ(255, clip.max_x);
		// The two items are the video and the overlay. Adding them for each slice would draw them
		// three times in one frame.
		EXPECT_EQ(last ? 2 : 0, int(container.items().size()));
		EXPECT_EQ(last, ld.video_texture()->bitmap() != nullptr);
	}
	EXPECT_EQ(3u, clips.size());
	EXPECT_EQ(&ld.empty_frame(), static_cast<const bitmap_t *>(ld.video_texture()->bitmap()));
	EXPECT_EQ(TEXFORMAT_ARGB32, ld.overlay_texture()->format());
	EXPECT_EQ(16, ld.overlay_texture()->sbounds().min_y);
	EXPECT_EQ(239, ld.overlay_texture()->sbounds().max_y);
}

TEST(Laserdisc, OverlayPlaceInTheConfigurationXml)
{
	if (!vexo_test::have_command("xmllint"))
		GTEST_SKIP() << "xmllint is missing";
	vexo_test::temp_dir dir;
	// These values are the reference for saving: an attribute is written only where the device
	// differs from them.
	auto const configured = [] (test_laserdisc_device &ld) {
		ld.set_overlay(64, 64, [] (screen_device &, bitmap_rgb32 &, const rectangle &) { return u32(0); }, "overlay");
		ld.set_overlay_position(0.1f, 0.2f);
		ld.set_overlay_scale(0.5f, 0.75f);
	};
	std::string const file = dir / "testsys.cfg";
	// Reads the file when called, so a call has to come after the save. Error output is mixed in,
	// so a missing file or node shows up in the failed comparison.
	auto const xpath = [&file] (const std::string &path) {
		std::string result = vexo_test::run_command("xmllint --xpath " + vexo_test::quote(path) + " " + vexo_test::quote(file) + " 2>&1");
		if (!result.empty() && (result.back() == '\n'))
			result.pop_back();
		return result;
	};

	// "hoffset" alone moves x and keeps the rest
	dir.write("testsys.cfg", "<?xml version=\"1.0\"?>\n<vexoconfig version=\"10\"><system name=\"testsys\"><laserdisc>"
			"<device tag=\":other\"><overlay vstretch=\"9\"/></device><device tag=\":ld\"><overlay hoffset=\"0.375\"/></device>"
			"</laserdisc></system></vexoconfig>\n");
	{
		player_machine m(nullptr, false, nullptr, configured);
		m.machine().options().set_value(OPTION_CFG_DIRECTORY, dir.path(), 151);
		m.start();
		m.machine().machine().configuration().load_settings();
		test_laserdisc_device &ld = m.ld();
		EXPECT_FLOAT_EQ(0.375f, ld.m_overposx);
		EXPECT_FLOAT_EQ(0.2f, ld.m_overposy);
		EXPECT_FLOAT_EQ(0.5f, ld.m_overscalex);
		EXPECT_FLOAT_EQ(0.75f, ld.m_overscaley);
		m.machine().machine().configuration().save_settings();
	}
	// number() makes the check independent of how many digits the file was written with.
	EXPECT_EQ("0.375", xpath("number(//laserdisc/device[@tag=':ld']/overlay/@hoffset)"));
	// Counts over all devices, so it also shows that the entry for ":other" was not carried over.
	EXPECT_EQ("1", xpath("count(//laserdisc/device/overlay/@*)"));

	// nothing changed: no device node
	std::filesystem::remove(file);
	{
		player_machine m(nullptr, false, nullptr, configured);
		m.machine().options().set_value(OPTION_CFG_DIRECTORY, dir.path(), 151);
		m.start();
		m.machine().machine().configuration().save_settings();
	}
	EXPECT_EQ("0", xpath("count(//laserdisc/device)"));

	// all four changed: in the order hoffset, hstretch, voffset, vstretch
	{
		player_machine m(nullptr, false, nullptr, configured);
		m.machine().options().set_value(OPTION_CFG_DIRECTORY, dir.path(), 151);
		m.start();
		test_laserdisc_device &ld = m.ld();
		ld.m_overposx = 0.25f;
		ld.m_overposy = -0.5f;
		ld.m_overscalex = 2.0f;
		ld.m_overscaley = 1.5f;
		m.machine().machine().configuration().save_settings();
	}
	std::string const attributes = xpath("//laserdisc/device[@tag=':ld']/overlay/@*");
	std::size_t const h = attributes.find("hoffset"), hs = attributes.find("hstretch"), v = attributes.find("voffset"), vs = attributes.find("vstretch");
	// npos is the largest value of its type, so a name that is missing anywhere breaks the chain
	// or the last check.
	EXPECT_TRUE((h != std::string::npos) && (h < hs) && (hs < v) && (v < vs) && (vs != std::string::npos)) << attributes;
	EXPECT_EQ("-0.5", xpath("number(//laserdisc/device[@tag=':ld']/overlay/@voffset)"));
	EXPECT_EQ("2", xpath("number(//laserdisc/device[@tag=':ld']/overlay/@hstretch)"));
}
