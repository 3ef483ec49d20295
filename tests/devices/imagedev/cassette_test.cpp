// The cassette deck as an image device over tapes made by sox: the length
// soxi prints and the samples sox decodes, the position in emulated time
// with its seeks and clamps, the motor, speed and direction, the status
// text, recording checked by soxi, the sound stream, empty and new tapes,
// and files it refuses with why, host objects among them.
#include "imagedev/cassette.h"

#include "emu_test_support.h"
#include "named_machine.h"
#include "osd_output_capture.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

using emu_test::mini_machine;
using vexo_test::quote;

namespace {

// a format that takes no WAV files
const CassetteFormat other_format = { "tap", [] (cassette_image *, CassetteOptions *) { return CASSETTE_SUCCESS; },
		[] (cassette_image *) { return CASSETTE_SUCCESS; }, nullptr };
// The list ends with a null pointer. It has no WAV entry, so a deck given this list takes "tap" as
// its extension and calls a .wav file an invalid image.
const CassetteFormat *const other_formats[] = { &other_format, nullptr };

// Chosen by the fixture's constructor argument: a derived fixture passes its kind up, and the
// configuration lambda turns it into set_stereo() or set_formats() before the machine starts.
enum class deck_kind { PLAIN, STEREO, NO_WAV };

// calls the deck's stream update as the sound manager does
struct stream_access : cassette_image_device
{
	// Naming the member through a derived struct satisfies protected access. The pointer keeps the
	// type of the base class that declares the method, so it can be applied to a plain deck, which
	// is not a stream_access.
	static auto update() { return &stream_access::sound_stream_update; }
};

// Builds a machine with one deck, tagged "cass", started and in the RUNNING phase with nothing
// mounted. Tapes are made in the fixture's own temporary folder, and emulated time moves when a
// test calls advance(), so positions can be checked almost exactly.
class CassetteTest : public ::testing::Test
{
protected:
	// The lambda captures the kind by value and sets the deck up inside the machine configuration.
	// The manager takes the options of m_mini and a reference to m_osd, so both must be declared,
	// and thereby built, before it.
	explicit CassetteTest(deck_kind kind = deck_kind::PLAIN)
		: m_mini([kind] (machine_config &config, device_t &) {
			auto &deck = dynamic_cast<cassette_image_device &>(config.device_add("cass", CASSETTE, 0));
			if (kind == deck_kind::STEREO)
				deck.set_stereo();
			if (kind == deck_kind::NO_WAV)
				deck.set_formats(other_formats);
		})
		, m_manager(m_mini.options(), m_osd)
	{
		// started, then running: mounts finish at once
		m_mini.machine(m_manager);
		m_mini.start();
		emu_test::machine_access::set_phase(m_mini.machine(m_manager), machine_phase::RUNNING);
	}

	cassette_image_device &deck() { return m_mini.device<cassette_image_device>("cass"); }
	void advance(double seconds) { m_mini.advance(attotime::from_double(seconds)); }

	// a mono sine tape of the rate, width and duration; the extension picks the container
	std::string sox_tape(const std::string &name, int rate, int bits, double seconds, int channels = 1)
	{
		// The tape goes into the fixture's folder, and a second call with the same name writes
		// over the first. The duration reaches sox with six decimals, as std::to_string prints it:
		// 3.25 becomes "3.250000".
		const std::string path = m_dir / name;
		const std::string command = "sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b " + std::to_string(bits)
				+ " " + quote(path) + " synth " + std::to_string(seconds) + " sine 440";
		// EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and
		// this method has to return the path.
		EXPECT_TRUE(vexo_test::run(command).ok()) << command;
		return path;
	}

	// the error a mount reports when the start-up finishes it
	std::string startup_error(const std::string &path)
	{
		// In the INIT phase load() accepts the file and leaves the real work to finish_load(),
		// where the failure and its text show. The deck is unloaded and the phase set back to
		// RUNNING afterwards, so later mounts in the same test finish at once again.
		emu_test::machine_access::set_phase(m_mini.machine(m_manager), machine_phase::INIT);
		EXPECT_EQ(image_init_result::PASS, deck().load(path));
		EXPECT_EQ(image_init_result::FAIL, deck().finish_load());
		// The code as a number, a space, then the message, such as "5 Invalid image". One string
		// lets the tests compare both at once.
		std::string result = std::to_string(int(deck().error_code())) + " " + deck().error();
		deck().unload();
		emu_test::machine_access::set_phase(m_mini.machine(m_manager), machine_phase::RUNNING);
		return result;
	}

