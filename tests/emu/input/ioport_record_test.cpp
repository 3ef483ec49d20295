// Input recording, playback and timecode marks: files written here read back
// with Python's struct and zlib, files Python made played into the ports, and
// damaged files that end a run cleanly or are played until they give out.
#include "ioport_test_support.h"
#include "named_machine.h"

#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include "video/video.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using emu_test::key_code;
using emu_test::port_rig;

// 10 ms is 10^16 attoseconds. Being below one second, it can be passed directly as the attoseconds
// part of an attotime.
constexpr attoseconds_t FRAME_ATTOSECONDS = 10 * ATTOSECONDS_PER_MILLISECOND;

// ":dev1:AN" (one paddle) comes before ":dev1:IN0" (two buttons) in tag order
void record_ports(ioport_configurer &ports)
{
	ports.port_alloc("IN0")
			.field_alloc(IPT_BUTTON1, 0, 0x01).field_add_code(SEQ_TYPE_STANDARD, key_code(ITEM_ID_A))
			.field_alloc(IPT_BUTTON2, 0, 0x02).field_add_code(SEQ_TYPE_STANDARD, key_code(ITEM_ID_B));
	// The resting 0x80 and the sensitivity of 100 return as the 128 and the 100 in frame_json(). A
	// change to the fields here has to be carried over to that text and to s_layout.
	ports.port_alloc("AN")
			.field_alloc(IPT_PADDLE, 0x80, 0xff).field_set_min_max(0, 0xff).field_set_sensitivity(100).field_set_delta(10)
			.field_add_code(SEQ_TYPE_STANDARD, emu_test::joy_axis(ITEM_ID_XAXIS));
}

// How many analog records follow each port, in tag order: one for AN, none for IN0. The reading
// script is told this on its command line.
const char *const s_layout = "[1, 0]";

std::string tool(const std::string &args)
{
	return "python3 " + vexo_test::quote(vexo_test::source_file("input/inp_tool.py")) + " " + args;
}

void make_inp(const std::string &path, const std::string &spec)
{
	// A failed ASSERT leaves just this helper, not the calling test, which then goes on without a
	// usable file. ASSERT is also why the function returns void.
	ASSERT_TRUE(vexo_test::run(tool("write " + vexo_test::quote(path) + " " + vexo_test::quote(spec))).ok()) << spec;
}

std::string read_inp(const std::string &path, const char *layout = s_layout)
{
	return vexo_test::run_command(tool("read " + vexo_test::quote(path) + " " + vexo_test::quote(layout)));
}

