// The memory view: its layout, its rows against xxd and Python's struct,
// its sources, the cursor across chunk sizes, typing, and its keys.
#include "debug/dvmemory.h"

#include "dbg_view_machine.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace emu_test::dbg;
using cursor_pos = debug_view_memory::cursor_pos;

// Tests write through the program space of "cpu", the source a new view starts on, and compare the
// text the view draws. That space has 16-bit addresses; "cpu32" is there for the wider address
// column and for row counts near the limit of a signed 32-bit number.
class MemoryViewTest : public testing::Test
{
protected:
	view_machine m{ [] (machine_config &config, device_t &)
	{
		config.device_add<wide_cpu_device<32>>("cpu32", WIDE32_CPU_record, 1'000'000);
	} };

	address_space &program() { return m.cpu().space(AS_PROGRAM); }
	debug_view_memory &view(debug_view_xy size = debug_view_xy(80, 10))
	{
		auto &result = m.alloc<debug_view_memory>(VIEW_TYPE_MEMORY);
		result.set_visible_size(size);
		draw(result);
		return result;
	}
	void load(offs_t address, const std::vector<u8> &bytes)
	{
		for (u8 byte : bytes)
			program().write_byte(address++, byte);
	}
	// the data section of a visible row as single-spaced lower-case words
	static std::string data_words(const debug_view &view, int row, int from, int to)
	{
		// Reading word by word drops the view's padding, which differs with the chunk size, and
		// lower case matches the digits xxd prints. Column `to` is the first one left out.
		std::istringstream words(row_text(view, row).substr(from, to - from));
		std::string result, word;
		while (words >> word)
			result += (result.empty() ? "" : " ") + word;
		for (char &c : result)
			c = char(std::tolower(c));
		return result;
	}
};

// the bytes of the fixture: every value once, so that each row differs
std::vector<u8> memory_fixture()
{
	// The factor 7 is odd, so i * 7 + 3 modulo 256 hits each byte value exactly once: i = 36 gives
	// 255 and i = 37 wraps to 6. The 256 bytes fill sixteen rows of 16.
	std::vector<u8> bytes(256);
	for (std::size_t i = 0; i < bytes.size(); ++i)
		bytes[i] = u8(i * 7 + 3);
	return bytes;
}

} // anonymous namespace


TEST_F(MemoryViewTest, ANewViewShowsTheFirstSpaceInItsWords)
{
	program().write_dword(0x10, 0x12345678);
	auto &mem = view();
	EXPECT_EQ("Debugger Test CPU ':cpu' program space memory", std::string(mem.source()->name()));
	EXPECT_EQ(4, mem.get_data_format());
	EXPECT_EQ(4U, mem.chunks_per_row());
	EXPECT_EQ(16U, mem.bytes_per_row());
	EXPECT_TRUE(mem.ascii());
	// The sections are 10 columns of address, three per byte plus two for the data, and the 16
	// characters of text plus two: 78 in all. The text therefore starts at column 61.
	EXPECT_EQ(10 + (3 * 16 + 2) + 18, mem.total_size().x);
	EXPECT_EQ(0x1000, mem.total_size().y);
	std::string const row = row_text(mem, 1);
	EXPECT_EQ("     0010    12345678    00000000", row.substr(0, 33)) << "addresses right-aligned in columns 1-8";
	EXPECT_EQ(".4Vx", row.substr(61, 4)) << "the text of a word, its high byte first";
	EXPECT_EQ(VIEW_ATTR_ANCILLARY, attrib_at(mem, 5, 1));
	EXPECT_EQ(VIEW_ATTR_PLAIN, attrib_at(mem, 12, 1));
	EXPECT_EQ(VIEW_ATTR_ANCILLARY, attrib_at(mem, 61, 1));

	// a 32-bit space has 2^28 rows of 16 bytes
	mem.set_source(*mem.source_for_device(&m.device("cpu32")));
	draw(mem);
	EXPECT_EQ(1 << 28, mem.total_size().y);
	EXPECT_EQ("00000010", row_text(mem, 1).substr(1, 8));
}