	void load_ok(const std::string &path)
	{
		// A failed ASSERT marks the test as failed and returns from this helper, not from the test
		// that called it.
		ASSERT_EQ(image_init_result::PASS, deck().load(path)) << deck().error();
	}

	// Declared first and so destroyed last: the tape files outlast the machine that has them
	// mounted.
	vexo_test::temp_dir m_dir{ "vexo_cassette" };
	mini_machine m_mini;
	emu_test::null_osd m_osd;
	emu_test::popup_manager m_manager;
};

TEST_F(CassetteTest, DeviceType)
{
	EXPECT_STREQ("cassette_image", deck().shortname());
	EXPECT_STREQ("Cassette", deck().name());
	EXPECT_EQ(IO_CASSETTE, deck().image_type());
	EXPECT_EQ(5, int(deck().image_type()));
	EXPECT_STREQ("wav", deck().file_extensions());
	EXPECT_TRUE(deck().is_creatable());
	EXPECT_FALSE(deck().must_be_loaded());
	// nothing mounted: stopped at the default play mode's start, no length
	EXPECT_EQ(CASSETTE_PLAY, deck().get_state());
	EXPECT_EQ(0.0, deck().get_length());
	EXPECT_EQ("", deck().call_display());
}

// the length is what soxi -D prints, the values what sox decodes to 16 bits
TEST_F(CassetteTest, LengthAndSamplesAgainstSox)
{
	struct tape_case { int rate; int bits; double seconds; };
	// The last case asks for 110.25 samples (11025 * 0.01), which no file can hold. That is why
	// the expected length is read back from soxi and not taken from the seconds asked for.
	const tape_case cases[] = { { 22050, 16, 95.7 }, { 8000, 8, 3.25 }, { 44100, 16, 0.5 }, { 11025, 16, 0.01 } };
	for (const tape_case &c : cases)
	{
		SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.bits) + " bits, " + std::to_string(c.seconds) + " s");
		const std::string path = sox_tape("t.wav", c.rate, c.bits, c.seconds);
		load_ok(path);
		const double expected = std::strtod(vexo_test::run_command("soxi -D " + quote(path)).c_str(), nullptr);
		EXPECT_NEAR(expected, deck().get_length(), 1e-6);

		// Headerless signed 16-bit little-endian samples of a mono tape: two bytes each, so half
		// the byte count is the sample count.
		const std::string raw = vexo_test::run_command("sox " + quote(path) + " -t raw -e signed -b 16 -L -");
		const cassette_image *const tape = deck().get_image();
		ASSERT_NE(nullptr, tape);
		ASSERT_EQ(raw.size() / 2, tape->sample_count);
		EXPECT_EQ(u32(c.rate), tape->sample_frequency);
		std::size_t mismatches = 0;
		for (std::size_t i = 0; i < tape->sample_count; ++i)
		{
			// The bytes pass through u8 first, since a plain char may be signed and would smear
			// its sign over the high byte. Bytes 0x80 0xff give 0xff80, which is -128.
			const s16 value = s16(u16(u8(raw[2 * i])) | (u16(u8(raw[(2 * i) + 1])) << 8));
			// The tape keeps a 16-bit sample in the top half of 32 bits: 0x1234 is stored as
			// 0x12340000 and -1 as 0xffff0000. The mismatches are counted, so a bad decode gives
			// one failure and not one for each of up to two million samples.
			if (cassette_sample_at(tape, 0, i) != s32(u32(u16(value)) << 16))
				++mismatches;
		}
		EXPECT_EQ(0U, mismatches);
		deck().unload();
		EXPECT_EQ(CASSETTE_STOPPED, deck().get_state() & CASSETTE_MASK_UISTATE);
	}
}