std::string read_text(const std::string &path)
{
	// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
	// string, so a comparison with the expected text fails without a separate check.
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// frame n at n * 10 ms, with the paddle and the buttons as given
std::string frame_json(int index, u32 speed, u32 buttons, const std::string &analog = "[5, 4, 100, 0]")
{
	// The product has to fit 64 bits, which holds up to index 922; 600 frames reach about 6 *
	// 10^18. Index 150 gives 1.5 * 10^18, which splits into 1 second and 5 * 10^17 attoseconds.
	long long const atto = (long long)index * FRAME_ATTOSECONDS;
	// A frame is seconds, attoseconds, speed and the ports in tag order. A port is its default,
	// its digital state and its analog records; an analog record is accumulator, previous value,
	// sensitivity and reverse flag.
	return util::string_format("[%d, %d, %u, [[128, 0, [%s]], [0, %u, []]]]", int(atto / ATTOSECONDS_PER_SECOND),
			atto % ATTOSECONDS_PER_SECOND, speed, analog, buttons);
}

std::string frames_json(int count, u32 speed = 1048576)
{
	// The speed of 1048576 is 2^20 and stands for 100%. The buttons run through 0, 1, 2, 3 and
	// start over, so that neighbouring frames differ.
	std::string frames;
	for (int index = 0; index < count; ++index)
		frames += (index ? ", " : "") + frame_json(index, speed, u32(index & 3));
	return "[" + frames + "]";
}

// A run that ends before its first frame has recorded nothing and keeps the
// older file; one frame makes a recording.
TEST(InputRecording, TheHeaderOfSystemAbcAsPythonReadsIt)
{
	vexo_test::temp_dir dir("inprec");
	dir.write("abc.inp", "older");
	std::string base;
	// The run without frames has to come first: it must leave the text "older" in place, which the
	// second run then replaces with a recording.
	for (bool const frames : { false, true })
	{
		{
			emu_test::named_machine machine("abc");
			machine.options().set_value(OPTION_INPUT_DIRECTORY, dir.path(), emu_test::COMMAND_LINE_PRIORITY);
			machine.options().set_value(OPTION_RECORD, "abc.inp", emu_test::COMMAND_LINE_PRIORITY);
			machine.start();
			system_time systime;
			machine.machine().base_datetime(systime);
			// The base time is taken anew in both passes, so the value compared at the end belongs
			// to the run that wrote the file.
			base = std::to_string(s64(systime.time));
			if (frames)
			{
				// The machine is destroyed at the end of this inner block, which finishes the
				// recording before the file is looked at.
				emu_test::open_ports(machine.machine());
				machine.machine().ioport().frame_update();
			}
		}
		if (!frames)
		{
			EXPECT_EQ("older", read_text(dir / "abc.inp"));
		}
	}
	// The header has 64 bytes: magic (8), base time (8), version and padding (4), system name (12)
	// and application name (32). The compressed body follows. With no ports a frame takes 16
	// bytes, so the length modulo 16 has to be 0.
	std::string const script =
			"import struct, sys, zlib\n"
			"d = open(sys.argv[1], 'rb').read()\n"
			"magic, base = struct.unpack('<8sq', d[:16])\n"
			"print(magic, base, d[16:20].hex(), d[20:32], d[32:64].rstrip(b'\\0').decode(), len(zlib.decompress(d[64:])) % 16)\n";
	std::string const script_path = dir.write("header.py", script);
	EXPECT_EQ("b'VEXOINP\\x00' " + base + " 03000000 b'abc\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00' VEXO 0.0 (no frontend) 0\n",
			vexo_test::run_command("python3 " + vexo_test::quote(script_path) + " " + vexo_test::quote(dir / "abc.inp")));

	// a name of 13 to 16 characters keeps 12, and plays back without a mismatch line
	{
		emu_test::named_machine machine("abcdefghijklmn");
		machine.options().set_value(OPTION_INPUT_DIRECTORY, dir.path(), emu_test::COMMAND_LINE_PRIORITY);
		machine.options().set_value(OPTION_RECORD, "long.inp", emu_test::COMMAND_LINE_PRIORITY);
		machine.start();
		emu_test::open_ports(machine.machine());
		machine.machine().ioport().frame_update();
	}
	// The hexadecimal text is the first twelve letters, a to l; the last two of the fourteen are
	// dropped.
	EXPECT_NE(std::string::npos, read_inp(dir / "long.inp", "[]").find("name 6162636465666768696a6b6c\n"));
	{
		// Playback has to compare names as cut to twelve characters. Comparing the full name would
		// report a mismatch for a file the same machine has recorded.
		emu_test::named_machine machine("abcdefghijklmn");
		machine.options().set_value(OPTION_INPUT_DIRECTORY, dir.path(), emu_test::COMMAND_LINE_PRIORITY);
		machine.options().set_value(OPTION_PLAYBACK, "long.inp", emu_test::COMMAND_LINE_PRIORITY);
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_INFO));
		machine.start();
		std::string const info = capture.text(OSD_OUTPUT_CHANNEL_INFO);
		EXPECT_NE(std::string::npos, info.find("Recorded using VEXO 0.0 (no frontend)\n")) << info;
		EXPECT_EQ(std::string::npos, info.find("Input file is for machine")) << info;
	}
}