TEST_F(MemoryViewTest, RowsMatchXxdOfTheLoadedBytes)
{
	if (!vexo_test::have_command("xxd"))
		GTEST_SKIP() << "no xxd";
	vexo_test::temp_dir dir("memory_view_test");
	std::string const path = dir.path() + "/fixture.bin";
	std::vector<u8> const bytes = memory_fixture();
	// The stream is a temporary, closed at the end of this statement, so the file is complete
	// before xxd reads it.
	std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
	load(0x200, bytes);

	struct format { int data_format; const char *xxd; bool text; };
	// With -e xxd prints each group as a little-endian word, as the view does for this processor.
	// Its text column stays in address order, while the view puts a word's high byte first, so the
	// text can be compared for single bytes only.
	for (const format &f : std::initializer_list<format>{
			{ 4, "-e -g4", false },
			{ 2, "-e -g2", false },
			{ 1, "-g1", true },     // single bytes: the text column in address order too
			{ 8, "-e -g8", false } })
	{
		auto &mem = view(debug_view_xy(120, 16));
		mem.set_data_format(f.data_format);
		mem.set_expression("200");
		draw(mem);
		ASSERT_EQ(16U, mem.bytes_per_row());
		std::istringstream dump(vexo_test::run_command(std::string("xxd ") + f.xxd + " " + vexo_test::quote(path)));
		std::string line;
		int row = 0;
		for (; std::getline(dump, line); ++row)
		{
			// xxd: "00000000: words  text"
			std::size_t const gap = line.find("  ", 10);
			// The search starts behind the ten characters of "00000000: ". Words are one blank
			// apart, so the first double blank ends them; this holds because each line of the
			// 256-byte file is full.
			std::string const words = line.substr(10, gap - 10);
			EXPECT_EQ(words, data_words(mem, row, 10, 10 + 3 * 16 + 2)) << f.xxd << " row " << row;
			if (f.text)
			{
				EXPECT_EQ(line.substr(gap + 2), row_text(mem, row).substr(61, 16)) << f.xxd << " row " << row;
			}
		}
		// Without this count an empty dump would pass, as the loop would compare nothing.
		EXPECT_EQ(16, row) << f.xxd;
	}
}

TEST_F(MemoryViewTest, SourcesAreSpacesRegionsThenSavedItemsByName)
{
	// outlives the machine, which keeps pointers to it; fresh for each run
	static u8 saved[3][4];
	std::memset(saved, 0, sizeof(saved));
	save_manager &save = m.machine().save();
	// The blocks are registered out of name order, so the view has to sort them itself, and
	// "timer" is one it must leave out.
	save.save_memory(nullptr, "zeta", nullptr, 0, "last", saved[0], 1, 4);
	save.save_memory(nullptr, "timer", nullptr, 0, "never", saved[1], 1, 4);
	save.save_memory(nullptr, "alpha", nullptr, 0, "first", saved[2], 1, 4);
	m.machine().memory().region_alloc(":rgn", 0x20, 1, ENDIANNESS_LITTLE);

	auto &mem = view();
	std::vector<std::string> names;
	for (std::size_t i = 0; i < mem.source_count(); ++i)
		names.emplace_back(mem.source(unsigned(i))->name());
	// Two spaces, one region and the two named blocks make five; the machine may have saved items
	// of its own, hence no exact count. The assertion also keeps names.begin() + 3 within the
	// vector.
	ASSERT_GE(names.size(), 5U);
	EXPECT_EQ("Debugger Test CPU ':cpu' program space memory", names[0]);
	EXPECT_EQ("Debugger Test CPU, 32-bit addresses ':cpu32' program space memory", names[1]);
	EXPECT_EQ("Region ':rgn'", names[2]);
	std::vector<std::string> const items(names.begin() + 3, names.end());
	EXPECT_TRUE(std::is_sorted(items.begin(), items.end()));
	EXPECT_NE(items.end(), std::find(items.begin(), items.end(), "alpha/0/first"));
	EXPECT_NE(items.end(), std::find(items.begin(), items.end(), "zeta/0/last"));
	for (const std::string &name : names)
		EXPECT_NE(0U, name.find("timer/")) << name;

	// a saved block shows and takes its own bytes
	saved[2][1] = 0x5a;
	for (std::size_t i = 0; i < mem.source_count(); ++i)
	{
		if (!std::strcmp(mem.source(unsigned(i))->name(), "alpha/0/first"))
			mem.set_source(*mem.source(unsigned(i)));
	}
	mem.set_visible_size(debug_view_xy(80, 2));
	draw(mem);
	EXPECT_EQ("        0  00 5A 00 00 ** **", row_text(mem, 0).substr(0, 28)) << "past the block: unreadable";
	EXPECT_EQ(".Z....", row_text(mem, 0).substr(61, 6));
	// Shift 4 is the upper digit of the byte at offset 2, so typing 7 turns 0x00 into 0x70,
	// directly in the registered array.
	mem.set_cursor_pos(cursor_pos(2, 4));
	mem.process_char('7');
	EXPECT_EQ(0x70, saved[2][2]);
}

