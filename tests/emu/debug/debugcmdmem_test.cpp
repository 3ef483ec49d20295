// The console's memory transfer commands on the Z80 test system and on the
// shaped test device: raw files against sha1sum, cmp and Python's struct,
// dumps against Python's rendering.
#include "dbg_view_machine.h"
#include "mipsel_program.h"
#include "shaped_cpu.h"
#include "z80_test_system.h"

#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <iterator>
#include <string>
#include <vector>

namespace debugcmdmem_test {

using emu_test::dbg::z80_test_system;
using lines = std::vector<std::string>;

// A file that can't be opened reads as an empty string, the same as an empty file. Tests that must
// tell the two apart ask std::filesystem::exists instead. Binary mode keeps raw units unchanged.
std::string contents(const std::string &path)
{
	std::ifstream file(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Lines are split at the newline, which is dropped, and empty lines in between are kept: the
// memdump test finds the end of a section by one. A final newline adds no line, so "a\nb\n" gives
// two.
std::vector<std::string> file_lines(const std::string &path)
{
	std::istringstream text(contents(path));
	std::vector<std::string> result;
	for (std::string line; std::getline(text, line); )
		result.push_back(line);
	return result;
}

// a console command and the lines it prints
struct command_case
{
	std::string command;
	// Compared with the whole output, so an extra line printed by the command fails the case as
	// surely as a wrong one.
	lines expected;
};

// The file goes in through standard input, so its name has no part in what sha1sum prints. The
// first 40 characters are the digest in hex, and the rest of the line is cut off.
std::string sha1(const std::string &path)
{
	return vexo_test::run_command("sha1sum < " + vexo_test::quote(path)).substr(0, 40);
}

// The debugger's test processor ":cpu" beside a shaped device ":shaped",
// whose spaces the console reaches by tag (and the visible-CPU commands once
// it is made visible).
struct shaped_machine
{
	// The optional extra function runs after ":shaped" has been added, so it can still change the
	// configuration of both devices, as the long-map test does with the address map of "cpu". The
	// shape is captured by value, because the lambda outlives the constructor's argument if the
	// view keeps it.
	explicit shaped_machine(const emu_test::dbg::shaped::space_shape &space, emu_test::dbg::view_machine::config_function extra = nullptr)
		: view([space, extra] (machine_config &config, device_t &root)
		{
			using namespace emu_test::dbg::shaped;
			config.device_add<fake_cpu_device>("shaped", FAKE_DEBUGBUF_CPU, 0).shape(space, dasm_shape());
			if (extra)
				extra(config, root);
		})
	{
	}

	lines command(const std::string &line)
	{
		// The end of the console is marked before the command runs, so the lines returned are
		// those of this command and not of earlier ones.
		u32 const mark = emu_test::debugger_console_end(view.machine());
		view.machine().debugger()->console().execute_command(line, false);
		return emu_test::debugger_console_lines(view.machine(), mark);
	}
	emu_test::dbg::shaped::fake_cpu_device &device() { return view.device<emu_test::dbg::shaped::fake_cpu_device>("shaped"); }
	address_space &space() { return device().space(AS_PROGRAM); }
	// Needed before commands that are given no CPU, such as map, so that they act on the shaped
	// device instead of ":cpu".
	void make_visible() { view.machine().debugger()->cpu().set_visible_cpu(&device()); }

	emu_test::dbg::view_machine view;
};

// The address counts in the space's own steps, not in bytes, so a caller moves it by the step of
// its shift. Sizes other than 1, 2 and 4 are read as eight bytes.
u64 read_unit(address_space &space, offs_t address, int bytes)
{
	switch (bytes)
	{
	case 1: return space.read_byte(address);
	case 2: return space.read_word(address);
	case 4: return space.read_dword(address);
	default: return space.read_qword(address);
	}
}

// The saved files are checked against the RAM array itself and the loads against files made
// elsewhere, so save and load don't vouch for each other here. Numbers in the commands are hex: a
// length of 10000 is the whole 64 KiB.
TEST(DebuggerMemCommands, SaveAndLoadMoveRawUnits)
{
	z80_test_system sys;
	vexo_test::temp_dir dir("debug_mem");
	std::string const whole = dir / "whole.bin";
	sys.main_ram()[0x8000] = 0x5a;
	// A marker in the last byte makes a save that stops short, or that wraps, differ from the
	// array.
	sys.main_ram()[0xffff] = 0xa5;
	EXPECT_EQ(lines{ "Data saved successfully" }, sys.command("save \"" + whole + "\",0,10000"));
	// Copied once and used for the later comparisons too; the processor doesn't run in this test,
	// so the copy stays true until the loads below.
	std::string const ram(reinterpret_cast<const char *>(sys.main_ram().data()), sys.main_ram().size());
	ASSERT_EQ(0x10000U, contents(whole).size());
	EXPECT_EQ(sha1(dir.write("ram.bin", ram)), sha1(whole));

	std::string const part = dir / "part.bin";
	// Start 5 and length 3 take the bytes 5, 6 and 7, which is substr(5, 3) of the copy.
	EXPECT_EQ(lines{ "Data saved successfully" }, sys.command("save \"" + part + "\",5,3"));
	EXPECT_EQ(ram.substr(5, 3), contents(part));
	// no range wraps past the top, and a length of 0 is no range anywhere
	for (const char *range : { "5,0", "0,0", "fff0,11", "10000,1" })
	{
		// From FFF0 there are 10 (hex) bytes to the top, so a length of 11 is one too many. For
		// 10000 the start is already outside the space, which gives the other message. The target
		// is the file saved just before, so that a refusal which still opened it for writing would
		// show as lost contents.
		std::string const error = sys.command_text("save \"" + part + "\"," + range);
		EXPECT_TRUE((error.rfind("Invalid length", 0) == 0) || (error.rfind("Value '10000' out of range", 0) == 0)) << range << ": " << error;
	}
	EXPECT_EQ(ram.substr(5, 3), contents(part)) << "the refused saves left the file alone";

	// four bytes made by Python's struct
	std::string const four = dir / "four.bin";
	// "<I" packs the number low byte first, so the file holds 11 22 33 44 and the first byte must
	// land at the lowest address.
	ASSERT_EQ(0, vexo_test::run("python3 -c 'import struct,sys; open(sys.argv[1],\"wb\").write(struct.pack(\"<I\", 0x44332211))' " + vexo_test::quote(four)).status);
	// With no length given the size of the file decides: four bytes from 9000 end at 9003.
	EXPECT_EQ(lines{ "Data loaded successfully to memory : 0x9000 to 0x9003" }, sys.command("load \"" + four + "\",9000"));
	EXPECT_EQ(0x11, sys.main_ram()[0x9000]);
	EXPECT_EQ(0x44, sys.main_ram()[0x9003]);
	// The length asks for 8 units of a file that has 4. The load fails, but what was read before
	// the end has been written by then, which the next check shows at A003.
	EXPECT_EQ(lines{ "I/O error, load failed" }, sys.command("load \"" + four + "\",a000,8"));
	EXPECT_EQ(0x44, sys.main_ram()[0xa003]) << "the file's units stay loaded";
	// The greatest length named is the distance to the top: 10000 - FFF0 = 10 and, below, 10000 -
	// B000 = 5000.
	EXPECT_EQ(lines{ "Invalid length '20' (must be 1 to 10 from address FFF0)" }, sys.command("load \"" + four + "\",fff0,20"));
	EXPECT_EQ(lines{ "Invalid length '0' (must be 1 to 5000 from address B000)" }, sys.command("load \"" + four + "\",b000,0"));
	// Here the length comes from the file and not from the command: four bytes from FFFE would
	// need two addresses past FFFF, so the message differs from that of a typed length.
	EXPECT_EQ(lines{ "Length specified too large, load failed" }, sys.command("load \"" + four + "\",fffe"));

	EXPECT_EQ(lines{ "Error opening file 'nosuch.bin': No such file or directory" }, sys.command("load nosuch.bin,0"));
	// a pipe is no file to load: it is refused before anything is read
	int pipe_ends[2];
	// Both ends stay open and nothing is written, so a load that tried to read the pipe would wait
	// without end instead of failing.
	ASSERT_EQ(0, ::pipe(pipe_ends));
	sys.main_ram()[0xc000] = 0x77;
	// The /proc path gives the open descriptor a file name that the command can be handed.
	const std::string pipe_name = util::string_format("/proc/self/fd/%d", pipe_ends[0]);
	EXPECT_EQ(lines{ "Error opening file '" + pipe_name + "': a FIFO" }, sys.command("load " + pipe_name + ",c000"));
	::close(pipe_ends[0]);
	::close(pipe_ends[1]);
	EXPECT_EQ(0x77, sys.main_ram()[0xc000]);
	// a file that never ends fills the range given, up to the top at most
	EXPECT_EQ(lines{ "Data loaded successfully to memory : 0xC000 to 0xFFFF" }, sys.command("load /dev/zero,c000,4000"));
	// Both ends of the range held something else before, 0x77 at C000 and 0xa5 at FFFF, so the
	// zeros can only have come from the load.
	EXPECT_EQ(0, sys.main_ram()[0xc000]);
	EXPECT_EQ(0, sys.main_ram()[0xffff]);
	// the folders on the way are made; a file in the way is said with the host's reason
	EXPECT_EQ(lines{ "Data saved successfully" }, sys.command("save \"" + (dir / "none/x.bin") + "\",0,1"));
	EXPECT_EQ(1U, contents(dir / "none/x.bin").size());
	// A regular file stands where a folder would be needed, so the path can't be made.
	EXPECT_EQ(lines{ "Error opening file '" + four + "/x.bin': Not a directory" }, sys.command("save \"" + four + "/x.bin\",0,1"));
	// The device opens normally and refuses the data, which reaches the error path for writing and
	// not the one for opening. A host without it skips the check.
	if (std::ifstream("/dev/full"))
	{
		EXPECT_EQ(lines{ "Error writing file '/dev/full': No space left on device" }, sys.command("save \"/dev/full\",0,10000"));
	}
}

// Python renders the same bytes on its own, from a file written by save, and the two texts must be
// equal to the last blank.
TEST(DebuggerMemCommands, DumpsMatchPython)
{
	z80_test_system sys;
	vexo_test::temp_dir dir("debug_dump");
	// Steps of 3 from 0x28 make neighbouring bytes differ, so a swapped item shows. The 0x18 bytes
	// dumped run from 28 to 6D, which are printable, so they appear as themselves in the text
	// column.
	for (int i = 0; i < 0x20; ++i)
		sys.main_ram()[0x100 + i] = u8(0x28 + 3 * i);
	std::string const bin = dir / "mem.bin";
	// The script reads its bytes from this file, so a failed save ends the test here.
	ASSERT_EQ(lines{ "Data saved successfully" }, sys.command("save \"" + bin + "\",100,18"));

	struct dump_case
	{
		const char *params;
		const char *width;
		const char *row;
	};
	// The range is 24 bytes. A row of 16 leaves the second row half full and so tests the padding,
	// while a row of 8 gives three full rows. The first case leaves out the parameters and so
	// checks the defaults, width 1 and row 16.
	for (dump_case const c : { dump_case{ "", "1", "16" }, dump_case{ ",2", "2", "16" }, dump_case{ ",4,1,8", "4", "8" } })
	{
		SCOPED_TRACE(c.params);
		std::string const text = dir / "dump.txt";
		EXPECT_EQ(lines{ "Data dumped successfully" }, sys.command("dump \"" + text + "\",100,18" + c.params));
		// items of the width, little-endian, blanks after the end, the text column
		std::string const script = std::string("import sys\n"
				"d = open(sys.argv[1], 'rb').read(); w = int(sys.argv[2]); r = int(sys.argv[3])\n"
				"for i in range(0, len(d), r):\n"
				"  s = '%04X: ' % (0x100 + i); t = '  '\n"
				"  for j in range(0, r, w):\n"
				"    if i + j >= len(d): s += ' ' + ' ' * (2 * w); continue\n"
				"    b = d[i + j:i + j + w]; s += ' %0*X' % (2 * w, int.from_bytes(b, 'little'))\n"
				"    t += ''.join(chr(c) if 0x20 <= c <= 0x7e else '.' for c in b)\n"
				"  print(s + t)\n");
		// After -c the script's arguments start at argv[1]: the bytes, the width and the row size.
		std::string const expected = vexo_test::run_command("python3 -c " + vexo_test::quote(script) + " " + vexo_test::quote(bin) + " " + c.width + " " + c.row);
		EXPECT_EQ(expected, contents(text));
	}

	EXPECT_EQ(lines{ "Invalid width! (must be 1,2,4 or 8)" }, sys.command("dump x,0,10,3"));
	EXPECT_EQ(lines{ "Invalid row size! (must be a positive multiple of 4)" }, sys.command("dump x,0,10,4,1,6"));
	// Zero is a multiple of any width, so it has to be refused as not positive.
	EXPECT_EQ(lines{ "Invalid row size! (must be a positive multiple of 1)" }, sys.command("dump x,0,10,1,1,0"));
	EXPECT_EQ(lines{ "Data dumped successfully" }, sys.command("dump \"" + (dir / "none/d.txt") + "\",0,10"));
	EXPECT_FALSE(contents(dir / "none/d.txt").empty());
}

// Looks for the headers anywhere in the text, so neither order nor layout is settled here;
// MemdumpCoversEverySpace reads its log line by line for that.
TEST(DebuggerMemCommands, MemdumpListsEveryHandler)
{
	z80_test_system sys;
	vexo_test::temp_dir dir("debug_memdump");
	std::string const log = dir / "map.log";
	EXPECT_EQ(lines{ "Dumping memory to " + log }, sys.command("memdump \"" + log + "\""));
	std::string const text = contents(log);
	for (const char *header : { "  device :maincpu space program read:\n", "  device :maincpu space program write:\n",
			"  device :subcpu space program read:\n", "  device :subcpu space io write:\n" })
		EXPECT_NE(std::string::npos, text.find(header)) << header;
	// One entry may span the whole space, since a single handler can cover 0000 to FFFF.
	EXPECT_NE(std::string::npos, text.find("0000 - ffff: ")) << text;
	std::string const blocked = dir / "none/map.log";
	EXPECT_EQ((lines{ "Dumping memory to " + blocked }), sys.command("memdump \"" + blocked + "\""));
	EXPECT_NE(std::string::npos, contents(blocked).find("0000 - ffff: "));
}

// Every address shift in both byte orders: Python's struct writes eight
// host-order units, load puts them one an address step, save writes them
// back, and cmp finds the two files the same. Shift 1 has no unit: save
// writes no file and load moves nothing, each saying so (no space has shift 2).
TEST(DebuggerMemCommands, SaveAndLoadRoundTripEveryShift)
{
	vexo_test::temp_dir dir("debug_shifts");
	struct shift_case
	{
		u8 width;
		s8 shift;
		// bytes per unit and its struct letter; 0 when the shift has none
		int unit;
		char letter;
	};
	// A negative shift puts several bytes at one address: -3 gives 2^3 = 8, -2 gives 4 and -1
	// gives 2. At shift 0 the unit is a byte even on a 32-bit bus. Shift 3 counts bits, and its
	// unit is the 16-bit word of the bus.
	std::vector<shift_case> const cases = {
		{ 64, -3, 8, 'Q' }, { 32, -2, 4, 'I' }, { 16, -1, 2, 'H' }, { 8, 0, 1, 'B' }, { 32, 0, 1, 'B' },
		{ 16, 3, 2, 'H' }, { 8, 1, 0, 0 },
	};
	int const count = 8;
	for (const shift_case &c : cases)
	{
		for (endianness_t const endian : { ENDIANNESS_LITTLE, ENDIANNESS_BIG })
		{
			SCOPED_TRACE(util::string_format("width %d, shift %d, %s-endian", c.width, c.shift, (endian == ENDIANNESS_LITTLE) ? "little" : "big"));
			shaped_machine m({ c.width, c.shift, 16, endian });
			// At shift 3 an address is one bit, so consecutive 16-bit words lie 16 addresses
			// apart. In the other cases with a unit they lie one apart.
			offs_t const step = (c.shift == 3) ? 16 : 1;
			offs_t const start = 0x40 * step;
			std::string const in = dir / "in.bin";
			std::string const out = dir / "out.bin";
			// The length counts addresses, not units. For shift 3 the range is 400 with length 80
			// (8 words of 16 addresses), and for the others 40 with length 8.
			std::string const range = util::string_format(",%X,%X,:shaped", start, count * step);
			if (!c.unit)
			{
				lines const refused{ "Address shift 1 not supported by this command" };
				// A name that no other case writes, since a file left by an earlier case would
				// make the existence check below meaningless.
				std::string const none = dir / "refused.bin";
				EXPECT_EQ(refused, m.command("save \"" + none + "\"" + range));
				EXPECT_FALSE(std::filesystem::exists(none));
				// The bytes are not zero, so the zero read back at the start of the range shows
				// that none of them arrived.
				dir.write("in.bin", std::string(16, '\x5a'));
				EXPECT_EQ(refused, m.command("load \"" + in + "\"" + range));
				EXPECT_EQ(0U, m.space().read_byte(start));
				continue;
			}

			// Shifting a 64-bit value by 64 is undefined in C++, so the full mask is written out
			// for eight bytes. For two bytes the formula gives 0xffff.
			u64 const mask = (c.unit == 8) ? ~u64(0) : ((u64(1) << (8 * c.unit)) - 1);
			// The values differ from unit to unit and from byte to byte, so a swapped, shifted or
			// repeated unit shows. For two bytes the first is CDEF and the second 9BDE + 1111 =
			// ACEF.
			std::string const script = util::string_format("import struct, sys\n"
					"values = [(0x0123456789abcdef * (i + 1) + 0x1111 * i) & 0x%X for i in range(%d)]\n"
					"open(sys.argv[1], 'wb').write(struct.pack('<%d%c', *values))\n", mask, count, count, c.letter);
			ASSERT_EQ(0, vexo_test::run("python3 -c " + vexo_test::quote(script) + " " + vexo_test::quote(in)).status);
			// Guards the comparisons below: a short file would make load fail for a reason that
			// has nothing to do with the shift.
			ASSERT_EQ(std::size_t(count * c.unit), contents(in).size());

			// The last address named is the end of the last unit: for shift 3, 400 + 80 - 1 = 47F,
			// although the last word starts at 470.
			EXPECT_EQ(lines{ util::string_format("Data loaded successfully to memory : 0x%X to 0x%X", start, start + count * step - 1) },
					m.command("load \"" + in + "\"" + range));
			// The memory is read between load and save, because two equal mistakes in byte order
			// would cancel out in the files. The product wraps at 64 bits here and not in Python,
			// but the mask keeps bits that are the same in both.
			for (int i = 0; i < count; ++i)
				EXPECT_EQ((0x0123456789abcdefULL * u64(i + 1) + 0x1111 * u64(i)) & mask, read_unit(m.space(), start + i * step, c.unit)) << i;

			EXPECT_EQ(lines{ "Data saved successfully" }, m.command("save \"" + out + "\"" + range));
			EXPECT_EQ(0, vexo_test::run("cmp " + vexo_test::quote(in) + " " + vexo_test::quote(out)).status);
		}
	}
}

// On a space of 16-bit words whose translation refuses one address: save
// writes the unmap value there, load skips it, dump shows asterisks and one
// space for it (and raises a width of 1 to the word without a message).
TEST(DebuggerMemCommands, RefusedAddressesNeverFailATransfer)
{
	vexo_test::temp_dir dir("debug_refused");
	// At shift -1 an address holds one whole word, so the range 40 with length 4 is four words or
	// eight bytes.
	shaped_machine m({ 16, -1, 16 });
	address_space &space = m.space();
	for (auto const &[address, word] : { std::pair<offs_t, u16>{ 0x40, 0x4241 }, { 0x41, 0x7777 }, { 0x42, 0x0a43 }, { 0x43, 0x4544 } })
		space.write_word(address, word);
	// The refusal belongs to the device's translation. Accesses made directly on the space pass it
	// by, which is why the last check of this test can still read 7777 at 41.
	m.device().refused.insert(0x41);

	std::string const saved = dir / "saved.bin";
	std::string const expected = dir / "expected.bin";
	EXPECT_EQ(lines{ "Data saved successfully" }, m.command("save \"" + saved + "\",40,4,:shaped"));
	// The unmap value is taken from the space itself, so the test doesn't fix what it is.
	std::string const pack = util::string_format("import struct, sys; open(sys.argv[1], 'wb').write(struct.pack('<4H', 0x4241, 0x%X, 0x0a43, 0x4544))", u16(space.unmap()));
	ASSERT_EQ(0, vexo_test::run("python3 -c " + vexo_test::quote(pack) + " " + vexo_test::quote(expected)).status);
	EXPECT_EQ(0, vexo_test::run("cmp " + vexo_test::quote(expected) + " " + vexo_test::quote(saved)).status);

	std::string const dumped = dir / "dump.txt";
	// In the text column each word shows its low byte first: 4241 is "AB", 0A43 is "C" and a dot
	// for 0A, and 4544 is "DE". The refused word leaves a single space there, not two.
	EXPECT_EQ(lines{ "Data dumped successfully" }, m.command("dump \"" + dumped + "\",40,4,1,1,8,:shaped"));
	// a row longer than the range is cut to it
	EXPECT_EQ("0040:  4241 **** 0A43 4544  AB C.DE\n", contents(dumped));

	std::string const words = dir / "words.bin";
	std::string const four = "import struct, sys; open(sys.argv[1], 'wb').write(struct.pack('<4H', 0x1111, 0x2222, 0x3333, 0x4444))";
	ASSERT_EQ(0, vexo_test::run("python3 -c " + vexo_test::quote(four) + " " + vexo_test::quote(words)).status);
	// The message names the full range although one address in it is skipped.
	EXPECT_EQ(lines{ "Data loaded successfully to memory : 0x40 to 0x43" }, m.command("load \"" + words + "\",40,4,:shaped"));
	// The 2222 of the file is used up by the refused address and dropped; the words after it stay
	// in step, so 3333 is at 42 and not at 41.
	EXPECT_EQ((std::vector<u16>{ 0x1111, 0x7777, 0x3333, 0x4444 }),
			(std::vector<u16>{ space.read_word(0x40), space.read_word(0x41), space.read_word(0x42), space.read_word(0x43) }));
}

// a translation that refuses writes at one address and everything at another
TEST(DebuggerMemCommands, MapShowsEachKindOfAccess)
{
	shaped_machine m({ 8, 0, 16 });
	// The map command below names no device and so works on the visible one.
	m.make_visible();
	m.device().refused_writes.insert(0x0040);
	m.device().refused.insert(0x0041);
	// The expected handler names are asked of the space directly, which the refusals don't affect.
	// The same read name serves for 40 and 42, and also for fetch.
	std::string const read = m.space().get_handler_string(read_or_write::READ, 0x0040);
	std::string const write = m.space().get_handler_string(read_or_write::WRITE, 0x0042);
	std::vector<command_case> const cases = {
		{ "map 40", { "   Read: 0040 logical == 0040 physical -> " + read, "  Write: 0040 logical is unmapped",
				"  Fetch: 0040 logical == 0040 physical -> " + read } },
		{ "map 41", { "   Read: 0041 logical is unmapped", "  Write: 0041 logical is unmapped", "  Fetch: 0041 logical is unmapped" } },
		{ "map 42", { "   Read: 0042 logical == 0042 physical -> " + read, "  Write: 0042 logical == 0042 physical -> " + write,
				"  Fetch: 0042 logical == 0042 physical -> " + read } },
		// an address past the space's own is no alias of one inside it
		{ "map 10042", { "Value '10042' out of range (must be 0 to FFFF)" } },
	};
	for (const command_case &c : cases)
		EXPECT_EQ(c.expected, m.command(c.command)) << c.command;
}

// Each device with memory, each of its spaces, read then write, every entry
// in the space's radix from its first address to its last.
TEST(DebuggerMemCommands, MemdumpCoversEverySpace)
{
	// An octal space prints its addresses in six digits where a hex one needs four, so the log
	// must change its format from device to device. The extra opcode space has to appear as a
	// space of its own.
	emu_test::dbg::shaped::space_shape octal;
	octal.octal = true;
	octal.opcodes = true;
	shaped_machine m(octal);
	vexo_test::temp_dir dir("debug_memdump_spaces");
	std::string const log = dir / "map.log";
	ASSERT_EQ(lines{ "Dumping memory to " + log }, m.command("memdump \"" + log + "\""));

	// "start - end: what", both addresses in the space's digits and width
	struct entry_form
	{
		std::string_view digits;
		std::size_t width;
		// For hex the line reads "0000 - ffff: what": the width is 4, the second address starts at
		// 7, the colon is at 2 * 4 + 3 = 11 and the text at 13. The size is tested first, so the
		// accesses after it stay inside the line.
		bool matches(const std::string &line) const
		{
			auto const address = [&] (std::size_t at) {
				return line.substr(at, width).find_first_not_of(digits) == std::string::npos;
			};
			std::size_t const colon = 2 * width + 3;
			return (line.size() > colon + 2) && address(0) && (line.compare(width, 3, " - ") == 0) && address(width + 3)
					&& (line.compare(colon, 2, ": ") == 0) && (line[colon + 2] != ' ');
		}
	};
	struct section
	{
		std::string header;
		entry_form entry;
		std::string first;
		std::string last;
	};
	entry_form const hex{ "0123456789abcdef", 4 };
	entry_form const oct{ "01234567", 6 };
	// The order is part of the test, because the sections are matched one after the other. 177777
	// octal is ffff, so the bounds are the same in both radixes.
	std::vector<section> const expected = {
		{ "  device :cpu space program read:", hex, "0000", "ffff" },
		{ "  device :cpu space program write:", hex, "0000", "ffff" },
		{ "  device :shaped space program read:", oct, "000000", "177777" },
		{ "  device :shaped space program write:", oct, "000000", "177777" },
		{ "  device :shaped space decrypted_opcodes read:", oct, "000000", "177777" },
		{ "  device :shaped space decrypted_opcodes write:", oct, "000000", "177777" },
	};
	std::vector<std::string> const text = file_lines(log);
	// Walks the log once. A section uses up its header, its entries and one empty line, and at the
	// end the position must be the size of the log, so nothing unexpected can stand between or
	// after the sections.
	std::size_t at = 0;
	for (const section &s : expected)
	{
		SCOPED_TRACE(s.header);
		ASSERT_LT(at, text.size());
		EXPECT_EQ(s.header, text[at++]);
		std::size_t const first = at;
		while ((at < text.size()) && !text[at].empty())
		{
			EXPECT_TRUE(s.entry.matches(text[at])) << text[at];
			++at;
		}
		// Without an entry, at - 1 would be the header, and the bounds below would be taken from
		// the wrong line.
		ASSERT_LT(first, at) << "no entry";
		EXPECT_EQ(s.first, text[first].substr(0, s.first.size()));
		// The end address follows the start address and the three characters " - ", so it begins
		// at 4 + 3 = 7 in hex and 6 + 3 = 9 in octal.
		EXPECT_EQ(s.last, text[at - 1].substr(s.first.size() + 3, s.last.size()));
		ASSERT_LT(at, text.size()) << "no empty line after the entries";
		++at;
	}
	EXPECT_EQ(text.size(), at);
}

TEST(DebuggerMemCommands, FindMatchesCellsOfTheirSize)
{
	z80_test_system sys;
	// The letters "AB", then the word 1234 with its low byte first, then 5.
	u8 const bytes[] = { 0x41, 0x42, 0x34, 0x12, 0x05, 0x00 };
	std::copy(std::begin(bytes), std::end(bytes), sys.main_ram().begin() + 0x9000);
	sys.main_ram()[0x9100] = 0xff;
	// A value is cut to the size of its cell, so 1ff finds the byte FF at 9100. The question mark
	// stands for one byte of whatever value: it covers the 41 at 9000. A string counts one item
	// for each character, so one of 257 passes the limit, and an empty one leaves nothing to look
	// for.
	std::vector<command_case> const cases = {
		{ "find 8100,2000,\"AB\",w.1234,5", { "Found at 9000" } },
		{ "f 8100,2000,\"AB\",w.1234,6", { "Not found" } },
		{ "find 8f00,200,?,42,34", { "Found at 9000" } },
		{ "find 9100,1,1ff", { "Found at 9100" } },
		{ "find 9100,1,\"\"", { "Nothing to search for" } },
		{ "find 9100,1,\"" + std::string(257, 'x') + "\"", { "Too many search items" } },
		{ "find 9100,1,nosuch", { "Error in expression: nosuch", "                     ^unknown symbol" } },
	};
	for (const command_case &c : cases)
		EXPECT_EQ(c.expected, sys.command(c.command)) << c.command;
}

TEST(DebuggerMemCommands, FindReadsHandlersBesideRamAndMatchesInsideTheRange)
{
	// bytes 42, 43, 44... from a device's handler over 9100-91ff, RAM around it
	z80_test_system sys;
	read8_offset_delegate reader(sys.maincpu());
	// The offset counts from the start of the installed range, so 9100 is offset 0 and reads 42.
	reader.set([] (offs_t offset) -> u8 { return u8(0x42 + offset); }, "find test reader");
	sys.maincpu().space(AS_PROGRAM).install_read_handler(0x9100, 0x91ff, 0, 0, 0, reader);
	// The last RAM byte before the handler, so the search for 41,42,43 has to run from one into
	// the other.
	sys.main_ram()[0x90ff] = 0x41;
	// Clears what was near the top, so that the 5A at FFFF is the one possible match there.
	std::fill(sys.main_ram().begin() + 0xfff0, sys.main_ram().end(), 0);
	sys.main_ram()[0xffff] = 0x5a;
	std::string const low = util::string_format("%X", sys.main_ram()[0]);
	// Address 0 is where a search that wrapped would go on after FFFF. The word has 5A as its low
	// byte and the byte of address 0 above it, which is exactly what a wrapped read would find, so
	// "Not found" shows that none took place.
	std::string const word = util::string_format("w.%X", sys.main_ram()[0] << 8 | 0x5a);
	// The lengths sit right at the edges. 9000 with ff ends at 90FE, just before the 41. The
	// pattern 41,?,43 needs 90FF to 9101: length 102 ends at 9101 and finds it, while 101 ends at
	// 9100 and doesn't.
	std::vector<command_case> const cases = {
		{ "find 9000,200,41,42,43", { "Found at 90FF" } },
		{ "find 9000,200,43,44", { "Found at 9101" } },
		{ "find 9000,200,w.4342", { "Found at 9100" } },
		{ "find 9000,102,41,?,43", { "Found at 90FF" } },
		{ "find 9000,ff,41", { "Not found" } },
		// a match lies wholly inside the range: none runs past its end or the top
		{ "find 9000,101,41,?,43", { "Not found" } },
		{ "find fff0,10,5a", { "Found at FFFF" } },
		{ "find fff0,10,5a," + low, { "Not found" } },
		{ "find ffff,1," + word, { "Not found" } },
		{ "find fff0,11,5a", { "Invalid length '11' (must be 1 to 10 from address FFF0)" } },
	};
	for (const command_case &c : cases)
		EXPECT_EQ(c.expected, sys.command(c.command)) << c.command;
}

// The commands build on each other: both kinds of tracking are switched on before the program
// runs, since a write made earlier would leave no PC behind.
TEST(DebuggerMemCommands, TrackingTellsTheWritersPc)
{
	z80_test_system sys;
	EXPECT_EQ(lines{ "UNKNOWN PC" }, sys.command("pcatmemp 8000"));
	EXPECT_EQ(lines(), sys.command("trackmem"));
	EXPECT_EQ(lines{ "PC tracking enabled" }, sys.command("trackpc"));
	EXPECT_EQ(lines{ "PC tracking disabled" }, sys.command("trackpc 0"));
	EXPECT_EQ(lines{ "PC tracking enabled" }, sys.command("trackpc 1,:maincpu,1"));
	ASSERT_TRUE(sys.run_until_stop());
	sys.run(attotime::from_msec(1));
	// ld (8000h),a
	EXPECT_EQ(lines{ "05" }, sys.command("pcatmemp 8000"));
	// What is recorded belongs to one CPU: the other has no writer for the same address.
	EXPECT_EQ(lines{ "UNKNOWN PC" }, sys.command("pcatmemp 8000,:subcpu"));
	// With the last parameter 1 the record is cleared, so the address known two commands before
	// has no PC again.
	EXPECT_EQ(lines(), sys.command("trackmem 1,:maincpu,1"));
	EXPECT_EQ(lines{ "UNKNOWN PC" }, sys.command("pcatmemp 8000"));

	lines const map = sys.command("map 8000");
	ASSERT_EQ(3U, map.size());
	// The handler's name after the arrow is left open here; MapShowsEachKindOfAccess compares it.
	EXPECT_EQ(0U, map[0].find("   Read: 8000 logical == 8000 physical -> ")) << map[0];
	EXPECT_EQ(0U, map[1].find("  Write: 8000 logical == 8000 physical -> ")) << map[1];
	EXPECT_EQ(0U, map[2].find("  Fetch: 8000 logical == 8000 physical -> ")) << map[2];
}

// a comment folder of the test's own: the comments of a run are saved at its end
emu_test::dbg::z80_system_setup own_comments(const vexo_test::temp_dir &dir)
{
	emu_test::dbg::z80_system_setup setup;
	setup.options = { { "comment_directory", dir / "comments" } };
	return setup;
}

// the Z80 program's listing: address and bytes of each instruction
std::vector<std::pair<std::string, std::string>> z80asm_listing(const vexo_test::temp_dir &dir)
{
	// The listing is printed only if the assembler succeeds, so a failure ends in an empty result
	// and is caught where the caller counts the instructions.
	std::string const listing = vexo_test::run_command("z80asm -l" + vexo_test::quote(dir / "p.lst") + " -o " + vexo_test::quote(dir / "p.bin")
			+ " " + vexo_test::quote(vexo_test::source_file("debug/z80_test_system.asm")) + " && cat " + vexo_test::quote(dir / "p.lst"));
	std::vector<std::pair<std::string, std::string>> result;
	// The local name hides the alias for the list of lines inside this function.
	std::istringstream lines(listing);
	for (std::string line; std::getline(lines, line); )
	{
		// A useful line has four address digits, a blank, the bytes from column 5 and then a tab.
		// Lines without a tab, without room for bytes before it or without a leading hex digit are
		// labels, comments or the like and are passed over. An empty line fails the first test,
		// before its first character is looked at.
		std::size_t const tab = line.find('\t');
		if ((tab == std::string::npos) || (tab <= 5) || !std::isxdigit(u8(line[0])))
			continue;
		// Blanks that fill the column are removed, so "31 00 f0  " becomes "31 00 F0" and its
		// length can be used to work out the padding.
		std::string bytes = line.substr(5, tab - 5);
		while (!bytes.empty() && (bytes.back() == ' '))
			bytes.pop_back();
		// The debugger prints upper case digits. The cast to u8 is needed because toupper is
		// undefined for negative char values.
		std::transform(bytes.begin(), bytes.end(), bytes.begin(), [] (char c) { return char(std::toupper(u8(c))); });
		std::string address = line.substr(0, 4);
		std::transform(address.begin(), address.end(), address.begin(), [] (char c) { return char(std::toupper(u8(c))); });
		result.emplace_back(address, bytes);
	}
	return result;
}

TEST(DebuggerMemCommands, DasmListsTheProgramInColumns)
{
	if (!vexo_test::have_command("z80asm"))
		GTEST_SKIP() << "z80asm not found";
	vexo_test::temp_dir dir("debug_dasm");
	z80_test_system sys(own_comments(dir));
	auto const expected = z80asm_listing(dir);
	// The indices used below for 0004 and 0005 depend on this count and order.
	ASSERT_EQ(8U, expected.size());
	EXPECT_EQ(lines(), sys.command("comadd 4,loop start"));
	EXPECT_EQ(lines{ "Error : comment text empty" }, sys.command("comadd 8"));

	// The last parameter of dasm switches the column of bytes. The length 11 reaches to address 10
	// inclusive, where the last instruction starts.
	for (int bytes = 0; bytes < 2; ++bytes)
	{
		SCOPED_TRACE(bytes);
		std::string const file = dir / "code.txt";
		EXPECT_EQ(lines{ "Data dumped successfully" }, sys.command(util::string_format("dasm \"%s\",0,11,%d", file, bytes)));
		std::istringstream text(contents(file));
		std::vector<std::string> got;
		for (std::string line; std::getline(text, line); )
			got.push_back(line);
		ASSERT_EQ(expected.size(), got.size());
		std::size_t text_column = std::string::npos;
		for (std::size_t i = 0; i < got.size(); ++i)
		{
			SCOPED_TRACE(got[i]);
			EXPECT_EQ(expected[i].first + ": ", got[i].substr(0, 6));
			// The address, its colon and a blank fill columns 0 to 5. Without bytes the
			// instruction follows at 6; with them it follows after 8 characters for three bytes
			// and one blank, at 15.
			std::size_t column = 6;
			if (bytes)
			{
				// the bytes, padded to the widest: "31 00 F0"
				EXPECT_EQ(expected[i].second, got[i].substr(6, expected[i].second.size()));
				column = 6 + 8 + 1;
				// A one-byte instruction has two digits, so 15 - 6 - 2 = 7 blanks must follow
				// before the text.
				EXPECT_EQ(std::string(column - 6 - expected[i].second.size(), ' '), got[i].substr(6 + expected[i].second.size(), column - 6 - expected[i].second.size()));
			}
			EXPECT_NE(' ', got[i][column]);
			if (text_column == std::string::npos)
				text_column = column;
			EXPECT_EQ(text_column, column);
		}
		// The third instruction is the one at 0004, which has the comment, and the fourth at 0005
		// must show none.
		EXPECT_NE(std::string::npos, got[2].find(" // loop start")) << "the comment of 0004";
		EXPECT_EQ(std::string::npos, got[3].find("//"));
	}

	// The length is checked before the file is opened, so a refused command leaves none behind.
	std::string const empty = dir / "empty.txt";
	EXPECT_EQ(lines{ "Invalid length '0' (must be 1 to 10000 from address 0)" }, sys.command("dasm \"" + empty + "\",0,0"));
	EXPECT_FALSE(std::filesystem::exists(empty));
	EXPECT_EQ(lines{ "No matching memory space found for CPU ':screen'" }, sys.command("dasm x,0,1,1,:screen"));
}

TEST(DebuggerMemCommands, CommentsAreSavedAndListed)
{
	vexo_test::temp_dir dir("debug_comments");
	z80_test_system sys(own_comments(dir));
	// The folder named in the options doesn't exist yet, so the save fails; it is created two
	// lines further on.
	EXPECT_EQ(lines{ "Comment not saved" }, sys.command("comsave"));
	EXPECT_EQ(lines{ "No saved comments" }, sys.command("comlist"));
	std::filesystem::create_directory(dir / "comments");
	// The file is looked up by the system's name in the comment folder. The tag is left open, so
	// parsing must fail, and that has to be told apart from having no comments.
	std::string const damaged = dir.write("comments/" + std::string(sys.machine().system().name) + ".cmt", "<vexocommentfile");
	EXPECT_EQ(lines{ "Error while parsing XML file '" + damaged + "'" }, sys.command("comlist"));
	std::filesystem::remove(damaged);
	// a refused comment saves nothing
	EXPECT_EQ((lines{ "Error : comment text empty" }), sys.command("commit 8"));
	EXPECT_EQ(lines{ "Comment successfully saved" }, sys.command("commit 8,the call"));
	EXPECT_EQ(lines{ "Comment successfully saved" }, sys.command("/* 4,loop"));
	// The list comes from the saved file and is in order of address, although the comment at 8 was
	// added first.
	EXPECT_EQ((lines{ "@:maincpu", " 00000004 - loop", " 00000008 - the call" }), sys.command("comlist"));
	EXPECT_EQ(lines(), sys.command("comdelete 8"));
	// Asked of the CPU's debug interface, so the deletion is checked in memory and not through the
	// saved file.
	EXPECT_EQ(nullptr, sys.maincpu().debug()->comment_text(8));
	EXPECT_STREQ("loop", sys.maincpu().debug()->comment_text(4));
}

TEST(DebuggerMemCommands, TracesFoldLoopsAndStartAtAddressZero)
{
	vexo_test::temp_dir dir("debug_trace");
	struct trace_case
	{
		const char *flags;
		bool loops;
	};
	for (trace_case const c : { trace_case{ "", true }, trace_case{ ",:maincpu,noloop|", false } })
	{
		SCOPED_TRACE(c.flags);
		z80_test_system sys;
		// The braces in the name given to the command are replaced by the system's name, which
		// makes this the path to expect.
		std::string const file = dir / "testsys.tr";
		// before the first instruction: address 0 is traced at once
		EXPECT_EQ(lines{ "Tracing CPU ':maincpu' to file " + file }, sys.command("trace \"" + (dir / "{game}.tr") + "\"" + c.flags));
		ASSERT_TRUE(sys.run_until_stop());
		sys.run(attotime::from_usec(100));
		EXPECT_EQ(lines{ "Stopped tracing on CPU ':maincpu'" }, sys.command("trace OFF"));
		std::vector<std::string> const traced = file_lines(file);
		// Two start-up instructions and two passes through six more make 14 lines. The loop
		// doesn't end before the trace is switched off, so no line with a count of its
		// instructions is added.
		ASSERT_LE(14U, traced.size()) << testing::PrintToString(traced);
		EXPECT_EQ(0U, traced[0].find("0000: ld ")) << traced[0];
		EXPECT_EQ(0U, traced[1].find("0003: xor ")) << traced[1];
		// The order of execution, not of addresses: the call at 0008 goes to 000D, the return at
		// 0010 comes back to 000B, and from there it goes on at 0004.
		char const *const loop[] = { "0004: ", "0005: ", "0008: ", "000D: ", "0010: ", "000B: " };
		for (std::size_t i = 2; i < traced.size(); ++i)
			EXPECT_EQ(0U, traced[i].find(loop[(i - 2) % 6])) << traced[i];
		// with loops folded each address of the loop shows twice, then only counts
		if (c.loops)
			EXPECT_EQ(14U, traced.size());
		else
			EXPECT_LT(20U, traced.size());
	}

	z80_test_system sys;
	// The file has a line already, which must still be there at the end because of the ">>" before
	// the name.
	std::string const appended = dir.write("more.tr", "before\n");
	EXPECT_EQ(lines{ "Tracing CPU ':maincpu' to file " + appended }, sys.command("trace \">>" + appended + "\""));
	EXPECT_EQ(lines(), sys.command("tracesym pc"));
	// The # marks a decimal number, so 12 is printed as 12; plain numbers in these commands are
	// hex.
	EXPECT_EQ(lines(), sys.command("tracelog \"a=%d \",#12"));
	EXPECT_EQ(lines{ "Unknown symbol: nosuch" }, sys.command("tracesym nosuch"));
	EXPECT_EQ(lines{ "Stopped tracing on CPU ':maincpu'" }, sys.command("trace off"));
	// The processor hasn't run, so the PC is 0. The unknown symbol, refused as a whole, has left
	// nothing in the file.
	EXPECT_EQ("before\npc=               0 a=12 ", contents(appended));

	// An empty flag between two bars is refused, whereas the bar at the end in the second case
	// above is accepted.
	EXPECT_EQ(lines{ "Invalid flag ''" }, sys.command("trace x,:maincpu,noloop||logerror"));
	EXPECT_EQ(lines{ "Invalid flag 'fast'" }, sys.command("trace x,:maincpu,fast"));
	EXPECT_EQ(lines{ "Tracing CPU ':maincpu' to file " + (dir / "none/t.tr") }, sys.command("trace \"" + (dir / "none/t.tr") + "\""));
	EXPECT_EQ(lines{ "Stopped tracing on CPU ':maincpu'" }, sys.command("trace off"));
	EXPECT_TRUE(std::filesystem::is_regular_file(dir / "none/t.tr"));
}

// A loop of three instructions run five times: two passes written, the other
// three counted, and one note of them before the next written instruction.
TEST(DebuggerMemCommands, TraceNotesAFoldedLoopOnce)
{
	vexo_test::temp_dir dir("debug_trace_loop");
	z80_test_system sys;
	// ld b,5; loop: nop; dec b; jr nz,loop; inc a; inc a; jr $
	u8 const code[] = { 0x06, 0x05, 0x00, 0x05, 0x20, 0xfc, 0x3c, 0x3c, 0x18, 0xfe };
	// Written over the program at address 0 before the processor starts. The loop is 0002 to 0004:
	// the jump's FC is -4, counted from 0006.
	std::copy(std::begin(code), std::end(code), sys.main_ram().begin());
	std::string const file = dir / "loop.tr";
	EXPECT_EQ(lines{ "Tracing CPU ':maincpu' to file " + file }, sys.command("trace \"" + file + "\""));
	ASSERT_TRUE(sys.run_until_stop());
	sys.run(attotime::from_usec(100));
	EXPECT_EQ(lines{ "Stopped tracing on CPU ':maincpu'" }, sys.command("trace off"));

	std::vector<std::string> const traced = file_lines(file);
	// The loop runs 5 times 3 instructions; 2 passes are written and 3 * 3 = 9 instructions are
	// counted. The jump to itself at 0008 is folded in the same way after two lines, but it is
	// still running when the trace stops, so no second note appears.
	std::vector<std::string> const expected = { "0000: ", "0002: ", "0003: ", "0004: ", "0002: ", "0003: ", "0004: ",
			"", "   (loops for 9 instructions)", "", "0006: ", "0007: ", "0008: ", "0008: " };
	ASSERT_EQ(expected.size(), traced.size()) << testing::PrintToString(traced);
	for (std::size_t i = 0; i < expected.size(); ++i)
	{
		// Lines with an address are compared up to the colon, which leaves the wording of the
		// disassembly open. The empty lines and the note must match in full.
		if (expected[i].compare(0, 2, "00") == 0)
			EXPECT_EQ(0U, traced[i].find(expected[i])) << traced[i];
		else
			EXPECT_EQ(expected[i], traced[i]);
	}
}

TEST(DebuggerMemCommands, HistoryShowsTheLastInstructions)
{
	z80_test_system sys;
	sys.osd().lines = { "go" };
	ASSERT_TRUE(sys.run_until_stop());
	sys.run(attotime::from_msec(2));
	// More are asked for than are kept, 1000 hex being 4096, and the 256 most recent come out.
	EXPECT_EQ(256U, sys.command("history :maincpu,1000").size());
	EXPECT_EQ(lines(), sys.command("history :maincpu,0"));
	lines const recent = sys.command("history");
	ASSERT_EQ(256U, recent.size());
	// By this time the two start-up instructions have been pushed out, so what remains lies in the
	// six addresses of the loop.
	for (const std::string &line : recent)
		EXPECT_TRUE((line.compare(0, 4, "0004") == 0) || (line.compare(0, 4, "0005") == 0) || (line.compare(0, 4, "0008") == 0)
				|| (line.compare(0, 4, "000D") == 0) || (line.compare(0, 4, "0010") == 0) || (line.compare(0, 4, "000B") == 0)) << line;
	EXPECT_EQ(lines{ "No matching memory space found for CPU ':screen'" }, sys.command("history :screen"));
}

// History disassembles each entry through a buffer of its own: PCs in RAM and
// in its mirror at 0x80000000 read the bytes beside each PC, not the 2 GiB
// between them.
TEST(DebuggerMemCommands, HistoryReadsOnlyBesideEachPc)
{
	emu_test::dbg::mipsel_program const program("debug_walk");
	vexo_test::temp_dir dir("debug_history_far");
	emu_test::dbg::mipsel_system sys(program, dir.path());
	offs_t const mirror = 0x80000000;
	// the walk in the cached segment, then again through the low mirror
	sys.debug().breakpoint_set(program.label("done"));
	ASSERT_TRUE(sys.run_until_stops(2));
	// The labels are addresses in the upper segment, so taking away the mirror's offset gives the
	// same code at its low address.
	sys.cpu().set_state_int(psxcpu_device::PSXCPU_PC, program.label("_start") - mirror);
	sys.debug().breakpoint_set(program.label("done") - mirror);
	ASSERT_TRUE(sys.run_until_stops(3));

	std::vector<offs_t> pcs;
	for (int i = 0; i < 256; ++i)
		pcs.push_back(sys.debug().history_pc(-i));
	// Without PCs on both sides of the gap the test would pass and prove nothing. The lower bound
	// of 0x10000 in the next check keeps a PC of 0 from counting as one in the mirror.
	ASSERT_TRUE(std::any_of(pcs.begin(), pcs.end(), [&] (offs_t pc) { return pc >= mirror; }));
	ASSERT_TRUE(std::any_of(pcs.begin(), pcs.end(), [&] (offs_t pc) { return (pc < mirror) && (pc >= 0x10000); }));

	// counted, not kept: a window grown across the gap would read 2 GiB
	u64 reads = 0, far = 0;
	offs_t first_far = 0;
	// One unsigned comparison covers both directions, from 16 bytes below the aligned PC to 16
	// above. For PC 1000, FF0 gives 0 and 1010 gives 32, which pass; 1014 gives 36, and FEC wraps
	// round to a huge number.
	auto const near_a_pc = [&pcs] (offs_t address)
	{
		return std::any_of(pcs.begin(), pcs.end(), [address] (offs_t pc) { return (address - (pc & ~offs_t(3)) + 16) <= 32; });
	};
	// Installed after both walks, so the reads counted are those of the history command and not of
	// the running program.
	sys.cpu().space(AS_PROGRAM).install_read_tap(0, 0xffffffff, 0, "history reads", [&] (offs_t offset, u32 &, u32)
	{
		++reads;
		// The counter moves only for a read away from the PCs, and the address is noted when it
		// was still 0, so the message names the first such read.
		if (!near_a_pc(offset) && !far++)
			first_far = offset;
	});
	u32 const mark = emu_test::debugger_console_end(sys.machine());
	sys.console().execute_command("history", false);
	std::vector<std::string> const shown = emu_test::debugger_console_lines(sys.machine(), mark);
	// the entries recorded, no more
	ASSERT_EQ(std::min<std::size_t>(256, sys.debug().history_count()), shown.size());
	EXPECT_EQ(util::string_format("%08X: ", pcs[0]), shown[0].substr(0, 10));
	EXPECT_NE(0U, reads);
	// The bound allows 16 reads for each of the 256 entries. Together with the check that there
	// was at least one read, it shows that the tap was in the path of the command.
	EXPECT_GE(256U * 16, reads);
	EXPECT_EQ(0U, far) << util::string_format("first at %08X", first_far);
}

TEST(DebuggerMemCommands, CheatSearchNarrowsAndUndoes)
{
	z80_test_system sys;
	struct step
	{
		const char *command;
		lines expected;
	};
	// Equal start values, so which addresses remain later depends on the changes alone.
	for (int i = 0; i < 4; ++i)
		sys.main_ram()[0x9000 + i] = 1;
	// The order matters, since the commands share one search. The refused cheatinit lines come
	// before the good one, which replaces the first search of 65536 with four signed bytes.
	// Numbers are hex: 100 is 256, and -81 is -129, one below the least signed byte.
	std::vector<step> const before = {
		{ "cheatlist", { "Use cheatinit before cheatlist" } },
		{ "cheatnext all", { "Use cheatinit before cheatnext" } },
		{ "cheatrange 0,1", { "Use cheatinit before cheatrange" } },
		{ "cheatundo", { "Use cheatinit before cheatundo" } },
		// the system's RAM is installed, not in its map: the search finds it there
		{ "cheatinit", { "Searching RAM at 0000-FFFF", "65536 cheat initialized for CPU index 0 ( aka :maincpu )" } },
		{ "cheatinit x", { "Invalid sign: expected s or u" } },
		{ "cheatinit sx", { "Invalid width: expected b, w, d or q" } },
		{ "cheatinit sb,9000", { "Address and length expected" } },
		{ "cheatinit sb,9000,4", { "4 cheat initialized for CPU index 0 ( aka :maincpu )" } },
		{ "cheatnext sideways", { "Invalid condition type" } },
		// a value the width cannot hold; a signed one may be negative
		{ "cheatnext eq,100", { "Value '100' does not fit the search's 1 bytes" } },
		{ "cheatnext eq,-81", { "Value '-81' does not fit the search's 1 bytes" } },
	};
	for (const step &s : before)
		EXPECT_EQ(s.expected, sys.command(s.command)) << s.command;

	// signed: 01 to FF is a decrease
	sys.main_ram()[0x9000] = 0xff;
	sys.main_ram()[0x9001] = 0x00;
	// An increase, which the search for a decrease must drop together with the unchanged byte at
	// 9002.
	sys.main_ram()[0x9003] = 0x02;
	// The undo steps go back through the searches in reverse. The last one removed nothing, "eq,0"
	// removed 9000, and the decrease removed 9002 and 9003, hence 0, 1 and 2. With the first four
	// active again, the two added by cheatrange make 6.
	std::vector<step> const steps = {
		{ "cheatnext decrease", { "Address=9000 Start=01 Current=FF", "Address=9001 Start=01 Current=00", "2 cheats found" } },
		{ "cn eq,0", { "Address=9001 Start=01 Current=00", "1 cheats found" } },
		{ "cheatnextf ne", { "Address=9001 Start=01 Current=00", "1 cheats found" } },
		{ "cheatundo", { "0 cheat reactivated" } },
		{ "cheatundo", { "1 cheat reactivated" } },
		{ "cheatundo", { "2 cheat reactivated" } },
		{ "cheatundo", { "Maximum undo reached" } },
		{ "cheatrange 9010,2", { "6 cheat initialized for CPU index 0 ( aka :maincpu )" } },
	};
	for (const step &s : steps)
		EXPECT_EQ(s.expected, sys.command(s.command)) << s.command;

	// unsigned, the same change is an increase
	sys.main_ram()[0x9000] = 0x01;
	// A new search takes its start values from memory as it is now, so 9000 had to be set back to
	// 01 first.
	EXPECT_EQ(lines{ "4 cheat initialized for CPU index 0 ( aka :maincpu )" }, sys.command("cheatinit ub,9000,4"));
	sys.main_ram()[0x9000] = 0xff;
	EXPECT_EQ((lines{ "Address=9000 Start=01 Current=FF", "1 cheats found" }), sys.command("cheatnext increase"));
}

TEST(DebuggerMemCommands, CheatsOfANamedCpuAndTheirXml)
{
	z80_test_system sys;
	vexo_test::temp_dir dir("debug_cheat");
	sys.sub_ram()[0x9000] = 0x10;
	sys.sub_ram()[0x9001] = 0x20;
	EXPECT_EQ(lines{ "2 cheat initialized for CPU index :subcpu ( aka :subcpu )" }, sys.command("cheatinit ub,9000,2,:subcpu"));
	sys.sub_ram()[0x9000] = 0x11;
	// The parameter asks for a change of exactly 1: 10 to 11 matches, and the unchanged 9001 drops
	// out.
	EXPECT_EQ((lines{ "Address=9000 Start=10 Current=11", "1 cheats found" }), sys.command("cheatnext increase,1"));

	std::string const file = dir / "cheats.xml";
	EXPECT_EQ(lines(), sys.command("cheatlist \"" + file + "\""));
	std::string const xml = contents(file);
	// The description carries the current value, 11, and the action the start value, 10.
	EXPECT_EQ("  <cheat desc=\"Possibility 1 : 9000 (11)\">\n    <script state=\"run\">\n      <action>:subcpu.ppb@9000=10</action>\n    </script>\n  </cheat>\n\n", xml);
	if (vexo_test::have_command("xmllint"))
	{
		// The list is a fragment without a root element, so it is given one before it can be
		// checked as a document.
		std::string const wrapped = dir.write("wrapped.xml", "<cheats>\n" + xml + "</cheats>\n");
		EXPECT_EQ(0, vexo_test::run("xmllint --noout " + vexo_test::quote(wrapped)).status);
	}
	// the action writes the start value back
	EXPECT_EQ(lines(), sys.command(":subcpu.ppb@9000=10"));
	// The text of the action was run as a console command, which shows that it is a valid
	// expression for the named CPU.
	EXPECT_EQ(0x10, sys.sub_ram()[0x9000]);
	EXPECT_EQ(lines(), sys.command("cheatlist \"" + (dir / "none/c.xml") + "\""));
	EXPECT_TRUE(std::filesystem::is_regular_file(dir / "none/c.xml"));
}

// Cheatinit over a map of 150 RAM entries of 4 bytes, two more sharing one
// share, one whose writes are not RAM, and RAM whose share an earlier entry
// that is no RAM named: every entry the CPU writes as RAM counts, the shared
// memory once, where it first appears.
TEST(DebuggerMemCommands, CheatsSearchEveryEntryOfALongMap)
{
	shaped_machine m({ 8, 0, 16 }, [] (machine_config &, device_t &root)
	{
		// Gives the test processor a map of its own before the machine is built, so the search
		// works on entries of the map and not on RAM installed later.
		root.subdevice<emu_test::dbg::dbg_cpu_device>("cpu")->set_addrmap(AS_PROGRAM, address_map_constructor([] (address_map &map)
		{
			// The last of these starts at 149 * 100 hex = 9500.
			for (offs_t i = 0; i < 150; ++i)
				map(0x100 * i, 0x100 * i + 3).ram();
			map(0xa000, 0xa003).ram().share("shared");
			map(0xb000, 0xb003).ram().share("shared");
			// Readable RAM whose writes go nowhere; no search line is expected for it.
			map(0xc000, 0xc00f).ram().nopw();
			map(0xd000, 0xd003).ram().nopw().share("guarded");
			map(0xe000, 0xe003).ram().share("guarded");
		}, "long map"));
	});
	address_space &program = m.view.cpu().space(AS_PROGRAM);
	lines const searched = m.command("cheatinit");
	// 150 single entries, the shared memory at A000 and the RAM at E000 give 152 lines, and the
	// summary is the last. At 4 bytes each that is 608.
	ASSERT_EQ(153U, searched.size());
	EXPECT_EQ("Searching RAM at 0000-0003", searched[0]);
	EXPECT_EQ("Searching RAM at 9500-9503", searched[149]);
	EXPECT_EQ("Searching RAM at A000-A003", searched[150]);
	EXPECT_EQ("Searching RAM at E000-E003", searched[151]);
	EXPECT_EQ("608 cheat initialized for CPU index 0 ( aka :cpu )", searched[152]);
	program.write_byte(0x9501, 1);
	// Written through the second of the two shared entries, and reported at A001 because the
	// search knows that memory by its first address.
	program.write_byte(0xb001, 5);
	program.write_byte(0xe002, 7);
	EXPECT_EQ((lines{ "Address=9501 Start=00 Current=01", "Address=A001 Start=00 Current=05", "Address=E002 Start=00 Current=07", "3 cheats found" }),
			m.command("cheatnext increase"));
}

} // namespace debugcmdmem_test