TEST(InputRecording, FrameAndPortRecordsAreLaidOutAsPythonDecodesThem)
{
	vexo_test::temp_dir dir("inprec");
	std::string expected;
	{
		port_rig rig(record_ports, nullptr, { { OPTION_INPUT_DIRECTORY, dir.path().c_str() }, { OPTION_RECORD, "run.inp" } });
		// Builds the expected text from the live state, in the format the reading script prints.
		// It has to be called straight after a frame, while the state is still the one that was
		// recorded.
		auto const note = [&] {
			attotime const now = rig.machine().time();
			// The file keeps the speed as a whole number with 2^20 for 100%; the conversion to u32
			// drops the fraction.
			double const speed = rig.machine().video().speed_percent() * 1048576.0;
			expected += util::string_format("frame %d %d %u", int(now.seconds()), now.attoseconds(), u32(speed));
			for (const char *tag : { ":dev1:AN", ":dev1:IN0" })
			{
				const ioport_port_live &live = rig.port(tag).live();
				expected += util::string_format(" | %08x %08x", live.defvalue, live.digital);
				for (const analog_field &analog : live.analoglist)
					expected += util::string_format(" [%d %d %d %d]", analog.accum(), analog.previous(), analog.sensitivity(), analog.reverse() ? 1 : 0);
			}
			expected += "\n";
		};
		// Opening runs the first frame at time zero, so there is a record to note before the loop
		// begins.
		rig.open();
		note();
		// Key A and the axis are set before the loop, B after its first frame. The button state
		// thus goes 0, 1, 3, 3 over the four records, and the reverse flag is set from the second
		// one on.
		rig.press(ITEM_ID_A);
		rig.set(emu_test::joy_axis(ITEM_ID_XAXIS), 40000);
		rig.field(":dev1:AN", 0xff).live().analog->set_reverse(true);
		for (int frame = 0; frame < 3; ++frame)
		{
			rig.advance(attotime(0, FRAME_ATTOSECONDS));
			rig.frame();
			note();
			rig.press(ITEM_ID_B);
		}
	}
	std::string const decoded = read_inp(dir / "run.inp");
	// The header lines printed first are skipped; the comparison starts at the first frame.
	std::size_t const body = decoded.find("frame ");
	ASSERT_NE(std::string::npos, body) << decoded;
	EXPECT_EQ(expected, decoded.substr(body));
	// Guards against a match of two idle recordings: the expected text must contain a frame with
	// both buttons down.
	EXPECT_NE(std::string::npos, expected.find(" 00000003\n"));
}

TEST(InputRecording, AFilePythonMadePlaysBackIntoThePorts)
{
	vexo_test::temp_dir dir("inprec");
	// Both frames differ from the defaults in every analog value, so a value that was not taken
	// from the file would show. The second has a negative accumulator and a sensitivity of 0.
	make_inp(dir / "play.inp", "{\"frames\": [" + frame_json(0, 1048576, 1, "[7, 6, 50, 1]") + ", " + frame_json(1, 1048576, 2, "[-9, 7, 0, 1]") + "]}");

	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_INFO));
	port_rig rig(record_ports, nullptr, { { OPTION_INPUT_DIRECTORY, dir.path().c_str() }, { OPTION_PLAYBACK, "play.inp" } });
	EXPECT_EQ(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_INFO).find("Input file is for machine"));
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_INFO).find("INP version 3.0\nCreated "));
	// B is held on the host during playback. The file says 1 for the first frame, so a read of 1
	// and not 2 proves that the host's keys are left out.
	rig.press(ITEM_ID_B);
	rig.open();
	analog_field &analog = *rig.field(":dev1:AN", 0xff).live().analog;
	EXPECT_EQ(1U, rig.port(":dev1:IN0").live().digital);
	EXPECT_EQ(1U, rig.port(":dev1:IN0").read());
	EXPECT_EQ(7, analog.accum());
	EXPECT_EQ(6, analog.previous());
	EXPECT_EQ(50, analog.sensitivity());
	EXPECT_TRUE(analog.reverse());

	// The clock is moved by exactly one recorded frame, because playback compares the recorded
	// time with the machine's and gives up when they differ.
	rig.advance(attotime(0, FRAME_ATTOSECONDS));
	rig.frame();
	EXPECT_EQ(2U, rig.port(":dev1:IN0").read());
	EXPECT_EQ(-9, analog.accum());
	// a recorded sensitivity of 0 would divide by zero at the next read
	EXPECT_EQ(1, analog.sensitivity());
	(void)rig.port(":dev1:AN").read();
	// The last recorded frame has been played, but the end is noticed when the next frame tries to
	// read on; until then there is no message.
	EXPECT_TRUE(rig.ui().popups.empty());

	// the file is over: the next frame ends playback and the host is sampled again
	rig.press(ITEM_ID_A);
	rig.release(ITEM_ID_B);
	rig.advance(attotime(0, FRAME_ATTOSECONDS));
	rig.frame();
	// The message must appear once, and the frames after it must not repeat it.
	ASSERT_EQ(1U, rig.ui().popups.size());
	EXPECT_EQ("Playback Ended\nReason: End of file", rig.ui().popups[0].second);
	rig.advance(attotime(0, FRAME_ATTOSECONDS));
	rig.frame();
	EXPECT_EQ(1U, rig.port(":dev1:IN0").read());
	std::string const info = capture.text(OSD_OUTPUT_CHANNEL_INFO);
	EXPECT_NE(std::string::npos, info.find("Total playback frames: 2\nAverage recorded speed: 100%\n")) << info;
	EXPECT_FALSE(rig.machine().exit_pending());
}