TEST_F(MemoryViewTest, ChunkSizeChangesKeepTheCursorDigit)
{
	auto &mem = view();
	mem.set_data_format(1);
	mem.set_cursor_pos(cursor_pos(0x1001, 4));
	mem.set_data_format(4);
	// cursor_position() is a column and row; get_cursor_pos() turns it into the chunk's address
	// and the bit shift of the digit. Byte 0x1001 is bits 8 to 15 of the little-endian word at
	// 0x1000, so its upper digit moves from shift 4 to 8 + 4 = 12.
	cursor_pos const pos = mem.get_cursor_pos(mem.cursor_position());
	EXPECT_EQ(0x1000U, pos.m_address);
	EXPECT_EQ(12, pos.m_shift);

	mem.set_data_format(2);
	cursor_pos const back = mem.get_cursor_pos(mem.cursor_position());
	EXPECT_EQ(0x1000U, back.m_address);
	EXPECT_EQ(12, back.m_shift);

	// formats without a layout, and numbers outside the list, change nothing
	for (int format : { 0, 3, 5, 6, 7, 12, -1 })
	{
		mem.set_data_format(format);
		EXPECT_EQ(2, mem.get_data_format()) << format;
	}
}

TEST_F(MemoryViewTest, TypedDigitsReplaceTheDigitUnderTheCursor)
{
	auto &mem = view();
	mem.set_data_format(1);
	program().write_byte(0x2000, 0x12);
	program().write_byte(0x2001, 0x34);
	mem.set_cursor_pos(cursor_pos(0x2000, 4));
	// The upper digit is replaced and the lower one kept, 0x12 to 0xa2, and the cursor steps to
	// shift 0. The next digit, typed in upper case, makes it 0xab.
	mem.process_char('a');
	EXPECT_EQ(0xa2, program().read_byte(0x2000));
	cursor_pos pos = mem.get_cursor_pos(mem.cursor_position());
	EXPECT_EQ(0x2000U, pos.m_address);
	EXPECT_EQ(0, pos.m_shift);
	mem.process_char('B');
	EXPECT_EQ(0xab, program().read_byte(0x2000));
	pos = mem.get_cursor_pos(mem.cursor_position());
	EXPECT_EQ(0x2001U, pos.m_address) << "on to the next chunk's top digit";
	EXPECT_EQ(4, pos.m_shift);
	// Not a hexadecimal digit, so memory must stay as it is.
	mem.process_char('g');
	EXPECT_EQ(0x34, program().read_byte(0x2001));

	// in words, the digit at its shift of the little-endian word
	mem.set_data_format(4);
	// The bytes ab 34 00 00 read as 0x000034ab; shift 28 is the top digit of that word, stored in
	// the byte at 0x2003.
	mem.set_cursor_pos(cursor_pos(0x2000, 28));
	mem.process_char('f');
	EXPECT_EQ(0xf00034abU, program().read_dword(0x2000));
}

TEST_F(MemoryViewTest, ReverseLayoutMirrorsTheChunks)
{
	program().write_dword(0x0, 0x11111111);
	program().write_dword(0xc, 0x44444444);
	auto &mem = view();
	mem.set_reverse(true);
	draw(mem);
	std::string const row = row_text(mem, 0);
	// text 0-17, data 18-67, address 68-77
	EXPECT_EQ("............DDDD", row.substr(1, 16)) << "the text keeps address order";
	// The data starts at column 18 and its first digit at 21; four words of 8 digits with three
	// gaps of 4 take 44 columns.
	EXPECT_EQ("44444444    00000000    00000000    11111111", row.substr(21, 44)) << "chunk 0 on the right";
	EXPECT_EQ("0000    ", row.substr(69, 8)) << "the address column on the right, left-aligned";
	EXPECT_EQ(78, mem.total_size().x);
	EXPECT_TRUE(mem.reverse());
}