TEST_F(CassetteTest, PositionFollowsEmulatedTimeAndSeeksClamp)
{
	load_ok(sox_tape("ten.wav", 8000, 16, 10.0));
	EXPECT_EQ(CASSETTE_PLAY, deck().get_state());
	EXPECT_DOUBLE_EQ(0.0, deck().get_position());
	advance(2.5);
	EXPECT_NEAR(2.5, deck().get_position(), 1e-9);
	// The second argument picks the origin: 0 the start, 1 the current position, 2 the end. From
	// 2.5 s, -1 gives 1.5 s; 5 s past the end would be 15 s and clamps to 10; -3 s from the start
	// clamps to 0. No emulated time passes between these calls.
	deck().seek(-1.0, 1);
	EXPECT_NEAR(1.5, deck().get_position(), 1e-9);
	deck().seek(5.0, 2);
	EXPECT_NEAR(10.0, deck().get_position(), 1e-9);
	deck().seek(-3.0, 0);
	EXPECT_DOUBLE_EQ(0.0, deck().get_position());
	deck().seek(-30.0, 1);
	EXPECT_DOUBLE_EQ(0.0, deck().get_position());
	deck().seek(30.0, 1);
	EXPECT_NEAR(10.0, deck().get_position(), 1e-9);
	// seeking leaves the mode alone
	EXPECT_EQ(CASSETTE_PLAY, deck().get_state());
}

TEST_F(CassetteTest, PlayingPastTheEndStops)
{
	load_ok(sox_tape("ten.wav", 8000, 16, 10.0));
	advance(10.2);
	// not clamped until the deck is acted on
	EXPECT_NEAR(10.2, deck().get_position(), 1e-9);
	// A relative seek by zero moves nothing but makes the deck bring its position up to date. That
	// clamps 10.2 s to the length of 10 s and stops the play mode, after which time no longer
	// moves the position.
	deck().seek(0.0, 1);
	EXPECT_EQ(CASSETTE_STOPPED, deck().get_state() & CASSETTE_MASK_UISTATE);
	EXPECT_NEAR(10.0, deck().get_position(), 1e-9);
	advance(1.0);
	EXPECT_NEAR(10.0, deck().get_position(), 1e-9);

	// input reads the level there, beyond the samples 0
	deck().seek(0.0, 0);
	// The earlier stop is still in force after the seek, so play has to be chosen again.
	deck().change_state(CASSETTE_PLAY, CASSETTE_MASK_UISTATE);
	// 0.31 s of a 440 Hz sine is 136.4 cycles, well away from a zero crossing. At 0.3 s it would
	// be exactly 132 cycles, where the level is near 0 and the check below would prove nothing.
	advance(0.31);
	EXPECT_NE(0.0, deck().input());
	// 0.31 s and 9.89 s add up to 10.2 s, again past the end. This time it is input() that stops
	// and clamps the deck.
	advance(9.89);
	EXPECT_EQ(0.0, deck().input());
	EXPECT_EQ(CASSETTE_STOPPED, deck().get_state() & CASSETTE_MASK_UISTATE);
	EXPECT_NEAR(10.0, deck().get_position(), 1e-9);
}

TEST_F(CassetteTest, RecordingWritesTheLevelOverTheTimePassed)
{
	const std::string made = m_dir / "rec.wav";
	ASSERT_EQ(image_init_result::PASS, deck().create(made)) << deck().error();
	// outside record mode the level stays
	deck().output(0.5);
	EXPECT_EQ(0.0, deck().input());
	// From here a level set by output() holds until the next call. Each call first records the old
	// level over the time passed since, then takes the new one, so the three levels fill one
	// second each.
	deck().change_state(CASSETTE_RECORD, CASSETTE_MASK_UISTATE);
	deck().output(1.5);
	advance(1.0);
	deck().output(-1.0);
	advance(1.0);
	deck().output(0.25);
	advance(1.0);
	// The last second has no output() after it; the unload records it and writes the file.
	deck().unload();
	EXPECT_EQ("3.000000\n", vexo_test::run_command("soxi -D " + quote(made)));
	EXPECT_EQ("44100\n", vexo_test::run_command("soxi -r " + quote(made)));
	// the levels' top 16 bits, a second each
	const std::string raw = vexo_test::run_command("sox " + quote(made) + " -t s16 -");
	// Two bytes a sample, 3 seconds at 44100 Hz: 264600 bytes. The ASSERT also guards the indexing
	// below, whose highest sample is 88300.
	ASSERT_EQ(2U * 3 * 44100, raw.size());
	auto at = [&raw] (std::size_t i) { return s16(u16(u8(raw[2 * i]) | (u8(raw[(2 * i) + 1]) << 8))); };
	// Samples are taken 100 in from the start of each second, clear of the edges. 1.5 is limited
	// to full scale and gives 0x7fff. With a full scale of 0x7fffffff, 0.25 is 0x1fffffff, whose
	// top 16 bits are 0x1fff and not 0x2000.
	EXPECT_EQ(0x7fff, at(100));
	EXPECT_EQ(-0x8000, at(44100 + 100));
	EXPECT_EQ(0x1fff, at(88200 + 100));

	load_ok(made);
	EXPECT_NEAR(3.0, deck().get_length(), 1e-9);
}