TEST(InputRecording, DamagedHeadersEndTheStartWithTheirMessage)
{
	struct header_case
	{
		const char *spec;     // null: no file at all
		const char *message;  // the fatal error
	};
	// The header has 64 bytes, so a length of 63 is one short. "VEXOINP!" differs from the right
	// magic just in its eighth byte, a zero. Majors 2 and 4, on either side of 3, are both
	// refused. The base times are the two ends of the signed 64-bit range.
	static const header_case s_cases[] = {
		{ nullptr, "Input file bad.inp not found\n" },
		{ "", "Failed to open file bad.inp for playback (code error=8): not a regular file (a folder)\n" },  // a directory of that name
		{ "{\"length\": 0}", "Input file is corrupt or invalid (missing header)\n" },
		{ "{\"length\": 63}", "Input file is corrupt or invalid (missing header)\n" },
		{ "{\"magic\": \"VEXOINQ\"}", "Input file invalid or in an older, unsupported format\n" },
		{ "{\"magic\": \"VEXOINP!\"}", "Input file invalid or in an older, unsupported format\n" },
		{ "{\"major\": 2}", "Input file format version mismatch\n" },
		{ "{\"major\": 4, \"minor\": 0}", "Input file format version mismatch\n" },
		{ "{\"basetime\": 9223372036854775807}", "Input file is corrupt or invalid (base time 9223372036854775807 is no date)\n" },
		{ "{\"basetime\": -9223372036854775808}", "Input file is corrupt or invalid (base time -9223372036854775808 is no date)\n" },
	};
	for (const header_case &c : s_cases)
	{
		vexo_test::temp_dir dir("inprec");
		if (c.spec && *c.spec)
		{
			make_inp(dir / "bad.inp", c.spec);
		}
		else if (c.spec)
		{
			// The empty spec stands for a folder with the file's name, so that opening fails for
			// another reason than a missing file.
			ASSERT_EQ(0, vexo_test::run("mkdir " + vexo_test::quote(dir / "bad.inp")).status);
		}
		std::string caught;
		try
		{
			// The header is read while the machine starts, so the error comes out of the rig's
			// constructor. If nothing is thrown, caught stays empty and the comparison below
			// fails.
			port_rig rig(record_ports, nullptr, { { OPTION_INPUT_DIRECTORY, dir.path().c_str() }, { OPTION_PLAYBACK, "bad.inp" } });
		}
		catch (const emu_fatalerror &error)
		{
			caught = error.what();
		}
		EXPECT_EQ(c.message, caught) << (c.spec ? c.spec : "no file");
	}
}