TEST_F(MemoryViewTest, FloatingPointFormatsPrintAsPythonAndTheHostDo)
{
	if (!vexo_test::have_command("python3"))
		GTEST_SKIP() << "no python3";
	auto const place_double = [this] (offs_t address, double value)
	{
		// Copying the bits keeps the exact pattern of the double; a cast to u64 would convert its
		// value instead.
		u64 bits;
		std::memcpy(&bits, &value, sizeof(bits));
		program().write_qword(address, bits);
	};
	place_double(0x100, 0.1);
	place_double(0x108, -1.0 / 3.0);
	place_double(0x110, 6.02214076e23);
	place_double(0x118, 5e-324);

	// what Python makes of the same bytes, a line per chunk
	std::string script = "import struct\n"
			"data = bytes.fromhex('";
	// The bytes are read back through the space, so Python unpacks what the view sees. The same 32
	// bytes serve as eight floats and as four doubles, which gives the twelve lines expected.
	for (offs_t address = 0x100; address < 0x120; ++address)
		script += util::string_format("%02x", program().read_byte(address));
	script += "')\n"
			"for i in range(0, 32, 4): print('%.8g' % struct.unpack_from('<f', data, i))\n"
			"for i in range(0, 32, 8): print('%.24g' % struct.unpack_from('<d', data, i))\n";
	vexo_test::temp_dir dir("memory_view_float");
	std::string const path = dir.path() + "/floats.py";
	std::ofstream(path) << script;
	std::istringstream python(vexo_test::run_command("python3 " + vexo_test::quote(path)));
	std::vector<std::string> expected;
	for (std::string line; std::getline(python, line); )
		expected.push_back(line);
	ASSERT_EQ(12U, expected.size());

	auto &mem = view(debug_view_xy(120, 4));
	mem.set_expression("100");
	mem.set_data_format(9);
	draw(mem);
	EXPECT_EQ(4U, mem.chunks_per_row());
	EXPECT_FALSE(mem.cursor_supported());
	for (int chunk = 0; chunk < 8; ++chunk)
	{
		std::string const text = row_text(mem, chunk / 4).substr(11 + 16 * (chunk % 4), 16);
		EXPECT_EQ(expected[chunk], text.substr(0, text.find(' '))) << chunk;
	}
	mem.set_data_format(10);
	draw(mem);
	EXPECT_EQ(2U, mem.chunks_per_row());
	for (int chunk = 0; chunk < 4; ++chunk)
	{
		std::string const text = row_text(mem, chunk / 2).substr(11 + 32 * (chunk % 2), 32);
		// The doubles follow the eight float lines. At 24 digits a value narrowed to float on the
		// way would print differently, 0.1 for one.
		EXPECT_EQ(expected[8 + chunk], text.substr(0, text.find(' '))) << "the double itself, chunk " << chunk;
	}

	// 80-bit chunks: the host's long double, narrowed
	static_assert(LDBL_MANT_DIG == 64);
	long double const extended = 1.0L / 3.0L;
	u8 raw[10];
	std::memcpy(raw, &extended, 10);
	load(0x100, std::vector<u8>(raw, raw + 10));
	mem.set_data_format(11);
	mem.set_expression("100");
	draw(mem);
	EXPECT_EQ(1U, mem.chunks_per_row());
	std::string const text = row_text(mem, 0).substr(11, 32);
	EXPECT_EQ(util::string_format("%.24g", double(extended)), text.substr(0, text.find(' ')));
	// the text column: the ten bytes read, sign and exponent first (0x3ffd)
	EXPECT_EQ("?.........", row_text(mem, 0).substr(10 + 32 + 2 + 1, 10));

	// a source change brings back hexadecimal chunks and the cursor
	mem.set_source(*mem.source_for_device(&m.device("cpu32")));
	EXPECT_EQ(4, mem.get_data_format());
	EXPECT_TRUE(mem.cursor_supported());
}

TEST_F(MemoryViewTest, OneBytePerRowStillLeavesOneFloatChunk)
{
	auto &mem = view();
	mem.set_data_format(9);
	EXPECT_EQ(4U, mem.chunks_per_row());
	mem.set_data_format(1);
	mem.set_chunks_per_row(1);
	// The single byte per row set before cannot hold an eight-byte chunk, and 1 / 8 rounds down to
	// 0, so the view has to keep at least one. Asking for 0 chunks must leave that one too.
	mem.set_data_format(10);
	EXPECT_EQ(1U, mem.chunks_per_row());
	mem.set_chunks_per_row(0);
	EXPECT_EQ(1U, mem.chunks_per_row());
}