TEST_F(CassetteTest, TheStreamPlaysChannelZeroOnAMonoDeck)
{
	load_ok(sox_tape("two.wav", 48000, 16, 1.0, 2));
	deck().seek(0.5, 0);
	// Filled with 99 so that an entry the update leaves untouched shows up, in the silent case
	// too, where 0 is expected.
	std::vector<stream_sample_t> out(64, 99);
	stream_sample_t *outputs[1] = { out.data() };
	auto *const stream = m_mini.machine(m_manager).sound().streams().front().get();
	(deck().*stream_access::update())(*stream, nullptr, outputs, 64);
	const cassette_image *const tape = deck().get_image();
	// the tape's rate is the machine's: one tape sample per stream sample
	ASSERT_EQ(48000, m_mini.machine(m_manager).sample_rate());
	// The seek to 0.5 s at 48000 Hz puts the first output at tape sample 24000. The shift by 16
	// takes the 32-bit tape sample down to the stream's 16-bit range.
	for (int i = 0; i < 64; ++i)
		EXPECT_EQ(cassette_sample_at(tape, 0, std::size_t(24000 + i)) >> 16, out[std::size_t(i)]) << i;
	EXPECT_NE(out[0], out[10]);
	// muted: silence
	deck().change_state(CASSETTE_SPEAKER_MUTED, CASSETTE_MASK_SPEAKER);
	(deck().*stream_access::update())(*stream, nullptr, outputs, 64);
	EXPECT_EQ(std::vector<stream_sample_t>(64, 0), out);
}

TEST_F(CassetteTest, MotorSpeedAndDirection)
{
	load_ok(sox_tape("ten.wav", 8000, 16, 10.0));
	advance(2.0);
	// already playing: no change
	deck().change_state(CASSETTE_PLAY, CASSETTE_MASK_UISTATE);
	EXPECT_NEAR(2.0, deck().get_position(), 1e-9);
	deck().change_state(CASSETTE_MOTOR_DISABLED, CASSETTE_MASK_MOTOR);
	EXPECT_FALSE(deck().is_motor_on());
	// The whole state is compared, not one masked field. The enabled motor and speaker add no
	// bits, which is why a plain playing deck equals CASSETTE_PLAY elsewhere. The motor bit
	// freezes the position while the play mode stays set.
	EXPECT_EQ(CASSETTE_PLAY | CASSETTE_MOTOR_DISABLED, deck().get_state());
	advance(3.0);
	EXPECT_NEAR(2.0, deck().get_position(), 1e-9);
	EXPECT_EQ("", deck().call_display());

	// In reverse at speed 2, one second moves the tape back 2 s, from 5 to 3. Two more seconds
	// would reach -1.
	deck().seek(5.0, 0);
	deck().change_state(CASSETTE_MOTOR_ENABLED, CASSETTE_MASK_MOTOR);
	deck().set_speed(2.0);
	deck().go_reverse();
	advance(1.0);
	EXPECT_NEAR(3.0, deck().get_position(), 1e-9);
	// running back past the start stops at 0
	advance(2.0);
	// The speaker change is there to make the deck update itself, which clamps -1 to 0. Unlike the
	// end of the tape, the start does not stop the play mode.
	deck().change_state(CASSETTE_SPEAKER_MUTED, CASSETTE_MASK_SPEAKER);
	EXPECT_DOUBLE_EQ(0.0, deck().get_position());
	EXPECT_EQ(CASSETTE_PLAY | CASSETTE_SPEAKER_MUTED, deck().get_state());
}