TEST(InputRecording, DamagedBodiesEndPlaybackAndNeverCrash)
{
	struct body_case
	{
		std::string spec;
		int frames;              // frames run after the first
		const char *reason;      // the popup's reason, null for none
		const char *info;        // a line the run prints
	};
	// Two valid frames, for the cases where the damage lies elsewhere. Frames beyond the first
	// need a matching count in the frames member.
	std::string const good = frame_json(0, 1048576, 1) + ", " + frame_json(1, 1048576, 2);
	// A different minor version or system name is reported and still played. A frame time one
	// attosecond late is already out of sync, and the frame before it counts as the one played. A
	// cut at 20 bytes leaves the 16 bytes of the frame's header and 4 of the first port: the frame
	// counts, then the data gives out.
	const body_case s_cases[] = {
		{ "{\"minor\": 5, \"frames\": [" + good + "]}", 1, nullptr, "INP version 3.5\n" },
		{ "{\"name\": \"other\", \"frames\": [" + good + "]}", 1, nullptr, "Input file is for machine 'other', not for current machine 'testsys'\n" },
		// bytes of the header that are control or no UTF-8 reach the terminal escaped
		{ "{\"name\": \"\\udcff\\udcffx\\u001b[2J\", \"app\": \"A\\u0007\\udcfe\", \"frames\": [" + good + "]}", 1, nullptr,
			"Recorded using A\\x07\\xFE\nInput file is for machine '\\xFF\\xFFx\\x1B[2J', not for current machine 'testsys'\n" },
		// a body that drives no frame is an error that ends the run
		{ "{\"body\": \"789c0102030405060708\"}", -1, "End of file", nullptr },
		{ "{\"body\": \"\"}", -1, "End of file", nullptr },
		{ "{\"frames\": [" + frame_json(0, 1048576, 1) + ", [0, 10000000000000001, 0, []]]}", 1, "Out of sync", "Total playback frames: 1\n" },
		{ "{\"frames\": [" + frame_json(0, 1048576, 1) + ", [-1, -1, 4294967295, [[0, 0, [[2147483647, -2147483648, -2147483648, 255]]], [0, 0, []]]]]}", 1, "Out of sync", nullptr },
		{ "{\"frames\": [" + frame_json(0, 0, 1, "[0, 0, -5, 0]") + "]}", 0, nullptr, nullptr },
		{ "{\"cut\": 20, \"frames\": [" + good + "]}", 0, "End of file", "Total playback frames: 1\nAverage recorded speed: 100%\n" },
	};
	for (const body_case &c : s_cases)
	{
		vexo_test::temp_dir dir("inprec");
		make_inp(dir / "body.inp", c.spec);
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_INFO));
		port_rig play(record_ports, nullptr, { { OPTION_INPUT_DIRECTORY, dir.path().c_str() }, { OPTION_PLAYBACK, "body.inp" } });
		// A negative count marks a body without a single frame. That throws instead of showing a
		// popup, either when the ports open or in the next frame, so both calls are inside the try
		// block.
		if (c.frames < 0)
		{
			try
			{
				play.open();
				play.advance(attotime(0, FRAME_ATTOSECONDS));
				play.frame();
				ADD_FAILURE() << "no error for " << c.spec;
			}
			catch (const emu_fatalerror &error)
			{
				EXPECT_NE(std::string::npos, std::string(error.what()).find(std::string("body.inp plays no frame (") + c.reason + ")")) << error.what();
			}
			continue;
		}
		play.open();
		for (int frame = 0; frame < c.frames; ++frame)
		{
			play.advance(attotime(0, FRAME_ATTOSECONDS));
			play.frame();
		}
		// Reading the ports puts whatever the file left behind through the analog calculation. A
		// sensitivity of 0 or below would be a bad divisor there, hence the check for at least 1.
		for (const char *tag : { ":dev1:AN", ":dev1:IN0" })
			(void)play.port(tag).read();
		EXPECT_GE(play.field(":dev1:AN", 0xff).live().analog->sensitivity(), 1) << c.spec;
		if (c.reason)
		{
			ASSERT_FALSE(play.ui().popups.empty()) << c.spec;
			EXPECT_EQ(std::string("Playback Ended\nReason: ") + c.reason, play.ui().popups.back().second) << c.spec;
		}
		else
		{
			EXPECT_TRUE(play.ui().popups.empty()) << c.spec;
		}
		if (c.info)
		{
			EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_INFO).find(c.info)) << c.spec << "\n" << capture.text(OSD_OUTPUT_CHANNEL_INFO);
		}
	}
}

TEST(InputRecording, AFileCutInsideAPortRecordReadsTheRestAsZeros)
{
	vexo_test::temp_dir dir("inprec");
	// frame 0, then frame 1 up to the paddle's accumulator (16 + 8 + 4 bytes)
	make_inp(dir / "cut.inp", "{\"cut\": " + std::to_string(16 + 8 + 13 + 8 + 28) + ", \"frames\": [" + frame_json(0, 1048576, 1, "[7, 6, 50, 1]") + ", " + frame_json(1, 1048576, 2, "[9, 8, 70, 1]") + "]}");
	// The cut keeps 73 bytes: 45 for frame 0 (header 16, paddle port 8 and its analog record 13,
	// button port 8) and 28 of frame 1, which end just after the accumulator.
	port_rig rig(record_ports, nullptr, { { OPTION_INPUT_DIRECTORY, dir.path().c_str() }, { OPTION_PLAYBACK, "cut.inp" } });
	rig.open();
	rig.press(ITEM_ID_B);
	rig.advance(attotime(0, FRAME_ATTOSECONDS));
	rig.frame();
	const analog_field &analog = *rig.field(":dev1:AN", 0xff).live().analog;
	// The accumulator 9 was complete and is used. The values behind it read as 0 instead of 8, 70
	// and 1, and the sensitivity of 0 is raised to 1.
	EXPECT_EQ(9, analog.accum());
	EXPECT_EQ(0, analog.previous());
	EXPECT_EQ(1, analog.sensitivity());
	EXPECT_FALSE(analog.reverse());
	ASSERT_EQ(1U, rig.ui().popups.size());
	EXPECT_EQ("Playback Ended\nReason: End of file", rig.ui().popups[0].second);
	// the next port of the frame is sampled from the host
	EXPECT_EQ(2U, rig.port(":dev1:IN0").live().digital);
}