TEST_F(MemoryViewTest, KeysStopAtTheEdges)
{
	auto &mem = view(debug_view_xy(80, 10));
	mem.set_data_format(1);
	struct key { int code; offs_t address; u8 shift; };
	mem.set_cursor_pos(cursor_pos(0x0, 4));
	// The keys form one chain, each starting where the one before left the cursor. Rows are 16
	// bytes, so a page of eight rows moves by 0x80: 0x1 to 0x81, and 0xfffe back to 0xff7e. Plain
	// left and right step by digit, with control by chunk, keeping the shift.
	for (const key &k : std::initializer_list<key>{
			{ VIEW_KEY_UP, 0x0, 4 },
			{ VIEW_KEY_LEFT, 0x0, 4 },          // the data's first digit
			{ VIEW_KEY_RIGHT, 0x0, 0 },
			{ VIEW_KEY_RIGHT, 0x1, 4 },
			{ VIEW_KEY_PAGE_DOWN, 0x81, 4 },   // eight rows of ten visible
			{ VIEW_KEY_END, 0x8f, 0 },
			{ VIEW_KEY_HOME, 0x80, 4 },
			{ VIEW_KEY_CTRL_END, 0xffff, 0 },
			{ VIEW_KEY_RIGHT, 0xffff, 0 },     // the data's last digit
			{ VIEW_KEY_DOWN, 0xffff, 0 },
			{ VIEW_KEY_PAGE_DOWN, 0xffff, 0 },
			{ VIEW_KEY_CTRL_LEFT, 0xfffe, 0 },
			{ VIEW_KEY_PAGE_UP, 0xff7e, 0 },
			{ VIEW_KEY_CTRL_HOME, 0x0, 4 },
			{ VIEW_KEY_PAGE_UP, 0x0, 4 },
			{ VIEW_KEY_CTRL_RIGHT, 0x1, 4 } })
	{
		mem.process_char(k.code);
		cursor_pos const pos = mem.get_cursor_pos(mem.cursor_position());
		EXPECT_EQ(k.address, pos.m_address) << k.code;
		EXPECT_EQ(k.shift, pos.m_shift) << k.code;
	}

	// with fewer than three rows the page keys do nothing
	for (int rows : { 2, 1 })
	{
		// A page is the visible rows less two, which gives 0 for two rows and would give -1, a
		// move the wrong way, for one.
		mem.set_visible_size(debug_view_xy(80, rows));
		mem.set_cursor_pos(cursor_pos(0x100, 4));
		mem.process_char(VIEW_KEY_PAGE_DOWN);
		mem.process_char(VIEW_KEY_PAGE_UP);
		EXPECT_EQ(0x100U, mem.get_cursor_pos(mem.cursor_position()).m_address) << rows;
	}
}

// The fewest bytes per row a 32-bit space takes keeps every row numbered,
// and the keys reach its last address on its last row, whatever the window.
TEST_F(MemoryViewTest, TheLastRowOfA32BitSpaceIsReached)
{
	for (s32 rows : { 10, 5000 })
	{
		auto &mem = view(debug_view_xy(80, rows));
		// The source goes first, since changing it brings back the default chunk size and would
		// undo the format set next.
		mem.set_source(*mem.source_for_device(&m.device("cpu32")));
		mem.set_data_format(1);
		mem.set_chunks_per_row(1);
		draw(mem);
		// 2^32 one-byte rows, or 2^31 two-byte ones, are past a row number
		EXPECT_EQ(3U, mem.chunks_per_row()) << rows;
		EXPECT_EQ(0x55555556, mem.total_size().y) << rows;
		// Row 0x55555555 starts at three times its number, 0xffffffff, so the last row holds a
		// single byte. Home and end therefore both stay on that address.
		for (int key : { VIEW_KEY_CTRL_END, VIEW_KEY_END, VIEW_KEY_HOME, VIEW_KEY_END })
		{
			mem.process_char(key);
			cursor_pos const pos = mem.get_cursor_pos(mem.cursor_position());
			EXPECT_EQ(0xffffffffU, pos.m_address) << key;
			EXPECT_EQ(0x55555555, mem.cursor_position().y) << key;
			// A top row computed past the signed range would show up here as a negative number.
			EXPECT_GE(mem.visible_position().y, 0) << key;
			EXPECT_LE(mem.visible_position().y, mem.cursor_position().y) << key;
		}
		// Four bytes per row is above the minimum, so it is taken as given: 2^32 / 4 rows.
		mem.set_chunks_per_row(4);
		draw(mem);
		EXPECT_EQ(0x40000000, mem.total_size().y) << rows;
	}
}