TEST_F(CassetteTest, StatusText)
{
	// 1000 Hz at 8 bits keeps a tape of 200 s down to about 200 KB.
	load_ok(sox_tape("long.wav", 1000, 8, 200.0));
	deck().seek(75.3, 0);
	// Seconds are cut, not rounded: 75.3 s shows as 01:15 and 0075, and the length of 200 s as
	// 03:20. The first sign goes with the position, the second with play or record.
	EXPECT_EQ("\u2571 \u25ba 01:15 (0075) [03:20 (0200)]", deck().call_display());
	deck().seek(74.0, 0);
	EXPECT_EQ("\u2502 \u25ba 01:14 (0074) [03:20 (0200)]", deck().call_display());
	deck().change_state(CASSETTE_RECORD, CASSETTE_MASK_UISTATE);
	EXPECT_EQ("\u2502 \u25cf 01:14 (0074) [03:20 (0200)]", deck().call_display());
	deck().change_state(CASSETTE_STOPPED, CASSETTE_MASK_UISTATE);
	EXPECT_EQ("", deck().call_display());

	// past the end the text stops the play mode without an update
	deck().seek(199.5, 0);
	deck().change_state(CASSETTE_PLAY, CASSETTE_MASK_UISTATE);
	advance(1.0);
	// The order of the two checks matters: the call that returns this text, still with the play
	// sign, is what stops the deck.
	EXPECT_EQ("\u2500 \u25ba 03:20 (0200) [03:20 (0200)]", deck().call_display());
	EXPECT_EQ(CASSETTE_STOPPED, deck().get_state() & CASSETTE_MASK_UISTATE);
}

TEST_F(CassetteTest, EmptyAndNewTapes)
{
	const std::string empty = m_dir.write("empty.wav", "");
	load_ok(empty);
	ASSERT_NE(nullptr, deck().get_image());
	EXPECT_EQ(0.0, deck().get_length());
	advance(1.0);
	// With no length both clamps meet at 0, so neither the second that passed nor the seek moves
	// the position.
	deck().seek(5.0, 1);
	EXPECT_EQ(0.0, deck().get_position());
	deck().unload();

	const std::string made = m_dir / "new.wav";
	ASSERT_EQ(image_init_result::PASS, deck().create(made)) << deck().error();
	EXPECT_EQ(0.0, deck().get_length());
	EXPECT_EQ(44100U, deck().get_image()->sample_frequency);
	deck().unload();
	// nothing recorded, nothing written
	EXPECT_EQ(0U, std::filesystem::file_size(made));
	// The file left behind has no bytes, which is the empty tape of the first half of this test,
	// and so it mounts.
	load_ok(made);
}

TEST_F(CassetteTest, RefusedFiles)
{
	const std::string flac_named_other = sox_tape("tape.flac", 8000, 16, 0.5);
	const std::string wav_named_other = m_dir / "tape.snd";
	// A good WAV file under another extension, to show that the name alone is enough for a
	// refusal.
	std::filesystem::copy_file(sox_tape("tape.wav", 8000, 16, 0.5), wav_named_other);
	const std::string sox_wav = sox_tape("cut.wav", 8000, 16, 0.5);
	// The header keeps the sizes sox wrote for 4000 samples, so the data chunk now claims 1000
	// bytes more than the file holds.
	std::filesystem::resize_file(sox_wav, std::filesystem::file_size(sox_wav) - 1000);
	// The string lengths are given because the literals hold zero bytes. "short.wav" is 12 bytes
	// of RIFF header and 4 of the 8 bytes of a chunk header, hence 16 bytes and offset 12.
	// "list.wav" is 12 + 8 + 16 = 36 bytes, and its size field f0 ff ff ff, low byte first, is
	// 4294967280.
	struct { std::string path, error; } cases[] = {
		{ flac_named_other, "5 Invalid image" },
		{ wav_named_other, "5 Invalid image" },
		{ m_dir.write("text.wav", "not a tape at all"), "5 Invalid image: it begins with no RIFF WAVE header" },
		{ m_dir.write("short.wav", std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16)), "5 Invalid image: the file ends at 16 bytes, inside the header of the chunk at offset 12" },
		{ m_dir.write("list.wav", std::string("RIFF\x24\x00\x00\x00WAVELIST\xf0\xff\xff\xff", 20) + std::string(16, 'x')),
				"5 Invalid image: the \"LIST\" chunk at offset 12 says 4294967280 bytes, which run past the end of the file (36 bytes): the file is cut or the size is wrong" },
		{ sox_wav, "" },
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.path);
		EXPECT_EQ(image_init_result::FAIL, deck().load(c.path));
		EXPECT_FALSE(deck().exists());
		EXPECT_EQ(nullptr, deck().get_image());
		const std::string error = startup_error(c.path);
		// The message for the cut file carries numbers that depend on the header sox wrote, so an
		// empty entry means that only the fixed part is looked for.
		if (c.error.empty())
			EXPECT_NE(std::string::npos, error.find("which run past the end of the file")) << error;
		else
			EXPECT_EQ(c.error, error);
	}
}