TEST(InputRecording, SixHundredFramesAtFullSpeedAndExitAfterPlayback)
{
	for (const char *exit_after : { "0", "1" })
	{
		vexo_test::temp_dir dir("inprec");
		make_inp(dir / "long.inp", "{\"frames\": " + frames_json(600) + "}");
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_INFO));
		port_rig rig(record_ports, nullptr, { { OPTION_INPUT_DIRECTORY, dir.path().c_str() }, { OPTION_PLAYBACK, "long.inp" }, { OPTION_EXIT_AFTER_PLAYBACK, exit_after } });
		// Opening plays frame 0. The loop then plays frames 1 to 599, and its last pass, 600,
		// finds the end of the file.
		rig.open();
		for (int frame = 1; frame <= 600; ++frame)
		{
			rig.advance(attotime(0, FRAME_ATTOSECONDS));
			rig.frame();
			// The check holds for pass 600 too: playback is over, no key is held on the host, and
			// 600 & 3 is 0.
			EXPECT_EQ(u32(frame & 3), rig.port(":dev1:IN0").read()) << frame;
			if (frame == 599)
			{
				EXPECT_TRUE(rig.ui().popups.empty());
			}
		}
		std::string const info = capture.text(OSD_OUTPUT_CHANNEL_INFO);
		EXPECT_NE(std::string::npos, info.find("Total playback frames: 600\nAverage recorded speed: 100%\n")) << info;
		bool const exits = exit_after[0] == '1';
		EXPECT_EQ(exits, info.find("Exiting VEXO now...\n") != std::string::npos);
		// Leaving is a request that the machine carries out later, so the rig can still be
		// examined here.
		EXPECT_EQ(exits, rig.machine().exit_pending());
	}
}

TEST(InputRecording, TimecodeFileAndMarks)
{
	vexo_test::temp_dir dir("inprec");
	{
		port_rig rig(record_ports, nullptr, { { OPTION_INPUT_DIRECTORY, dir.path().c_str() }, { OPTION_RECORD, "marks.inp" }, { OPTION_RECORD_TIMECODE, "1" } });
		input_timecode &timecode = rig.machine().video().timecode();
		EXPECT_TRUE(timecode.get_timecode_enabled());
		rig.open();
		// One mark takes 1.25 seconds: the frame after one second precedes the key, and the frame
		// a quarter second later writes the mark. Mark n is therefore at n * 1.25 seconds. Six
		// marks give start and stop of the intro, the gameplay and the first extra part.
		for (int mark = 1; mark <= 6; ++mark)
		{
			rig.advance(attotime(1, 0));
			rig.frame();
			timecode.save_input_timecode();
			rig.advance(attotime(0, 250 * ATTOSECONDS_PER_MILLISECOND));
			rig.frame();
			// The write request must be used up by the frame, or the following frame would write
			// the same mark again.
			EXPECT_FALSE(timecode.get_timecode_write());
		}
		ASSERT_EQ(6U, rig.ui().popups.size());
		EXPECT_EQ("TIMECODE: Intro started at 00:00:01.250 \n", rig.ui().popups[0].second);
		// The stop marks show a duration instead of a time: the gameplay runs from 3.750 to 5.000
		// seconds.
		EXPECT_EQ("TIMECODE: Gameplay duration 00:00:01.250 \n", rig.ui().popups[3].second);
		EXPECT_EQ("TIMECODE: Extra 1 started at 00:00:06.250 \n", rig.ui().popups[4].second);
	}
	std::string const text = read_text(dir / "marks.inp.timecode");
	std::string const header =
			"# ==========================================\n"
			"# TIMECODE FILE FOR VIDEO PREVIEW GENERATION\n"
			"# ==========================================\n"
			"#\n"
			"# VIDEO_PART:     code of video timecode\n"
			"# START:          start time (hh:mm:ss.mmm)\n"
			"# ELAPSED:        elapsed time (hh:mm:ss.mmm)\n"
			"# MSEC_START:     start time (milliseconds)\n"
			"# MSEC_ELAPSED:   elapsed time (milliseconds)\n"
			"# FRAME_START:    start time (frames)\n"
			"# FRAME_ELAPSED:  elapsed time (frames)\n"
			"#\n"
			"# VIDEO_PART======= START======= ELAPSED===== MSEC_START===== MSEC_ELAPSED=== FRAME_START==== FRAME_ELAPSED==\n";
	// Elapsed time counts from the previous mark, for the first one from zero. The frame columns
	// are worked out at 60 per second, so 1.25 seconds make 75; they do not count the two frames
	// the test runs for a mark.
	EXPECT_EQ(header +
			"INTRO_START         00:00:01.250 00:00:01.250 000000000001250 000000000001250 000000000000075 000000000000075\n"
			"INTRO_STOP          00:00:02.500 00:00:01.250 000000000002500 000000000001250 000000000000150 000000000000075\n"
			"GAMEPLAY_START      00:00:03.750 00:00:01.250 000000000003750 000000000001250 000000000000225 000000000000075\n"
			"GAMEPLAY_STOP       00:00:05.000 00:00:01.250 000000000005000 000000000001250 000000000000300 000000000000075\n"
			"EXTRA_START_001     00:00:06.250 00:00:01.250 000000000006250 000000000001250 000000000000375 000000000000075\n"
			"EXTRA_STOP_001      00:00:07.500 00:00:01.250 000000000007500 000000000001250 000000000000450 000000000000075\n",
			text);

	// without "record" the key does nothing and no file is made
	vexo_test::temp_dir quiet("inprec");
	port_rig rig(record_ports, nullptr, { { OPTION_INPUT_DIRECTORY, quiet.path().c_str() }, { OPTION_RECORD_TIMECODE, "1" } });
	rig.open();
	rig.machine().video().timecode().save_input_timecode();
	rig.frame();
	EXPECT_FALSE(rig.machine().video().timecode().get_timecode_enabled());
	EXPECT_FALSE(rig.machine().video().timecode().get_timecode_write());
	// The -A option lists hidden names as well, so an empty result means that the directory has no
	// files at all.
	EXPECT_EQ("", vexo_test::run_command("ls -A " + vexo_test::quote(quiet.path())));
}

TEST(InputRecording, AnUnwritableRecordingOrTimecodeFileEndsTheStart)
{
	struct open_case
	{
		const char *directory;  // made where the file would go
		const char *timecode;
		const char *message;
	};
	// A folder with the file's name makes creating the file fail. The first case blocks the
	// recording itself, the second leaves that name free and blocks the timecode file next to it.
	static constexpr open_case s_cases[] = {
		{ "run.inp", "0", "Could not create input recording " },
		{ "run.inp.timecode", "1", "Could not create input timecode file " },
	};
	for (const open_case &c : s_cases)
	{
		vexo_test::temp_dir dir("inprec");
		ASSERT_EQ(0, vexo_test::run("mkdir " + vexo_test::quote(dir / c.directory)).status);
		std::string caught;
		try
		{
			// The files are created while the machine starts, so the failure shows as an exception
			// from the constructor and the run does not go on without its recording.
			port_rig rig(record_ports, nullptr, { { OPTION_INPUT_DIRECTORY, dir.path().c_str() }, { OPTION_RECORD, "run.inp" }, { OPTION_RECORD_TIMECODE, c.timecode } });
		}
		catch (const emu_fatalerror &error)
		{
			caught = error.what();
		}
		// the file and what is in its way, left as it was
		EXPECT_EQ(c.message + (dir / c.directory) + ": a folder", caught);
		// The failed start must not remove or replace what stood in the way.
		EXPECT_TRUE(std::filesystem::is_directory(dir / c.directory));
	}
}

} // anonymous namespace