// A folder, a FIFO and a link loop named as a tape are refused with what
// they are, never waited on or read as a tape.
TEST_F(CassetteTest, HostObjectsAreRefusedAsWhatTheyAre)
{
	const std::string folder = m_dir / "folder.wav", fifo = m_dir / "fifo.wav", loop = m_dir / "loop.wav";
	std::filesystem::create_directory(folder);
	// Opening a FIFO for reading normally waits for a writer, and there is none here: a deck that
	// simply opened the file would hang the test.
	ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
	// A link may be made before its target exists, so the two links can point at each other.
	std::filesystem::create_symlink(m_dir / "loop2.wav", loop);
	std::filesystem::create_symlink(loop, m_dir / "loop2.wav");
	for (const auto &[path, reason] : { std::pair<std::string, const char *>{ folder, "folder" }, { fifo, "FIFO" }, { loop, "Too many levels of symbolic links" } })
	{
		SCOPED_TRACE(path);
		EXPECT_EQ(image_init_result::FAIL, deck().load(path));
		EXPECT_FALSE(deck().exists());
		EXPECT_NE(std::string::npos, std::string(deck().error()).find(reason)) << deck().error();
	}
}

// A bare RIFF WAVE header loads as an empty tape, said for its want of a
// format chunk, which leaves it no channels and no rate.
TEST_F(CassetteTest, ABareHeaderLoadsEmptyAndIsSaid)
{
	// 12 bytes, zeros included. The size field of 4 covers just the word WAVE, so the header is
	// consistent and no chunk follows it.
	const std::string bare = m_dir.write("bare.wav", std::string("RIFF\x04\x00\x00\x00WAVE", 12));
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
	load_ok(bare);
	EXPECT_EQ(0.0, deck().get_length());
	EXPECT_EQ(bare + ": no \"fmt \" chunk: the tape is empty, with no channels and no sample rate\n", capture.text(OSD_OUTPUT_CHANNEL_WARNING));
	deck().unload();
	// Emptied so that the check below sees what the second mount alone prints.
	capture.clear();
	load_ok(sox_tape("fine.wav", 8000, 16, 0.1));
	EXPECT_EQ("", capture.text(OSD_OUTPUT_CHANNEL_WARNING));
}

class StereoCassetteTest : public CassetteTest
{
protected:
	StereoCassetteTest() : CassetteTest(deck_kind::STEREO) { }
};

TEST_F(StereoCassetteTest, EachOutputPlaysItsChannel)
{
	load_ok(sox_tape("two.wav", 48000, 16, 1.0, 2));
	std::vector<stream_sample_t> left(32), right(32);
	stream_sample_t *outputs[2] = { left.data(), right.data() };
	auto *const stream = m_mini.machine(m_manager).sound().streams().front().get();
	// set_stereo() gives the stream two outputs, so the update gets two buffers. No time has
	// passed since the load, hence tape sample 0 in both.
	EXPECT_EQ(2, stream->output_count());
	(deck().*stream_access::update())(*stream, nullptr, outputs, 32);
	const cassette_image *const tape = deck().get_image();
	EXPECT_EQ(cassette_sample_at(tape, 0, 0) >> 16, left[0]);
	EXPECT_EQ(cassette_sample_at(tape, 1, 0) >> 16, right[0]);
	EXPECT_NE(left, right);
}

class NoWavCassetteTest : public CassetteTest
{
protected:
	NoWavCassetteTest() : CassetteTest(deck_kind::NO_WAV) { }
};

TEST_F(NoWavCassetteTest, AWavFileIsAnInvalidImage)
{
	EXPECT_STREQ("tap", deck().file_extensions());
	EXPECT_EQ("5 Invalid image", startup_error(sox_tape("t.wav", 8000, 16, 0.1)));
	// a format that cannot save opens its file read-only
	const std::string tap = m_dir.write("t.tap", "x");
	// One byte is enough, since this format's callbacks return success without looking at the
	// file.
	load_ok(tap);
	EXPECT_TRUE(deck().is_readonly());
}

} // anonymous namespace
